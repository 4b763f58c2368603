// The pieces of the blocked factorisations with 64-bit integers, for callers that run them panel by
// panel: dtrsm, dtrmm, dsyrk, dtrtri, dtrtrs, dgeqr2, dlarft, dlarfb, dlascl, zlaswp, ztrsm.
// Not the whole factorisations (lklapack.cpp, lkcholesky.cpp, lklsq.cpp).
#include <vector>

#include "linalgkit/lkopenblas.h"

int32_t dtrsm(const char* side, const char* uplo, const char* transa, const char* diag, const lk_int* m,
              const lk_int* n, const double* alpha, const double* a, const lk_int* lda, double* b, const lk_int* ldb) {
    lk_blasint m4, n4, lda4, ldb4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldb, &ldb4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dtrsm_(side, uplo, transa, diag, &m4, &n4, alpha, a, &lda4, b, &ldb4);
    return LK_OK;
}

int32_t dtrmm(const char* side, const char* uplo, const char* transa, const char* diag, const lk_int* m,
              const lk_int* n, const double* alpha, const double* a, const lk_int* lda, double* b, const lk_int* ldb) {
    lk_blasint m4, n4, lda4, ldb4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldb, &ldb4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dtrmm_(side, uplo, transa, diag, &m4, &n4, alpha, a, &lda4, b, &ldb4);
    return LK_OK;
}

int32_t dsyrk(const char* uplo, const char* trans, const lk_int* n, const lk_int* k, const double* alpha,
              const double* a, const lk_int* lda, const double* beta, double* c, const lk_int* ldc) {
    lk_blasint n4, k4, lda4, ldc4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldc, &ldc4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dsyrk_(uplo, trans, &n4, &k4, alpha, a, &lda4, beta, c, &ldc4);
    return LK_OK;
}

void dtrtri(const char* uplo, const char* diag, const lk_int* n, double* a, const lk_int* lda, lk_int* info) {
    lk_blasint n4, lda4, info4 = 0;
    if (!lkNarrow(*n, &n4)) { *info = -3; return; }
    if (!lkNarrow(*lda, &lda4)) { *info = -5; return; }
    lkApplyThreadCount();
    dtrtri_(uplo, diag, &n4, a, &lda4, &info4);
    *info = info4;
}

void dtrtrs(const char* uplo, const char* trans, const char* diag, const lk_int* n, const lk_int* nrhs,
            const double* a, const lk_int* lda, double* b, const lk_int* ldb, lk_int* info) {
    lk_blasint n4, nrhs4, lda4, ldb4, info4 = 0;
    if (!lkNarrow(*n, &n4)) { *info = -4; return; }
    if (!lkNarrow(*nrhs, &nrhs4)) { *info = -5; return; }
    if (!lkNarrow(*lda, &lda4)) { *info = -7; return; }
    if (!lkNarrow(*ldb, &ldb4)) { *info = -9; return; }
    lkApplyThreadCount();
    dtrtrs_(uplo, trans, diag, &n4, &nrhs4, a, &lda4, b, &ldb4, &info4);
    *info = info4;
}

void dgeqr2(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, double* tau, double* work,
            lk_int* info) {
    lk_blasint m4, n4, lda4, info4 = 0;
    if (!lkNarrow(*m, &m4)) { *info = -1; return; }
    if (!lkNarrow(*n, &n4)) { *info = -2; return; }
    if (!lkNarrow(*lda, &lda4)) { *info = -4; return; }
    lkApplyThreadCount();
    dgeqr2_(&m4, &n4, a, &lda4, tau, work, &info4);
    *info = info4;
}

int32_t dlarft(const char* direct, const char* storev, const lk_int* n, const lk_int* k, const double* v,
               const lk_int* ldv, const double* tau, double* t, const lk_int* ldt) {
    lk_blasint n4, k4, ldv4, ldt4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*ldv, &ldv4) || !lkNarrow(*ldt, &ldt4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dlarft_(direct, storev, &n4, &k4, v, &ldv4, tau, t, &ldt4);
    return LK_OK;
}

int32_t dlarfb(const char* side, const char* trans, const char* direct, const char* storev, const lk_int* m,
               const lk_int* n, const lk_int* k, const double* v, const lk_int* ldv, const double* t,
               const lk_int* ldt, double* c, const lk_int* ldc, double* work, const lk_int* ldwork) {
    lk_blasint m4, n4, k4, ldv4, ldt4, ldc4, ldwork4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*ldv, &ldv4) ||
        !lkNarrow(*ldt, &ldt4) || !lkNarrow(*ldc, &ldc4) || !lkNarrow(*ldwork, &ldwork4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dlarfb_(side, trans, direct, storev, &m4, &n4, &k4, v, &ldv4, t, &ldt4, c, &ldc4, work, &ldwork4);
    return LK_OK;
}

void dlascl(const char* type, const lk_int* kl, const lk_int* ku, const double* cfrom, const double* cto,
            const lk_int* m, const lk_int* n, double* a, const lk_int* lda, lk_int* info) {
    lk_blasint kl4, ku4, m4, n4, lda4, info4 = 0;
    if (!lkNarrow(*kl, &kl4)) { *info = -2; return; }
    if (!lkNarrow(*ku, &ku4)) { *info = -3; return; }
    if (!lkNarrow(*m, &m4)) { *info = -6; return; }
    if (!lkNarrow(*n, &n4)) { *info = -7; return; }
    if (!lkNarrow(*lda, &lda4)) { *info = -9; return; }
    dlascl_(type, &kl4, &ku4, cfrom, cto, &m4, &n4, a, &lda4, &info4);
    *info = info4;
}

double dlamch(const char* cmach) { return dlamch_(cmach); }

int32_t zlaswp(const lk_int* n, lk_complex16* a, const lk_int* lda, const lk_int* k1, const lk_int* k2,
               const lk_int* ipiv, const lk_int* incx) {
    lk_blasint n4, lda4, k14, k24, incx4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*k1, &k14) || !lkNarrow(*k2, &k24) ||
        !lkNarrow(*incx, &incx4))
        return LK_ERR_DIMENSION;
    const lk_blasint count = k24 > 0 ? k24 : 0;
    lk_int* piv = const_cast<lk_int*>(ipiv); // narrowed for the call and widened again
    if (count > 0) lkPivotsNarrow(piv, count);
    lkApplyThreadCount();
    zlaswp_(&n4, a, &lda4, &k14, &k24, lkPivotsAs32(piv), &incx4);
    if (count > 0) lkPivotsWiden(piv, count);
    return LK_OK;
}

int32_t ztrsm(const char* side, const char* uplo, const char* transa, const char* diag, const lk_int* m,
              const lk_int* n, const lk_complex16* alpha, const lk_complex16* a, const lk_int* lda, lk_complex16* b,
              const lk_int* ldb) {
    lk_blasint m4, n4, lda4, ldb4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldb, &ldb4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    ztrsm_(side, uplo, transa, diag, &m4, &n4, alpha, a, &lda4, b, &ldb4);
    return LK_OK;
}
