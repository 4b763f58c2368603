// The symmetric indefinite, least-squares, QR, singular-value and norm routines of the math kit with
// 64-bit integers: dsytrf, dsytrs, dsyconv, dlaswp, dgels, dgelss, dgeqrf, dgesvdx, dgesdd, dlange, dasum.
#include <cmath>
#include <limits>

#include "linalgkit/lkopenblas.h"

void dsytrf(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* ipiv, double* work,
            const lk_int* lwork, lk_int* info) {
    lk_blasint n4, lda4, lwork4 = lkCapacity(*lwork), info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {lda, &lda4, 4}})) return;
    // If the pool was held at load, OpenBLAS still runs with one thread until the real count is
    // applied, so this has to precede the call. It follows the checks, so a refused call does not
    // reach it.
    lkApplyThreadCount();
    dsytrf_(uplo, &n4, a, &lda4, lkPivotsAs32(ipiv), work, &lwork4, &info4);
    // A positive info4 means a singular block in a finished factorization, whose pivots are valid
    // and need widening. After a negative info4 or a query ipiv was not written, and widening
    // would scramble the caller's entries.
    if (n4 > 0 && info4 >= 0 && *lwork != -1) lkPivotsWiden(ipiv, n4);
    *info = info4;
}

void dsytrs(const char* uplo, const lk_int* n, const lk_int* nrhs, const double* a, const lk_int* lda,
            const lk_int* ipiv, double* b, const lk_int* ldb, lk_int* info) {
    // The template's info positions 2, 3, 5 and 8 fit this argument list too; uplo takes the place
    // that trans has in dgetrs.
    lkPivotedSolve(dsytrs_, uplo, n, nrhs, a, lda, ipiv, b, ldb, info);
}

void dsyconv(const char* uplo, const char* way, const lk_int* n, double* a, const lk_int* lda, const lk_int* ipiv,
             double* e, lk_int* info) {
    lk_blasint n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {lda, &lda4, 5}})) return;
    // The const is cast away because the pivots are rewritten in place for the call. The array
    // must therefore be writable, and no other thread may read it meanwhile.
    lk_int* piv = const_cast<lk_int*>(ipiv);
    if (n4 > 0) lkPivotsNarrow(piv, n4);
    lkApplyThreadCount();
    dsyconv_(uplo, way, &n4, a, &lda4, lkPivotsAs32(piv), e, &info4);
    // This runs whatever info4 says, because the entries were narrowed here and the caller must
    // get them back in 64 bits.
    if (n4 > 0) lkPivotsWiden(piv, n4);
    *info = info4;
}

// There is no info argument, so a count that does not fit comes back as the return value, with a
// and ipiv untouched.
int32_t dlaswp(const lk_int* n, double* a, const lk_int* lda, const lk_int* k1, const lk_int* k2, const lk_int* ipiv,
               const lk_int* incx) {
    lk_blasint n4, lda4, k14, k24, incx4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*k1, &k14) || !lkNarrow(*k2, &k24) ||
        !lkNarrow(*incx, &incx4))
        return LK_ERR_DIMENSION;
    // dlaswp reads entries k1..k2 of the pivot vector.
    const lk_blasint count = k24 > 0 ? k24 : 0;
    lk_int* piv = const_cast<lk_int*>(ipiv);
    // Narrowing starts at the first entry, not at k1, because dlaswp_ indexes from the start of
    // the array. With k1 = 3, k2 = 5 and incx = 1, five entries are narrowed, and entry 3 moves
    // from byte 16 to byte 8, where the routine looks for it.
    if (count > 0) lkPivotsNarrow(piv, count);
    lkApplyThreadCount();
    dlaswp_(&n4, a, &lda4, &k14, &k24, lkPivotsAs32(piv), &incx4);
    if (count > 0) lkPivotsWiden(piv, count);
    return LK_OK;
}

void dgels(const char* trans, const lk_int* m, const lk_int* n, const lk_int* nrhs, double* a, const lk_int* lda,
           double* b, const lk_int* ldb, double* work, const lk_int* lwork, lk_int* info) {
    lk_blasint m4, n4, nrhs4, lda4, ldb4, lwork4 = lkCapacity(*lwork), info4 = 0;
    // Positions count the character and array arguments as well: nrhs is the fourth, so an
    // oversized one gives info -4.
    if (!lkNarrowArgs(info, {{m, &m4, 2}, {n, &n4, 3}, {nrhs, &nrhs4, 4}, {lda, &lda4, 6}, {ldb, &ldb4, 8}})) return;
    lkApplyThreadCount();
    dgels_(trans, &m4, &n4, &nrhs4, a, &lda4, b, &ldb4, work, &lwork4, &info4);
    *info = info4;
}

void dgelss(const lk_int* m, const lk_int* n, const lk_int* nrhs, double* a, const lk_int* lda, double* b,
            const lk_int* ldb, double* s, const double* rcond, lk_int* rank, double* work, const lk_int* lwork,
            lk_int* info) {
    // rank4 starts at 0 so that *rank gets a defined value even when dgelss_ returns without
    // setting it, as after a size query. If narrowing fails, *rank is left alone.
    lk_blasint m4, n4, nrhs4, lda4, ldb4, lwork4 = lkCapacity(*lwork), rank4 = 0, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 1}, {n, &n4, 2}, {nrhs, &nrhs4, 3}, {lda, &lda4, 5}, {ldb, &ldb4, 7}})) return;
    lkApplyThreadCount();
    dgelss_(&m4, &n4, &nrhs4, a, &lda4, b, &ldb4, s, rcond, &rank4, work, &lwork4, &info4);
    *rank = rank4;
    *info = info4;
}

void dgeqrf(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, double* tau, double* work,
            const lk_int* lwork, lk_int* info) {
    lk_blasint m4, n4, lda4, lwork4 = lkCapacity(*lwork), info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 1}, {n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dgeqrf_(&m4, &n4, a, &lda4, tau, work, &lwork4, &info4);
    *info = info4;
}

void dgesvdx(const char* jobu, const char* jobvt, const char* range, const lk_int* m, const lk_int* n, double* a,
             const lk_int* lda, const double* vl, const double* vu, const lk_int* il, const lk_int* iu, lk_int* ns,
             double* s, double* u, const lk_int* ldu, double* vt, const lk_int* ldvt, double* work,
             const lk_int* lwork, lk_int* iwork, lk_int* info) {
    lk_blasint m4, n4, lda4, il4, iu4, ldu4, ldvt4, lwork4 = lkCapacity(*lwork), ns4 = 0, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 4}, {n, &n4, 5}, {lda, &lda4, 7}, {il, &il4, 10}, {iu, &iu4, 11},
                             {ldu, &ldu4, 15}, {ldvt, &ldvt4, 17}}))
        return;
    lkApplyThreadCount();
    // iwork is only written: its 64-bit entries hold the 32-bit ones twice over.
    dgesvdx_(jobu, jobvt, range, &m4, &n4, a, &lda4, vl, vu, &il4, &iu4, &ns4, s, u, &ldu4, vt, &ldvt4, work,
             &lwork4, lkPivotsAs32(iwork), &info4);
    *ns = ns4;
    *info = info4;
}

void dgesdd(const char* jobz, const lk_int* m, const lk_int* n, double* a, const lk_int* lda, double* s, double* u,
            const lk_int* ldu, double* vt, const lk_int* ldvt, double* work, const lk_int* lwork, lk_int* iwork,
            lk_int* info) {
    lk_blasint m4, n4, lda4, ldu4, ldvt4, lwork4 = lkCapacity(*lwork), info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 2}, {n, &n4, 3}, {lda, &lda4, 5}, {ldu, &ldu4, 8}, {ldvt, &ldvt4, 10}})) return;
    lkApplyThreadCount();
    // iwork is pure scratch here, so unlike in dsyevr nothing in it is widened afterwards; the
    // caller must not read it as 64-bit numbers.
    dgesdd_(jobz, &m4, &n4, a, &lda4, s, u, &ldu4, vt, &ldvt4, work, &lwork4, lkPivotsAs32(iwork), &info4);
    *info = info4;
}

double dlange(const char* norm, const lk_int* m, const lk_int* n, const double* a, const lk_int* lda, double* work,
              int32_t* status) {
    lk_blasint m4, n4, lda4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*lda, &lda4)) {
        if (status) *status = LK_ERR_DIMENSION;
        // NaN cannot be mistaken for a norm, but a matrix that contains NaN can give it too;
        // status tells the two apart.
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (status) *status = LK_OK;
    lkApplyThreadCount();
    return dlange_(norm, &m4, &n4, a, &lda4, work);
}

double dasum(const lk_int* n, const double* x, const lk_int* incx, int32_t* status) {
    lk_blasint n4, incx4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*incx, &incx4)) {
        if (status) *status = LK_ERR_DIMENSION;
        // Zero is also the sum of an empty vector, so a caller that passes a null status cannot
        // tell a refused count from a genuine 0.0.
        return 0.0;
    }
    if (status) *status = LK_OK;
    lkApplyThreadCount();
    return dasum_(&n4, x, &incx4);
}
