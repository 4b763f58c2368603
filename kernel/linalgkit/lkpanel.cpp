// The pieces of the blocked factorisations with 64-bit integers, for callers that run them panel by
// panel: dtrsm, dtrmm, dsyrk, dtrtri, dtrtrs, dgeqr2, dlarfg, dlarf, dorgl2, dlarft, dlarfb, dlascl,
// zlaswp, ztrsm, zherk, dlauum, dlasyf, dsytf2.
// Not the whole factorisations (lklapack.cpp, lkcholesky.cpp, lklsq.cpp).
#include <cstddef>
#include <vector>

#include "linalgkit/lkopenblas.h"

// Shows the pattern of the int32_t wrappers here: every integer is narrowed to a 32-bit local
// before dtrsm_ sees it, and b holds the solution on return. LK_OK says just that the dimensions
// fitted, since dtrsm_ has no status argument. A refused call leaves b as it was.
int32_t dtrsm(const char* side, const char* uplo, const char* transa, const char* diag, const lk_int* m,
              const lk_int* n, const double* alpha, const double* a, const lk_int* lda, double* b, const lk_int* ldb) {
    lk_blasint m4, n4, lda4, ldb4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldb, &ldb4))
        return LK_ERR_DIMENSION;
    // Placed after the narrowing, so a refused call returns without reaching the library at all.
    lkApplyThreadCount();
    dtrsm_(side, uplo, transa, diag, &m4, &n4, alpha, a, &lda4, b, &ldb4);
    return LK_OK;
}

// Overwrites b with the triangular product. a is of order m when side is 'L' and of order n when
// it is 'R', and lda must match that choice.
int32_t dtrmm(const char* side, const char* uplo, const char* transa, const char* diag, const lk_int* m,
              const lk_int* n, const double* alpha, const double* a, const lk_int* lda, double* b, const lk_int* ldb) {
    lk_blasint m4, n4, lda4, ldb4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldb, &ldb4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dtrmm_(side, uplo, transa, diag, &m4, &n4, alpha, a, &lda4, b, &ldb4);
    return LK_OK;
}

// Updates just the triangle of c named by uplo. With trans 'N' a is n by k, with 'T' it is k by n,
// and c is of order n in both cases.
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
    // The third number in each entry is the argument's position, counted from 1. An n that does
    // not fit sets info to -3 and an lda to -5, the same convention LAPACK uses for a bad
    // argument, so callers need one test for both.
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {lda, &lda4, 5}})) return;
    lkApplyThreadCount();
    dtrtri_(uplo, diag, &n4, a, &lda4, &info4);
    *info = info4;
}

// A positive info names the first zero on the diagonal of a. The matrix is then singular and b is
// not solved, so check info before using b.
void dtrtrs(const char* uplo, const char* trans, const char* diag, const lk_int* n, const lk_int* nrhs,
            const double* a, const lk_int* lda, double* b, const lk_int* ldb, lk_int* info) {
    lk_blasint n4, nrhs4, lda4, ldb4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 4}, {nrhs, &nrhs4, 5}, {lda, &lda4, 7}, {ldb, &ldb4, 9}})) return;
    lkApplyThreadCount();
    dtrtrs_(uplo, trans, diag, &n4, &nrhs4, a, &lda4, b, &ldb4, &info4);
    *info = info4;
}

// Unblocked QR of one panel. R ends up on and above the diagonal of a, the reflector vectors below
// it and their factors in tau, which is the form dlarft and dlarfb take as input. work needs n
// entries.
void dgeqr2(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, double* tau, double* work,
            lk_int* info) {
    lk_blasint m4, n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 1}, {n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dgeqr2_(&m4, &n4, a, &lda4, tau, work, &info4);
    *info = info4;
}

// Builds one Householder reflector in place: alpha becomes the new leading value and x the tail of
// v, whose first entry is an implied 1. For n = 2, alpha = 3 and x = 4, alpha becomes -5, tau is
// (-5 - 3) / -5 = 1.6 and x becomes 4 / (3 + 5) = 0.5. If x is all zero, tau is 0 and the
// reflector is the identity.
int32_t dlarfg(const lk_int* n, double* alpha, double* x, const lk_int* incx, double* tau) {
    lk_blasint n4, incx4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*incx, &incx4)) return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dlarfg_(&n4, alpha, x, &incx4, tau);
    return LK_OK;
}

// Applies one reflector to c. v is read with its leading entry included, so a caller using the
// output of dlarfg must supply the 1 that dlarfg leaves implied. work needs n entries for side 'L'
// and m for 'R'.
int32_t dlarf(const char* side, const lk_int* m, const lk_int* n, const double* v, const lk_int* incv,
              const double* tau, double* c, const lk_int* ldc, double* work) {
    lk_blasint m4, n4, incv4, ldc4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*incv, &incv4) || !lkNarrow(*ldc, &ldc4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dlarf_(side, &m4, &n4, v, &incv4, tau, c, &ldc4, work);
    return LK_OK;
}

// Expands k reflectors stored by rows into m explicit orthonormal rows, replacing the reflectors
// in a. The sizes must satisfy k <= m <= n.
void dorgl2(const lk_int* m, const lk_int* n, const lk_int* k, double* a, const lk_int* lda, const double* tau,
            double* work, lk_int* info) {
    lk_blasint m4, n4, k4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 1}, {n, &n4, 2}, {k, &k4, 3}, {lda, &lda4, 5}})) return;
    lkApplyThreadCount();
    dorgl2_(&m4, &n4, &k4, a, &lda4, tau, work, &info4);
    *info = info4;
}

// Condenses k reflectors into the triangular k by k factor t, so that dlarfb can apply them as one
// block. t is upper triangular for direct 'F' and lower for 'B'.
int32_t dlarft(const char* direct, const char* storev, const lk_int* n, const lk_int* k, const double* v,
               const lk_int* ldv, const double* tau, double* t, const lk_int* ldt) {
    lk_blasint n4, k4, ldv4, ldt4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*ldv, &ldv4) || !lkNarrow(*ldt, &ldt4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dlarft_(direct, storev, &n4, &k4, v, &ldv4, tau, t, &ldt4);
    return LK_OK;
}

// direct and storev must be those given to dlarft for this v and t, otherwise the wrong triangle
// or layout is read. work is ldwork by k, with ldwork at least n for side 'L' and m for 'R'.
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

// Multiplies a by cto / cfrom in steps, so the ratio itself need not be representable. kl and ku
// matter for the band types alone, but they are dereferenced and narrowed for every type, so they
// must point at valid integers even for 'G'.
void dlascl(const char* type, const lk_int* kl, const lk_int* ku, const double* cfrom, const double* cto,
            const lk_int* m, const lk_int* n, double* a, const lk_int* lda, lk_int* info) {
    lk_blasint kl4, ku4, m4, n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{kl, &kl4, 2}, {ku, &ku4, 3}, {m, &m4, 6}, {n, &n4, 7}, {lda, &lda4, 9}})) return;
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
    // Pivot positions count from 1, so with incx 1 or -1 the swaps read entries k1 to k2. The
    // conversion starts at the front of the list and so covers k2 entries: k1 = 3 and k2 = 5
    // convert five, not three. A k2 of zero or less converts none.
    const lk_blasint count = k24 > 0 ? k24 : 0;
    lk_int* piv = const_cast<lk_int*>(ipiv); // narrowed for the call and widened again
    if (count > 0) lkPivotsNarrow(piv, count);
    lkApplyThreadCount();
    zlaswp_(&n4, a, &lda4, &k14, &k24, lkPivotsAs32(piv), &incx4);
    // Must use the same count as the narrowing above, or part of the caller's list would stay in
    // 32-bit form.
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

// alpha and beta are real here, unlike the complex alpha of ztrsm, because a Hermitian update must
// keep the diagonal of c real.
int32_t zherk(const char* uplo, const char* trans, const lk_int* n, const lk_int* k, const double* alpha,
              const lk_complex16* a, const lk_int* lda, const double* beta, lk_complex16* c, const lk_int* ldc) {
    lk_blasint n4, k4, lda4, ldc4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldc, &ldc4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    zherk_(uplo, trans, &n4, &k4, alpha, a, &lda4, beta, c, &ldc4);
    return LK_OK;
}

// Forms U * U**T or L**T * L over the triangle itself. Run after dtrtri on a Cholesky factor, it
// completes the inverse of the original matrix.
void dlauum(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* info) {
    lk_blasint n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dlauum_(uplo, &n4, a, &lda4, &info4);
    *info = info4;
}

// Factors one panel of a symmetric indefinite matrix. kb reports how many columns were really
// done, and may be nb - 1 because a 2 by 2 pivot block is not split across panels. Callers must
// advance by kb, not nb.
void dlasyf(const char* uplo, const lk_int* n, const lk_int* nb, lk_int* kb, double* a, const lk_int* lda,
            lk_int* ipiv, double* w, const lk_int* ldw, lk_int* info) {
    lk_blasint n4, nb4, lda4, ldw4, kb4 = 0, info4 = 0;
    // A refusal here returns before kb is written, so info has to be tested before kb is read.
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {nb, &nb4, 3}, {lda, &lda4, 6}, {ldw, &ldw4, 9}})) return;
    lkApplyThreadCount();
    dlasyf_(uplo, &n4, &nb4, &kb4, a, &lda4, lkPivotsAs32(ipiv), w, &ldw4, &info4);
    // the panel's pivots only: the factorisation's later ones are not written yet
    if (kb4 > 0 && info4 >= 0) lkPivotsWiden(ipiv, kb4);
    *kb = kb4;
    *info = info4;
}

// Unblocked counterpart of dlasyf, for the part left when no full panel remains. Negative pivots
// mark 2 by 2 blocks, so their sign carries meaning.
void dsytf2(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* ipiv, lk_int* info) {
    lk_blasint n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dsytf2_(uplo, &n4, a, &lda4, lkPivotsAs32(ipiv), &info4);
    // A positive info means an exactly zero pivot block, yet the factorisation was completed and
    // all n pivots exist, so they are widened too. A negative info means nothing was written to
    // widen.
    if (n4 > 0 && info4 >= 0) lkPivotsWiden(ipiv, n4);
    *info = info4;
}

int32_t dsyr2k(const char* uplo, const char* trans, const lk_int* n, const lk_int* k, const double* alpha,
               const double* a, const lk_int* lda, const double* b, const lk_int* ldb, const double* beta, double* c,
               const lk_int* ldc) {
    lk_blasint n4, k4, lda4, ldb4, ldc4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldb, &ldb4) ||
        !lkNarrow(*ldc, &ldc4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dsyr2k_(uplo, trans, &n4, &k4, alpha, a, &lda4, b, &ldb4, beta, c, &ldc4);
    return LK_OK;
}

// Reduces nb rows and columns to tridiagonal form and returns w without touching the rest of a.
// The caller then applies the rank-2k update with dsyr2k, using the reflectors and w, before the
// next panel. dsytd2 finishes the last block.
int32_t dlatrd(const char* uplo, const lk_int* n, const lk_int* nb, double* a, const lk_int* lda, double* e,
               double* tau, double* w, const lk_int* ldw) {
    lk_blasint n4, nb4, lda4, ldw4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*nb, &nb4) || !lkNarrow(*lda, &lda4) || !lkNarrow(*ldw, &ldw4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dlatrd_(uplo, &n4, &nb4, a, &lda4, e, tau, w, &ldw4);
    return LK_OK;
}

void dsytd2(const char* uplo, const lk_int* n, double* a, const lk_int* lda, double* d, double* e, double* tau,
            lk_int* info) {
    lk_blasint n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dsytd2_(uplo, &n4, a, &lda4, d, e, tau, &info4);
    *info = info4;
}

// Eigenvalues without vectors: d returns them in ascending order and e is destroyed, so keep
// copies if the tridiagonal matrix is needed again.
void dsterf(const lk_int* n, double* d, double* e, lk_int* info) {
    lk_blasint n4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 1}})) return;
    dsterf_(&n4, d, e, &info4);
    *info = info4;
}

// Eigenvalues and optionally vectors of a tridiagonal matrix, overwriting d and e. The caller's
// 64-bit isuppz and iwork cannot be handed to the library, so it works on local 32-bit arrays and
// the useful results are copied back.
void dstemr(const char* jobz, const char* range, const lk_int* n, double* d, double* e, const double* vl,
            const double* vu, const lk_int* il, const lk_int* iu, lk_int* m, double* w, double* z, const lk_int* ldz,
            const lk_int* nzc, lk_int* isuppz, lk_logical* tryrac, double* work, const lk_int* lwork, lk_int* iwork,
            const lk_int* liwork, lk_int* info) {
    lk_blasint n4, il4, iu4, ldz4, nzc4, m4 = 0, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {il, &il4, 8}, {iu, &iu4, 9}, {ldz, &ldz4, 13}, {nzc, &nzc4, 14}})) return;
    // Workspace lengths are not in the checked list above, so they are not reported as bad
    // positions. They may also be -1, which asks for the needed sizes.
    const lk_blasint lwork4 = lkCapacity(*lwork), liwork4 = lkCapacity(*liwork);
    const lk_blasint supp = 2 * (n4 > 0 ? n4 : 1);
    std::vector<lk_blasint> supp4, iwork4;
    try {
        supp4.resize(std::size_t(supp));
        iwork4.resize(std::size_t(liwork4 > 0 ? liwork4 : 1));
    } catch (...) {
        *info = -19; // no room for the narrow integer arrays: nothing computed
        return;
    }
    dstemr_(jobz, range, &n4, d, e, vl, vu, &il4, &iu4, &m4, w, z, &ldz4, &nzc4, supp4.data(), tryrac, work, &lwork4,
            iwork4.data(), &liwork4, &info4);
    *m = m4;
    // Each vector has a first and last nonzero row, so m = 3 copies six entries. m4 starts at 0,
    // so a call that ends before counting eigenvalues copies nothing.
    if (*jobz == 'V' || *jobz == 'v')
        for (lk_blasint i = 0; i < 2 * m4; ++i) isuppz[i] = supp4[std::size_t(i)];
    // In a size query the needed integer length arrives in the local array and must be passed on.
    // Otherwise the caller's iwork is left unwritten.
    if (*liwork == -1 || *lwork == -1) iwork[0] = iwork4[0];
    *info = info4;
}

// Applies the orthogonal matrix of the tridiagonal reduction to c. uplo must be the one used in
// that reduction, since it decides where the reflectors lie in a.
void dormtr(const char* side, const char* uplo, const char* trans, const lk_int* m, const lk_int* n, const double* a,
            const lk_int* lda, const double* tau, double* c, const lk_int* ldc, double* work, const lk_int* lwork,
            lk_int* info) {
    lk_blasint m4, n4, lda4, ldc4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 4}, {n, &n4, 5}, {lda, &lda4, 7}, {ldc, &ldc4, 10}})) return;
    const lk_blasint lwork4 = lkCapacity(*lwork);
    lkApplyThreadCount();
    dormtr_(side, uplo, trans, &m4, &n4, a, &lda4, tau, c, &ldc4, work, &lwork4, &info4);
    *info = info4;
}

// All eigenvalues by bisection, then vectors by inverse iteration if z is not null. For vectors
// order must be 'B', because dstein_ expects the eigenvalues grouped by block. work needs 4 * n
// entries for values alone and 5 * n with vectors.
void dstebzAll(const char* order, const lk_int* n, const double* abstol, const double* d, const double* e, lk_int* m,
               double* w, double* z, const lk_int* ldz, double* work, lk_int* info) {
    lk_blasint n4, ldz4, m4 = 0, nsplit = 0, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {ldz, &ldz4, 9}})) return;
    const std::size_t rows = std::size_t(n4 > 0 ? n4 : 1);
    std::vector<lk_blasint> iblock, isplit, iwork, ifail;
    try {
        iblock.resize(rows);
        isplit.resize(rows);
        // Bisection needs three integers per row and inverse iteration one, so this size serves
        // both calls: n = 100 gives 300.
        iwork.resize(3 * rows);
        ifail.resize(rows);
    } catch (...) {
        *info = -11; // no room for the block lists: nothing computed
        return;
    }
    // Range "A" ignores the interval and index bounds, so these constants merely fill their
    // argument slots.
    const double none = 0.0;
    const lk_blasint zero = 0;
    lkApplyThreadCount();
    dstebz_("A", order, &n4, &none, &none, &zero, &zero, abstol, d, e, &m4, &nsplit, w, iblock.data(), isplit.data(),
            work, iwork.data(), &info4);
    // Vectors are tried just when bisection fully succeeded, so its error code is never
    // overwritten. A positive info from this second step counts the vectors that did not converge.
    // ifail, which names them, is local and is not returned.
    if (info4 == 0 && z)
        dstein_(&n4, d, e, &m4, w, iblock.data(), isplit.data(), z, &ldz4, work, iwork.data(), ifail.data(), &info4);
    *m = m4;
    *info = info4;
}
