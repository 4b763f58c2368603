// conv, rotater, shiftr and the recursive series recsercp, recserar, recservar: argument checks,
// shapes and complex data over the kernels of numeric/convolve.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/errortable.h"
#include "base/stoppoll.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "matrix/search/searchargs.h"
#include "matrix/select/selhandlers.h"
#include "matrix/search/searchhandlers.h"
#include "numeric/dense/convolve.h"

namespace {

// Computes convolutions, row rotations and shifts, and series in which each row depends on earlier
// ones. The handlers follow one course: check types and shapes, allocate a separate result, read
// the inputs through SplitViews, then release the other arguments and store the result in the
// first argument's slot. The views point into the argument blocks, so nothing may be released
// before the computation ends. Complex results keep all real parts first and all imaginary parts
// after them, the layout that searchView reads and searchSetResult marks. Much of the real
// arithmetic goes to kernels, while complex convolution and recursions are worked out here.
constexpr double CONV_MAX_WORDS = 9007199254740992.0; // 2^53

// Asks for at least one word, so that null means failure and not an empty result. The caller must
// free the block or hand it to searchSetResult.
double* allocWords(uint64_t n) { return static_cast<double*>(std::malloc(size_t(n ? n : 1) * sizeof(double))); }

// first or last of conv: an integer from a scalar or a real 1x1 matrix.
int32_t convLimit(const ValueCell* c, int64_t* out) {
    double v;
    if (valType(c) == VT_SCALAR) v = c->value;
    else if (valType(c) != VT_MAT || !c->data) return ERR_ARG_TYPE;
    else if (c->rows != 1 || c->cols != 1 || valIsComplex(c)) return ERR_INVALID_PARAMETER_CONV;
    else v = static_cast<const double*>(c->data)[0];
    // Tested before the cast, which is undefined for NaN and for values outside int64_t. A
    // fraction is cut off: 2.9 gives 2.
    if (std::isnan(v) || std::fabs(v) > CONV_MAX_WORDS) return ERR_INVALID_PARAMETER_CONV;
    *out = int64_t(v);
    return 0;
}

// Element k (1-based) of the complex convolution of u (len) and v (n); null imaginary parts are 0.
void convComplexElement(int64_t k, const SplitView& u, const SplitView& v, double* re, double* im) {
    const int64_t len = u.rows, n = v.rows;
    int64_t from = 1, to = len;
    // Narrows i to the terms whose partner index can exist. For lengths 2 and 3, element 4 starts
    // at from = 4 - 3 + 1 = 2 and has the single pair i = 1, j = 2.
    if (k < len) to = k;
    else if (k > n) from = k - n + 1;
    double sr = 0, si = 0;
    for (int64_t i = from - 1; i <= to - 1; i++) {
        const int64_t j = k - 1 - i;
        // Still needed when u is the longer operand: with lengths 4 and 2, element 3 starts at i =
        // 0, where j = 2 lies past the end of v.
        if (j < 0 || j >= n) continue;
        const double ar = u.re[i], ai = u.im ? u.im[i] : 0.0;
        const double br = v.re[j], bi = v.im ? v.im[j] : 0.0;
        sr += ar * br - ai * bi;
        si += ar * bi + ai * br;
    }
    *re = sr;
    *im = si;
}

} // namespace

MAT_BUILTIN(intr_conv) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 4)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* b = builtinArg(stack, top, 4, 1);
    ValueCell* x = builtinArg(stack, top, 4, 2);
    int64_t first = 0, last = 0;
    // Both limits are read before b and x are converted or swapped, so a bad limit is reported
    // ahead of a bad operand.
    if (int32_t err = convLimit(builtinArg(stack, top, 4, 4), &last)) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = convLimit(builtinArg(stack, top, 4, 3), &first)) return StackWhackError(ws, stack, freed, top, err);
    for (ValueCell* c : {b, x})
        if (int32_t err = searchMatrixArg(c, ERR_ARG_TYPE)) return StackWhackError(ws, stack, freed, top, err);
    // A row vector would be convolved as columns of one element each: element products.
    for (const ValueCell* c : {b, x})
        if (c->rows == 1 && c->cols > 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    // Operands with several columns must agree in number, but a single column may be paired with
    // many, and the result takes the larger count.
    if (b->cols > 1 && x->cols > 1 && b->cols != x->cols)
        return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    // Convolution does not depend on the order of its operands, so the cell contents may trade
    // places. b still names the first argument's slot, where the result goes.
    if (x->rows < b->rows) std::swap(*b, *x); // x is the longer operand
    const int64_t n = x->rows, m = b->rows, L = n + m - 1;
    // Zero stands for the end of the full result. Lengths 5 and 3 give L = 7, so first = 0 and
    // last = 0 select elements 1 to 7.
    if (last == 0) last = L;
    if (first < 0) return StackWhackError(ws, stack, freed, top, ERR_INVALID_PARAMETER_CONV);
    if (first == 0) first = 1;
    const int64_t h = last - first + 1;
    // Leaves 1 <= first <= last <= L, so h is at least 1 and each requested element exists.
    if (!(last > 0 && h > 0 && first <= L && last <= L && h <= L))
        return StackWhackError(ws, stack, freed, top, ERR_INVALID_PARAMETER_CONV);
    const bool complex = valIsComplex(b) || valIsComplex(x);
    if (complex && (b->cols != 1 || x->cols != 1)) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    const int64_t cols = std::max(b->cols, x->cols);
    // Worked out in double because the product could overflow int64_t. Up to 2^53 the count is
    // exact and converts back without loss.
    const double words = double(h) * double(cols) * (complex ? 2.0 : 1.0);
    if (words > CONV_MAX_WORDS) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
    double* out = allocWords(uint64_t(words));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const SplitView u = searchView(b), v = searchView(x);
    int32_t rc = 0;
    if (complex) {
        StopPollSteps poll;
        // rc ends the loop at the first stop request, so an interrupted run leaves the remaining
        // elements unset, and out is thrown away below.
        for (int64_t r = 0; r < h && !rc; r++) {
            if (poll(m)) rc = ERR_USER_INTERRUPT; // an element costs up to m complex multiply-adds
            else convComplexElement(first + r, u, v, out + r, out + h + r);
        }
    } else {
        rc = convRealColumns(u.re, m, u.cols, v.re, n, v.cols, first, last, out);
    }
    if (rc) {
        // No cell owns out yet, so it has to be freed here by hand.
        std::free(out);
        return StackWhackError(ws, stack, freed, top, rc);
    }
    // u and v are dead from here on: this and the next call release the blocks they point into.
    matReleaseRest(ws, stack, top, 4);
    searchSetResult(ws, b, out, h, cols, complex);
    return matResultIndex(top, 4);
}

namespace {

int32_t rowMoveCore(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                    RowMoveMode mode) {
    // Rotation takes x and the counts; a shift also takes the fill values as its last argument.
    const int32_t nargs = mode == RowMoveMode::Rotate ? 2 : 3;
    if (int32_t err = matCheckCount(frame, top, nargs)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* lastArg = builtinArg(stack, top, nargs, nargs);
    // The last argument is checked ahead of the general argument check, so its own error number
    // comes first. For a rotation it is the counts cell, which the later loop simply finds to be a
    // matrix already.
    if (int32_t err = searchMatrixArg(lastArg, ERR_INPUT_1_WRONG_TYPE))
        return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = matCheckArgs(frame, stack, top, nargs)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, nargs, 1);
    ValueCell* counts = builtinArg(stack, top, nargs, 2);
    ValueCell* fill = mode == RowMoveMode::Shift ? lastArg : nullptr;
    for (ValueCell* c : {x, counts})
        if (int32_t err = searchMatrixArg(c, ERR_ARG_TYPE)) return StackWhackError(ws, stack, freed, top, err);
    // Operands with one row are repeated to the longest. A 1x4 x with 3x1 counts gives a 3x4
    // result, while 2 rows against 3 are refused.
    int64_t rows = std::max(x->rows, counts->rows);
    if (fill) rows = std::max(rows, fill->rows);
    auto fits = [rows](const ValueCell* c) { return c->rows == 1 || c->rows == rows; };
    if (!fits(x) || !fits(counts) || counts->cols != 1 || (fill && (!fits(fill) || fill->cols != 1)))
        return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    // A complex fill makes the result complex even for a real x. Imaginary parts of the counts
    // play no role: the operand built from them below has a null imaginary pointer.
    const bool complex = valIsComplex(x) || (fill && valIsComplex(fill));
    const int64_t n = x->cols;
    const double words = double(rows) * double(n) * (complex ? 2.0 : 1.0);
    if (words > CONV_MAX_WORDS) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    double* out = allocWords(uint64_t(words));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const SplitView xv = searchView(x), cv = searchView(counts);
    // This empty operand is what a rotation passes on, as it has no fill argument.
    RowMoveOperand fo{nullptr, nullptr, 1};
    if (fill) {
        const SplitView fv = searchView(fill);
        fo = RowMoveOperand{fv.re, fv.im, fill->rows};
    }
    // The imaginary half starts after rows * n real values; for a real result its pointer is null.
    matRotateShiftRows(RowMoveOperand{xv.re, xv.im, x->rows}, n, RowMoveOperand{cv.re, nullptr, counts->rows}, fo,
                       rows, mode, out, complex ? out + rows * n : nullptr);
    matReleaseRest(ws, stack, top, nargs);
    searchSetResult(ws, x, out, rows, n, complex);
    return matResultIndex(top, nargs);
}

} // namespace

MAT_BUILTIN(intr_rotater) {
    (void)st;
    return rowMoveCore(ws, stack, freed, frame, top, RowMoveMode::Rotate);
}

MAT_BUILTIN(intr_shiftr) {
    (void)st;
    return rowMoveCore(ws, stack, freed, frame, top, RowMoveMode::Shift);
}

MAT_BUILTIN(intr_recsercp) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* z = builtinArg(stack, top, 2, 2);
    for (ValueCell* c : {x, z})
        if (int32_t err = searchMatrixArg(c, ERR_ARG_TYPE)) return StackWhackError(ws, stack, freed, top, err);
    // Columns must match exactly, but either operand may have a single row, which then serves all
    // rows of the other.
    if (x->cols != z->cols || (x->rows > 1 && z->rows > 1 && x->rows != z->rows))
        return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    const int64_t rows = std::max(x->rows, z->rows), cols = x->cols;
    const bool complex = valIsComplex(x) || valIsComplex(z);
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    double* out = allocWords(complex ? 2 * n : n);
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const SplitView xv = searchView(x), zv = searchView(z);
    // A step of 0 makes t * step + j return to row 0 each time, which repeats a one-row operand
    // without copying it.
    const int64_t xs = x->rows == 1 ? 0 : cols, zs = z->rows == 1 ? 0 : cols;
    if (!complex) {
        recserCumProdKernel(xv.re, xs, zv.re, zs, rows, cols, out);
    } else {
        double* oi = out + n;
        for (int64_t t = 0; t < rows; t++) {
            for (int64_t j = 0; j < cols; j++) {
                const int64_t xi = t * xs + j, zi = t * zs + j, k = t * cols + j;
                const double xr = xv.re[xi], xim = xv.im ? xv.im[xi] : 0.0;
                const double zr = zv.re[zi], zim = zv.im ? zv.im[zi] : 0.0;
                // The first row has no predecessor, so it is the sum x + z. Later rows are the
                // previous row times x plus z: with x = 2 throughout and z = 1, the results are 3,
                // 7, 15.
                if (t == 0) {
                    out[k] = xr + zr;
                    oi[k] = xim + zim;
                } else {
                    // k - cols is the same column one row up. Both parts are read into locals
                    // before the complex product is formed.
                    const double pr = out[k - cols], pi = oi[k - cols];
                    out[k] = pr * xr - pi * xim + zr;
                    oi[k] = pr * xim + pi * xr + zim;
                }
            }
        }
    }
    matReleaseRest(ws, stack, top, 2);
    searchSetResult(ws, x, out, rows, cols, complex);
    return matResultIndex(top, 2);
}

MAT_BUILTIN(intr_recserar) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 3, 1);
    ValueCell* y0 = builtinArg(stack, top, 3, 2);
    ValueCell* a = builtinArg(stack, top, 3, 3);
    if (int32_t err = searchMatrixArg(x, ERR_MISSING_ARGS)) return StackWhackError(ws, stack, freed, top, err);
    for (ValueCell* c : {y0, a})
        if (int32_t err = searchMatrixArg(c, ERR_ARG_TYPE)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t N = x->rows, K = x->cols, P = y0->rows;
    // y0 and a both need P rows and K columns, and P must be less than N, so at least one row is
    // left to compute after the starting rows.
    if (y0->cols != K || a->rows != P || a->cols != K || P >= N)
        return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    const bool complex = valIsComplex(x) || valIsComplex(y0) || valIsComplex(a);
    const uint64_t n = uint64_t(N) * uint64_t(K);
    double* y = allocWords(complex ? 2 * n : n);
    if (!y) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const SplitView xv = searchView(x), yv = searchView(y0), av = searchView(a);
    const uint64_t head = uint64_t(P) * uint64_t(K);
    // The first P rows of the result come from y0, and the rest start out as x. The copy of x
    // below relies on head being smaller than n, which P < N ensures.
    std::memcpy(y, yv.re, size_t(head) * sizeof(double));
    std::memcpy(y + head, xv.re + head, size_t(n - head) * sizeof(double));
    if (!complex) {
        // Scratch space of one row for the kernel. If it cannot be had, y must be freed as well,
        // since no cell owns it yet.
        double* work = allocWords(uint64_t(K));
        if (!work) {
            std::free(y);
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
        recserArKernel(P, N, K, y, av.re, xv.re, work);
        std::free(work);
    } else {
        double* yi = y + n;
        // Starting rows without imaginary parts get zeros, because the recursion reads yi for them
        // and malloc leaves the block unset.
        for (uint64_t k = 0; k < head; k++) yi[k] = yv.im ? yv.im[k] : 0.0;
        // Rows must be computed in ascending order, because each one reads the P results before
        // it.
        for (int64_t t = P; t < N; t++) {
            for (int64_t j = 0; j < K; j++) {
                double sr = 0, si = 0;
                for (int64_t l = 0; l < P; l++) {
                    // Row l of a weights the result l + 1 rows back. With P = 1, y0 = 2, a = 3 and
                    // x = 1 in the later rows, the series is 2, 1 + 3 * 2 = 7, 1 + 3 * 7 = 22.
                    const int64_t ak = l * K + j, pk = (t - 1 - l) * K + j;
                    const double ar = av.re[ak], ai = av.im ? av.im[ak] : 0.0;
                    sr += ar * y[pk] - ai * yi[pk];
                    si += ar * yi[pk] + ai * y[pk];
                }
                const int64_t k = t * K + j;
                y[k] = xv.re[k] + sr;
                yi[k] = (xv.im ? xv.im[k] : 0.0) + si;
            }
        }
    }
    matReleaseRest(ws, stack, top, 3);
    // Has to run while x still holds its old contents, because searchSetResult releases them.
    dfDetachMetainfo(ws, x);
    searchSetResult(ws, x, y, N, K, complex);
    return matResultIndex(top, 3);
}

MAT_BUILTIN(intr_recservar) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 3, 1);
    ValueCell* y0 = builtinArg(stack, top, 3, 2);
    ValueCell* a = builtinArg(stack, top, 3, 3);
    // Unlike the other recursions, this one does not turn an inline scalar into a matrix but
    // refuses it.
    for (ValueCell* c : {x, y0, a})
        if (valType(c) != VT_MAT || !c->data) return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT);
    const int64_t K = a->cols, N = x->rows;
    if (x->cols != K || y0->cols != K) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    // a must be square, with one row of weights per column of the result.
    if (a->rows != K) return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT);
    // The complex flag alone decides: imaginary parts are refused without looking at whether they
    // are zero.
    if (valIsComplex(x) || valIsComplex(y0) || valIsComplex(a))
        return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    const uint64_t n = uint64_t(N) * uint64_t(K);
    double* y = allocWords(n);
    if (!y) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* xd = static_cast<const double*>(x->data);
    const double* ad = static_cast<const double*>(a->data);
    // Only the first row of y0 is used. It becomes row 0 of the result, and row 0 of x is not
    // read.
    std::memcpy(y, y0->data, size_t(K) * sizeof(double));
    for (int64_t i = 1; i < N; i++)
        for (int64_t j = 0; j < K; j++) {
            double s = xd[i * K + j];
            // Row j of a holds the weights for result column j. With rows 1 2 and 3 4 in a, a
            // previous row 1 1 and zeros in x, the new row is 3 7.
            for (int64_t k = 0; k < K; k++) s += y[(i - 1) * K + k] * ad[j * K + k];
            y[i * K + j] = s;
        }
    matReleaseRest(ws, stack, top, 3);
    dfDetachMetainfo(ws, x);
    searchSetResult(ws, x, y, N, K, false);
    return matResultIndex(top, 3);
}
