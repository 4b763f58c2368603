// Drivers of the element-wise engines: entry checks, result shape, the value on two zeros, dense fills and
// the dense temporary of Sparse results that are not zero on two zeros; real and complex, SS and mixed.
// Not the walk itself (sparseelemengine.cpp).
#include "sparselib/sparseelementwise.h"

#include <cstdlib>

#include "sparselib/sparseassembly.h"
#include "sparselib/sparseelemengine.h"

using namespace sparse_elem;

namespace {

uint64_t maxOf(uint64_t a, uint64_t b) { return a > b ? a : b; }

// The shape stays SH_NONE here because it depends on the result's rows and columns, which this
// helper does not know. The matrix is borrowed, not owned.
Operand sparseOperand(SparseMatrix* m) {
    Operand x;
    x.sparse = true, x.m = m, x.rows = m->rows, x.cols = m->cols;
    return x;
}
// Both buffers are borrowed and must outlive the call. A null im marks real values, and
// walkSuffices relies on that when it looks for zero elements.
Operand denseOperand(const double* re, const double* im, uint64_t rows, uint64_t cols) {
    Operand x;
    x.dre = re, x.dim = im, x.rows = rows, x.cols = cols;
    return x;
}

// A symmetric class limits the output to the upper half for real and complex engines alike. A
// Hermitian class does so for complex engines alone.
bool upperOnlyOutput(const SparseMatrix* out, bool cx) {
    uint32_t c = sparseClass(out);
    return sparseClassIsSymmetric(c) || (cx && sparseClassIsHermitian(c));
}

// The dispatcher body shared by the real and complex forms.
template <class Call>
SparseStatus dispatch(Operand& l, Operand& r, uint64_t R, uint64_t C, Call call, int32_t mode, void* out1,
                      double* out2, bool mixed, bool cx, bool* bothZero = nullptr) {
    // Positional initialisers follow the field order of Sink: mode, all, out, o1, o2, C,
    // upperOnly. Adding or moving a field there means changing this line too.
    Sink s{mode, nullptr, nullptr, nullptr, nullptr, C, false};
    // The mode decides what out1 really points at: a SparseMatrix for the two sparse modes,
    // doubles otherwise. Exactly one kind of destination is set and the others stay null.
    switch (mode) {
    case SPARSE_MODE_ALL: s.all = static_cast<double*>(out1); break;
    case SPARSE_MODE_SPARSE:
    case SPARSE_MODE_SPARSE_REAL:
        s.out = static_cast<SparseMatrix*>(out1);
        s.upperOnly = upperOnlyOutput(s.out, cx);
        break;
    // Dense results. o2 is null when there is no imaginary buffer to write, and upperOnly stays
    // false, so a dense destination receives both halves.
    default: s.o1 = static_cast<double*>(out1), s.o2 = out2; break;
    }
    return run(l, r, R, C, call, s, mixed, cx, bothZero);
}

// Evaluates the element function once on two zeros, which gives the value of every position the
// walk skips. Addition gives 0, an equality test gives 1, and 0 / 0 gives NaN, which isZero counts
// as nonzero. For a RealCall the imaginary part is 0.
template <class Call>
Cx zeroValue(Call call) {
    Cx z{0.0, 0.0};
    (void)call(Cx{0.0, 0.0}, Cx{0.0, 0.0}, &z); // its status is not examined
    return z;
}

// All: 1.0 stays unless some computed value, or the value on two zeros where both operands are zero, is 0.
template <class Call>
SparseStatus applyAll(Operand& l, Operand& r, Call call, double* result, bool mixed, bool cx) {
    // Each result dimension is the larger of the two operands', so broadcasting falls out of it: a
    // 1x5 row with a 4x1 column gives 4x5. With 3x4 against 2x4 the result would be 3x4, and
    // classify finds no shape for the second operand.
    const uint64_t R = maxOf(l.rows, r.rows), C = maxOf(l.cols, r.cols);
    bool bothZero = false;
    SparseStatus st = dispatch(l, r, R, C, call, SPARSE_MODE_ALL, result, nullptr, mixed, cx, &bothZero);
    // The walk skips positions where both operands are zero and merely reports that one exists, so
    // their value is folded in here. For "less than", 0 < 0 gives 0 and the result drops to 0; for
    // "equal", 0 == 0 gives 1 and the result stands. The function is not called again once the
    // result is already 0. The real part is enough because comparisons write nothing else.
    if (st == 0 && *result != 0.0 && bothZero && zeroValue(call).re == 0.0) *result = 0.0;
    return st;
}

// Dense: the whole buffer takes the value on two zeros, then the walk overwrites what it computes. A null
// imaginary buffer means a real result.
template <class Call>
SparseStatus applyDense(Operand& l, Operand& r, Call call, double* re, double* im, bool mixed, bool cx) {
    const uint64_t R = maxOf(l.rows, r.rows), C = maxOf(l.cols, r.cols);
    const Cx z = zeroValue(call);
    // The fill must come before the walk, which would otherwise have its computed values
    // overwritten. The caller's buffer needs R * C doubles by the broadcast shape, so a 1x5 row
    // with a 4x1 column needs 20.
    fill(re, R * C, z.re);
    if (im) fill(im, R * C, z.im);
    // The real-only mode is for complex engines without an imaginary buffer. Real engines also
    // pass a null im but keep the plain dense mode.
    int32_t mode = (cx && !im) ? SPARSE_MODE_DENSE_REAL : SPARSE_MODE_DENSE;
    return dispatch(l, r, R, C, call, mode, re, im, mixed, cx);
}

// Whether the walk may write straight into the sparse output. Two sparse operands meet only at stored
// entries, so the value on two zeros must be zero. In a mixed pair the walk computes every dense element
// against the sparse zeros itself; only where a dense element is zero too must the value on two zeros be
// zero (0 / 2 stays sparse, 0 / 0 does not).
bool walkSuffices(const Operand& l, const Operand& r, Cx onZeros, bool mixed) {
    // A negative zero passes this test and NaN does not. Once the value on two zeros is zero,
    // skipped positions are already right as absent entries, and the dense operand need not be
    // scanned.
    if (isZero(onZeros)) return true;
    if (!mixed) return false;
    const Operand& d = l.sparse ? r : l;
    // The scan covers the dense operand's own elements, before any broadcasting. For sparse /
    // dense with the dense values {2, 4}, the value on two zeros is NaN but no element is zero, so
    // the walk suffices. With {2, 0} the second element ends the scan and the temporary is needed.
    // A complex element counts as zero when both parts are zero.
    const uint64_t n = d.rows * d.cols;
    for (uint64_t k = 0; k < n; ++k)
        if (d.dre[k] == 0.0 && (!d.dim || d.dim[k] == 0.0)) return false;
    return true;
}

// Sparse: straight into the output where the walk suffices, else through a dense temporary of the output's
// shape (size-checked) stored as one block.
template <class Call>
SparseStatus applySparse(Operand& l, Operand& r, Call call, SparseMatrix* out, bool mixed, bool cx) {
    // The shape comes from the output, not from the larger operand. Two 1x1 operands with a 3x3
    // output are therefore both scalars, broadcast over all nine positions.
    const uint64_t R = out->rows, C = out->cols;
    const bool complexOut = sparseIsComplex(out);
    const Cx z = zeroValue(call);
    // The test looks at both parts of z even when the output is real. A complex function giving 0
    // + 1i on two zeros therefore takes the temporary path, although the real part filled in is 0.
    if (walkSuffices(l, r, z, mixed)) {
        int32_t mode = (cx && !complexOut) ? SPARSE_MODE_SPARSE_REAL : SPARSE_MODE_SPARSE;
        return dispatch(l, r, R, C, call, mode, out, nullptr, mixed, cx);
    }
    double* re = denseTemp(R, C);
    double* im = complexOut ? denseTemp(R, C) : nullptr;
    SparseStatus st = 0;
    // A null im is normal for a real output and an error for a complex one. A temporary refused
    // for its size is reported as out of memory too, since denseTemp returns null in both cases.
    if (!re || (complexOut && !im)) {
        st = SPARSE_ERR_MEMORY;
    } else {
        // Same order as in applyDense: background value first, then the walk over it. The sparse
        // output is not passed to this walk.
        fill(re, R * C, z.re);
        if (im) fill(im, R * C, z.im);
        int32_t mode = (cx && !complexOut) ? SPARSE_MODE_DENSE_REAL : SPARSE_MODE_DENSE;
        st = dispatch(l, r, R, C, call, mode, re, im, mixed, cx);
        // The output is written after the walk has succeeded, so a failing element function leaves
        // it untouched on this path. On the direct path above, the walk writes into the output as
        // it goes.
        if (st == 0)
            st = storeStatus(complexOut ? sparseStoreDenseBlockComplex(out, re, im, R, C, 0, 0, 1, 1)
                                        : sparseStoreDenseBlock(out, re, R, C, 0, 0, 1, 1));
    }
    // Reached on success and failure alike. Either pointer may be null here, which free accepts.
    std::free(re);
    std::free(im);
    return st;
}

// Entry checks, in the order null, kind, state; wantComplex is the operands' kind.
SparseStatus checkOperand(const SparseMatrix* m, bool wantComplex) {
    // The status names the kind that was found, not the one wanted: a real matrix given to a
    // complex engine yields SPARSE_ERR_REAL.
    if (sparseIsComplex(m) != wantComplex) return wantComplex ? SPARSE_ERR_REAL : SPARSE_ERR_COMPLEX;
    return 0;
}
SparseStatus checkState(const SparseMatrix* m) { return m->state == SPARSE_STATE_FINAL ? 0 : SPARSE_ERR_STATE; }

// b is null for a mixed pair and out is null for All and Dense results; their checks are then
// skipped. The pointer a is dereferenced at once, so callers test for null first. All kinds are
// checked before any state: a complex, unfinished operand in a real engine reports
// SPARSE_ERR_COMPLEX, not SPARSE_ERR_STATE.
SparseStatus checkPair(const SparseMatrix* a, const SparseMatrix* b, const SparseMatrix* out, bool cx,
                       bool complexOut) {
    SparseStatus st;
    if ((st = checkOperand(a, cx)) || (b && (st = checkOperand(b, cx)))) return st;
    if (out && sparseIsComplex(out) != complexOut) return cx ? SPARSE_ERR_REAL : SPARSE_ERR_COMPLEX;
    if ((st = checkState(a)) || (b && (st = checkState(b)))) return st;
    // Operands must be final, but the output must still be new, so a finalized matrix cannot serve
    // as output.
    if (out && out->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    return 0;
}

// Left and right of a mixed pair in the operator's order.
struct MixedPair {
    Operand l, r;
    // The order matters for operators such as subtraction, where dense - sparse and sparse - dense
    // differ. The operands are copied while their row tables are still empty, so no two copies
    // share a table's memory.
    MixedPair(SparseMatrix* s, const double* re, const double* im, uint64_t dr, uint64_t dc, bool denseLeft) {
        Operand so = sparseOperand(s), d = denseOperand(re, im, dr, dc);
        l = denseLeft ? d : so;
        r = denseLeft ? so : d;
    }
};

} // namespace

// ---- real, two sparse operands ----

SparseStatus sparseApplyAllSS(SparseMatrix* left, SparseMatrix* right, double* result, SparseElemFn fn) {
    // Null pointers are rejected before checkPair, which reads the matrices. The other checked
    // entry points keep this order.
    if (!left || !right || !result) return SPARSE_ERR_NULL;
    if (SparseStatus st = checkPair(left, right, nullptr, false, false)) return st;
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return applyAll(l, r, RealCall{fn}, result, false, false);
}

SparseStatus sparseApplyDenseSS(SparseMatrix* left, SparseMatrix* right, double* out, SparseElemFn fn) {
    if (!left || !right || !out) return SPARSE_ERR_NULL;
    if (SparseStatus st = checkPair(left, right, nullptr, false, false)) return st;
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return applyDense(l, r, RealCall{fn}, out, nullptr, false, false);
}

SparseStatus sparseApplySparseSS(SparseMatrix* left, SparseMatrix* right, SparseMatrix* out, SparseElemFn fn) {
    if (!left || !right || !out) return SPARSE_ERR_NULL;
    if (SparseStatus st = checkPair(left, right, out, false, false)) return st;
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return applySparse(l, r, RealCall{fn}, out, false, false);
}

// The caller chooses the mode and the result shape, and this goes straight to the walk. It does
// not fill a dense buffer with the value on two zeros, fold that value into an All result, or
// switch to a temporary. A caller needing any of these must handle it, and must pass an out that
// matches the mode.
SparseStatus sparseApplySS(SparseMatrix* left, SparseMatrix* right, void* out, uint64_t rows, uint64_t cols,
                           SparseElemFn fn, int32_t mode) {
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return dispatch(l, r, rows, cols, RealCall{fn}, mode, out, nullptr, false, false);
}

// ---- real, sparse and dense ----

namespace {

// Kind also fixes the type behind out: a SparseMatrix for 2, doubles for 0 and 1.
template <int32_t Kind> // 0 All, 1 Dense, 2 Sparse
SparseStatus mixedReal(SparseMatrix* s, const double* d, uint64_t dr, uint64_t dc, void* out, SparseElemFn fn,
                       bool denseLeft) {
    if (!d || !s || !out) return SPARSE_ERR_NULL;
    // Staying null for All and Dense makes checkPair skip the output's kind and state.
    SparseMatrix* om = Kind == 2 ? static_cast<SparseMatrix*>(out) : nullptr;
    if (SparseStatus st = checkPair(s, nullptr, om, false, false)) return st;
    MixedPair p(s, d, nullptr, dr, dc, denseLeft);
    if constexpr (Kind == 0) return applyAll(p.l, p.r, RealCall{fn}, static_cast<double*>(out), true, false);
    else if constexpr (Kind == 1)
        return applyDense(p.l, p.r, RealCall{fn}, static_cast<double*>(out), nullptr, true, false);
    else return applySparse(p.l, p.r, RealCall{fn}, om, true, false);
}

} // namespace

// In the DS forms the dense element is the function's first argument, in the SD forms the sparse
// one is. The shared body takes the matrix first either way, so the final flag alone carries the
// operator's order.
SparseStatus sparseApplyAllDS(const double* dense, uint64_t dr, uint64_t dc, SparseMatrix* sparse, double* result,
                              SparseElemFn fn) {
    return mixedReal<0>(sparse, dense, dr, dc, result, fn, true);
}
SparseStatus sparseApplyAllSD(SparseMatrix* sparse, const double* dense, uint64_t dr, uint64_t dc, double* result,
                              SparseElemFn fn) {
    return mixedReal<0>(sparse, dense, dr, dc, result, fn, false);
}
SparseStatus sparseApplyDenseDS(const double* dense, uint64_t dr, uint64_t dc, SparseMatrix* sparse, double* out,
                                SparseElemFn fn) {
    return mixedReal<1>(sparse, dense, dr, dc, out, fn, true);
}
SparseStatus sparseApplyDenseSD(SparseMatrix* sparse, const double* dense, uint64_t dr, uint64_t dc, double* out,
                                SparseElemFn fn) {
    return mixedReal<1>(sparse, dense, dr, dc, out, fn, false);
}
SparseStatus sparseApplySparseDS(const double* dense, uint64_t dr, uint64_t dc, SparseMatrix* sparse,
                                 SparseMatrix* out, SparseElemFn fn) {
    return mixedReal<2>(sparse, dense, dr, dc, out, fn, true);
}
SparseStatus sparseApplySparseSD(SparseMatrix* sparse, const double* dense, uint64_t dr, uint64_t dc,
                                 SparseMatrix* out, SparseElemFn fn) {
    return mixedReal<2>(sparse, dense, dr, dc, out, fn, false);
}
// The mixed counterpart of sparseApplySS, with the same duties left to the caller. Any nonzero
// denseLeft puts the dense element first.
SparseStatus sparseApplyMixed(SparseMatrix* sparse, const double* dense, uint64_t dr, uint64_t dc, void* out,
                              uint64_t rows, uint64_t cols, SparseElemFn fn, int32_t denseLeft, int32_t mode) {
    MixedPair p(sparse, dense, nullptr, dr, dc, denseLeft != 0);
    return dispatch(p.l, p.r, rows, cols, RealCall{fn}, mode, out, nullptr, true, false);
}

// ---- complex, two sparse operands ----

SparseStatus sparseApplyAllSSComplex(SparseMatrix* left, SparseMatrix* right, double* result,
                                     SparseElemFnComplex fn) {
    if (!left || !right || !result) return SPARSE_ERR_NULL;
    if (SparseStatus st = checkPair(left, right, nullptr, true, true)) return st;
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return applyAll(l, r, ComplexCall{fn}, result, false, true);
}

// outIm must be present, because applyDense reads a null imaginary buffer as a request for a real
// result.
SparseStatus sparseApplyDenseSSComplex(SparseMatrix* left, SparseMatrix* right, double* outRe, double* outIm,
                                       SparseElemFnComplex fn) {
    if (!left || !right || !outRe || !outIm) return SPARSE_ERR_NULL;
    if (SparseStatus st = checkPair(left, right, nullptr, true, true)) return st;
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return applyDense(l, r, ComplexCall{fn}, outRe, outIm, false, true);
}

// The null imaginary buffer passed on selects SPARSE_MODE_DENSE_REAL, so the function's imaginary
// part has no destination.
SparseStatus sparseApplyDenseRealSSComplex(SparseMatrix* left, SparseMatrix* right, double* out,
                                           SparseElemFnComplex fn) {
    if (!left || !right || !out) return SPARSE_ERR_NULL;
    if (SparseStatus st = checkPair(left, right, nullptr, true, true)) return st;
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return applyDense(l, r, ComplexCall{fn}, out, nullptr, false, true);
}

SparseStatus sparseApplySparseSSComplex(SparseMatrix* left, SparseMatrix* right, SparseMatrix* out,
                                        SparseElemFnComplex fn) {
    if (!left || !right || !out) return SPARSE_ERR_NULL;
    if (SparseStatus st = checkPair(left, right, out, true, true)) return st;
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return applySparse(l, r, ComplexCall{fn}, out, false, true);
}

// The operands must be complex but the output real. applySparse reads the output's kind again and
// picks the real-only mode from it.
SparseStatus sparseApplySparseRealSSComplex(SparseMatrix* left, SparseMatrix* right, SparseMatrix* out,
                                            SparseElemFnComplex fn) {
    if (!left || !right || !out) return SPARSE_ERR_NULL;
    if (SparseStatus st = checkPair(left, right, out, true, false)) return st;
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return applySparse(l, r, ComplexCall{fn}, out, false, true);
}

// The complex counterpart of sparseApplySS, with the same duties left to the caller. out2 is
// passed on in the dense modes and ignored in the All and sparse ones.
SparseStatus sparseApplySSComplex(SparseMatrix* left, SparseMatrix* right, void* out1, double* out2,
                                  uint64_t rows, uint64_t cols, SparseElemFnComplex fn, int32_t mode) {
    Operand l = sparseOperand(left), r = sparseOperand(right);
    return dispatch(l, r, rows, cols, ComplexCall{fn}, mode, out1, out2, false, true);
}

// ---- complex, sparse and dense ----

namespace {

enum MixedKind { MK_ALL, MK_DENSE, MK_DENSE_REAL, MK_SPARSE, MK_SPARSE_REAL };

template <MixedKind Kind>
SparseStatus mixedComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t dr, uint64_t dc,
                          void* out1, double* out2, SparseElemFnComplex fn, bool denseLeft) {
    // dim is required even if all imaginary parts are zero, since a null one would mark the
    // operand as real. out2 matters for MK_DENSE alone; the other kinds receive null there.
    if (!s || !dre || !dim || !out1 || (Kind == MK_DENSE && !out2)) return SPARSE_ERR_NULL;
    const bool sparseOut = Kind == MK_SPARSE || Kind == MK_SPARSE_REAL;
    SparseMatrix* om = sparseOut ? static_cast<SparseMatrix*>(out1) : nullptr;
    // The last argument is the output kind wanted, true for MK_SPARSE and false for
    // MK_SPARSE_REAL. It has no effect for All and dense kinds, whose om is null.
    if (SparseStatus st = checkPair(s, nullptr, om, true, Kind == MK_SPARSE)) return st;
    MixedPair p(s, dre, dim, dr, dc, denseLeft);
    ComplexCall call{fn};
    // Used by the All and dense kinds. For the sparse kinds out1 is really a matrix, reached
    // through om.
    auto* d1 = static_cast<double*>(out1);
    if constexpr (Kind == MK_ALL) return applyAll(p.l, p.r, call, d1, true, true);
    else if constexpr (Kind == MK_DENSE) return applyDense(p.l, p.r, call, d1, out2, true, true);
    else if constexpr (Kind == MK_DENSE_REAL) return applyDense(p.l, p.r, call, d1, nullptr, true, true);
    else return applySparse(p.l, p.r, call, om, true, true);
}

} // namespace

SparseStatus sparseApplyAllDSComplex(const double* dre, const double* dim, uint64_t dr, uint64_t dc,
                                     SparseMatrix* sparse, double* result, SparseElemFnComplex fn) {
    return mixedComplex<MK_ALL>(sparse, dre, dim, dr, dc, result, nullptr, fn, true);
}
SparseStatus sparseApplyAllSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                     uint64_t dc, double* result, SparseElemFnComplex fn) {
    return mixedComplex<MK_ALL>(sparse, dre, dim, dr, dc, result, nullptr, fn, false);
}
SparseStatus sparseApplyDenseDSComplex(const double* dre, const double* dim, uint64_t dr, uint64_t dc,
                                       SparseMatrix* sparse, double* outRe, double* outIm, SparseElemFnComplex fn) {
    return mixedComplex<MK_DENSE>(sparse, dre, dim, dr, dc, outRe, outIm, fn, true);
}
SparseStatus sparseApplyDenseSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                       uint64_t dc, double* outRe, double* outIm, SparseElemFnComplex fn) {
    return mixedComplex<MK_DENSE>(sparse, dre, dim, dr, dc, outRe, outIm, fn, false);
}
SparseStatus sparseApplySparseSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                        uint64_t dc, SparseMatrix* out, SparseElemFnComplex fn) {
    return mixedComplex<MK_SPARSE>(sparse, dre, dim, dr, dc, out, nullptr, fn, false);
}
SparseStatus sparseApplyDenseRealDSComplex(const double* dre, const double* dim, uint64_t dr, uint64_t dc,
                                           SparseMatrix* sparse, double* out, SparseElemFnComplex fn) {
    return mixedComplex<MK_DENSE_REAL>(sparse, dre, dim, dr, dc, out, nullptr, fn, true);
}
SparseStatus sparseApplyDenseRealSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                           uint64_t dc, double* out, SparseElemFnComplex fn) {
    return mixedComplex<MK_DENSE_REAL>(sparse, dre, dim, dr, dc, out, nullptr, fn, false);
}
SparseStatus sparseApplySparseRealDSComplex(const double* dre, const double* dim, uint64_t dr, uint64_t dc,
                                            SparseMatrix* sparse, SparseMatrix* out, SparseElemFnComplex fn) {
    return mixedComplex<MK_SPARSE_REAL>(sparse, dre, dim, dr, dc, out, nullptr, fn, true);
}
SparseStatus sparseApplySparseRealSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                            uint64_t dc, SparseMatrix* out, SparseElemFnComplex fn) {
    return mixedComplex<MK_SPARSE_REAL>(sparse, dre, dim, dr, dc, out, nullptr, fn, false);
}
// Like sparseApplyMixed, this leaves the checks, the background fill and the choice of mode to the
// caller. out2 takes part in the dense modes alone.
SparseStatus sparseApplyMixedComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                     uint64_t dc, void* out1, double* out2, uint64_t rows, uint64_t cols,
                                     SparseElemFnComplex fn, int32_t denseLeft, int32_t mode) {
    MixedPair p(sparse, dre, dim, dr, dc, denseLeft != 0);
    return dispatch(p.l, p.r, rows, cols, ComplexCall{fn}, mode, out1, out2, true, true);
}
