// The BLAS calls of the math kit: dgemm, dgemv, zgemm, ddot and cblas_dgemm with 64-bit integers.
// Not dgemmt (lkgemmt.cpp) and not LAPACK (lklapack.cpp).
#include "linalgkit/lkopenblas.h"

// The BLAS entry points here share one path: each size, leading dimension and increment is
// narrowed to the library's integer type, the calling thread's thread count is applied, and the
// Fortran routine gets pointers to the narrowed copies. One value that does not narrow ends the
// call before any matrix or vector is touched. LK_OK means only that the call was forwarded;
// transpose codes are not examined here.
int32_t dgemm(const char* transa, const char* transb, const lk_int* m, const lk_int* n, const lk_int* k,
              const double* alpha, const double* a, const lk_int* lda, const double* b, const lk_int* ldb,
              const double* beta, double* c, const lk_int* ldc) {
    lk_blasint m4, n4, k4, lda4, ldb4, ldc4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*lda, &lda4) ||
        !lkNarrow(*ldb, &ldb4) || !lkNarrow(*ldc, &ldc4))
        return LK_ERR_DIMENSION;
    // Comes after the checks, so a refused call neither changes the thread count nor starts
    // workers.
    lkApplyThreadCount();
    dgemm_(transa, transb, &m4, &n4, &k4, alpha, a, &lda4, b, &ldb4, beta, c, &ldc4);
    return LK_OK;
}

// m and n describe a as stored, not op(a): with 'T', x has m elements and y has n.
int32_t dgemv(const char* trans, const lk_int* m, const lk_int* n, const double* alpha, const double* a,
              const lk_int* lda, const double* x, const lk_int* incx, const double* beta, double* y,
              const lk_int* incy) {
    lk_blasint m4, n4, lda4, incx4, incy4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*incx, &incx4) ||
        !lkNarrow(*incy, &incy4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dgemv_(trans, &m4, &n4, alpha, a, &lda4, x, &incx4, beta, y, &incy4);
    return LK_OK;
}

// Leading dimensions count complex elements, not doubles.
int32_t zgemm(const char* transa, const char* transb, const lk_int* m, const lk_int* n, const lk_int* k,
              const lk_complex16* alpha, const lk_complex16* a, const lk_int* lda, const lk_complex16* b,
              const lk_int* ldb, const lk_complex16* beta, lk_complex16* c, const lk_int* ldc) {
    lk_blasint m4, n4, k4, lda4, ldb4, ldc4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*lda, &lda4) ||
        !lkNarrow(*ldb, &ldb4) || !lkNarrow(*ldc, &ldc4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    zgemm_(transa, transb, &m4, &n4, &k4, alpha, a, &lda4, b, &ldb4, beta, c, &ldc4);
    return LK_OK;
}

// LK_CBLAS_NO_TRANS takes the default branch.
static const char* lkTransCode(int32_t t) {
    switch (t) {
    case LK_CBLAS_TRANS: return "T";
    case LK_CBLAS_CONJ_TRANS: return "C";
    default: return "N";
    }
}

// Row-major C = op(A) op(B) is column-major C' = op(B)' op(A)': the operands swap places.
int32_t cblas_dgemm(int32_t layout, int32_t transa, int32_t transb, lk_int m, lk_int n, lk_int k, double alpha,
                    const double* a, lk_int lda, const double* b, lk_int ldb, double beta, double* c, lk_int ldc) {
    // Row-major 2 x 3 a times 3 x 4 b (m 2, n 4, k 3, lda 3, ldb 4) becomes dgemm with m 4, n 2, k
    // 3 and b first; each operand keeps its own leading dimension and transpose code.
    if (layout == LK_CBLAS_ROW_MAJOR)
        return dgemm(lkTransCode(transb), lkTransCode(transa), &n, &m, &k, &alpha, b, &ldb, a, &lda, &beta, c, &ldc);
    return dgemm(lkTransCode(transa), lkTransCode(transb), &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc);
}

double ddot(const lk_int* n, const double* x, const lk_int* incx, const double* y, const lk_int* incy,
            int32_t* status) {
    lk_blasint n4, incx4, incy4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*incx, &incx4) || !lkNarrow(*incy, &incy4)) {
        // 0 is also a valid dot product, so only status tells a refusal apart.
        if (status) *status = LK_ERR_DIMENSION;
        return 0.0;
    }
    if (status) *status = LK_OK;
    lkApplyThreadCount();
    return ddot_(&n4, x, &incx4, y, &incy4);
}
