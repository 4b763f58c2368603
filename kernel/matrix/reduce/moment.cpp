// moment: the cross-product matrix x'x of a data matrix, with listwise deletion or zero
// replacement of missing values; complex x^H x or x^T x; N-dimensional arrays plane by plane.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "values/ndlayout.h"
#include "matrix/reduce/redhandlers.h"
#include "numeric/dense/cholesky.h"
#include "numeric/dense/colreduce.h"
#include "numeric/dense/matblas.h"
#include "numeric/dense/reallu.h"
#include "operators/cplxlayout.h"

namespace {

constexpr int64_t MOMENT_MAX_COLS = 94906265; // c*c stays below 2^53
// The code tests only for 1 and 2, so any other mode number behaves like MV_KEEP.
enum MomentMode { MV_KEEP = 0, MV_DELETE_ROWS = 1, MV_ZERO = 2 };

// The fraction is cut towards zero, so 1.9 gives 1 and -0.5 gives 0. The range test avoids an
// undefined conversion.
int32_t truncInt(double d) { return std::fabs(d) < 2147483648.0 ? int32_t(d) : 0; } // NaN gives 0

// x'x of the m x c row-order block d into out (c x c); 0 or an error number.
int32_t realCross(const double* d, int64_t m, int64_t c, double* out) {
    // The product routine takes a cell, so the raw block is wrapped in a temporary one. The view
    // does not own the data and must not be released.
    ValueCell view{};
    view.flags = VT_MAT;
    view.data = const_cast<double*>(d);
    view.rows = m;
    view.cols = c;
    view.size = uint64_t(m) * uint64_t(c);
    // With no rows the sum of products is empty, so the result is all zeros and the product
    // routine is not called.
    if (m == 0) {
        std::memset(out, 0, size_t(c) * size_t(c) * sizeof(double));
        return 0;
    }
    // A stop by the user is told apart from the other failures, which are all reported as too
    // large.
    if (const int32_t rc = momentCrossProduct(&view, out)) return rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_TOO_LARGE;
    return 0;
}

// x^H x (kind 0) or x^T x (kind 1) of the complex m x c split block into the split result out.
int32_t complexCross(const double* re, const double* im, int64_t m, int64_t c, int32_t kind, double* out) {
    const size_t cc = size_t(c) * size_t(c);
    if (m == 0) {
        std::memset(out, 0, 2 * cc * sizeof(double));
        return 0;
    }
    // The product routines work on interleaved complex numbers, while cells keep the parts split,
    // so X holds the converted input and P the product before it is split again. Both are freed on
    // the one way out, where a null pointer does no harm.
    auto* X = static_cast<lk_complex16*>(std::malloc(size_t(m) * size_t(c) * sizeof(lk_complex16)));
    auto* P = static_cast<lk_complex16*>(std::malloc(cc * sizeof(lk_complex16)));
    int32_t err = 0;
    if (!X || !P) {
        err = ERR_NOMEM;
    } else {
        cplxSplitToInterleaved('T', re, im, X, uint64_t(m), uint64_t(c));
        // Only kind 1 leaves out the conjugate; every other number gives x^H x.
        int32_t s = kind == 1 ? cplxCrossProductT(X, uint64_t(c), uint64_t(m), X, uint64_t(c), P)
                              : cplxCrossProductH(X, uint64_t(c), uint64_t(m), X, uint64_t(c), P);
        if (s)
            err = ERR_TOO_LARGE;
        else
            cplxInterleavedToSplit('T', out, P, uint64_t(c), uint64_t(c));
    }
    std::free(X);
    std::free(P);
    return err;
}

// The data goes through an optional clean-up of missing values into work, then the cross product
// into a new block, which finally replaces x's. work may point into x or into copy, and only copy
// is freed here.
int32_t momentMatrix(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x,
                     int32_t mode, int32_t kind) {
    // For x^H x an imaginary part that can be dropped lets the real product be used. With kind 1
    // it is left alone, so a complex x gives a complex result. cplx must be read after this step.
    if (valIsComplex(x) && kind != 1) matDropZeroImag(st, x);
    const bool cplx = valIsComplex(x);
    const int64_t r = x->rows, c = x->cols;
    // This check comes before c * c is formed for the result size.
    if (c > MOMENT_MAX_COLS) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
    const uint64_t n = uint64_t(r) * uint64_t(c);
    const double* work = static_cast<const double*>(x->data);
    double* copy = nullptr; // a block of our own when the data had to change and x does not own its block
    int64_t m = r;
    if (mode == MV_DELETE_ROWS) {
        // At least one element is requested, because malloc(0) may return null and would look like
        // a lack of memory.
        copy = static_cast<double*>(std::malloc(size_t((cplx ? 2 : 1) * (n ? n : 1)) * sizeof(double)));
        if (!copy) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        m = momentDropMissingRows(work, r, c, cplx, copy);
        if (m < 0) {
            std::free(copy);
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
        // When every row has a missing value the result is the scalar 0, not a c x c matrix of
        // zeros.
        if (m == 0) {
            std::free(copy);
            return matReturnScalar(ws, stack, top, 2, 0.0);
        }
        work = copy;
    } else if (mode == MV_ZERO) {
        // An owned block can be changed directly, as x is about to be replaced anyway. Data that x
        // only refers to must stay as it is, so the zeros go into a copy.
        if (valOwnsBlock(x) && !(x->flags & VF_REFERENCE)) {
            momentZeroMissing(work, const_cast<double*>(work), n, cplx);
        } else {
            copy = static_cast<double*>(std::malloc(size_t((cplx ? 2 : 1) * (n ? n : 1)) * sizeof(double)));
            if (!copy) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            momentZeroMissing(work, copy, n, cplx);
            work = copy;
        }
    }
    const size_t cc = size_t(c) * size_t(c);
    auto* out = static_cast<double*>(std::malloc((cplx ? 2 : 1) * (cc ? cc : 1) * sizeof(double)));
    int32_t err = out ? 0 : ERR_NOMEM;
    if (!err)
        err = cplx ? complexCross(work, work + uint64_t(m) * uint64_t(c), m, c, kind, out) : realCross(work, m, c, out);
    std::free(copy);
    if (err) {
        std::free(out);
        return StackWhackError(ws, stack, freed, top, err);
    }
    // x is released only now because work may have pointed at its block until the product was
    // done.
    valRelease(ws, x);
    valSetMatrix(x, out, c, c);
    if (cplx) {
        x->flags |= VF_COMPLEX;
        x->size = 2 * cc;
    }
    return matResultIndex(top, 2);
}

// Arrays take part only as real data: an imaginary part that cannot be dropped is an error. Each
// plane is reduced on its own, so a 5 x 4 x 3 array gives 5 x 3 x 3.
int32_t momentArray(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x,
                    int32_t mode) {
    if (valIsComplex(x) && !arrayDropZeroImag(st, x)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    NdView v;
    if (int32_t err = ndViewOf(x, &v)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = v.n;
    // A one-dimensional array counts as a single row, so [h] gives an h x h result.
    const int64_t r = n == 1 ? 1 : v.order(n - 2), c = v.order(n - 1);
    if (c > MOMENT_MAX_COLS) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
    const uint64_t plane = uint64_t(r) * uint64_t(c);
    const uint64_t planes = plane ? v.count / plane : 0;
    const uint64_t cc = uint64_t(c) * uint64_t(c);
    // Result orders: [h] stays [1] for h = 1, else [..., c, c].
    const int64_t rn = n == 1 ? (c == 1 ? 1 : 2) : n;
    double orders[2] = {double(c), double(c)};
    double* rorders = static_cast<double*>(std::malloc(size_t(rn) * sizeof(double)));
    if (!rorders) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (n >= 2) {
        std::memcpy(rorders, v.orders, size_t(n) * sizeof(double));
        rorders[n - 2] = double(c);
    } else {
        std::memcpy(rorders, orders, size_t(rn) * sizeof(double));
    }
    const uint64_t count = planes * cc;
    double* block = ndAllocBlock(rorders, rn, count, false);
    std::free(rorders);
    // One scratch plane is reused for all planes, so x itself is not modified by the clean-up.
    // When missing values are kept, the planes are read straight from x.
    double* scratch = mode == MV_DELETE_ROWS || mode == MV_ZERO
                          ? static_cast<double*>(std::malloc(size_t(plane ? plane : 1) * sizeof(double)))
                          : nullptr;
    if (!block || ((mode == MV_DELETE_ROWS || mode == MV_ZERO) && !scratch)) {
        std::free(block);
        std::free(scratch);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    int32_t err = 0;
    for (uint64_t p = 0; p < planes && !err; ++p) {
        const double* src = v.elems + p * plane;
        double* out = block + rn + p * cc;
        int64_t m = r;
        if (mode == MV_DELETE_ROWS) {
            m = momentDropMissingRows(src, r, c, false, scratch);
            src = scratch;
        } else if (mode == MV_ZERO) {
            momentZeroMissing(src, scratch, plane, false);
            src = scratch;
        }
        err = realCross(src, m, c, out); // no complete row leaves the plane's zeros
        matCopyUpperToLower(out, c);
    }
    std::free(scratch);
    if (err) {
        std::free(block);
        return StackWhackError(ws, stack, freed, top, err);
    }
    // v points into x's storage, so x can be released only after the last plane.
    valRelease(ws, x);
    ndSetArray(x, block, rn, count, false);
    return matResultIndex(top, 2);
}

} // namespace

// The second argument carries the mode and optionally the kind. It is read and released before x
// is worked on, and x is then sent to the array or the matrix routine; the kind has no effect on
// arrays.
MAT_BUILTIN(intr_moment) {
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* mv = builtinArg(stack, top, 2, 2);
    int32_t mode = 0, kind = 0;
    if (matIsReference(mv)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(mv) == VT_SCALAR) {
        mode = truncInt(mv->value);
    } else if (valType(mv) == VT_MAT && mv->data) {
        const double* d = static_cast<const double*>(mv->data);
        mode = truncInt(d[0]);
        // The second number is the kind. For a single complex value d[1] is its imaginary part, so
        // 1 + 1i means mode 1 and kind 1.
        if ((mv->rows * mv->cols > 1 || valIsComplex(mv)) && mv->size > 1) kind = truncInt(d[1]);
    } else {
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(x) != VT_SCALAR && valType(x) != VT_MAT && valType(x) != VT_ARRAY)
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    valReleaseAny(ws, mv);
    valSetScalar(mv, 0);
    // A scalar is turned into a 1 x 1 matrix so that missing values are handled by the same code.
    // If that fails, the cell is reset to a plain scalar before the stack is unwound.
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) {
        valSetScalar(x, 0);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    if (valType(x) == VT_ARRAY) return momentArray(ws, st, stack, freed, top, x, mode);
    return momentMatrix(ws, st, stack, freed, top, x, mode, kind);
}
