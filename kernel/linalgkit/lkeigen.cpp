// The eigenvalue and singular-value routines of the math kit with 64-bit integers: dgeev, dsyevr, dgesvd.
// Not dgesdd (lklsq.cpp). A dimension beyond 32 bits sets info to minus the argument's position.
#include "linalgkit/lkopenblas.h"

// A count that does not fit ends the call before OpenBLAS is entered: an oversized ldu gives info
// -9, and a, s, u and vt keep their contents.
void dgesvd(const char* jobu, const char* jobvt, const lk_int* m, const lk_int* n, double* a, const lk_int* lda,
            double* s, double* u, const lk_int* ldu, double* vt, const lk_int* ldvt, double* work, const lk_int* lwork,
            lk_int* info) {
    // An lwork of 3000000000 is clamped to 2147483647 rather than refused, and a query's -1 passes
    // unchanged.
    lk_blasint m4, n4, lda4, ldu4, ldvt4, lwork4 = lkCapacity(*lwork), info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 3}, {n, &n4, 4}, {lda, &lda4, 6}, {ldu, &ldu4, 9}, {ldvt, &ldvt4, 11}})) return;
    lkApplyThreadCount();
    dgesvd_(jobu, jobvt, &m4, &n4, a, &lda4, s, u, &ldu4, vt, &ldvt4, work, &lwork4, &info4);
    *info = info4;
}

void dgeev(const char* jobvl, const char* jobvr, const lk_int* n, double* a, const lk_int* lda, double* wr, double* wi,
           double* vl, const lk_int* ldvl, double* vr, const lk_int* ldvr, double* work, const lk_int* lwork,
           lk_int* info) {
    lk_blasint n4, lda4, ldvl4, ldvr4, lwork4 = lkCapacity(*lwork), info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {lda, &lda4, 5}, {ldvl, &ldvl4, 9}, {ldvr, &ldvr4, 11}})) return;
    lkApplyThreadCount();
    dgeev_(jobvl, jobvr, &n4, a, &lda4, wr, wi, vl, &ldvl4, vr, &ldvr4, work, &lwork4, &info4);
    *info = info4;
}

void dsyevr(const char* jobz, const char* range, const char* uplo, const lk_int* n, double* a, const lk_int* lda,
            const double* vl, const double* vu, const lk_int* il, const lk_int* iu, const double* abstol, lk_int* m,
            double* w, double* z, const lk_int* ldz, lk_int* isuppz, double* work, const lk_int* lwork, lk_int* iwork,
            const lk_int* liwork, lk_int* info) {
    lk_blasint n4, lda4, il4, iu4, ldz4, m4 = 0, info4 = 0;
    const lk_blasint lwork4 = lkCapacity(*lwork), liwork4 = lkCapacity(*liwork);
    // il and iu are read and checked whatever range says, so both must point to values that fit
    // even when all eigenvalues are asked for.
    if (!lkNarrowArgs(info, {{n, &n4, 4}, {lda, &lda4, 6}, {il, &il4, 9}, {iu, &iu4, 10}, {ldz, &ldz4, 15}})) return;
    lkApplyThreadCount();
    dsyevr_(jobz, range, uplo, &n4, a, &lda4, vl, vu, &il4, &iu4, abstol, &m4, w, z, &ldz4, lkPivotsAs32(isuppz),
            work, &lwork4, lkPivotsAs32(iwork), &liwork4, &info4);
    // OpenBLAS leaves a 32-bit number in the first four bytes of iwork[0]; the other four are
    // stale until this widens the entry.
    if (info4 == 0) lkPivotsWiden(iwork, 1); // the optimal LIWORK, after a query
    const bool vectors = *jobz == 'V' || *jobz == 'v';
    // Each eigenvector has two support indices: with m4 = 3, six narrow entries in the first 24
    // bytes spread over 48. A query writes no indices, so widening then would scramble what the
    // caller had there.
    if (vectors && info4 == 0 && *lwork != -1 && *liwork != -1 && m4 > 0) lkPivotsWiden(isuppz, 2 * m4);
    *m = m4;
    *info = info4;
}
