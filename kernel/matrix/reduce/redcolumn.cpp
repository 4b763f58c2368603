// maxc, minc, meanc, prodc, sumc, stdc, stdsc, maxindc, minindc and diag: one number per column of a
// matrix or of each plane of an N-dimensional array. Not the row reductions (redrow.cpp).
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "values/ndlayout.h"
#include "matrix/reduce/redhandlers.h"
#include "numeric/dense/colreduce.h"

namespace {

enum class ColOp { Max, Min, Mean, Prod, Sum, Diag };

// Used for ordering complex elements: 3 + 4i has modulus 5 and ranks equal to 5 or -5.
double modulus(double re, double im) { return std::sqrt(re * re + im * im); }

// Extreme by modulus of each column of a complex plane: the first non-missing element, replaced by
// later ones strictly beyond it; a column of missing real parts gives its first element.
void cplxColExtreme(bool max, const double* re, const double* im, int64_t r, int64_t c, double* oRe, double* oIm) {
    for (int64_t j = 0; j < c; ++j) {
        int64_t pick = -1;
        double best = 0;
        for (int64_t i = 0; i < r; ++i) {
            const int64_t k = i * c + j;
            // Only the real part decides whether an element is missing, and such elements never
            // become the pick.
            if (colIsMissing(re[k])) continue;
            const double m = modulus(re[k], im[k]);
            // The comparison is strict, so the first of equal moduli stays: with 3 + 4i above 5,
            // both of modulus 5, the result is 3 + 4i.
            if (pick < 0 || (max ? m > best : m < best)) {
                pick = k;
                best = m;
            }
        }
        // Index j is the column's element in the first row, because the data is stored row by row.
        if (pick < 0) pick = j;
        oRe[j] = re[pick];
        oIm[j] = im[pick];
    }
}

// One plane of r x c reduced into out (k results; im and oIm null for real data); 0 or 30.
int32_t reducePlane(ColOp op, const double* re, const double* im, int64_t r, int64_t c, double* oRe, double* oIm) {
    switch (op) {
    case ColOp::Max:
    case ColOp::Min:
        if (im) {
            cplxColExtreme(op == ColOp::Max, re, im, r, c, oRe, oIm);
            return 0;
        }
        return op == ColOp::Max ? colMax(re, r, c, oRe) : colMin(re, r, c, oRe);
    case ColOp::Sum:
    case ColOp::Mean:
        // Real and imaginary parts add up independently, so the same real routine runs once on
        // each.
        colSum(re, r, c, oRe);
        if (im) colSum(im, r, c, oIm);
        if (op == ColOp::Mean) {
            // The divisor is the full row count, whatever values the column holds.
            const double n = double(r);
            for (int64_t j = 0; j < c; ++j) oRe[j] /= n;
            if (im)
                for (int64_t j = 0; j < c; ++j) oIm[j] /= n;
        }
        return 0;
    case ColOp::Prod:
        if (im)
            colProdComplex(re, im, r, c, oRe, oIm);
        else
            colProd(re, r, c, oRe);
        return 0;
    case ColOp::Diag: {
        const int64_t k = r < c ? r : c;
        // Moving one row down and one column right advances c + 1 places in row order: in a 2 x 3
        // plane the diagonal is at offsets 0 and 4.
        for (int64_t j = 0; j < k; ++j) oRe[j] = re[j * (c + 1)];
        if (im)
            for (int64_t j = 0; j < k; ++j) oIm[j] = im[j * (c + 1)];
        return 0;
    }
    }
    return 0;
}

// Callers size the result with this before reducePlane fills it, so it must agree with the length
// used there for Diag. A 2 x 3 plane gives 2 diagonal elements but 3 sums; a 4 x 3 plane gives 3
// of either.
int64_t resultLength(ColOp op, int64_t r, int64_t c) { return op == ColOp::Diag && r < c ? r : c; }

// The result is built in a separate block, so an error leaves x as it was; on success
// redTakeColumn puts the block into x's cell.
int32_t reduceMatrix(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x, ColOp op) {
    if (valIsEmpty(x)) return top;
    const int64_t r = x->rows, c = x->cols;
    // The sum of a single element is that element, so the 1 x 1 matrix is left unchanged, complex
    // or not.
    if (op == ColOp::Sum && r == 1 && c == 1) return top;
    const bool cplx = valIsComplex(x);
    const int64_t k = resultLength(op, r, c);
    auto* out = static_cast<double*>(std::malloc(size_t((cplx ? 2 : 1) * (k ? k : 1)) * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* re = static_cast<const double*>(x->data);
    if (int32_t err = reducePlane(op, re, cplx ? re + r * c : nullptr, r, c, out, cplx ? out + k : nullptr)) {
        std::free(out);
        return StackWhackError(ws, stack, freed, top, err);
    }
    // The sum of a real one-column matrix, say 5 x 1, comes back as a scalar cell; the other
    // operations return a 1 x 1 matrix there.
    redTakeColumn(ws, x, out, k, cplx, op == ColOp::Sum && c == 1);
    return top;
}

// Each plane is reduced by itself and becomes a k x 1 plane, so summing a 5 x 4 x 3 array gives 5
// x 3 x 1 with 15 elements. One-dimensional arrays are handled separately, as a single row.
int32_t reduceArray(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x, ColOp op) {
    NdView v;
    if (int32_t err = ndViewOf(x, &v)) return StackWhackError(ws, stack, freed, top, err);
    const bool cplx = v.complex;
    double* block = nullptr;
    int64_t n = v.n;
    uint64_t count = 0;
    if (v.n == 1) {
        const int64_t h = v.order(0);
        if (h == 1) return top;
        if (op == ColOp::Diag) {
            const double one = 1;
            n = 1;
            count = 1;
            block = ndAllocBlock(&one, 1, 1, cplx);
            if (block) {
                // The only order takes block[0], so the real part goes to block[1] and the
                // imaginary part to block[2].
                block[1] = v.elems[0];
                if (cplx) block[2] = v.imag()[0];
            }
        } else {
            // Each column of a single row holds one element, and its maximum, minimum, mean,
            // product and sum are all that element. The values are therefore just copied into an h
            // x 1 result, starting after the two orders.
            const double orders[2] = {double(h), 1};
            n = 2;
            count = uint64_t(h);
            block = ndAllocBlock(orders, 2, count, cplx);
            if (block) {
                for (int64_t j = 0; j < h; ++j) block[2 + j] = v.elems[j];
                if (cplx)
                    for (int64_t j = 0; j < h; ++j) block[2 + h + j] = v.imag()[j];
            }
        }
        if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    } else {
        const int64_t r = v.order(n - 2), c = v.order(n - 1);
        const uint64_t plane = uint64_t(r) * uint64_t(c);
        // The test for an empty plane avoids a division by zero; no plane is then reduced.
        const uint64_t planes = plane ? v.count / plane : 0;
        const int64_t k = resultLength(op, r, c);
        count = planes * uint64_t(k);
        double* orders = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
        if (!orders) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        // The leading orders carry over unchanged, and only the last two are replaced.
        for (int64_t d = 0; d < n - 2; ++d) orders[d] = v.orders[d];
        orders[n - 2] = double(k);
        orders[n - 1] = 1;
        block = ndAllocBlock(orders, n, count, cplx);
        std::free(orders);
        if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        double* oRe = block + n;
        double* oIm = cplx ? oRe + count : nullptr;
        const double* im = v.imag();
        for (uint64_t p = 0; p < planes; ++p) {
            int32_t err = reducePlane(op, v.elems + p * plane, im ? im + p * plane : nullptr, r, c, oRe + p * k,
                                      oIm ? oIm + p * k : nullptr);
            if (err) {
                // The unfinished block is not yet attached to any cell, so it has to be freed
                // here.
                std::free(block);
                return StackWhackError(ws, stack, freed, top, err);
            }
        }
    }
    // v still points into x's storage during the loop, which is why the release waits until the
    // new block is complete.
    valRelease(ws, x);
    ndSetArray(x, block, n, count, cplx);
    return top;
}

// Shared entry for the built-ins that take a ColOp: it checks the one argument and chooses the
// routine by its type. Sparse matrices are accepted for the maximum and minimum only.
int32_t columnReduce(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, ColOp op) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    // For a scalar each of these operations gives back the value itself, missing or not.
    if (valType(x) == VT_SCALAR) return top;
    switch (valType(x)) {
    case VT_MAT:
        return reduceMatrix(ws, stack, freed, top, x, op);
    case VT_ARRAY:
        return reduceArray(ws, stack, freed, top, x, op);
    case VT_SPARSEMAT:
        if (op == ColOp::Max || op == ColOp::Min) {
            int32_t err = op == ColOp::Max ? sparseColumnMax(x) : sparseColumnMin(x);
            return err ? StackWhackError(ws, stack, freed, top, err) : top;
        }
        [[fallthrough]];
    default:
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
}

// Mode 1 serves stdc and mode 0 stdsc; the number is also handed to colStdDev. Arrays are not
// accepted, and neither is complex data unless its imaginary part can be dropped.
int32_t stdReduce(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                  int32_t mode) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    if (valType(x) == VT_SCALAR) {
        // One number has no spread, so the result is 0. In mode 1 a missing scalar stays missing,
        // while in mode 0 it becomes 0 too.
        if (mode == 0 || !colIsMissing(x->value)) x->value = 0.0;
        return top;
    }
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valIsComplex(x) && !matDropZeroImag(st, x)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    const int64_t r = x->rows, c = x->cols;
    // The data pointer is taken after the imaginary part has been dealt with, since that step
    // works on the cell itself.
    const double* d = static_cast<const double*>(x->data);
    if (valIsEmpty(x) || (r == 1 && c == 1 && colIsMissing(d[0]))) return top;
    auto* out = static_cast<double*>(std::malloc(size_t(c ? c : 1) * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    colStdDev(d, r, c, out, mode);
    redTakeColumn(ws, x, out, c, false); // the column metadata goes with the old block
    return top;
}

// Gives, for each column, the row number of the extreme element, counted from 1. Complex columns
// are searched here by modulus, real ones by the column routines.
int32_t indexReduce(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, bool max) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    if (valType(x) == VT_SCALAR) {
        // The only element is in row 1. The answer is made a 1 x 1 matrix, the cell type that
        // matrix input also gives.
        x->value = 1.0;
        if (valScalarToMatrix(x)) {
            valSetScalar(x, 1.0);
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
        return top;
    }
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valIsEmpty(x)) return top;
    const int64_t r = x->rows, c = x->cols;
    auto* out = static_cast<double*>(std::malloc(size_t(c ? c : 1) * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* re = static_cast<const double*>(x->data);
    constexpr double INF = std::numeric_limits<double>::infinity();
    if (valIsComplex(x)) {
        const double* im = re + r * c;
        for (int64_t j = 0; j < c; ++j) {
            // Starting from the infinity on the losing side lets the first finite modulus win.
            double best = max ? -INF : INF;
            // A column with nothing but missing values keeps this default and reports row 1.
            out[j] = 1.0;
            for (int64_t i = 0; i < r; ++i) {
                const int64_t k = i * c + j;
                if (colIsMissing(re[k])) continue;
                const double m = modulus(re[k], im[k]);
                // Being strict, this keeps the first of equal moduli. It is also false for a NaN
                // modulus, so an element with a NaN imaginary part is passed over.
                if (max ? m > best : m < best) {
                    best = m;
                    out[j] = double(i + 1);
                }
            }
        }
    } else {
        // The real routines get the same starting infinities as the complex search above.
        int32_t err = max ? colMaxIndex(re, r, c, out, -INF) : colMinIndex(re, r, c, out, INF);
        if (err) {
            std::free(out);
            return StackWhackError(ws, stack, freed, top, err);
        }
    }
    redTakeColumn(ws, x, out, c, false);
    return top;
}

} // namespace

// Takes over out, which must come from malloc: it is either freed here or becomes x's data, and
// the caller must not use it again. x's old block is released, so everything needed from it must
// have been read before the call.
void redTakeColumn(Workspace* ws, ValueCell* x, double* out, int64_t k, bool cplx, bool asScalar) {
    if (asScalar && !cplx && k == 1) {
        // The value is saved before its block is freed. A complex result skips this branch even
        // when asScalar is set, as a scalar cell is filled from one double.
        const double s = out[0];
        std::free(out);
        valRelease(ws, x);
        valSetScalar(x, s);
        return;
    }
    valRelease(ws, x);
    valSetMatrix(x, out, k, 1);
    if (cplx) {
        x->flags |= VF_COMPLEX;
        // Both halves are counted, so the size is twice the number of rows.
        x->size = 2 * uint64_t(k);
    }
}

MAT_BUILTIN(intr_maxc) { return columnReduce(ws, stack, freed, frame, top, ColOp::Max); }
MAT_BUILTIN(intr_minc) { return columnReduce(ws, stack, freed, frame, top, ColOp::Min); }
MAT_BUILTIN(intr_meanc) { return columnReduce(ws, stack, freed, frame, top, ColOp::Mean); }
MAT_BUILTIN(intr_prodc) { return columnReduce(ws, stack, freed, frame, top, ColOp::Prod); }
MAT_BUILTIN(intr_sumc) { return columnReduce(ws, stack, freed, frame, top, ColOp::Sum); }
MAT_BUILTIN(intr_diag) { return columnReduce(ws, stack, freed, frame, top, ColOp::Diag); }
// Mode 1 and mode 0 differ visibly for a missing scalar: stdc returns it unchanged, and stdsc
// returns 0.
MAT_BUILTIN(intr_stdc) { return stdReduce(ws, st, stack, freed, frame, top, 1); }
MAT_BUILTIN(intr_stdsc) { return stdReduce(ws, st, stack, freed, frame, top, 0); }
// Unlike maxc and minc, the two index built-ins accept neither arrays nor sparse matrices.
MAT_BUILTIN(intr_maxindc) { return indexReduce(ws, stack, freed, frame, top, true); }
MAT_BUILTIN(intr_minindc) { return indexReduce(ws, stack, freed, frame, top, false); }
