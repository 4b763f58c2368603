// maxv and minv: the larger or smaller of two operands element by element, complex elements by magnitude,
// missing values never winning. Not the sparse element walks (relsparse.cpp routes those).
#include <cstdlib>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "numeric/dense/densehelpers.h"
#include "relational/relational.h"
#include "relational/relcells.h"
#include "relational/relkernels.h"
#include "relational/relndops.h"
#include "relational/relsparse.h"

namespace {

// Real pair: a missing left gives the right (bit for bit), a missing right the left; ties give the right.
template <bool Max>
inline double chooseReal(double x, double y) {
    // The left is tested first, so when both are missing the result is the right one.
    if (relIsMissing(x)) return y;
    if (relIsMissing(y)) return x;
    // The strict comparison sends ties to y, which shows with signed zeros: maxv of 0.0 and -0.0
    // gives -0.0.
    return (Max ? x > y : x < y) ? x : y;
}

// Copies the chosen element, with its imaginary part when the result is complex.
template <bool Max, bool Complex>
struct ChooseSink {
    const double* L;
    const double* R;
    double* out;
    int64_t lOff, rOff, oOff; // imaginary offsets; 0 for a real operand
    bool operator()(int64_t o, int64_t i, int64_t j) {
        // Both inputs are read before out[o] is written, because relNdElementwise may pass an
        // operand's own elements as the output.
        const double xr = L[i], yr = R[j];
        if constexpr (!Complex) {
            out[o] = chooseReal<Max>(xr, yr);
        } else {
            // An offset of 0 marks a real operand, whose imaginary part then counts as 0. A
            // complex 1x1 has offset 1, so it is still told apart from a real one.
            const double xi = lOff ? L[i + lOff] : 0.0, yi = rOff ? R[j + rOff] : 0.0;
            bool left;
            // Only the real part decides whether a complex element is missing.
            if (relIsMissing(xr)) left = false;
            else if (relIsMissing(yr)) left = true;
            else {
                // For 3+4i against -6 the magnitudes are 5 and 6, so maxv copies -6 with imaginary
                // part 0 and minv copies 3+4i.
                const double mx = hypotSafe(xr, xi), my = hypotSafe(yr, yi);
                left = Max ? mx > my : mx < my; // equal magnitudes give the right element
            }
            out[o] = left ? xr : yr;
            out[o + oOff] = left ? xi : yi;
        }
        return true;
    }
};

// Adapts the choice rule to the Op interface of relNdElementwise; maxMinCells uses the same sinks
// for its 2-D case. withSink settles real or complex once per call, so the element loop carries no
// such test for real operands.
template <bool Max>
struct ChooseOp {
    static constexpr bool kChoose = true;
    double single(double x, double y) const { return chooseReal<Max>(x, y); }
    template <class Body> void withSink(int64_t lOff, int64_t rOff, int64_t oOff, Body&& body) const {
        // One complex operand is enough to need the complex sink, since the chosen element may
        // come from either side.
        if (lOff || rOff) {
            body([&](const double* L, const double* R, double* out) {
                return ChooseSink<Max, true>{L, R, out, lOff, rOff, oOff};
            });
        } else {
            body([&](const double* L, const double* R, double* out) {
                return ChooseSink<Max, false>{L, R, out, 0, 0, 0};
            });
        }
    }
};

template <bool Max>
int32_t maxMinSparse(RelSparseArrangement arr, ValueCell* l, ValueCell* r) {
    return relSparseMaxMin(Max, arr, l, r);
}

// The operation on the two cells: 0 with the result in the left cell, or an error number.
template <bool Max>
int32_t maxMinCells(ValueCell* l, ValueCell* r) {
    const uint32_t lt = valType(l), rt = valType(r);
    // Two scalars need no shape plan and no block; the left cell keeps its flags and only its
    // value changes.
    if (lt == VT_SCALAR && rt == VT_SCALAR) {
        l->value = chooseReal<Max>(l->value, r->value);
        return 0;
    }
    RelDense L{}, R{};
    if (lt == VT_SCALAR) {
        L = relScalarView(l);
    } else {
        if (l->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
        switch (lt) {
        // The right operand's type is not looked at here; relNdElementwise checks it.
        case VT_ARRAY: return Max ? arrayMaxv(l, r) : arrayMinv(l, r);
        case VT_SPARSEMAT:
            if (rt == VT_SCALAR) {
                // The sparse walk is called with a dense matrix, so a scalar partner is first
                // turned into one.
                if (valScalarToMatrix(r)) return ERR_NOMEM;
                return maxMinSparse<Max>(REL_SPARSE_DENSE, l, r);
            }
            if (rt == VT_MAT) return maxMinSparse<Max>(REL_SPARSE_DENSE, l, r);
            if (rt == VT_SPARSEMAT) return maxMinSparse<Max>(REL_SPARSE_SPARSE, l, r);
            return ERR_TYPE_MISMATCH;
        case VT_MAT: L = relMatrixView(l); break;
        default: return ERR_TYPE_MISMATCH;
        }
    }
    // From here the left is a scalar or a full matrix; the other kinds have already returned.
    switch (rt) {
    case VT_SCALAR: R = relScalarView(r); break;
    case VT_ARRAY: return Max ? arrayMaxv(l, r) : arrayMinv(l, r);
    case VT_SPARSEMAT:
        if (lt == VT_SCALAR && valScalarToMatrix(l)) return ERR_NOMEM;
        return maxMinSparse<Max>(REL_DENSE_SPARSE, l, r);
    case VT_MAT: R = relMatrixView(r); break;
    default: return ERR_TYPE_MISMATCH;
    }
    RelPlan p;
    // Shapes are tested before anything is allocated or released, so a mismatch leaves both
    // operands' data in place.
    if (int32_t e = relPlanShapes(L.rows, L.cols, R.rows, R.cols, &p)) return e;
    const bool complex = L.complex || R.complex;
    const int64_t n = p.count();
    // A complex result stores all its real parts, then all its imaginary parts: a 2x3 result takes
    // 6 doubles when real and 12 when complex.
    const uint64_t words = uint64_t(n) * (complex ? 2 : 1);
    // An empty result still requests one double, so a null return can be read as lack of memory.
    auto* out = static_cast<double*>(valBlockAlloc(size_t(words ? words : 1) * sizeof(double)));
    if (!out) return ERR_NOMEM;
    // Each imaginary offset is that operand's own element count, which differs between the sides
    // when one is a vector or a scalar.
    ChooseOp<Max>{}.withSink(L.complex ? L.count() : 0, R.complex ? R.count() : 0, complex ? n : 0,
                             [&](auto make) {
                                 // The generic lambda is compiled once for each sink type, which
                                 // lets relRunPlan inline the element work.
                                 auto s = make(L.data, R.data, out);
                                 relRunPlan(p, s);
                             });
    const uint32_t cflag = complex ? VF_COMPLEX : 0;
    if (lt == VT_SCALAR) {
        // A scalar left has no data block to release, so its flags are simply replaced.
        l->flags = VT_MAT | cflag;
    } else {
        // The left's old data is released only now because the kernel was reading it through
        // L.data.
        relReleaseData(l);
        // Type and other flags stay, while those that described the old block are cleared and the
        // complex flag is set afresh.
        l->flags = (l->flags & ~(VF_COMPLEX | VF_OWNERSHIP | VF_EMPTY)) | cflag;
    }
    l->data = out;
    l->size = words;
    l->rows = p.rows;
    l->cols = p.cols;
    relReleaseData(r);
    return 0;
}

// Stack wrapper around maxMinCells: it needs two cells above the frame's top, turns an error
// number into a StackWhackError exit, and otherwise returns top - 1, where the result lies.
template <bool Max>
int32_t maxMinHandler(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top < frame->top + 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* l = &stack[top - 1];
    ValueCell* r = &stack[top];
    dfDetachMetainfo(ws, l);
    dfDetachMetainfo(ws, r);
    if (int32_t e = maxMinCells<Max>(l, r)) return StackWhackError(ws, stack, freed, top, e);
    return top - 1;
}

} // namespace

int32_t arrayMaxv(ValueCell* l, ValueCell* r) { return relNdElementwise(l, r, ChooseOp<true>{}); }
int32_t arrayMinv(ValueCell* l, ValueCell* r) { return relNdElementwise(l, r, ChooseOp<false>{}); }

int32_t intr_maxv(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    return maxMinHandler<true>(ws, stack, freed, frame, top);
}
int32_t intr_minv(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    return maxMinHandler<false>(ws, stack, freed, frame, top);
}
