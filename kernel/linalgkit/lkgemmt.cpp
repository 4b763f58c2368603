// dgemmt: the product restricted to one triangle of a square result, which this OpenBLAS lacks.
// Not a kernel of its own: the off-diagonal blocks go to dgemm, each diagonal block through a small tile.
#include "linalgkit/lkopenblas.h"

constexpr lk_int LK_GEMMT_BLOCK = 64; // diagonal tile edge: 64 x 64 doubles (32 KiB) on the stack

static bool lkIsTrans(char t) { return t == 'T' || t == 't' || t == 'C' || t == 'c'; }
static bool lkIsTransCode(char t) { return lkIsTrans(t) || t == 'N' || t == 'n'; }

// Rows r.. of op(A) (n x k) and columns c.. of op(B) (k x n) in column-major storage.
static const double* lkOpRows(const double* a, lk_int lda, bool trans, lk_int r) { return trans ? a + r * lda : a + r; }
static const double* lkOpCols(const double* b, lk_int ldb, bool trans, lk_int c) { return trans ? b + c : b + c * ldb; }

int32_t dgemmt(const char* uplo, const char* transa, const char* transb, const lk_int* n, const lk_int* k,
               const double* alpha, const double* a, const lk_int* lda, const double* b, const lk_int* ldb,
               const double* beta, double* c, const lk_int* ldc) {
    lk_blasint n4, k4, lda4, ldb4, ldc4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldb, &ldb4) ||
        !lkNarrow(*ldc, &ldc4))
        return LK_ERR_DIMENSION;
    const char u = *uplo;
    const bool upper = (u == 'U' || u == 'u');
    if ((!upper && u != 'L' && u != 'l') || !lkIsTransCode(*transa) || !lkIsTransCode(*transb) || *n < 0 || *k < 0 ||
        *ldc < (*n > 1 ? *n : 1))
        return LK_ERR_ARGUMENT;
    const bool ta = lkIsTrans(*transa), tb = lkIsTrans(*transb);
    const lk_int nn = *n, ld = *ldc;
    const double zero = 0.0;
    double tile[LK_GEMMT_BLOCK * LK_GEMMT_BLOCK];
    for (lk_int j0 = 0; j0 < nn; j0 += LK_GEMMT_BLOCK) {
        lk_int jb = nn - j0 < LK_GEMMT_BLOCK ? nn - j0 : LK_GEMMT_BLOCK;
        const double* bCols = lkOpCols(b, *ldb, tb, j0);
        // The rectangle beside the diagonal tile within the triangle.
        lk_int r0 = upper ? 0 : j0 + jb;
        lk_int rows = upper ? j0 : nn - (j0 + jb);
        if (rows > 0) {
            int32_t rc = dgemm(transa, transb, &rows, &jb, k, alpha, lkOpRows(a, *lda, ta, r0), lda, bCols, ldb, beta,
                               c + r0 + j0 * ld, ldc);
            if (rc != LK_OK) return rc;
        }
        int32_t rc = dgemm(transa, transb, &jb, &jb, k, alpha, lkOpRows(a, *lda, ta, j0), lda, bCols, ldb, &zero, tile,
                           &jb);
        if (rc != LK_OK) return rc;
        for (lk_int j = 0; j < jb; ++j) {
            lk_int iFrom = upper ? 0 : j, iTo = upper ? j + 1 : jb;
            for (lk_int i = iFrom; i < iTo; ++i) {
                double* cij = c + (j0 + i) + (j0 + j) * ld;
                // A zero beta does not read C, as BLAS defines it.
                *cij = (*beta == 0.0) ? tile[i + j * jb] : tile[i + j * jb] + *beta * *cij;
            }
        }
    }
    return LK_OK;
}
