// Dense products handed to the math kit's BLAS with fixed argument conventions.
// Not the own product kernels (matmul.cpp); small products stay with those.
#include "numeric/dense/matblas.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "core/mattranspose.h"
#include "numeric/dense/matmul.h"
#include "numeric/dense/panelfactor.h"

namespace {

// Unsigned counts beyond the signed range would wrap; the layer checks the 32-bit limit itself.
bool blasDims(std::initializer_list<uint64_t> dims) {
    for (uint64_t d : dims)
        if (d > uint64_t(std::numeric_limits<lk_int>::max())) return false;
    return true;
}

// C = alpha * op(A) * op(B) in column order, where m x n is the shape of C and k the depth summed
// over. The leading dimensions are checked along with the sizes because they are narrowed to
// lk_int as well; a refusal comes before C is touched.
int32_t gemm(const char* ta, const char* tb, uint64_t m, uint64_t n, uint64_t k, double alpha, const double* a,
             uint64_t lda, const double* b, uint64_t ldb, double* c, uint64_t ldc) {
    if (!blasDims({m, n, k, lda, ldb, ldc})) return LK_ERR_DIMENSION;
    lk_int M = lk_int(m), N = lk_int(n), K = lk_int(k), LDA = lk_int(lda), LDB = lk_int(ldb), LDC = lk_int(ldc);
    // With beta zero BLAS does not read C, so callers may pass a block that was never filled.
    const double beta = 0.0;
    return dgemm(ta, tb, &M, &N, &K, &alpha, a, &LDA, b, &LDB, &beta, c, &LDC);
}

// The complex twin of gemm, with the same checks before narrowing; "C" as a transpose flag also
// conjugates that operand.
int32_t zgemmCall(const char* ta, const char* tb, uint64_t m, uint64_t n, uint64_t k, const lk_complex16& alpha,
                  const lk_complex16* a, uint64_t lda, const lk_complex16* b, uint64_t ldb, lk_complex16* c,
                  uint64_t ldc) {
    if (!blasDims({m, n, k, lda, ldb, ldc})) return LK_ERR_DIMENSION;
    lk_int M = lk_int(m), N = lk_int(n), K = lk_int(k), LDA = lk_int(lda), LDB = lk_int(ldb), LDC = lk_int(ldc);
    const lk_complex16 beta{0.0, 0.0};
    return zgemm(ta, tb, &M, &N, &K, &alpha, a, &LDA, b, &LDB, &beta, c, &LDC);
}

const lk_complex16 CPLX_ONE{1.0, 0.0};

} // namespace

// BLAS reads the row-order A as its column-order transpose, so "T" undoes that and gives A*x. For
// the 2 x 3 A = {1,2,3,4,5,6} and x of ones, BLAS sees the columns (1,2,3) and (4,5,6), and y
// becomes (6,15).
int32_t matVecBlas(const double* A, uint64_t rows, uint64_t cols, const double* x, double* y) {
    if (!blasDims({rows, cols})) return LK_ERR_DIMENSION;
    if (rows == 0) return 0;
    if (cols == 0) { // no columns: every row sums nothing (and BLAS refuses a leading dimension of 0)
        std::memset(y, 0, sizeof(double) * rows);
        return 0;
    }
    lk_int m = lk_int(cols), n = lk_int(rows), lda = lk_int(cols), inc = 1;
    const double one = 1.0, zero = 0.0;
    return dgemv("T", &m, &n, &one, A, &lda, x, &inc, &zero, y, &inc);
}

int32_t momentCrossProduct(const ValueCell* X, double* out) {
    const double* x = static_cast<const double*>(X->data);
    uint64_t r = uint64_t(X->rows), c = uint64_t(X->cols);
    // One column gives a single sum of squares, which is 0 when there are no rows.
    if (c == 1) {
        double s = 0.0;
        for (uint64_t i = 0; i < r; ++i) s += x[i] * x[i];
        out[0] = s;
        return 0;
    }
    // The element count decides, not the shape: 10 x 10 goes to BLAS, 9 x 11 (99 elements) stays
    // with the own kernels.
    if (r * c >= MAT_CROSS_BLAS_FROM) { // the row-order data read as its column-order transpose
        if (!blasDims({c, r})) return LK_ERR_DIMENSION;
        // Read in column order x is X' (c x r), so "N", "T" forms X' times X. A stop between
        // slices leaves a partial sum in out.
        return panelProduct("N", "T", lk_int(c), lk_int(c), lk_int(r), x, lk_int(c), x, lk_int(c), 0.0, out, lk_int(c));
    }
    if (r == 0)
        matTransMulAxpy(x, x, out, r, c, c);
    else
        matTransMulStrided(x, x, out, r, c, c);
    return 0;
}

// Adds v[i] times row i of X into out, which keeps the reads of x sequential. For the rows (1,2),
// (3,4) and y = (5,6), out goes from (5,10) to (23,34). No rows leave out all zero; y must hold r
// elements, as its length is not checked here.
int32_t matTransVec(const ValueCell* X, const ValueCell* y, double* out) {
    const double* x = static_cast<const double*>(X->data);
    const double* v = static_cast<const double*>(y->data);
    uint64_t r = uint64_t(X->rows), c = uint64_t(X->cols);
    std::memset(out, 0, sizeof(double) * c);
    for (uint64_t i = 0; i < r; ++i)
        for (uint64_t j = 0; j < c; ++j) out[j] += x[i * c + j] * v[i];
    return 0;
}

int32_t matTransposeProduct(const ValueCell* A, const ValueCell* B, double* out) {
    if (B->cols == 1) return matTransVec(A, B, out);
    // A'B is then 1 x n and holds the same numbers in the same order as the n x 1 product B'A, so
    // the operands can be swapped.
    if (A->cols == 1) return matTransVec(B, A, out);
    uint64_t r = uint64_t(A->rows), m = uint64_t(A->cols), n = uint64_t(B->cols);
    const double* a = static_cast<const double*>(A->data);
    const double* b = static_cast<const double*>(B->data);
    // Only A's element count is compared; the width of B plays no part in the choice.
    if (r * m >= MAT_CROSS_BLAS_FROM) {
        if (!blasDims({m, n, r})) return LK_ERR_DIMENSION;
        return cblas_dgemm(LK_CBLAS_ROW_MAJOR, LK_CBLAS_TRANS, LK_CBLAS_NO_TRANS, lk_int(m), lk_int(n), lk_int(r), 1.0,
                           a, lk_int(m), b, lk_int(n), 0.0, out, lk_int(n));
    }
    matTransMulAxpy(a, b, out, r, m, n);
    return 0;
}

int32_t matTransMulBlasSquare(const double* A, const double* B, uint64_t m, uint64_t k, uint64_t n, double* C) {
    // Keeps m * n * sizeof(double) from wrapping to a small block; m is tested first because it is
    // a divisor.
    if (m != 0 && n > std::numeric_limits<uint64_t>::max() / sizeof(double) / m) return 1;
    double* W = static_cast<double*>(valBlockAlloc(sizeof(double) * (m * n > 0 ? m * n : uint64_t(1))));
    if (!W) return 1;
    int32_t rc = gemm("N", "T", m, n, k, 1.0, A, m, B, n, W, m);
    // Seen in row order W is n x m, so transposing it yields the m x n row-order C. When the
    // product is refused, C stays unwritten.
    if (rc == 0) matTransposeCopy(W, n, m, C); // W holds C in column order
    std::free(W);
    return rc;
}

int32_t matGemmTN(const double* A, const double* B, uint64_t m, uint64_t k, uint64_t n, double* C) {
    return gemm("T", "N", m, n, k, 1.0, A, m, B, m, C, m);
}

int32_t matGemmNN(const double* A, const double* B, uint64_t m, uint64_t k, uint64_t n, double* C) {
    return gemm("N", "N", m, n, k, 1.0, A, m, B, k, C, m);
}

// C = alpha * A * B'. B is stored n x k, hence its leading dimension n.
int32_t matGemmNTScaled(const double* A, const double* B, uint64_t m, uint64_t k, uint64_t n, double alpha, double* C) {
    return gemm("N", "T", m, n, k, alpha, A, m, B, n, C, m);
}

// Transposes X without conjugating it: for 1 x 1 operands X = Y = i the result is -1, where
// cplxCrossProductH gives 1.
int32_t cplxCrossProductT(const lk_complex16* X, uint64_t m, uint64_t k, const lk_complex16* Y, uint64_t n,
                          lk_complex16* C) {
    return zgemmCall("T", "N", m, n, k, CPLX_ONE, X, k, Y, k, C, m);
}

int32_t cplxCrossProductH(const lk_complex16* X, uint64_t m, uint64_t k, const lk_complex16* Y, uint64_t n,
                          lk_complex16* C) {
    return zgemmCall("C", "N", m, n, k, CPLX_ONE, X, k, Y, k, C, m);
}

int32_t cplxGemmCN(const lk_complex16* A, const lk_complex16* B, uint64_t m, uint64_t k, uint64_t n, lk_complex16* C) {
    return zgemmCall("C", "N", m, n, k, CPLX_ONE, A, m, B, m, C, m);
}

int32_t cplxGemmNN(const lk_complex16* A, const lk_complex16* B, uint64_t m, uint64_t k, uint64_t n, lk_complex16* C) {
    return zgemmCall("N", "N", m, n, k, CPLX_ONE, A, m, B, k, C, m);
}

// C = alpha * A * B^H with B stored n x k; "C" conjugates B as well as transposing it.
int32_t cplxGemmNCScaled(const lk_complex16* A, const lk_complex16* B, uint64_t m, uint64_t k, uint64_t n,
                         const lk_complex16& alpha, lk_complex16* C) {
    return zgemmCall("N", "C", m, n, k, alpha, A, m, B, n, C, m);
}
