// The expert and generalized eigenvalue drivers, the Schur and generalized Schur forms, the triangular
// Sylvester solvers, the Hessenberg reduction and the complex SVD, with 64-bit integers.
// Not dgeev, dsyevr, dgesvd (lkeigen.cpp). A dimension beyond 32 bits sets info to minus its position.
#include "linalgkit/lkopenblas.h"

namespace {
// LAPACK reads job letters in either case, so both count here. The two callers that return ifail
// use this to tell whether LAPACK filled that array.
bool wantsVectors(const char* jobz) { return *jobz == 'V' || *jobz == 'v'; }
} // namespace

// Every wrapper below follows the same path: copy the integers into 32-bit locals, apply the
// thread count, call the LAPACK routine, then widen its integer results. Floating-point arrays go
// straight through, so LAPACK works in the caller's own storage. This one and zheevx also return
// an integer array, ifail, which needs a step of its own after the call.
void dsyevx(const char* jobz, const char* range, const char* uplo, const lk_int* n, double* a, const lk_int* lda,
            const double* vl, const double* vu, const lk_int* il, const lk_int* iu, const double* abstol, lk_int* m,
            double* w, double* z, const lk_int* ldz, double* work, const lk_int* lwork, lk_int* iwork, lk_int* ifail,
            lk_int* info) {
    // m4 and info4 start at 0 because they are copied out whatever LAPACK did, so an early return
    // inside it still gives the caller defined values. lwork is converted apart from the table
    // below and has no argument position there.
    lk_blasint n4, lda4, il4, iu4, ldz4, m4 = 0, info4 = 0, lwork4 = lkCapacity(*lwork);
    // Each entry holds the caller's pointer, the 32-bit target and the argument's 1-based position
    // in this signature. For example, an ldz of 3000000000 exceeds 2147483647, so info becomes -15
    // and the function returns with m, w and z untouched. If a parameter is added or moved, these
    // numbers must move with it.
    if (!lkNarrowArgs(info, {{n, &n4, 4}, {lda, &lda4, 6}, {il, &il4, 9}, {iu, &iu4, 10}, {ldz, &ldz4, 15}})) return;
    // This comes after the narrowing, so a refused call leaves the thread count alone, and before
    // the LAPACK call, because OpenBLAS keeps one count for the whole process.
    lkApplyThreadCount();
    // LAPACK writes 32-bit integers into the caller's 64-bit iwork and ifail. iwork is only
    // scratch space and stays that way, while ifail is a result and is widened below.
    dsyevx_(jobz, range, uplo, &n4, a, &lda4, vl, vu, &il4, &iu4, abstol, &m4, w, z, &ldz4, work, &lwork4,
            lkPivotsAs32(iwork), lkPivotsAs32(ifail), &info4);
    // Without vectors LAPACK does not reference ifail, and a workspace query (lwork of -1)
    // computes nothing, so in both cases the array must not be rewritten. The widening does not
    // depend on info4: a positive info means some vectors failed to converge, and that is when the
    // caller reads the indices in ifail.
    if (wantsVectors(jobz) && *lwork != -1 && n4 > 0) lkPivotsWiden(ifail, n4);
    *m = m4;
    *info = info4;
}

// The integer arguments sit at the same positions as in dsyevx, up to ldz at 15, so the table is
// identical. The extra rwork comes after lwork and is real, so it needs no conversion.
void zheevx(const char* jobz, const char* range, const char* uplo, const lk_int* n, lk_complex16* a, const lk_int* lda,
            const double* vl, const double* vu, const lk_int* il, const lk_int* iu, const double* abstol, lk_int* m,
            double* w, lk_complex16* z, const lk_int* ldz, lk_complex16* work, const lk_int* lwork, double* rwork,
            lk_int* iwork, lk_int* ifail, lk_int* info) {
    lk_blasint n4, lda4, il4, iu4, ldz4, m4 = 0, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{n, &n4, 4}, {lda, &lda4, 6}, {il, &il4, 9}, {iu, &iu4, 10}, {ldz, &ldz4, 15}})) return;
    lkApplyThreadCount();
    zheevx_(jobz, range, uplo, &n4, a, &lda4, vl, vu, &il4, &iu4, abstol, &m4, w, z, &ldz4, work, &lwork4, rwork,
            lkPivotsAs32(iwork), lkPivotsAs32(ifail), &info4);
    // The same three conditions as in dsyevx apply; a change to one of these tests belongs in the
    // other as well.
    if (wantsVectors(jobz) && *lwork != -1 && n4 > 0) lkPivotsWiden(ifail, n4);
    *m = m4;
    *info = info4;
}

// Eigenvalues come back as ratios, (alphar + i*alphai) / beta, and the division is left to the
// caller because beta can be 0. For example, alphar = 6, alphai = 0 and beta = 2 stand for the
// eigenvalue 3.
void dggev(const char* jobvl, const char* jobvr, const lk_int* n, double* a, const lk_int* lda, double* b,
           const lk_int* ldb, double* alphar, double* alphai, double* beta, double* vl, const lk_int* ldvl, double* vr,
           const lk_int* ldvr, double* work, const lk_int* lwork, lk_int* info) {
    lk_blasint n4, lda4, ldb4, ldvl4, ldvr4, info4 = 0, lwork4 = lkCapacity(*lwork);
    // ldvl and ldvr are narrowed even when the job letters ask for no vectors, so they must hold
    // readable values that fit 32 bits in every call.
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {lda, &lda4, 5}, {ldb, &ldb4, 7}, {ldvl, &ldvl4, 12}, {ldvr, &ldvr4, 14}}))
        return;
    lkApplyThreadCount();
    dggev_(jobvl, jobvr, &n4, a, &lda4, b, &ldb4, alphar, alphai, beta, vl, &ldvl4, vr, &ldvr4, work, &lwork4, &info4);
    *info = info4;
}

// One complex alpha replaces the pair alphar and alphai.
void zggev(const char* jobvl, const char* jobvr, const lk_int* n, lk_complex16* a, const lk_int* lda, lk_complex16* b,
           const lk_int* ldb, lk_complex16* alpha, lk_complex16* beta, lk_complex16* vl, const lk_int* ldvl,
           lk_complex16* vr, const lk_int* ldvr, lk_complex16* work, const lk_int* lwork, double* rwork, lk_int* info) {
    lk_blasint n4, lda4, ldb4, ldvl4, ldvr4, info4 = 0, lwork4 = lkCapacity(*lwork);
    // The single alpha moves the later arguments up by one, so ldvl is 11 and ldvr 13 here,
    // against 12 and 14 in dggev.
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {lda, &lda4, 5}, {ldb, &ldb4, 7}, {ldvl, &ldvl4, 11}, {ldvr, &ldvr4, 13}}))
        return;
    lkApplyThreadCount();
    zggev_(jobvl, jobvr, &n4, a, &lda4, b, &ldb4, alpha, beta, vl, &ldvl4, vr, &ldvr4, work, &lwork4, rwork, &info4);
    *info = info4;
}

// itype selects the form of the problem and is no dimension, but LAPACK reads it as a 32-bit
// integer too, so it goes through the table at position 1. Both matrices are overwritten: b by its
// Cholesky factor, and a by the eigenvectors when they are asked for.
void dsygv(const lk_int* itype, const char* jobz, const char* uplo, const lk_int* n, double* a, const lk_int* lda,
           double* b, const lk_int* ldb, double* w, double* work, const lk_int* lwork, lk_int* info) {
    lk_blasint itype4, n4, lda4, ldb4, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{itype, &itype4, 1}, {n, &n4, 4}, {lda, &lda4, 6}, {ldb, &ldb4, 8}})) return;
    lkApplyThreadCount();
    dsygv_(&itype4, jobz, uplo, &n4, a, &lda4, b, &ldb4, w, work, &lwork4, &info4);
    *info = info4;
}

// lwork counts complex elements here, not doubles. rwork has no length argument, so its size
// cannot be checked and rests with the caller.
void zhegv(const lk_int* itype, const char* jobz, const char* uplo, const lk_int* n, lk_complex16* a, const lk_int* lda,
           lk_complex16* b, const lk_int* ldb, double* w, lk_complex16* work, const lk_int* lwork, double* rwork,
           lk_int* info) {
    lk_blasint itype4, n4, lda4, ldb4, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{itype, &itype4, 1}, {n, &n4, 4}, {lda, &lda4, 6}, {ldb, &ldb4, 8}})) return;
    lkApplyThreadCount();
    zhegv_(&itype4, jobz, uplo, &n4, a, &lda4, b, &ldb4, w, work, &lwork4, rwork, &info4);
    *info = info4;
}

// The matrix may be rectangular, so m and n are narrowed separately. vt receives the conjugate
// transpose of V, with the right singular vectors in its rows, and a is destroyed by the call.
void zgesvd(const char* jobu, const char* jobvt, const lk_int* m, const lk_int* n, lk_complex16* a, const lk_int* lda,
            double* s, lk_complex16* u, const lk_int* ldu, lk_complex16* vt, const lk_int* ldvt, lk_complex16* work,
            const lk_int* lwork, double* rwork, lk_int* info) {
    lk_blasint m4, n4, lda4, ldu4, ldvt4, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{m, &m4, 3}, {n, &n4, 4}, {lda, &lda4, 6}, {ldu, &ldu4, 9}, {ldvt, &ldvt4, 11}})) return;
    lkApplyThreadCount();
    zgesvd_(jobu, jobvt, &m4, &n4, a, &lda4, s, u, &ldu4, vt, &ldvt4, work, &lwork4, rwork, &info4);
    *info = info4;
}

// The select callback goes to LAPACK unwrapped and is called from inside dgees_, so its type must
// match the Fortran calling convention exactly. It is consulted only when sort asks for ordering.
void dgees(const char* jobvs, const char* sort, lk_select_d2 select, const lk_int* n, double* a, const lk_int* lda,
           lk_int* sdim, double* wr, double* wi, double* vs, const lk_int* ldvs, double* work, const lk_int* lwork,
           lk_logical* bwork, lk_int* info) {
    // sdim4 starts at 0 for the same reason as info4: it is copied out even when LAPACK returns
    // before counting the selected eigenvalues, as in a workspace query.
    lk_blasint n4, lda4, ldvs4, sdim4 = 0, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{n, &n4, 4}, {lda, &lda4, 6}, {ldvs, &ldvs4, 11}})) return;
    lkApplyThreadCount();
    // bwork is passed without conversion, unlike the integer arrays of dsyevx, so lk_logical must
    // keep the width LAPACK uses for its logicals.
    dgees_(jobvs, sort, select, &n4, a, &lda4, &sdim4, wr, wi, vs, &ldvs4, work, &lwork4, bwork, &info4);
    *sdim = sdim4;
    *info = info4;
}

// With one complex w in place of wr and wi, ldvs is argument 10 rather than 11, and the callback
// receives a single complex eigenvalue.
void zgees(const char* jobvs, const char* sort, lk_select_z1 select, const lk_int* n, lk_complex16* a,
           const lk_int* lda, lk_int* sdim, lk_complex16* w, lk_complex16* vs, const lk_int* ldvs, lk_complex16* work,
           const lk_int* lwork, double* rwork, lk_logical* bwork, lk_int* info) {
    lk_blasint n4, lda4, ldvs4, sdim4 = 0, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{n, &n4, 4}, {lda, &lda4, 6}, {ldvs, &ldvs4, 10}})) return;
    lkApplyThreadCount();
    zgees_(jobvs, sort, select, &n4, a, &lda4, &sdim4, w, vs, &ldvs4, work, &lwork4, rwork, bwork, &info4);
    *sdim = sdim4;
    *info = info4;
}

// The callback takes three doubles, alphar, alphai and beta, so it has to judge an eigenvalue
// without assuming that beta is nonzero.
void dgges(const char* jobvsl, const char* jobvsr, const char* sort, lk_select_d3 selctg, const lk_int* n, double* a,
           const lk_int* lda, double* b, const lk_int* ldb, lk_int* sdim, double* alphar, double* alphai,
           double* beta, double* vsl, const lk_int* ldvsl, double* vsr, const lk_int* ldvsr, double* work,
           const lk_int* lwork, lk_logical* bwork, lk_int* info) {
    lk_blasint n4, lda4, ldb4, ldvsl4, ldvsr4, sdim4 = 0, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{n, &n4, 5}, {lda, &lda4, 7}, {ldb, &ldb4, 9}, {ldvsl, &ldvsl4, 15},
                             {ldvsr, &ldvsr4, 17}}))
        return;
    lkApplyThreadCount();
    dgges_(jobvsl, jobvsr, sort, selctg, &n4, a, &lda4, b, &ldb4, &sdim4, alphar, alphai, beta, vsl, &ldvsl4, vsr,
           &ldvsr4, work, &lwork4, bwork, &info4);
    *sdim = sdim4;
    *info = info4;
}

// The callback takes alpha and beta as two complex values. Merging alphar and alphai puts ldvsl at
// 14 and ldvsr at 16, one lower than in dgges.
void zgges(const char* jobvsl, const char* jobvsr, const char* sort, lk_select_z2 selctg, const lk_int* n,
           lk_complex16* a, const lk_int* lda, lk_complex16* b, const lk_int* ldb, lk_int* sdim, lk_complex16* alpha,
           lk_complex16* beta, lk_complex16* vsl, const lk_int* ldvsl, lk_complex16* vsr, const lk_int* ldvsr,
           lk_complex16* work, const lk_int* lwork, double* rwork, lk_logical* bwork, lk_int* info) {
    lk_blasint n4, lda4, ldb4, ldvsl4, ldvsr4, sdim4 = 0, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{n, &n4, 5}, {lda, &lda4, 7}, {ldb, &ldb4, 9}, {ldvsl, &ldvsl4, 14},
                             {ldvsr, &ldvsr4, 16}}))
        return;
    lkApplyThreadCount();
    zgges_(jobvsl, jobvsr, sort, selctg, &n4, a, &lda4, b, &ldb4, &sdim4, alpha, beta, vsl, &ldvsl4, vsr, &ldvsr4,
           work, &lwork4, rwork, bwork, &info4);
    *sdim = sdim4;
    *info = info4;
}

// Solves op(A)*X + isgn*X*op(B) = scale*C and leaves X in c. For 1 by 1 matrices with a = 2, b =
// 3, isgn = 1 and c = 10, c becomes 2 with scale 1. LAPACK lowers scale to avoid overflow, so the
// caller must take it into account when using X.
void dtrsyl(const char* trana, const char* tranb, const lk_int* isgn, const lk_int* m, const lk_int* n, const double* a,
            const lk_int* lda, const double* b, const lk_int* ldb, double* c, const lk_int* ldc, double* scale,
            lk_int* info) {
    // There is no lwork4 because this routine takes no workspace and so has no query mode.
    lk_blasint isgn4, m4, n4, lda4, ldb4, ldc4, info4 = 0;
    if (!lkNarrowArgs(info, {{isgn, &isgn4, 3}, {m, &m4, 4}, {n, &n4, 5}, {lda, &lda4, 7}, {ldb, &ldb4, 9},
                             {ldc, &ldc4, 11}}))
        return;
    lkApplyThreadCount();
    dtrsyl_(trana, tranb, &isgn4, &m4, &n4, a, &lda4, b, &ldb4, c, &ldc4, scale, &info4);
    *info = info4;
}

// a and b must be upper triangular here, whereas dtrsyl also accepts the 2 by 2 diagonal blocks of
// a real Schur form.
void ztrsyl(const char* trana, const char* tranb, const lk_int* isgn, const lk_int* m, const lk_int* n,
            const lk_complex16* a, const lk_int* lda, const lk_complex16* b, const lk_int* ldb, lk_complex16* c,
            const lk_int* ldc, double* scale, lk_int* info) {
    lk_blasint isgn4, m4, n4, lda4, ldb4, ldc4, info4 = 0;
    if (!lkNarrowArgs(info, {{isgn, &isgn4, 3}, {m, &m4, 4}, {n, &n4, 5}, {lda, &lda4, 7}, {ldb, &ldb4, 9},
                             {ldc, &ldc4, 11}}))
        return;
    lkApplyThreadCount();
    ztrsyl_(trana, tranb, &isgn4, &m4, &n4, a, &lda4, b, &ldb4, c, &ldc4, scale, &info4);
    *info = info4;
}

// The reflectors that make up the orthogonal factor are left in a below the first subdiagonal and
// in tau. dorghr needs both, so copy the Hessenberg matrix out of a before calling it.
void dgehrd(const lk_int* n, const lk_int* ilo, const lk_int* ihi, double* a, const lk_int* lda, double* tau,
            double* work, const lk_int* lwork, lk_int* info) {
    lk_blasint n4, ilo4, ihi4, lda4, info4 = 0, lwork4 = lkCapacity(*lwork);
    // ilo and ihi are 1-based row numbers and are passed on without shifting; for a full matrix of
    // order 4 they are 1 and 4.
    if (!lkNarrowArgs(info, {{n, &n4, 1}, {ilo, &ilo4, 2}, {ihi, &ihi4, 3}, {lda, &lda4, 5}})) return;
    lkApplyThreadCount();
    dgehrd_(&n4, &ilo4, &ihi4, a, &lda4, tau, work, &lwork4, &info4);
    *info = info4;
}

// Runs after dgehrd with the same n, ilo and ihi and with its a and tau unchanged. It overwrites a
// with the explicit orthogonal matrix, while tau is only read.
void dorghr(const lk_int* n, const lk_int* ilo, const lk_int* ihi, double* a, const lk_int* lda, const double* tau,
            double* work, const lk_int* lwork, lk_int* info) {
    lk_blasint n4, ilo4, ihi4, lda4, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{n, &n4, 1}, {ilo, &ilo4, 2}, {ihi, &ihi4, 3}, {lda, &lda4, 5}})) return;
    lkApplyThreadCount();
    dorghr_(&n4, &ilo4, &ihi4, a, &lda4, tau, work, &lwork4, &info4);
    *info = info4;
}

// The complex counterpart of dgehrd: tau is complex as well, and lwork counts complex elements.
void zgehrd(const lk_int* n, const lk_int* ilo, const lk_int* ihi, lk_complex16* a, const lk_int* lda,
            lk_complex16* tau, lk_complex16* work, const lk_int* lwork, lk_int* info) {
    lk_blasint n4, ilo4, ihi4, lda4, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{n, &n4, 1}, {ilo, &ilo4, 2}, {ihi, &ihi4, 3}, {lda, &lda4, 5}})) return;
    lkApplyThreadCount();
    zgehrd_(&n4, &ilo4, &ihi4, a, &lda4, tau, work, &lwork4, &info4);
    *info = info4;
}

// Builds the unitary matrix from what zgehrd left in a and tau, under the same conditions as
// dorghr after dgehrd.
void zunghr(const lk_int* n, const lk_int* ilo, const lk_int* ihi, lk_complex16* a, const lk_int* lda,
            const lk_complex16* tau, lk_complex16* work, const lk_int* lwork, lk_int* info) {
    lk_blasint n4, ilo4, ihi4, lda4, info4 = 0, lwork4 = lkCapacity(*lwork);
    if (!lkNarrowArgs(info, {{n, &n4, 1}, {ilo, &ilo4, 2}, {ihi, &ihi4, 3}, {lda, &lda4, 5}})) return;
    lkApplyThreadCount();
    zunghr_(&n4, &ilo4, &ihi4, a, &lda4, tau, work, &lwork4, &info4);
    *info = info4;
}
