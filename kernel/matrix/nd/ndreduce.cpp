// asum, amean, amax, amin, astd, astds along a dimension, and aconcat. Not the column reductions of
// matrices.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "matrix/matframe.h"
#include "matrix/nd/ndargs.h"
#include "matrix/nd/ndhandlers.h"
#include "values/ndlayout.h"

namespace {

// Reduces an array along one dimension to a sum, mean, extreme or standard deviation, and joins
// two arrays along a dimension. The six reducers share reduceCommon, which walks the result
// positions and hands each line of the operand to reduceLine with its stride. intr_aconcat first
// brings both operands to the same number of orders and then copies their elements into a new
// block. Dimensions count from the last order backwards in both. Each path reads its operands
// completely before it releases their cells and puts the result in the first one.
enum class Reduce { Sum, Mean, Max, Min, Std, Stds };

// One line of n elements, stride apart.
double reduceLine(Reduce r, const double* x, uint64_t n, uint64_t stride) {
    switch (r) {
    case Reduce::Max:
    case Reduce::Min: {
        double m = x[0];
        for (uint64_t j = 1; j < n; ++j) {
            const double v = x[j * stride];
            if (r == Reduce::Max ? v > m : v < m) m = v;
        }
        return m;
    }
    default: {
        double s = x[0];
        for (uint64_t j = 1; j < n; ++j) s = s + x[j * stride];
        if (r == Reduce::Sum) return s;
        const double mean = s / double(n);
        if (r == Reduce::Mean) return mean;
        double q = 0;
        for (uint64_t j = 0; j < n; ++j) {
            const double d = x[j * stride] - mean;
            q += d * d;
        }
        return std::sqrt(q * (1.0 / double(r == Reduce::Std ? n - 1 : n)));
    }
    }
}

// A dimension argument: 0, 41 or 71; truncated toward zero.
int32_t dimArg(const ValueCell* c, double* d) {
    double x = 0;
    if (int32_t e = ndScalarArg(c, &x, ERR_NOT_SCALAR, ERR_TYPE_MISMATCH, ERR_TYPE_MISMATCH)) return e;
    *d = std::trunc(x);
    return 0;
}

int32_t reduceCommon(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, Reduce r) {
    // Takes the operand and the dimension from the stack, and leaves the result in the operand's
    // cell. The chosen order stays in the result as 1, so the number of dimensions does not
    // change, except that a 1-D array becomes a scalar.
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = matResultIndex(top, 2);
    ValueCell* x = &stack[first];
    if (valType(x) == VT_SCALAR) {
        valRelease(ws, &stack[top]);
        return first;
    }
    if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    NdView v;
    if ((valType(x) != VT_MAT && valType(x) != VT_ARRAY) || ndViewOf(x, &v, NdMatrixView::Always2d))
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (v.complex) return StackWhackError(ws, stack, freed, top, ERR_NOT_IMPLEMENTED_COMPLEX);
    double dim = 0;
    if (int32_t e = dimArg(&stack[top], &dim)) return StackWhackError(ws, stack, freed, top, e);
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(dim >= 1 && dim <= double(v.n))) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    if (valType(x) == VT_MAT) dfDetachMetainfo(ws, x);
    // Dimension 1 is the last order. With orders 2x3x4, dim 1 gives position 2 and dim 3 gives
    // position 0.
    const int64_t N = v.n, pos = N - int64_t(dim); // 0-based position of dim in the orders
    std::vector<double> orders(static_cast<size_t>(N));
    // A view of a matrix has no orders pointer and carries its two sizes in mat.
    for (int64_t k = 0; k < N; ++k) orders[size_t(k)] = v.orders ? v.orders[k] : v.mat[k];
    const uint64_t n = uint64_t(orders[size_t(pos)]);
    if (N == 1) {
        const double s = reduceLine(r, v.elems, n, 1);
        valRelease(ws, &stack[top]);
        valRelease(ws, x);
        valSetScalar(x, s);
        return first;
    }
    std::vector<uint64_t> stride(static_cast<size_t>(N));
    ndStrides(orders.data(), N, stride.data());
    std::vector<double> rorders = orders;
    rorders[size_t(pos)] = 1.0;
    // One result element for each line: 2x3x4 reduced along dim 2 has 24 / 3 = 8.
    const uint64_t R = v.count / n;
    double* block = ndAllocBlock(rorders.data(), N, R, false);
    if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    // Odometer over the result positions (dim held at 1), keeping the line's first element offset.
    std::vector<double> ctr(static_cast<size_t>(N), 1.0);
    uint64_t off = 0;
    for (uint64_t i = 0; i < R; ++i) {
        block[N + i] = reduceLine(r, v.elems + off, n, stride[size_t(pos)]);
        // The last order moves fastest. With 2x3x4 and dim 2 the strides are 12, 4, 1 and the
        // offsets run 0, 1, 2, 3, 12, 13, 14, 15: after 3 the last counter wraps and takes 3 off,
        // the middle one is held at 1, and the first adds 12.
        for (int64_t k = N - 1; k >= 0; --k) {
            if (ctr[size_t(k)] < rorders[size_t(k)]) {
                ctr[size_t(k)] += 1;
                off += stride[size_t(k)];
                break;
            }
            off -= uint64_t(ctr[size_t(k)] - 1) * stride[size_t(k)];
            ctr[size_t(k)] = 1;
        }
    }
    // v.elems points into x's data, so the release waits until the last line is reduced.
    valRelease(ws, &stack[top]);
    valRelease(ws, x);
    ndSetArray(x, block, N, R, false);
    return first;
}

// An operand of aconcat brought to M orders.
struct CatOperand {
    // The orders are a padded copy, but re and im point into the operand's cell or block, so that
    // cell must stay unreleased until the elements are copied.
    std::vector<double> orders;
    const double* re;
    const double* im;
    uint64_t count;
};

int32_t catOperand(ValueCell* c, int64_t M, CatOperand* o) {
    // A scalar gets M orders of 1 and is read straight from the cell's value field.
    if (valType(c) == VT_SCALAR) {
        o->orders.assign(static_cast<size_t>(M), 1.0);
        o->re = &c->value;
        o->im = nullptr;
        o->count = 1;
        return 0;
    }
    NdView v;
    if ((valType(c) != VT_MAT && valType(c) != VT_ARRAY) || ndViewOf(c, &v, NdMatrixView::Always2d))
        return ERR_TYPE_MISMATCH;
    // Missing orders are added in front as 1, so a 3x4 matrix brought to three orders is 1x3x4. M
    // must be at least v.n, which intr_aconcat ensures by taking the maximum.
    o->orders.assign(static_cast<size_t>(M - v.n), 1.0);
    for (int64_t k = 0; k < v.n; ++k) o->orders.push_back(v.orders ? v.orders[k] : v.mat[k]);
    o->re = v.elems;
    o->im = v.imag();
    o->count = v.count;
    return 0;
}

int64_t catDims(const ValueCell* c) {
    // A scalar reports 0 so that it does not raise the number of result orders; an array keeps its
    // number of dimensions in rows.
    return valType(c) == VT_SCALAR ? 0 : valType(c) == VT_MAT ? 2 : c->rows;
}

} // namespace

// Gives each reducer the common handler signature and fixes its mode at compile time.
#define ND_REDUCER(name, mode)                                                                                     \
    int32_t name(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,     \
                 int32_t top) {                                                                                    \
        (void)exec;                                                                                                \
        return reduceCommon(ws, stack, freed, frame, top, mode);                                                   \
    }
ND_REDUCER(intr_asum, Reduce::Sum)
ND_REDUCER(intr_amean, Reduce::Mean)
ND_REDUCER(intr_amax, Reduce::Max)
ND_REDUCER(intr_amin, Reduce::Min)
ND_REDUCER(intr_astd, Reduce::Std)
ND_REDUCER(intr_astds, Reduce::Stds)
#undef ND_REDUCER

int32_t intr_aconcat(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 3)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = matResultIndex(top, 3);
    ValueCell* a = &stack[first];
    ValueCell* b = &stack[first + 1];
    double dim = 0;
    if (int32_t e = dimArg(&stack[top], &dim)) return StackWhackError(ws, stack, freed, top, e);
    if (!(dim >= 1)) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_MUST_POSITIVE);
    if (a->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (b->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    for (const ValueCell* c : {a, b})
        if (valType(c) != VT_SCALAR && valType(c) != VT_MAT && valType(c) != VT_ARRAY)
            return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    // Bounds dim before it is converted to an integer and used as the length of the order vectors.
    if (dim > 1.0e6) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
    int64_t M = int64_t(dim);
    // dim may exceed the dimensions of both operands, which adds a new leading order: two 3x4
    // matrices joined along dim 3 give 2x3x4.
    M = std::max(M, std::max(catDims(a), catDims(b)));
    CatOperand A, B;
    if (int32_t e = catOperand(a, M, &A)) return StackWhackError(ws, stack, freed, top, e);
    if (int32_t e = catOperand(b, M, &B)) return StackWhackError(ws, stack, freed, top, e);
    const int64_t pos = M - int64_t(dim);
    // All orders except the joined one must agree. This is also what makes the sum of both counts
    // equal the product of the result's orders.
    for (int64_t k = 0; k < M; ++k)
        if (k != pos && int64_t(A.orders[size_t(k)]) != int64_t(B.orders[size_t(k)]))
            return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    std::vector<double> orders = A.orders;
    orders[size_t(pos)] = double(int64_t(A.orders[size_t(pos)]) + int64_t(B.orders[size_t(pos)]));
    const bool cplx = A.im || B.im;
    const uint64_t count = A.count + B.count;
    uint64_t words;
    if (ndWordCount(M, count, cplx, &words)) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
    double* block = ndAllocBlock(orders.data(), M, count, cplx);
    if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    double* re = block + M;
    double* im = cplx ? re + count : nullptr;
    // Joined along the first, slowest order, the operands simply follow each other. A real operand
    // writes nothing to the imaginary part, so its range keeps what ndAllocBlock put there.
    if (pos == 0) {
        memcpy(re, A.re, A.count * sizeof(double));
        memcpy(re + A.count, B.re, B.count * sizeof(double));
        if (im && A.im) memcpy(im, A.im, A.count * sizeof(double));
        if (im && B.im) memcpy(im + A.count, B.im, B.count * sizeof(double));
    } else {
        // Result elements in row-major order; the counter's entry at pos tells which operand gives the next one.
        std::vector<double> ctr(static_cast<size_t>(M), 1.0), whole(static_cast<size_t>(M));
        for (int64_t k = 0; k < M; ++k) whole[size_t(k)] = std::trunc(orders[size_t(k)]);
        const double aOrder = std::trunc(A.orders[size_t(pos)]);
        uint64_t ia = 0, ib = 0;
        // Joining 2x2 and 2x1 along dim 1 gives rows of three: counter values 1 and 2 at pos take
        // from A and 3 takes from B, so the order is A0 A1 B0 A2 A3 B1. ia and ib only move
        // forward, as each operand is read in its own storage order.
        for (uint64_t i = 0; i < count; ++i) {
            if (ctr[size_t(pos)] <= aOrder) {
                re[i] = A.re[ia];
                if (im && A.im) im[i] = A.im[ia];
                ++ia;
            } else {
                re[i] = B.re[ib];
                if (im && B.im) im[i] = B.im[ib];
                ++ib;
            }
            ndIndexAdvance(ctr.data(), whole.data(), M);
        }
    }
    // Read before a is released and put back after ndSetArray. Ownership, depth and complex bits
    // are left out because they belong to the old value, not to the new block.
    const uint32_t keep = valType(a) == VT_ARRAY ? (a->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK | VF_COMPLEX)) : 0;
    valRelease(ws, &stack[top]);
    valRelease(ws, b);
    valRelease(ws, a);
    ndSetArray(a, block, M, count, cplx);
    a->flags |= keep;
    return first;
}
