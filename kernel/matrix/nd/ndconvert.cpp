// mattoarray, arraytomat, areshape and atranspose: new orders for the same elements. Not element access
// (ndaccess.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/blockalloc.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "matrix/matframe.h"
#include "matrix/nd/ndargs.h"
#include "matrix/nd/ndhandlers.h"
#include "values/ndlayout.h"

namespace {

// A NaN compares equal to everything here, so qsort may leave it in any slot; the exact test
// against k + 1 in ndPermuteDims still refuses it.
int compareDoubles(const void* a, const void* b) {
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Copies n elements from src to dst, recycling src (m elements, m > 0) when it is shorter.
void fillRecycled(double* dst, uint64_t n, const double* src, uint64_t m) {
    // With m = 2 and n = 5 the chunks are 2, 2 and 1. An m of 0 would make k 0 and the loop
    // endless, which is why areshape turns away a source without elements.
    for (uint64_t done = 0; done < n;) {
        const uint64_t k = std::min(m, n - done);
        memcpy(dst + done, src, k * sizeof(double));
        done += k;
    }
}

// The permuted block of an array: orders, then elements (and imaginary parts). 0, 58 or 30.
int32_t ndPermuteDims(const double* block, const double* perm, double** out, uint64_t words, int64_t n, bool complex) {
    // Sorted, a valid permutation is exactly 1..n, so duplicates, fractions and NaN fail: {1, 1,
    // 3} stops at k = 1. The casts and subscripts below rely on this test.
    std::vector<double> sorted(perm, perm + n);
    qsort(sorted.data(), size_t(n), sizeof(double), compareDoubles);
    for (int64_t k = 0; k < n; ++k)
        if (sorted[size_t(k)] != double(k + 1)) return ERR_INDEX_RANGE;
    auto* r = static_cast<double*>(valBlockAlloc(words * sizeof(double)));
    if (!r) return ERR_NOMEM;
    std::vector<int64_t> inv(static_cast<size_t>(n));
    // inv maps an old dimension to its new place. Orders {2, 3, 4} with perm {3, 1, 2} give r =
    // {4, 2, 3} with strides {6, 3, 1}, and inv = {1, 2, 0}. So step is {3, 1, 6}: how far the
    // target offset moves when each old index grows by one.
    for (int64_t k = 0; k < n; ++k) {
        r[k] = block[int64_t(perm[k]) - 1];
        inv[size_t(int64_t(perm[k]) - 1)] = k;
    }
    const uint64_t count = ndElementCount(block, n);
    std::vector<uint64_t> rstride(static_cast<size_t>(n)), step(static_cast<size_t>(n));
    ndStrides(r, n, rstride.data());
    for (int64_t p = 0; p < n; ++p) step[size_t(p)] = rstride[size_t(inv[size_t(p)])];
    // The imaginary elements follow all count real ones and get a pass of their own, with the
    // odometer and the offset back at zero.
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
        const double* src = block + n + part * count;
        double* dst = r + n + part * count;
        std::vector<int64_t> odo(static_cast<size_t>(n), 0);
        uint64_t off = 0;
        for (uint64_t i = 0; i < count; ++i) {
            dst[off] = src[i];
            for (int64_t p = n - 1; p >= 0; --p) { // odometer over the old dimensions, last fastest
                if (++odo[size_t(p)] < int64_t(block[p])) {
                    off += step[size_t(p)];
                    break;
                }
                // The counter has just reached the order, so order - 1 steps were added and are
                // taken back: an order of 4 with step 6 subtracts 18. The carry then goes to the
                // dimension on the left.
                off -= uint64_t(odo[size_t(p)] - 1) * step[size_t(p)];
                odo[size_t(p)] = 0;
            }
        }
    }
    *out = r;
    return 0;
}

} // namespace

// Turns a matrix into an array in the same cell; an inline scalar is returned as it is. The new
// block is filled before the old one is released, so a failed allocation leaves the argument
// intact for the error path.
int32_t intr_mattoarray(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top];
    if (valType(x) == VT_SCALAR) return top;
    if ((x->flags & VF_REFERENCE) || valType(x) != VT_MAT || !x->data)
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    const bool cplx = valIsComplex(x);
    const uint64_t count = uint64_t(x->rows) * uint64_t(x->cols);
    const double o[2] = {double(x->rows), double(x->cols)};
    // A matrix of fewer than two rows becomes one-dimensional, with its column count as the order:
    // 1x5 gives {5}, while 3x2 gives {3, 2}. That is why the allocation below starts at o + 1 when
    // n is 1.
    const int64_t n = x->rows < 2 ? 1 : 2;
    double* block = ndAllocBlock(n == 1 ? o + 1 : o, n, count, cplx);
    if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    memcpy(block + n, x->data, count * (cplx ? 2 : 1) * sizeof(double));
    // Read before the release and set again after ndSetArray, so an empty matrix gives an array
    // still marked empty.
    const uint32_t empty = x->flags & VF_EMPTY;
    valRelease(ws, x);
    ndSetArray(x, block, n, count, cplx);
    x->flags |= empty;
    return top;
}

int32_t intr_arraytomat(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* a = &stack[top];
    NdView v;
    if ((a->flags & VF_REFERENCE) || valType(a) != VT_ARRAY || ndViewOf(a, &v))
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // Every dimension before the last two must have order 1: {1, 1, 3, 4} becomes 3x4, but {2, 3,
    // 4} is refused.
    for (int64_t k = 0; k + 2 < v.n; ++k)
        if (v.order(k) != 1) return StackWhackError(ws, stack, freed, top, ERR_TOO_MANY_DIMENSIONS_ARGUMENT);
    const int64_t rows = v.n == 1 ? 1 : v.order(v.n - 2), cols = v.order(v.n - 1);
    const uint32_t empty = a->flags & VF_EMPTY;
    // One real element in one dimension comes back as an inline scalar. It is read before
    // valRelease, which may free the block the view looks into.
    if (v.n == 1 && v.count == 1 && !v.complex && !empty) {
        const double x = v.elems[0];
        valRelease(ws, a);
        valSetScalar(a, x);
        return top;
    }
    const uint64_t words = v.count * (v.complex ? 2 : 1);
    auto* d = static_cast<double*>(valBlockAlloc(words * sizeof(double)));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    memcpy(d, v.elems, words * sizeof(double));
    const bool cplx = v.complex;
    valRelease(ws, a);
    valSetMatrix(a, d, rows, cols);
    // For complex data the size counts both parts, twice rows times cols.
    if (cplx) {
        a->flags |= VF_COMPLEX;
        a->size = words;
    }
    if (v.n == 1) a->flags |= empty;
    return top;
}

int32_t intr_areshape(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = matResultIndex(top, 2);
    ValueCell* x = &stack[first];
    ValueCell* oc = &stack[top];
    NdColumn o;
    int32_t e = ndColumnArg(oc, &o, ERR_TYPE_MISMATCH);
    if (e == ERR_MISSING_ARGS) e = ERR_TYPE_MISMATCH;
    if (e) return StackWhackError(ws, stack, freed, top, e);
    std::vector<double> orders(o.v, o.v + o.n);
    const int64_t n = o.n;
    // Orders count by their whole part, so 2.7 passes as 2 and 0.9 fails. The negated comparison
    // also refuses NaN.
    for (double d : orders)
        if (!(std::trunc(d) >= 1.0)) return StackWhackError(ws, stack, freed, top, ERR_ARRAY_ORDERS_MUST_1);
    uint64_t P = 1;
    for (double d : orders) {
        // The product is tested as a double before the integer multiplication, so P cannot
        // overflow and an infinite order is refused before its cast.
        if (double(P) * std::trunc(d) > double(ND_MAX_WORDS)) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
        P *= uint64_t(d);
    }
    uint64_t words;
    if (valType(x) == VT_SCALAR) {
        if (ndWordCount(n, P, false, &words)) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
        double* block = ndAllocBlock(orders.data(), n, P, false);
        if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        for (uint64_t i = 0; i < P; ++i) block[n + i] = x->value;
        valRelease(ws, oc);
        ndSetArray(x, block, n, P, false);
        return first;
    }
    if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    NdView v;
    if ((valType(x) != VT_MAT && valType(x) != VT_ARRAY) || ndViewOf(x, &v) || valIsEmpty(x) || v.count == 0)
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH); // an empty x has nothing to recycle
    const bool cplx = v.complex;
    if (ndWordCount(n, P, cplx, &words)) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
    if (valType(x) == VT_MAT) dfDetachMetainfo(ws, x);
    // With the same number of dimensions and elements, as from {2, 6} to {3, 4}, the elements keep
    // their places behind the orders, and overwriting the orders is enough.
    if (valType(x) == VT_ARRAY && v.n == n && v.count == P) {
        // A block the cell does not own must not be written to, so the cell first gets a private
        // copy and drops the ownership and depth bits that described the old block.
        if (!valOwnsBlock(x)) {
            auto* copy = static_cast<double*>(memDup(x->data, x->size * sizeof(double)));
            if (!copy) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            x->data = copy;
            x->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
        }
        memcpy(x->data, orders.data(), uint64_t(n) * sizeof(double));
        valRelease(ws, oc);
        return first;
    }
    double* block = ndAllocBlock(orders.data(), n, P, cplx);
    if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    fillRecycled(block + n, P, v.elems, v.count);
    // Each part is recycled separately. Running over both at once would let imaginary values slip
    // into the real half when P differs from the source count.
    if (cplx) fillRecycled(block + n + P, P, v.imag(), v.count);
    // An array keeps its other flags, but not those tied to the old block; a matrix passes none
    // on. They must be read before the release.
    const uint32_t keep = valType(x) == VT_ARRAY ? (x->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK)) : 0;
    valRelease(ws, x);
    valRelease(ws, oc);
    ndSetArray(x, block, n, P, cplx);
    x->flags |= keep;
    return first;
}

int32_t intr_atranspose(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = matResultIndex(top, 2);
    ValueCell* x = &stack[first];
    ValueCell* pc = &stack[top];
    if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    NdView v;
    if (valType(x) != VT_ARRAY || ndViewOf(x, &v) || valType(pc) != VT_MAT || !pc->data)
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (pc->cols != 1 || pc->rows != v.n) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    double* block = nullptr;
    const uint64_t words = uint64_t(v.n) + v.count * (v.complex ? 2 : 1);
    if (int32_t e = ndPermuteDims(static_cast<const double*>(x->data), static_cast<const double*>(pc->data), &block,
                                  words, v.n, v.complex))
        return StackWhackError(ws, stack, freed, top, e);
    // The permuted block is complete by now, so an error above leaves x untouched. The number of
    // dimensions does not change, so the cell's rows, which hold it, can stay.
    if (valOwnsBlock(x)) free(x->data);
    x->data = block;
    x->size = words;
    x->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    valRelease(ws, pc);
    return first;
}
