// lu, crout, croutp and diagrv: the LU and Crout factorisations of square matrices and the diagonal
// replacement. Not the inverses and determinants (lainverse.cpp).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "state/interrupts.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "linalg/solve/lahandlers.h"
#include "linalg/laconv.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "core/imagtrim.h"

namespace {

// L (rows permuted as q) and U from an n x n factor in column order whose element (i, j) is f(i, j).
template <typename F>
void splitFactors(int64_t n, const std::vector<int64_t>& q, double* L, double* U, F f, int64_t part) {
    // A row k of L takes row q[k] of the factor, so L times U gives back the rows in their
    // original order, without a separate permutation. With n = 2 and the rows swapped, q is {1,
    // 0}: row 0 of L becomes (f(1,0), 1) and row 1 becomes (1, 0).
    for (int64_t k = 0; k < n; ++k)
        for (int64_t l = 0; l < n; ++l) {
            // The unit diagonal belongs to the real part, so the imaginary pass (part 1) puts 0
            // there. Elements past the diagonal are not written, and neither is the lower triangle
            // of U: both blocks must arrive zeroed.
            if (l == q[size_t(k)]) L[k * n + l] = part == 0 ? 1.0 : 0.0;
            else if (l < q[size_t(k)]) L[k * n + l] = f(q[size_t(k)], l);
            if (k <= l) U[k * n + l] = f(k, l);
        }
}

// Serves crout and croutp. The operand is factored in its own block, with L and U packed together,
// and croutp appends the pivots as one more row.
int32_t croutCore(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top, int32_t pivoting) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = stack + top;
    if (int32_t err = laRealSquareOperand(ws, st, x, ERR_MATRIX_NOT_SQUARE))
        return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = x->rows;
    if (pivoting) {
        // Room for n * n elements and n pivots is secured before the factorisation, so nothing can
        // fail for lack of space once the matrix has been overwritten. The data pointer is read
        // after this call because the block may have been replaced.
        if (int32_t err = matOwnBlock(x, uint64_t(n) * uint64_t(n + 1)))
            return StackWhackError(ws, stack, freed, top, err);
    }
    double* a = static_cast<double*>(x->data);
    std::vector<int64_t> perm;
    try {
        perm.resize(size_t(n));
    } catch (...) {
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    // The matrix is stored by rows. While croutFactor runs, element (i, j) is at a[j * n + i]; the
    // transposes on both ways out restore row order.
    matTransposeSquareInPlace(a, n);
    LinalgState& la = st->linalg;
    // The determinant goes straight into the execution state, where detl reads it later.
    if (int32_t rc = croutFactor(a, perm.data(), n, pivoting, &la.detReal, &la.detComplex, la.croutTol)) {
        matTransposeSquareInPlace(a, n);
        // A stop is told apart first. Any other non-zero code means a singular matrix with
        // pivoting and a zero pivot without it.
        const int32_t err = rc == LU_STOPPED ? ERR_USER_INTERRUPT : pivoting ? ERR_SINGULAR : ERR_ZERO_PIVOT_ENCOUNTERED;
        return StackWhackError(ws, stack, freed, top, err);
    }
    matTransposeSquareInPlace(a, n);
    if (pivoting) {
        // Pivots count from 0 inside and from 1 in the result. For n = 3, perm {2, 0, 1} is stored
        // as 3, 1, 2 in a[9] to a[11], and the result is 4 x 3 with size 12.
        for (int64_t k = 0; k < n; ++k) a[n * n + k] = double(perm[size_t(k)] + 1);
        x->rows = n + 1;
    }
    x->size = uint64_t(x->rows) * uint64_t(n);
    return top;
}

} // namespace

// Replaces the operand by L and pushes U above it, so it returns top + 1. The factorisation works
// on a column-order copy, and the operand is released only once both factors are complete.
MAT_BUILTIN(intr_lu) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    // The second result needs a free cell; this is checked before any work is done.
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* x = stack + top;
    if (valType(x) == VT_MAT && x->rows != x->cols)
        return StackWhackError(ws, stack, freed, top, ERR_MATRIX_NOT_SQUARE);
    if (valType(x) != VT_MAT || valIsEmpty(x))
        return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_MUST);
    const int64_t n = x->rows, nn = n * n;
    if (valIsComplex(x)) matDropRelativeImag(st, x); // negligible beside the matrix: its factors scale with it
    // Read after the imaginary part may have been dropped, so that such a matrix takes the real
    // path.
    const bool cplx = valIsComplex(x);
    std::vector<lk_int> ipiv;
    std::vector<int64_t> q;
    std::vector<double> fr;        // real factor, column order
    std::vector<lk_complex16> fz;  // complex factor, column order
    const uint64_t words = uint64_t(nn) * (cplx ? 2 : 1);
    // calloc matters here: splitFactors leaves the zero triangles of L and U unwritten. The size
    // is at least 1 because a request for zero bytes may return null.
    double* L = static_cast<double*>(std::calloc(size_t(words ? words : 1), sizeof(double)));
    double* U = static_cast<double*>(std::calloc(size_t(words ? words : 1), sizeof(double)));
    try {
        ipiv.resize(size_t(n));
        q.resize(size_t(n));
        if (cplx) fz.resize(size_t(nn));
        else fr.resize(size_t(nn));
    } catch (...) {
        // A failed resize joins the path of a failed calloc: both pointers become null and the one
        // check below reports it. Freeing null does nothing.
        std::free(L), std::free(U);
        L = U = nullptr;
    }
    if (!L || !U) {
        std::free(L), std::free(U);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    const double* d = static_cast<const double*>(x->data);
    lk_int info = 0;
    // A complex matrix holds its n * n real parts first and the imaginary parts after them, hence
    // d + nn. Both branches also turn row order into column order.
    if (cplx) cplxSplitToInterleaved('T', d, d + nn, fz.data(), uint64_t(n), uint64_t(n));
    else matTransposeCopy(d, uint64_t(n), uint64_t(n), fr.data());
    // From order 400 the factor's steps run on a thread of their own holding the factor and the
    // pivots (nothing copied).
    DetachedCall call(detachedPays(n, n, n));
    lk_int* result = call.copy(&info, 1);
    // Plain pointers are taken before the vectors are adopted and captured by value, so the steps
    // do not reach into this frame through references.
    double* r = fr.data();
    lk_complex16* z = fz.data();
    lk_int* p = ipiv.data();
    call.adopt(&fr);
    call.adopt(&fz);
    call.adopt(&ipiv);
    const int32_t rc = call.runSteps([=] { return cplx ? panelLuComplex(n, n, z, n, p, result) : panelLu(n, n, r, n, p, result); });
    if (cplx) info = 0; // a singular complex matrix is factored anyway
    // The return code of the run is judged before info, which describes the matrix only if the
    // steps ran to their end.
    if (int32_t err = rc == LU_NO_MEMORY ? ERR_NOMEM : rc != 0 ? ERR_USER_INTERRUPT : laInfoError(info, ERR_SINGULAR)) {
        std::free(L), std::free(U);
        return StackWhackError(ws, stack, freed, top, err);
    }
    for (int64_t i = 0; i < n; ++i) q[size_t(i)] = i;
    // ipiv lists row swaps counted from 1, made in the order j = 0 to n - 1. Undoing them from
    // last to first gives q[k], the factor row that holds original row k. For ipiv {2, 2}, q goes
    // from {0, 1} to {1, 0}.
    for (int64_t j = n - 1; j >= 0; --j) std::swap(q[size_t(j)], q[size_t(ipiv[size_t(j)] - 1)]);
    if (cplx) {
        splitFactors(n, q, L, U, [&](int64_t i, int64_t j) { return fz[size_t(j * n + i)].re; }, 0);
        splitFactors(n, q, L + nn, U + nn, [&](int64_t i, int64_t j) { return fz[size_t(j * n + i)].im; }, 1);
    } else {
        splitFactors(n, q, L, U, [&](int64_t i, int64_t j) { return fr[size_t(j * n + i)]; }, 0);
    }
    valReleaseAny(ws, x);
    ValueCell* u = stack + top + 1;
    valSetMatrix(x, L, n, n);
    valSetMatrix(u, U, n, n);
    if (cplx) {
        // The size counts doubles, so a complex factor has 2 * n * n, with the imaginary half
        // behind the real one.
        x->flags |= VF_COMPLEX, x->size = words;
        u->flags |= VF_COMPLEX, u->size = words;
    }
    return top + 1;
}

MAT_BUILTIN(intr_crout) { return croutCore(ws, st, stack, freed, frame, top, 0); }
MAT_BUILTIN(intr_croutp) { return croutCore(ws, st, stack, freed, frame, top, 1); }

// Writes v onto the main diagonal of x and returns x. A 1x1 v is repeated along the whole
// diagonal.
MAT_BUILTIN(intr_diagrv) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* v = builtinArg(stack, top, 2, 2);
    for (ValueCell* c : {x, v})
        if (valType(c) == VT_SCALAR) {
            if (int32_t err = valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, err);
        }
    if (valType(x) != VT_MAT || valType(v) != VT_MAT || valIsEmpty(x) || valIsEmpty(v))
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // The diagonal is as long as the shorter side. For a 3x5 x, m is 3, so v may be 1x1, 1x3 or
    // 3x1, while 1x5 is not conformable.
    const int64_t m = x->rows < x->cols ? x->rows : x->cols;
    const int64_t vn = v->rows * v->cols;
    const bool one = v->rows == 1 && v->cols == 1;
    if (!one && !((v->rows == 1 || v->cols == 1) && vn == m))
        return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    const uint64_t nx = uint64_t(x->rows) * uint64_t(x->cols);
    if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
    // A complex v makes a real x complex: the block grows to twice its length and the new
    // imaginary half is zeroed, since only its diagonal is written below.
    if (valIsComplex(v) && !valIsComplex(x)) {
        if (int32_t err = matOwnBlock(x, 2 * nx)) return StackWhackError(ws, stack, freed, top, err);
        std::memset(static_cast<double*>(x->data) + nx, 0, sizeof(double) * size_t(nx));
        x->flags |= VF_COMPLEX;
    }
    // Taken after the block may have been replaced; an earlier pointer could be stale.
    double* xd = static_cast<double*>(x->data);
    const double* vd = static_cast<const double*>(v->data);
    const uint64_t cols = uint64_t(x->cols);
    for (int64_t k = 0; k < m; ++k) {
        const int64_t s = one ? 0 : k;
        xd[uint64_t(k) * cols + uint64_t(k)] = vd[s];
        // With a real v the imaginary part is set to 0, or the old one would survive beside the
        // new real part. In a 3x5 x, k = 2 writes elements 12 and 15 + 12 = 27.
        if (valIsComplex(x)) xd[nx + uint64_t(k) * cols + uint64_t(k)] = valIsComplex(v) ? vd[vn + s] : 0.0;
    }
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}
