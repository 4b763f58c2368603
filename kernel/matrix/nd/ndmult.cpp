// amult: plane-by-plane products of arrays and the products of matrices, with the own kernels below the
// thresholds of ndmult.h and dgemm/ddot above them. Not the `*` operator's drivers.
#include "matrix/nd/ndmult.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/blockalloc.h"
#include "core/stackwhack.h"
#include "linalgkit/linalgkit.h"
#include "matrix/matframe.h"
#include "matrix/nd/ndargs.h"
#include "matrix/nd/ndhandlers.h"
#include "values/ndlayout.h"
#include "numeric/dense/matmul.h"
#include "operators/elementwise.h"
#include "operators/matproduct.h"
#include "operators/ndarith.h"

// Multiplies the last two orders of arrays as matrices, one product for each position of the
// leading orders. intr_amult sorts the operand types: one-element operands go to elementwise
// multiplication, matrix pairs to a direct sum or the dense product, and array pairs to
// amultArrays. That function settles the result's orders and passes them to arrayProduct, which
// takes a block from ndProductAlloc, fills it with the real or complex kernel and puts it in the
// left operand's cell. The operands are released only after the kernel has read them, so a failure
// leaves both in place.
int32_t ndProductAlloc(Workspace* ws, ExecState* exec, const ValueCell* a, const ValueCell* b, ValueCell* scratch,
                       int64_t rows, int64_t cols, int64_t n, uint64_t planes) {
    (void)ws, (void)exec;
    const bool cplx = valIsComplex(a) || valIsComplex(b);
    // The element count is formed in double so that huge orders cannot wrap around in 64 bits. The
    // comparison with ND_MAX_WORDS then runs before the casts to uint64_t on the next lines.
    const double count = double(rows) * double(cols) * double(planes);
    uint64_t words;
    if (count > double(ND_MAX_WORDS) || ndWordCount(n, uint64_t(count), cplx, &words)) return ERR_TOO_LARGE;
    // No orders are passed here; arrayProduct copies them into the first n words of the block
    // afterwards.
    double* block = ndAllocBlock(nullptr, n, uint64_t(count), cplx);
    if (!block) return ERR_NOMEM;
    *scratch = ValueCell{};
    ndSetArray(scratch, block, n, uint64_t(count), cplx);
    return 0;
}

int32_t ndRealPlaneProducts(const double* a, const double* b, double* c, uint64_t planes, int64_t v, int64_t k,
                            int64_t x, bool ownOnly) {
    // Elements in one plane of a, b and c. The pointers advance by these after each plane, and the
    // continue below still runs that step because it sits in the loop header.
    const uint64_t pa = uint64_t(v) * uint64_t(k), pb = uint64_t(k) * uint64_t(x), pc = uint64_t(v) * uint64_t(x);
    for (uint64_t p = 0; p < planes; ++p, a += pa, b += pb, c += pc) {
        // The size test looks at the left plane alone, except for a row times a column, which also
        // has the limit on k. A 10 x 10 left plane (100) stays here and a 10 x 11 one (110) goes
        // to BLAS; 1 x 60 times 60 x 1 has only 60 left elements but goes to ddot because 60 > 50.
        if (ownOnly || (pa <= ND_OWN_PLANE_MAX && !(x == 1 && v == 1 && k > ND_OWN_DOT_MAX))) {
            if (x == 1 && v == 1) {
                double s = 0;
                for (int64_t j = 0; j < k; ++j) s = a[j] * b[j] + s;
                c[0] = s;
            } else {
                matMulNaive(a, b, c, uint64_t(v), uint64_t(k), uint64_t(x));
            }
            continue;
        }
        if (x == 1 && v == 1) {
            const lk_int K = k, one = 1;
            c[0] = ddot(&K, a, &one, b, &one);
        } else if (x == 1) {
            if (matTimesVector(a, v, k, b, c)) return ERR_TOO_LARGE;
        } else {
            // The planes are stored by rows while dgemm reads columns, so it is given the
            // transposed problem C' = B'A'. Read by columns, b is x by k, a is k by v and c is x
            // by v, which is why b comes first and the leading dimensions are x, k and x.
            const lk_int M = x, N = v, K = k;
            const double one = 1.0, zero = 0.0;
            if (dgemm("n", "n", &M, &N, &K, &one, b, &M, a, &K, &zero, c, &M) != LK_OK) return ERR_TOO_LARGE;
        }
    }
    return 0;
}

namespace {

// A product's operand: real and imaginary parts (null when real) after its orders.
struct Factor {
    const double* re;
    const double* im;
    uint64_t count;
};

// Complex plane products: Re = ArBr - AiBi, Im = ArBi + AiBr, each with the own kernel.
int32_t complexPlaneProducts(const Factor& A, const Factor& B, double* cre, double* cim, uint64_t planes, int64_t v,
                             int64_t k, int64_t x) {
    // tmp holds the second product of each pair until it is subtracted or added; it has at least
    // one element even for an empty plane.
    const uint64_t pa = uint64_t(v) * uint64_t(k), pb = uint64_t(k) * uint64_t(x), pc = uint64_t(v) * uint64_t(x);
    std::vector<double> zeros, tmp(pc ? pc : 1);
    // A real operand gets a shared run of zeros as its imaginary part. The run is as long as the
    // larger operand, so it covers any single plane.
    if (!A.im || !B.im) zeros.assign(size_t(std::max(A.count, B.count)) + 1, 0.0);
    const double* ai = A.im ? A.im : zeros.data();
    const double* bi = B.im ? B.im : zeros.data();
    for (uint64_t p = 0; p < planes; ++p) {
        const double* ar = A.re + p * pa;
        const double* br = B.re + p * pb;
        // The zero run is read from its start for each plane; only a real imaginary part is
        // stepped with p.
        const double* aip = ai + (A.im ? p * pa : 0);
        const double* bip = bi + (B.im ? p * pb : 0);
        double* r = cre + p * pc;
        double* i = cim + p * pc;
        matMulNaive(ar, br, r, uint64_t(v), uint64_t(k), uint64_t(x));
        matMulNaive(aip, bip, tmp.data(), uint64_t(v), uint64_t(k), uint64_t(x));
        for (uint64_t q = 0; q < pc; ++q) r[q] -= tmp[q];
        matMulNaive(ar, bip, i, uint64_t(v), uint64_t(k), uint64_t(x));
        matMulNaive(aip, br, tmp.data(), uint64_t(v), uint64_t(k), uint64_t(x));
        for (uint64_t q = 0; q < pc; ++q) i[q] += tmp[q];
    }
    return 0;
}

// The product of two arrays already known to conform: planes of v x k times k x x, result orders given.
int32_t arrayProduct(Workspace* ws, ExecState* exec, ValueCell* a, ValueCell* b, const NdView& va, const NdView& vb,
                     const std::vector<double>& orders, uint64_t planes, int64_t v, int64_t k, int64_t x,
                     bool ownOnly) {
    ValueCell r;
    const int64_t n = int64_t(orders.size());
    // Nothing has been released yet, so an error can return with both operands still owned by
    // their cells.
    if (int32_t e = ndProductAlloc(ws, exec, a, b, &r, v, x, n, planes)) return e;
    double* block = static_cast<double*>(r.data);
    memcpy(block, orders.data(), uint64_t(n) * sizeof(double));
    // Elements of one part. The block is laid out as n orders, count real elements and then, for a
    // complex result, count imaginary ones.
    const uint64_t count = planes * uint64_t(v) * uint64_t(x);
    int32_t e;
    if (va.complex || vb.complex) {
        e = complexPlaneProducts({va.elems, va.imag(), va.count}, {vb.elems, vb.imag(), vb.count}, block + n,
                                 block + n + count, planes, v, k, x);
    } else {
        e = ndRealPlaneProducts(va.elems, vb.elems, block + n, planes, v, k, x, ownOnly);
    }
    if (e) {
        free(block);
        return e;
    }
    // The views point into the operands' blocks, so the release has to wait until the product is
    // done. Only then may a's cell be overwritten with the result.
    valRelease(ws, b);
    valRelease(ws, a);
    *a = r;
    return 0;
}

int32_t amultArrays(Workspace* ws, ExecState* exec, ValueCell* a, ValueCell* b) {
    // Dispatches on the number of dimensions: above two, both arrays need the same number and
    // equal leading orders; up to two, a 1-D array counts as a single row.
    NdView va, vb;
    if (ndViewOf(a, &va) || ndViewOf(b, &vb)) return ERR_ARG_TYPE;
    const int64_t Na = va.n, Nb = vb.n;
    if (Na != Nb && (Na > 2 || Nb > 2)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    if (Na > 2) {
        // Two arrays: their orders are their own (the matrix slots of a view hold only two).
        const double* oa = va.orders;
        const double* ob = vb.orders;
        uint64_t planes = 1;
        for (int64_t q = 0; q + 2 < Na; ++q) {
            if (int64_t(oa[q]) != int64_t(ob[q])) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            planes *= uint64_t(int64_t(oa[q]));
        }
        const int64_t V = int64_t(oa[Na - 2]), K = int64_t(oa[Na - 1]), W = int64_t(ob[Na - 2]), X = int64_t(ob[Na - 1]);
        if (K != W) {
            // When the inner orders differ, planes of one element on either side still multiply
            // elementwise. Orders 2x1x1 and 2x3x4 take this path, with K = 1 and W = 3.
            if ((V == 1 && K == 1) || (W == 1 && X == 1)) return arrayDotMult(ws, a, b);
            return ERR_ARGUMENTS_NOT_CONFORMABLE;
        }
        // The orders are copied out because arrayProduct releases the operand they belong to. The
        // leading ones stay; 5x2x3 times 5x3x4 gives 5x2x4.
        std::vector<double> orders(va.orders, va.orders + Na);
        orders[size_t(Na - 2)] = double(V);
        orders[size_t(Na - 1)] = double(X);
        return arrayProduct(ws, exec, a, b, va, vb, orders, planes, V, K, X, false);
    }
    // At most two dimensions; a 1-D array is one row.
    const int64_t V = Na == 2 ? va.order(0) : 1, K = va.order(Na - 1);
    const int64_t W = Nb == 2 ? vb.order(0) : 1, X = vb.order(Nb - 1);
    // A 1-D array with one element acts as a scalar. This has to come before the rejection of two
    // 1-D arrays below.
    if (Na == 1 && K == 1) return arrayDotMult(ws, a, b);
    if (Nb == 1 && X == 1) return arrayDotMult(ws, a, b);
    if (Na == 1 && Nb == 1) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    int64_t k = K;
    // The inner order becomes 1, so a 3x1 array times a 1-D array of 4 elements gives 3x4.
    if (Nb == 1) { // a column times a row: the outer product
        if (K != 1) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        k = 1;
    } else if (K != W) {
        if (vb.count == 1 || va.count == 1) return arrayDotMult(ws, a, b);
        return ERR_ARGUMENTS_NOT_CONFORMABLE;
    }
    // A 1-D left operand gives a 1-D result with X elements; otherwise the result has two orders.
    const std::vector<double> orders = Na == 1 ? std::vector<double>{double(X)} : std::vector<double>{double(V), double(X)};
    // A real row times a column collapses to a 1-D array with one element, so 1x3 times 3x1 has
    // the single order 1. A complex product of the same shape keeps the orders chosen above.
    if (!va.complex && !vb.complex && V == 1 && X == 1 && Nb == 2) {
        const std::vector<double> one{1.0};
        return arrayProduct(ws, exec, a, b, va, vb, one, 1, 1, k, 1, true);
    }
    return arrayProduct(ws, exec, a, b, va, vb, orders, 1, V, k, X, true);
}

} // namespace

int32_t intr_amult(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = matResultIndex(top, 2);
    ValueCell* a = &stack[first];
    ValueCell* b = &stack[top];
    // Turns a status into the handler's return value: the result's stack index for 0, otherwise
    // what StackWhackError returns.
    auto done = [&](int32_t e) { return e ? StackWhackError(ws, stack, freed, top, e) : first; };
    if (valType(a) == VT_SCALAR) return done(op_dotmult(ws, a, b));
    if (a->flags & VF_REFERENCE) return done(ERR_MISSING_ARGS);
    for (ValueCell* c : {a, b})
        if (valType(c) == VT_STRING && c->cols < 8)
            if (int32_t e = valStringToCharElement(c)) return done(e);
    const uint32_t at = valType(a), bt = valType(b);
    // b is tested here, after the string conversion above, since that changes the cell.
    const bool bOne = bt == VT_SCALAR || (bt == VT_MAT && b->rows == 1 && b->cols == 1);
    if (at == VT_MAT && a->rows == 1 && a->cols == 1) return done(op_dotmult(ws, a, b));
    if (at == VT_ARRAY && bOne) return done(arrayDotMult(ws, a, b));
    if (bt == VT_SCALAR) return done(op_dotmult(ws, a, b));
    if (at != VT_MAT && at != VT_ARRAY) return done(ERR_ARG_TYPE);
    if (bt == VT_MAT) {
        if (at != VT_MAT) return done(ERR_ARGUMENTS_NOT_CONFORMABLE);
        if (bOne) return done(op_dotmult(ws, a, b));
        if (a->cols != b->rows) return done(ERR_NOT_CONFORMABLE);
        // A real row times a real column is summed in place and leaves a scalar rather than a 1x1
        // matrix. The sum is complete before the cells that own x and y are released.
        if (!valIsComplex(a) && !valIsComplex(b) && a->rows == 1 && b->cols == 1) {
            const double* x = static_cast<const double*>(a->data);
            const double* y = static_cast<const double*>(b->data);
            double s = 0;
            for (int64_t j = 0; j < a->cols; ++j) s = s + y[j] * x[j];
            valRelease(ws, b);
            valRelease(ws, a);
            valSetScalar(a, s);
            return first;
        }
        return done(matDenseProduct(exec, a, b));
    }
    if (bt != VT_ARRAY) return done(ERR_ARG_TYPE);
    if (at != VT_ARRAY) return done(ERR_ARGUMENTS_NOT_CONFORMABLE);
    return done(amultArrays(ws, exec, a, b));
}
