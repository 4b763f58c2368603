// The Cholesky routines dpotrf, dpotri, zpotrf and the complex LU zgetrf with 64-bit integers.
// Not the general solves (lklapack.cpp).
#include <cstddef>
#include <new>
#include <vector>

#include "linalgkit/lkopenblas.h"

// OpenBLAS's own potrf lets a NaN pivot through; reference LAPACK reports it as INFO = its order.
static lk_int lkNanPivot(const double* diag, lk_int n, lk_int stride) {
    for (lk_int i = 0; i < n; ++i)
        if (diag[i * stride] != diag[i * stride]) return i + 1;
    return 0;
}

void dpotrf(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* info) {
    lk_blasint n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dpotrf_(uplo, &n4, a, &lda4, &info4);
    *info = info4 ? info4 : lkNanPivot(a, *n, *lda + 1);
}

void dpotri(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* info) {
    lk_blasint n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dpotri_(uplo, &n4, a, &lda4, &info4);
    *info = info4;
}

void zpotrf(const char* uplo, const lk_int* n, lk_complex16* a, const lk_int* lda, lk_int* info) {
    lk_blasint n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    zpotrf_(uplo, &n4, a, &lda4, &info4);
    *info = info4 ? info4 : lkNanPivot(&a[0].re, *n, 2 * (*lda + 1));
}

void zgetrf(const lk_int* m, const lk_int* n, lk_complex16* a, const lk_int* lda, lk_int* ipiv, lk_int* info) {
    lk_blasint m4, n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 1}, {n, &n4, 2}, {lda, &lda4, 4}})) return;
    const lk_blasint k = m4 < n4 ? m4 : n4;
    std::vector<lk_blasint> piv;
    try {
        piv.resize(std::size_t(k > 0 ? k : 1));
    } catch (const std::bad_alloc&) {
        *info = -5; // no room for the pivots: nothing computed
        return;
    }
    lkApplyThreadCount();
    zgetrf_(&m4, &n4, a, &lda4, piv.data(), &info4);
    for (lk_blasint i = 0; i < k; ++i) ipiv[i] = piv[std::size_t(i)];
    *info = info4;
}
