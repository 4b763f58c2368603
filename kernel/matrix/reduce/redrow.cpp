// sumr and prodr, one number per row, and dot, the dot products of corresponding columns.
// Not the column reductions (redcolumn.cpp).
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "values/ndlayout.h"
#include "matrix/reduce/redhandlers.h"
#include "numeric/dense/blas1.h"
#include "numeric/dense/colreduce.h"
#include "numeric/dense/matblas.h"

namespace {

// Row sums or products of an r x c plane (imaginary parts alongside when im is set).
void reduceRows(bool sum, const double* re, const double* im, int64_t r, int64_t c, double* oRe, double* oIm) {
    // A complex sum splits into two independent real sums, one per plane. A complex product mixes
    // real and imaginary parts, so it needs the kernel that reads both planes together.
    if (sum) {
        rowSum(re, r, c, oRe);
        if (im) rowSum(im, r, c, oIm);
    } else if (im) {
        rowProdComplex(re, im, r, c, oRe, oIm);
    } else {
        rowProd(re, r, c, oRe);
    }
}

// Reduces an N-dimensional array along its last order, which becomes 1 while the others keep their
// size. A 2x3x4 array has planes of 3x4, so plane is 12, planes is 2, and the 6 results form a
// 2x3x1 array.
int32_t rowReduceArray(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x, bool sum) {
    NdView v;
    if (int32_t err = ndViewOf(x, &v)) return StackWhackError(ws, stack, freed, top, err);
    const bool cplx = v.complex;
    const double* im = v.imag();
    double* block;
    int64_t n = v.n;
    uint64_t count;
    // With a single order the whole vector counts as one row of h elements and shrinks to one
    // number. One element is already its own sum and product, so it is left alone.
    if (n == 1) {
        const int64_t h = v.order(0);
        if (h == 1) return top;
        const double one = 1;
        count = 1;
        // The block starts with its orders, followed by the real elements and then the imaginary
        // ones. With one order and one element these sit at offsets 0, 1 and 2.
        block = ndAllocBlock(&one, 1, 1, cplx);
        if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        reduceRows(sum, v.elems, im, 1, h, block + 1, cplx ? block + 2 : nullptr);
    } else {
        const int64_t r = v.order(n - 2), c = v.order(n - 1);
        const uint64_t plane = uint64_t(r) * uint64_t(c);
        // An order of zero makes plane zero, and the test avoids dividing by it. The result then
        // has no elements and the loop over planes does not run.
        const uint64_t planes = plane ? v.count / plane : 0;
        count = planes * uint64_t(r);
        // The orders are copied so that the last one can be set to 1 without altering the
        // argument, which is still being read.
        double* orders = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
        if (!orders) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        std::memcpy(orders, v.orders, size_t(n) * sizeof(double));
        orders[n - 1] = 1;
        block = ndAllocBlock(orders, n, count, cplx);
        std::free(orders);
        if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        double* oRe = block + n;
        double* oIm = cplx ? oRe + count : nullptr;
        for (uint64_t p = 0; p < planes; ++p)
            reduceRows(sum, v.elems + p * plane, im ? im + p * plane : nullptr, r, c, oRe + p * r,
                       oIm ? oIm + p * r : nullptr);
    }
    // The old cell is released only after the last plane is reduced, because v and im still point
    // at its elements.
    valRelease(ws, x);
    ndSetArray(x, block, n, count, cplx);
    return top;
}

// Common body of sumr and prodr. Scalars and empty matrices come back unchanged, arrays go to
// rowReduceArray, and other types besides matrices are refused.
int32_t rowReduce(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, bool sum) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    if (valType(x) == VT_SCALAR) return top;
    if (valType(x) == VT_ARRAY) return rowReduceArray(ws, stack, freed, top, x, sum);
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valIsEmpty(x)) return top;
    const int64_t r = x->rows, c = x->cols;
    // Only the sum leaves a 1x1 matrix as it is. The product goes on through the kernel, and since
    // sum is also passed as asScalar, its single result stays a 1x1 matrix.
    if (sum && r == 1 && c == 1) return top;
    const bool cplx = valIsComplex(x);
    // Room for at least one row is requested, because malloc of zero bytes may return null and
    // would be taken for lack of memory.
    auto* out = static_cast<double*>(std::malloc(size_t((cplx ? 2 : 1) * (r ? r : 1)) * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* re = static_cast<const double*>(x->data);
    reduceRows(sum, re, cplx ? re + r * c : nullptr, r, c, out, cplx ? out + r : nullptr);
    redTakeColumn(ws, x, out, r, cplx, sum);
    return top;
}

} // namespace

MAT_BUILTIN(intr_sumr) { return rowReduce(ws, stack, freed, frame, top, true); }
MAT_BUILTIN(intr_prodr) { return rowReduce(ws, stack, freed, frame, top, false); }

// Multiplies matching columns and adds up each product, giving a k x 1 column, or a scalar when k
// is 1. A one-column operand is paired with every column of the other.
MAT_BUILTIN(intr_dot) {
    constexpr int32_t op = int32_t(OPC_DOT_CODE);
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* a = builtinArg(stack, top, 2, 1);
    ValueCell* b = builtinArg(stack, top, 2, 2);
    if (matIsReference(a) || matIsReference(b)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // Scalars become 1x1 matrices so that the code below handles one layout. If that fails, the
    // cell is reset to the scalar 0 before the error is raised.
    for (ValueCell* c : {a, b})
        if (valType(c) == VT_SCALAR && valScalarToMatrix(c)) {
            valSetScalar(c, 0);
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
    if (valIsEmpty(a) || valIsEmpty(b)) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    if (valType(a) != VT_MAT) return vmIntrinsicError(st, op, a, 2, stack, freed, top, ERR_TYPE_MISMATCH);
    if (valType(b) != VT_MAT) return vmIntrinsicError(st, op, b, 2, stack, freed, top, ERR_TYPE_MISMATCH);
    if (valIsComplex(a) || valIsComplex(b)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    if (a->rows != b->rows) return StackWhackError(ws, stack, freed, top, ERR_ROWS);
    const int64_t ca = a->cols, cb = b->cols;
    if (ca != cb && ca != 1 && cb != 1) {
        reportErrorf(ws,
                     "'%s' columns of input matrices must match or one of them must equal 1. Dimensions of "
                     "incoming matrices were: %dx%d and %dx%d\n",
                     "dot", int(a->rows), int(ca), int(b->rows), int(cb));
        return StackWhackError(ws, stack, freed, top, ERR_INPUT_COLUMNS_ARE_NOT);
    }
    const int64_t r = a->rows, k = ca > cb ? ca : cb;
    const double* x = static_cast<const double*>(a->data);
    const double* y = static_cast<const double*>(b->data);
    const int32_t t = matResultIndex(top, 2);
    // Both operands are single columns here, so their elements are contiguous and a stride of 1 is
    // right for each.
    if (k == 1) {
        const double d = blasDot(r, x, 1, y, 1);
        return matReturnScalar(ws, stack, top, 2, d);
    }
    // The block must start at zero because the general case accumulates into out row by row. For x
    // = {1 2, 3 4} and y = {5 6, 7 8}, out becomes 1*5 + 3*7 = 26 and 2*6 + 4*8 = 44. With one
    // single-column operand the same numbers come from a transposed matrix-vector product.
    auto* out = static_cast<double*>(std::calloc(size_t(k), sizeof(double)));
    if (!out) return vmIntrinsicError(st, op, nullptr, 2, stack, freed, top, ERR_NOMEM);
    if (ca == 1)
        matTransVec(b, a, out);
    else if (cb == 1)
        matTransVec(a, b, out);
    else
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < k; ++j) out[j] += x[i * k + j] * y[i * k + j];
    // x and y point into these cells, so both are released only once out is complete. The first
    // argument's cell then takes ownership of out.
    valRelease(ws, b);
    valRelease(ws, a);
    valSetMatrix(a, out, k, 1);
    return t;
}
