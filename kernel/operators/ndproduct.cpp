// Plane-by-plane matrix products of N-d arrays and the drivers that build their results.
// Not the dense 2-D product of matrices (matproduct.cpp).
#include "operators/ndproduct.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "values/ndlayout.h"
#include "numeric/dense/matmul.h"
#include "operators/cplxlayout.h"
#include "operators/elementwise.h"
#include "operators/matproduct.h"

// Multiplies N-d arrays by matrices or by each other, one m x k by k x n plane at a time, and puts
// the result array in the left cell. The entry functions work out the result's orders and the
// number of planes, then drive allocates the result, gets scratch buffers once, and calls the
// plane kernel for each plane. The kernel and ndPlaneProductBuffers choose their path by the same
// size tests, which must stay in step, or the kernel would find a buffer missing. The operands'
// blocks are freed after the last plane, so an error leaves both cells intact.
int32_t ndPlaneProduct(const double* aRe, const double* bRe, double* cRe, const double* aIm, const double* bIm,
                    double* cIm, int64_t m, int64_t k, int64_t n, int32_t aComplex, int32_t bComplex,
                    lk_complex16* bufA, lk_complex16* bufB, lk_complex16* bufC, double* bufT) {
    const lk_int M = m, N = n, K = k;
    if (aComplex || bComplex) {
        cplxSplitToInterleaved('N', aRe, aComplex ? aIm : nullptr, bufA, uint64_t(m), uint64_t(k));
        cplxSplitToInterleaved('N', bRe, bComplex ? bIm : nullptr, bufB, uint64_t(k), uint64_t(n));
        const lk_complex16 one{1.0, 0.0}, zero{0.0, 0.0};
        // With k = 0 the sums are empty and the plane is zero. With m or n at 0 there is nothing
        // to compute, and BLAS would reject a leading dimension of 0.
        if (k == 0) memset(bufC, 0, size_t(m * n) * sizeof(lk_complex16));
        else if (m && n && zgemm("T", "T", &M, &N, &K, &one, bufA, &K, bufB, &N, &zero, bufC, &M) != LK_OK)
            return ERR_TOO_LARGE;
        // bufC is m x n in column order, the same memory as n x m in row order, hence the swapped
        // orders and 'T'.
        cplxInterleavedToSplitPair('T', cRe, cIm, bufC, uint64_t(n), uint64_t(m));
        return 0;
    }
    if (m == 1 && n == 1) {
        double s = 0.0;
        for (int64_t i = 0; i < k; ++i) s += aRe[i] * bRe[i];
        cRe[0] = s;
        return 0;
    }
    // The left plane's size alone decides, so a 12 x 12 plane takes the own kernel however large n
    // is.
    if (uint64_t(m) * uint64_t(k) <= MATPROD_OWN_MAX || k == 0) {
        matMulNaive(aRe, bRe, cRe, uint64_t(m), uint64_t(k), uint64_t(n));
        return 0;
    }
    const double one = 1.0, zero = 0.0;
    // For square planes the exchanged operands give C' = B' A' in column order, which is C in row
    // order, so the result goes straight into cRe without bufT.
    if (m == k && k == n)
        return dgemm("n", "n", &N, &M, &K, &one, bRe, &N, aRe, &K, &zero, cRe, &N) == LK_OK ? 0 : ERR_TOO_LARGE;
    if (dgemm("t", "t", &M, &N, &K, &one, aRe, &K, bRe, &N, &zero, bufT, &M) != LK_OK) return ERR_TOO_LARGE;
    // Moves the column-order result into row order: with m = 2 and n = 3, element (1, 0) goes from
    // bufT[1] to cRe[3].
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < n; ++j) cRe[i * n + j] = bufT[j * m + i];
    return 0;
}

// Sizes the scratch for one plane, to be reused for each plane of the same shape. Buffers a path
// does not need stay null. On failure nothing remains for the caller to free.
int32_t ndPlaneProductBuffers(int64_t m, int64_t k, int64_t n, int32_t aComplex, int32_t bComplex,
                              lk_complex16** bufA, lk_complex16** bufB, lk_complex16** bufC, double** bufT) {
    *bufA = *bufB = *bufC = nullptr;
    *bufT = nullptr;
    if (aComplex || bComplex) {
        *bufA = static_cast<lk_complex16*>(valBlockAlloc(size_t(m * k + 1) * sizeof(lk_complex16)));
        *bufB = static_cast<lk_complex16*>(valBlockAlloc(size_t(k * n + 1) * sizeof(lk_complex16)));
        *bufC = static_cast<lk_complex16*>(valBlockAlloc(size_t(m * n + 1) * sizeof(lk_complex16)));
        if (!*bufA || !*bufB || !*bufC) {
            // Some of the three may have been obtained; they are freed and then nulled so that no
            // caller frees them twice.
            ndPlaneProductBuffersFree(*bufA, *bufB, *bufC, nullptr);
            *bufA = *bufB = *bufC = nullptr;
            return ERR_NOMEM;
        }
        return 0;
    }
    // Repeats the tests of ndPlaneProduct for the real paths that write directly into the result;
    // bufT is needed for the remaining one.
    const bool own = (m == 1 && n == 1) || uint64_t(m) * uint64_t(k) <= MATPROD_OWN_MAX || k == 0 ||
                     (m == k && k == n);
    if (!own) {
        *bufT = static_cast<double*>(valBlockAlloc(size_t(m * n + 1) * sizeof(double)));
        if (!*bufT) return ERR_NOMEM;
    }
    return 0;
}

// Null pointers are accepted, so it serves both the real and the complex set.
void ndPlaneProductBuffersFree(lk_complex16* bufA, lk_complex16* bufB, lk_complex16* bufC, double* bufT) {
    free(bufA), free(bufB), free(bufC), free(bufT);
}

namespace {

// An array block begins with its orders stored as doubles; valid for array cells only.
const double* ordersOf(const ValueCell* c) { return static_cast<const double*>(c->data); }

// One operand of a driver: its real and imaginary element blocks.
struct Operand {
    const double* re;
    // Null for a real operand.
    const double* im;
    // Elements of one part, so a complex operand holds twice as many doubles.
    uint64_t count;
    bool complex;
};

Operand arrayOperand(ValueCell* c) {
    NdView v;
    ndViewOf(c, &v); // op_mult has checked the kinds
    return {v.elems, v.imag(), v.count, v.complex};
}

// A matrix block has no order words: the real parts start at once and the imaginary ones follow
// after rows * cols.
Operand matrixOperand(const ValueCell* c) {
    const double* e = static_cast<const double*>(c->data);
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    return {e, valIsComplex(c) ? e + n : nullptr, n, valIsComplex(c)};
}

// Runs every plane and stores the result array in left.
int32_t drive(ValueCell* left, ValueCell* right, const Operand& A, const Operand& B, bool aStep, bool bStep,
              const std::vector<double>& orders, uint64_t planes, int64_t m, int64_t k, int64_t n) {
    const bool complex = A.complex || B.complex;
    const uint64_t planeC = uint64_t(m) * uint64_t(n);
    const uint64_t count = planes * planeC;
    const uint64_t dims = orders.size();
    double* block = ndAllocBlock(orders.data(), int64_t(dims), count, complex);
    if (!block) return ERR_NOMEM;
    lk_complex16 *ba, *bb, *bc;
    double* bt;
    // The buffer function has cleaned up after itself, so the result block is the one thing left
    // to free.
    if (ndPlaneProductBuffers(m, k, n, A.complex, B.complex, &ba, &bb, &bc, &bt)) {
        free(block);
        return ERR_NOMEM;
    }
    double* cRe = block + dims;
    // The imaginary parts follow the real parts of all planes, not those of each plane.
    double* cIm = complex ? cRe + count : nullptr;
    const uint64_t pa = uint64_t(m) * uint64_t(k), pb = uint64_t(k) * uint64_t(n);
    for (uint64_t p = 0; p < planes; ++p) {
        // An operand that does not step keeps offset 0, so the same matrix is used for each plane.
        const uint64_t oa = aStep ? p * pa : 0, ob = bStep ? p * pb : 0;
        const int32_t e = ndPlaneProduct(A.re + oa, B.re + ob, cRe + p * planeC, A.im ? A.im + oa : nullptr,
                                         B.im ? B.im + ob : nullptr, cIm ? cIm + p * planeC : nullptr, m, k, n,
                                         A.complex, B.complex, ba, bb, bc, bt);
        if (e) {
            ndPlaneProductBuffersFree(ba, bb, bc, bt);
            free(block);
            return e;
        }
    }
    ndPlaneProductBuffersFree(ba, bb, bc, bt);
    // A and B point into these blocks, so they may go only now that the last plane is done.
    if (valOwnsBlock(left)) free(left->data);
    if (valOwnsBlock(right)) free(right->data);
    left->flags = VT_ARRAY | (complex ? VF_COMPLEX : 0);
    left->data = block;
    left->rows = int64_t(dims);
    // Order words are included: real orders {5, 2, 4} give 3 + 40 = 43.
    left->size = dims + (complex ? 2 : 1) * count;
    return 0;
}

} // namespace

int32_t ndArrayTimesMatrix(ValueCell* left, ValueCell* right, int64_t m, int64_t k, int64_t n) {
    const Operand A = arrayOperand(left), B = matrixOperand(right);
    // A copy is needed because the last orders change and drive frees left's block.
    std::vector<double> orders(ordersOf(left), ordersOf(left) + left->rows);
    if (orders.size() == 1) {
        // A 1-D array acts as a row, so length 3 times 3 x 4 gives a 1-D array of 4.
        orders[0] = double(n);
    } else {
        orders[orders.size() - 2] = double(m);
        orders[orders.size() - 1] = double(n);
    }
    const uint64_t pa = uint64_t(m) * uint64_t(k);
    // The plane count follows from the elements: orders {5, 2, 3} hold 30, and 30 / 6 = 5. An
    // empty plane gives 0 and avoids the division.
    return drive(left, right, A, B, true, false, orders, pa ? A.count / pa : 0, m, k, n);
}

int32_t ndMatrixTimesArray(ValueCell* left, ValueCell* right, int64_t m, int64_t k, int64_t n) {
    const Operand A = matrixOperand(left), B = arrayOperand(right);
    std::vector<double> orders(ordersOf(right), ordersOf(right) + right->rows);
    if (orders.size() == 1) {
        // The array acts as a row of n elements. One matrix row keeps the result 1-D; m = 4 with
        // length 3 gives {4, 3}.
        orders = m == 1 ? std::vector<double>{double(n)} : std::vector<double>{double(m), double(n)};
    } else {
        orders[orders.size() - 2] = double(m);
        orders[orders.size() - 1] = double(n);
    }
    const uint64_t pb = uint64_t(k) * uint64_t(n);
    return drive(left, right, A, B, false, true, orders, pb ? B.count / pb : 0, m, k, n);
}

// Checks two arrays against each other and derives the sizes without touching a cell. planes can
// be written before an error is found, so the outputs count only when 0 is returned.
int32_t ndProductShapes(const ValueCell* left, const ValueCell* right, int64_t* m, int64_t* k, int64_t* n,
                        int64_t* dims, uint64_t* planes, uint64_t* leftPlane, uint64_t* rightPlane,
                        uint64_t* resultPlane, uint64_t* leftElems, uint64_t* rightElems) {
    if (!left->data || !right->data || left->rows < 1 || right->rows < 1) return ERR_INTERNAL_CALL_SUPPORT;
    const double* lo = ordersOf(left);
    const double* ro = ordersOf(right);
    const int64_t dl = left->rows, dr = right->rows;
    *planes = 1;
    if (dl == dr) {
        if (dl == 1) {
            // Two 1-D arrays conform only when each holds a single element.
            if (lo[0] != 1.0 || ro[0] != 1.0) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            *m = *k = *n = 1;
        } else {
            // Leading orders must match one by one: {5, 2, 3} with {5, 3, 4} gives 5 planes of m =
            // 2, k = 3, n = 4.
            for (int64_t i = 0; i < dl - 2; ++i) {
                if (lo[i] != ro[i]) return ERR_ARGUMENTS_NOT_CONFORMABLE;
                *planes *= uint64_t(lo[i]);
            }
            if (lo[dl - 1] != ro[dl - 2]) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            *m = int64_t(lo[dl - 2]), *k = int64_t(lo[dl - 1]), *n = int64_t(ro[dl - 1]);
        }
        *dims = dl;
    } else if (dl == 2 && dr == 1 && lo[1] == 1.0) {
        *m = int64_t(lo[0]), *k = 1, *n = int64_t(ro[0]), *dims = 2;
    } else if (dl == 1 && dr == 2 && lo[0] == ro[0]) {
        *m = 1, *k = int64_t(lo[0]), *n = int64_t(ro[1]), *dims = 1;
    } else {
        // Of the mixed dimension counts two forms pass above: {m, 1} with a 1-D row, giving a 2-D
        // result, and {k} with {k, n}, giving a 1-D one.
        return ERR_ARGUMENTS_NOT_CONFORMABLE;
    }
    *leftPlane = uint64_t(*m) * uint64_t(*k);
    *rightPlane = uint64_t(*k) * uint64_t(*n);
    *resultPlane = uint64_t(*m) * uint64_t(*n);
    *leftElems = *planes * *leftPlane;
    *rightElems = *planes * *rightPlane;
    return 0;
}

// Expects sizes that ndProductShapes has accepted; it does no checks of its own, and both operands
// step plane by plane.
int32_t ndArrayTimesArray(ValueCell* left, ValueCell* right, int64_t m, int64_t k, int64_t n, int64_t dims,
                            uint64_t planes, uint64_t leftPlane, uint64_t rightPlane, uint64_t resultPlane,
                            uint64_t leftElems, uint64_t rightElems) {
    (void)leftPlane, (void)rightPlane, (void)resultPlane, (void)leftElems, (void)rightElems;
    const Operand A = arrayOperand(left), B = arrayOperand(right);
    std::vector<double> orders;
    if (dims == 1) {
        orders = {double(n)};
    } else {
        // Left can supply the list because it has exactly dims orders whenever the result is not
        // 1-D.
        orders.assign(ordersOf(left), ordersOf(left) + left->rows);
        orders[size_t(dims) - 2] = double(m);
        orders[size_t(dims) - 1] = double(n);
    }
    return drive(left, right, A, B, true, true, orders, planes, m, k, n);
}

int32_t ndArrayTimesArrayCells(ValueCell* left, ValueCell* right) {
    int64_t m, k, n, dims;
    uint64_t planes, lp, rp, cp, le, re;
    // Nothing has been allocated or changed yet, so a shape error can return at once.
    if (int32_t err = ndProductShapes(left, right, &m, &k, &n, &dims, &planes, &lp, &rp, &cp, &le, &re)) return err;
    return ndArrayTimesArray(left, right, m, k, n, dims, planes, lp, rp, cp, le, re);
}
