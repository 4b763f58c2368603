// The LAPACK routines of the math kit with 64-bit integers: dgetrf, dgetri, dgetrs, zgetrs, dgesv, zgesv,
// dposv, zposv, dpotrs.
// Not the BLAS (lkblas.cpp). Pivot vectors are narrowed and widened in the caller's own array.
#include <cstring>
#include <limits>

#include "linalgkit/lkopenblas.h"

// The 64-bit pivot array has room for twice as many 32-bit entries; OpenBLAS writes them into its
// front half and they are widened back to front, so no entry is overwritten before it is read.
lk_blasint* lkPivotsAs32(lk_int* ipiv) { return reinterpret_cast<lk_blasint*>(ipiv); }

void lkPivotsWiden(lk_int* ipiv, lk_blasint n) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(ipiv);
    for (lk_blasint i = n - 1; i >= 0; --i) {
        lk_blasint v;
        std::memcpy(&v, bytes + sizeof(lk_blasint) * size_t(i), sizeof v);
        lk_int w = v;
        std::memcpy(bytes + sizeof(lk_int) * size_t(i), &w, sizeof w);
    }
}

void lkPivotsNarrow(lk_int* ipiv, lk_blasint n) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(ipiv);
    for (lk_blasint i = 0; i < n; ++i) {
        lk_int w;
        std::memcpy(&w, bytes + sizeof(lk_int) * size_t(i), sizeof w);
        lk_blasint v = static_cast<lk_blasint>(w); // |v| in 1..n, which fits once n does
        std::memcpy(bytes + sizeof(lk_blasint) * size_t(i), &v, sizeof v);
    }
}

void dgetrf(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, lk_int* ipiv, lk_int* info) {
    lk_blasint m4, n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 1}, {n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dgetrf_(&m4, &n4, a, &lda4, lkPivotsAs32(ipiv), &info4);
    lk_blasint npiv = m4 < n4 ? m4 : n4;
    if (npiv > 0 && info4 >= 0) lkPivotsWiden(ipiv, npiv);
    *info = info4;
}

void dgetri(const lk_int* n, double* a, const lk_int* lda, const lk_int* ipiv, double* work, const lk_int* lwork,
            lk_int* info) {
    lk_blasint n4, lda4, lwork4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 1}, {lda, &lda4, 3}})) return;
    // lwork is a capacity, not a dimension: a larger work array is simply used in part.
    lwork4 = *lwork > std::numeric_limits<lk_blasint>::max() ? std::numeric_limits<lk_blasint>::max()
                                                              : static_cast<lk_blasint>(*lwork);
    if (*lwork < std::numeric_limits<lk_blasint>::min()) lwork4 = 0;
    lk_int* piv = const_cast<lk_int*>(ipiv); // narrowed for the call and restored before returning
    if (n4 > 0) lkPivotsNarrow(piv, n4);
    lkApplyThreadCount();
    dgetri_(&n4, a, &lda4, lkPivotsAs32(piv), work, &lwork4, &info4);
    if (n4 > 0) lkPivotsWiden(piv, n4);
    *info = info4;
}

void dgetrs(const char* trans, const lk_int* n, const lk_int* nrhs, const double* a, const lk_int* lda,
            const lk_int* ipiv, double* b, const lk_int* ldb, lk_int* info) {
    lkPivotedSolve(dgetrs_, trans, n, nrhs, a, lda, ipiv, b, ldb, info);
}

void zgetrs(const char* trans, const lk_int* n, const lk_int* nrhs, const lk_complex16* a, const lk_int* lda,
            const lk_int* ipiv, lk_complex16* b, const lk_int* ldb, lk_int* info) {
    lkPivotedSolve(zgetrs_, trans, n, nrhs, a, lda, ipiv, b, ldb, info);
}

void dgesv(const lk_int* n, const lk_int* nrhs, double* a, const lk_int* lda, lk_int* ipiv, double* b,
           const lk_int* ldb, lk_int* info) {
    lk_blasint n4, nrhs4, lda4, ldb4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 1}, {nrhs, &nrhs4, 2}, {lda, &lda4, 4}, {ldb, &ldb4, 7}})) return;
    lkApplyThreadCount();
    dgesv_(&n4, &nrhs4, a, &lda4, lkPivotsAs32(ipiv), b, &ldb4, &info4);
    if (n4 > 0 && info4 >= 0) lkPivotsWiden(ipiv, n4);
    *info = info4;
}

void zgesv(const lk_int* n, const lk_int* nrhs, lk_complex16* a, const lk_int* lda, lk_int* ipiv, lk_complex16* b,
           const lk_int* ldb, lk_int* info) {
    lk_blasint n4, nrhs4, lda4, ldb4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 1}, {nrhs, &nrhs4, 2}, {lda, &lda4, 4}, {ldb, &ldb4, 7}})) return;
    lkApplyThreadCount();
    zgesv_(&n4, &nrhs4, a, &lda4, lkPivotsAs32(ipiv), b, &ldb4, &info4);
    if (n4 > 0 && info4 >= 0) lkPivotsWiden(ipiv, n4);
    *info = info4;
}

namespace {
// The sizes of the triangle-coded solves (uplo, n, nrhs, a, lda, b, ldb, info) narrowed to 32 bits:
// false with info set to minus the argument's position when one does not fit.
struct LkSolveSizes {
    lk_blasint n, nrhs, lda, ldb;
};

bool lkNarrowSolve(const lk_int* n, const lk_int* nrhs, const lk_int* lda, const lk_int* ldb, LkSolveSizes* s,
                   lk_int* info) {
    if (!lkNarrowArgs(info, {{n, &s->n, 2}, {nrhs, &s->nrhs, 3}, {lda, &s->lda, 5}, {ldb, &s->ldb, 7}})) return false;
    lkApplyThreadCount();
    return true;
}
} // namespace

void dposv(const char* uplo, const lk_int* n, const lk_int* nrhs, double* a, const lk_int* lda, double* b,
           const lk_int* ldb, lk_int* info) {
    LkSolveSizes z;
    lk_blasint info4 = 0;
    if (!lkNarrowSolve(n, nrhs, lda, ldb, &z, info)) return;
    dposv_(uplo, &z.n, &z.nrhs, a, &z.lda, b, &z.ldb, &info4);
    *info = info4;
}

void zposv(const char* uplo, const lk_int* n, const lk_int* nrhs, lk_complex16* a, const lk_int* lda,
           lk_complex16* b, const lk_int* ldb, lk_int* info) {
    LkSolveSizes z;
    lk_blasint info4 = 0;
    if (!lkNarrowSolve(n, nrhs, lda, ldb, &z, info)) return;
    zposv_(uplo, &z.n, &z.nrhs, a, &z.lda, b, &z.ldb, &info4);
    *info = info4;
}

void dpotrs(const char* uplo, const lk_int* n, const lk_int* nrhs, const double* a, const lk_int* lda, double* b,
            const lk_int* ldb, lk_int* info) {
    LkSolveSizes z;
    lk_blasint info4 = 0;
    if (!lkNarrowSolve(n, nrhs, lda, ldb, &z, info)) return;
    dpotrs_(uplo, &z.n, &z.nrhs, a, &z.lda, b, &z.ldb, &info4);
    *info = info4;
}
