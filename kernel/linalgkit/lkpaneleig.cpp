// The steps of the SVD and general eigen drivers with 64-bit integers, for callers that run them one
// by one and poll between steps: the block sizes of ilaenv, the bidiagonal reduction's panel and its
// unblocked tail, the bidiagonal SVDs, the back transformations, the Hessenberg reduction's panel and
// tail, balancing, the Hessenberg QR iteration and the eigenvectors of a quasi-triangular matrix.
// A dimension beyond 32 bits gives LK_ERR_DIMENSION or sets info to minus its position.
#include <cstddef>
#include <vector>

#include "linalgkit/lkopenblas.h"

extern "C" {
// The two trailing lengths are the hidden Fortran character lengths, passed by value after the
// visible arguments. ilaenv_ needs them to know where name and opts end, as Fortran does not look
// for a terminating zero.
lk_blasint ilaenv_(const lk_blasint* ispec, const char* name, const char* opts, const lk_blasint* n1,
                   const lk_blasint* n2, const lk_blasint* n3, const lk_blasint* n4, std::size_t nameLength,
                   std::size_t optsLength);
void dlabrd_(const lk_blasint* m, const lk_blasint* n, const lk_blasint* nb, double* a, const lk_blasint* lda,
             double* d, double* e, double* tauq, double* taup, double* x, const lk_blasint* ldx, double* y,
             const lk_blasint* ldy);
void dgebd2_(const lk_blasint* m, const lk_blasint* n, double* a, const lk_blasint* lda, double* d, double* e,
             double* tauq, double* taup, double* work, lk_blasint* info);
void dbdsdc_(const char* uplo, const char* compq, const lk_blasint* n, double* d, double* e, double* u,
             const lk_blasint* ldu, double* vt, const lk_blasint* ldvt, double* q, lk_blasint* iq, double* work,
             lk_blasint* iwork, lk_blasint* info);
void dbdsqr_(const char* uplo, const lk_blasint* n, const lk_blasint* ncvt, const lk_blasint* nru,
             const lk_blasint* ncc, double* d, double* e, double* vt, const lk_blasint* ldvt, double* u,
             const lk_blasint* ldu, double* c, const lk_blasint* ldc, double* work, lk_blasint* info);
void dormbr_(const char* vect, const char* side, const char* trans, const lk_blasint* m, const lk_blasint* n,
             const lk_blasint* k, const double* a, const lk_blasint* lda, const double* tau, double* c,
             const lk_blasint* ldc, double* work, const lk_blasint* lwork, lk_blasint* info);
void dormqr_(const char* side, const char* trans, const lk_blasint* m, const lk_blasint* n, const lk_blasint* k,
             const double* a, const lk_blasint* lda, const double* tau, double* c, const lk_blasint* ldc,
             double* work, const lk_blasint* lwork, lk_blasint* info);
void dormhr_(const char* side, const char* trans, const lk_blasint* m, const lk_blasint* n, const lk_blasint* ilo,
             const lk_blasint* ihi, const double* a, const lk_blasint* lda, const double* tau, double* c,
             const lk_blasint* ldc, double* work, const lk_blasint* lwork, lk_blasint* info);
void dorgbr_(const char* vect, const lk_blasint* m, const lk_blasint* n, const lk_blasint* k, double* a,
             const lk_blasint* lda, const double* tau, double* work, const lk_blasint* lwork, lk_blasint* info);
void dlahr2_(const lk_blasint* n, const lk_blasint* k, const lk_blasint* nb, double* a, const lk_blasint* lda,
             double* tau, double* t, const lk_blasint* ldt, double* y, const lk_blasint* ldy);
void dgehd2_(const lk_blasint* n, const lk_blasint* ilo, const lk_blasint* ihi, double* a, const lk_blasint* lda,
             double* tau, double* work, lk_blasint* info);
void dorg2r_(const lk_blasint* m, const lk_blasint* n, const lk_blasint* k, double* a, const lk_blasint* lda,
             const double* tau, double* work, lk_blasint* info);
void dgebal_(const char* job, const lk_blasint* n, double* a, const lk_blasint* lda, lk_blasint* ilo,
             lk_blasint* ihi, double* scale, lk_blasint* info);
void dgebak_(const char* job, const char* side, const lk_blasint* n, const lk_blasint* ilo, const lk_blasint* ihi,
             const double* scale, const lk_blasint* m, double* v, const lk_blasint* ldv, lk_blasint* info);
void dhseqr_(const char* job, const char* compz, const lk_blasint* n, const lk_blasint* ilo, const lk_blasint* ihi,
             double* h, const lk_blasint* ldh, double* wr, double* wi, double* z, const lk_blasint* ldz,
             double* work, const lk_blasint* lwork, lk_blasint* info);
void dtrsen_(const char* job, const char* compq, const lk_logical* select, const lk_blasint* n, double* t,
             const lk_blasint* ldt, double* q, const lk_blasint* ldq, double* wr, double* wi, lk_blasint* m, double* s,
             double* sep, double* work, const lk_blasint* lwork, lk_blasint* iwork, const lk_blasint* liwork,
             lk_blasint* info);
void dsygst_(const lk_blasint* itype, const char* uplo, const lk_blasint* n, double* a, const lk_blasint* lda,
             const double* b, const lk_blasint* ldb, lk_blasint* info);
void dtrevc3_(const char* side, const char* howmny, lk_logical* select, const lk_blasint* n, const double* t,
              const lk_blasint* ldt, double* vl, const lk_blasint* ldvl, double* vr, const lk_blasint* ldvr,
              const lk_blasint* mm, lk_blasint* m, double* work, const lk_blasint* lwork, lk_blasint* info);
}

// Takes its integers by value, unlike the LAPACK wrappers below. An ispec of 1 asks for the block
// size, 2 for the smallest useful block and 3 for the crossover to unblocked code. Callers should
// treat a negative result as no answer: -1 is returned when a number does not fit, and ilaenv_
// also reports bad arguments as negative values.
lk_int lkIlaenv(lk_int ispec, const char* name, const char* opts, lk_int n1, lk_int n2, lk_int n3, lk_int n4) {
    lk_blasint s4, a4, b4, c4, d4;
    if (!lkNarrow(ispec, &s4) || !lkNarrow(n1, &a4) || !lkNarrow(n2, &b4) || !lkNarrow(n3, &c4) ||
        !lkNarrow(n4, &d4))
        return -1;
    // Counts up to the terminating zero, so both strings must be non-null and terminated. "DGEBRD"
    // gives a length of 6.
    std::size_t nameLength = 0, optsLength = 0;
    while (name[nameLength]) ++nameLength;
    while (opts[optsLength]) ++optsLength;
    return ilaenv_(&s4, name, opts, &a4, &b4, &c4, &d4, nameLength, optsLength);
}

// Reduces the first nb rows and columns to bidiagonal form and returns x (m by nb) and y (n by
// nb). The trailing block is not updated here: the caller subtracts V * Y**T and X * U**T from it
// before the next panel. The result is upper bidiagonal when m >= n and lower otherwise, and the
// SVD step's uplo must agree.
int32_t dlabrd(const lk_int* m, const lk_int* n, const lk_int* nb, double* a, const lk_int* lda, double* d, double* e,
               double* tauq, double* taup, double* x, const lk_int* ldx, double* y, const lk_int* ldy) {
    lk_blasint m4, n4, nb4, lda4, ldx4, ldy4;
    if (!lkNarrow(*m, &m4) || !lkNarrow(*n, &n4) || !lkNarrow(*nb, &nb4) || !lkNarrow(*lda, &lda4) ||
        !lkNarrow(*ldx, &ldx4) || !lkNarrow(*ldy, &ldy4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dlabrd_(&m4, &n4, &nb4, a, &lda4, d, e, tauq, taup, x, &ldx4, y, &ldy4);
    return LK_OK;
}

// Finishes the block that remains after the dlabrd panels, without blocking. work needs max(m, n)
// entries.
void dgebd2(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, double* d, double* e, double* tauq,
            double* taup, double* work, lk_int* info) {
    lk_blasint m4, n4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 1}, {n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dgebd2_(&m4, &n4, a, &lda4, d, e, tauq, taup, work, &info4);
    *info = info4;
}

// Divide-and-conquer SVD of a bidiagonal matrix. The signature has no q or iq, so compq is meant
// to be 'N' for values alone or 'I' for explicit u and vt. The compact form 'P' would need real
// arrays for both.
void dbdsdc(const char* uplo, const char* compq, const lk_int* n, double* d, double* e, double* u, const lk_int* ldu,
            double* vt, const lk_int* ldvt, double* work, lk_int* info) {
    lk_blasint n4, ldu4, ldvt4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {ldu, &ldu4, 7}, {ldvt, &ldvt4, 9}})) return;
    // The integer workspace is 32-bit and therefore local, with 8 entries per row: n = 100 gives
    // 800. An n of 0 is sized as 1, so the pointer passed on is still valid.
    std::vector<lk_blasint> iwork;
    try {
        iwork.resize(std::size_t(8 * (n4 > 0 ? n4 : 1)));
    } catch (...) {
        *info = -13; // no room for the narrow integer array: nothing computed
        return;
    }
    // Single values are enough, because q and iq are referenced for compq 'P' alone.
    double q = 0.0;
    lk_blasint iq = 0;
    lkApplyThreadCount();
    dbdsdc_(uplo, compq, &n4, d, e, u, &ldu4, vt, &ldvt4, &q, &iq, work, iwork.data(), &info4);
    *info = info4;
}

// QR iteration that multiplies its rotations into the vt and u passed in, so these must already
// hold the identity or the matrices from dorgbr. d returns the singular values in descending
// order. A positive info means that some off-diagonal entries did not converge.
void dbdsqr(const char* uplo, const lk_int* n, const lk_int* ncvt, const lk_int* nru, double* d, double* e, double* vt,
            const lk_int* ldvt, double* u, const lk_int* ldu, double* work, lk_int* info) {
    lk_blasint n4, ncvt4, nru4, ldvt4, ldu4, zero = 0, one = 1, info4 = 0;
    // Positions follow dbdsqr_, whose extra ncc argument moves ldvt to 9 and ldu to 11, one more
    // than in this signature.
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {ncvt, &ncvt4, 3}, {nru, &nru4, 4}, {ldvt, &ldvt4, 9}, {ldu, &ldu4, 11}}))
        return;
    // With ncc at zero the library does not touch c, so one dummy value will do. Its leading
    // dimension must still be at least 1, hence the one passed below.
    double c = 0.0;
    lkApplyThreadCount();
    dbdsqr_(uplo, &n4, &ncvt4, &nru4, &zero, d, e, vt, &ldvt4, u, &ldu4, &c, &one, work, &info4);
    *info = info4;
}

// Applies Q or P from the bidiagonal reduction to c, as vect selects. k describes the matrix that
// was reduced, not c: its column count for 'Q' and its row count for 'P'.
void dormbr(const char* vect, const char* side, const char* trans, const lk_int* m, const lk_int* n, const lk_int* k,
            const double* a, const lk_int* lda, const double* tau, double* c, const lk_int* ldc, double* work,
            const lk_int* lwork, lk_int* info) {
    lk_blasint m4, n4, k4, lda4, ldc4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 4}, {n, &n4, 5}, {k, &k4, 6}, {lda, &lda4, 8}, {ldc, &ldc4, 11}})) return;
    // An lwork of -1 is a size query. The library then puts the best length in work[0] and leaves
    // c alone, which is why lwork is kept out of the position checks.
    const lk_blasint lwork4 = lkCapacity(*lwork);
    lkApplyThreadCount();
    dormbr_(vect, side, trans, &m4, &n4, &k4, a, &lda4, tau, c, &ldc4, work, &lwork4, &info4);
    *info = info4;
}

// Applies the product of k QR reflectors without forming it. k may not exceed m for side 'L' or n
// for side 'R'.
void dormqr(const char* side, const char* trans, const lk_int* m, const lk_int* n, const lk_int* k, const double* a,
            const lk_int* lda, const double* tau, double* c, const lk_int* ldc, double* work, const lk_int* lwork,
            lk_int* info) {
    lk_blasint m4, n4, k4, lda4, ldc4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 3}, {n, &n4, 4}, {k, &k4, 5}, {lda, &lda4, 7}, {ldc, &ldc4, 10}})) return;
    const lk_blasint lwork4 = lkCapacity(*lwork);
    lkApplyThreadCount();
    dormqr_(side, trans, &m4, &n4, &k4, a, &lda4, tau, c, &ldc4, work, &lwork4, &info4);
    *info = info4;
}

// ilo and ihi must be those of the Hessenberg reduction. Q differs from the identity just in rows
// and columns ilo + 1 to ihi, so other bounds would pick the wrong reflectors.
void dormhr(const char* side, const char* trans, const lk_int* m, const lk_int* n, const lk_int* ilo, const lk_int* ihi,
            const double* a, const lk_int* lda, const double* tau, double* c, const lk_int* ldc, double* work,
            const lk_int* lwork, lk_int* info) {
    lk_blasint m4, n4, ilo4, ihi4, lda4, ldc4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 3}, {n, &n4, 4}, {ilo, &ilo4, 5}, {ihi, &ihi4, 6}, {lda, &lda4, 8},
                             {ldc, &ldc4, 11}}))
        return;
    const lk_blasint lwork4 = lkCapacity(*lwork);
    lkApplyThreadCount();
    dormhr_(side, trans, &m4, &n4, &ilo4, &ihi4, a, &lda4, tau, c, &ldc4, work, &lwork4, &info4);
    *info = info4;
}

// Overwrites the reflectors in a with the explicit Q or P**T, so any dormbr call that needs them
// must come first. As in dormbr, k is a dimension of the matrix originally reduced.
void dorgbr(const char* vect, const lk_int* m, const lk_int* n, const lk_int* k, double* a, const lk_int* lda,
            const double* tau, double* work, const lk_int* lwork, lk_int* info) {
    lk_blasint m4, n4, k4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 2}, {n, &n4, 3}, {k, &k4, 4}, {lda, &lda4, 6}})) return;
    const lk_blasint lwork4 = lkCapacity(*lwork);
    lkApplyThreadCount();
    dorgbr_(vect, &m4, &n4, &k4, a, &lda4, tau, work, &lwork4, &info4);
    *info = info4;
}

// Reduces nb columns so that entries below the k-th subdiagonal become zero, and returns t and y =
// A * V * T. The caller needs both to update the remaining columns: y for the update from the
// right, then v and t for the one from the left.
int32_t dlahr2(const lk_int* n, const lk_int* k, const lk_int* nb, double* a, const lk_int* lda, double* tau, double* t,
               const lk_int* ldt, double* y, const lk_int* ldy) {
    lk_blasint n4, k4, nb4, lda4, ldt4, ldy4;
    if (!lkNarrow(*n, &n4) || !lkNarrow(*k, &k4) || !lkNarrow(*nb, &nb4) || !lkNarrow(*lda, &lda4) ||
        !lkNarrow(*ldt, &ldt4) || !lkNarrow(*ldy, &ldy4))
        return LK_ERR_DIMENSION;
    lkApplyThreadCount();
    dlahr2_(&n4, &k4, &nb4, a, &lda4, tau, t, &ldt4, y, &ldy4);
    return LK_OK;
}

// Unblocked reduction of rows and columns ilo to ihi. After dlahr2 panels, ilo is the first column
// not yet reduced, so finished columns are left alone.
void dgehd2(const lk_int* n, const lk_int* ilo, const lk_int* ihi, double* a, const lk_int* lda, double* tau,
            double* work, lk_int* info) {
    lk_blasint n4, ilo4, ihi4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 1}, {ilo, &ilo4, 2}, {ihi, &ihi4, 3}, {lda, &lda4, 5}})) return;
    lkApplyThreadCount();
    dgehd2_(&n4, &ilo4, &ihi4, a, &lda4, tau, work, &info4);
    *info = info4;
}

// Column counterpart of dorgl2: turns k reflectors into n explicit orthonormal columns in a. It
// requires m >= n >= k.
void dorg2r(const lk_int* m, const lk_int* n, const lk_int* k, double* a, const lk_int* lda, const double* tau,
            double* work, lk_int* info) {
    lk_blasint m4, n4, k4, lda4, info4 = 0;
    if (!lkNarrowArgs(info, {{m, &m4, 1}, {n, &n4, 2}, {k, &k4, 3}, {lda, &lda4, 5}})) return;
    lkApplyThreadCount();
    dorg2r_(&m4, &n4, &k4, a, &lda4, tau, work, &info4);
    *info = info4;
}

// Permutes and scales a in place. ilo, ihi and scale record what was done and must be kept
// unchanged for dgebak. If nothing can be isolated, ilo is 1 and ihi is n.
void dgebal(const char* job, const lk_int* n, double* a, const lk_int* lda, lk_int* ilo, lk_int* ihi, double* scale,
            lk_int* info) {
    lk_blasint n4, lda4, ilo4 = 0, ihi4 = 0, info4 = 0;
    // A refusal returns before ilo and ihi are written, so look at info before passing them to the
    // next step.
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {lda, &lda4, 4}})) return;
    lkApplyThreadCount();
    dgebal_(job, &n4, a, &lda4, &ilo4, &ihi4, scale, &info4);
    *ilo = ilo4;
    *ihi = ihi4;
    *info = info4;
}

// Undoes the balancing on m eigenvectors held in the columns of v. job, ilo, ihi and scale must be
// those of dgebal, and side tells right vectors from left ones, as the scaling is inverted between
// the two.
void dgebak(const char* job, const char* side, const lk_int* n, const lk_int* ilo, const lk_int* ihi,
            const double* scale, const lk_int* m, double* v, const lk_int* ldv, lk_int* info) {
    lk_blasint n4, ilo4, ihi4, m4, ldv4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {ilo, &ilo4, 4}, {ihi, &ihi4, 5}, {m, &m4, 7}, {ldv, &ldv4, 9}})) return;
    lkApplyThreadCount();
    dgebak_(job, side, &n4, &ilo4, &ihi4, scale, &m4, v, &ldv4, &info4);
    *info = info4;
}

// Finds the eigenvalues of a Hessenberg matrix and, for job 'S', its quasi-triangular Schur form
// in h. With compz 'V' z must hold the reduction's Q on entry, while 'I' starts it from the
// identity. A positive info means not all eigenvalues converged, though those at positions info +
// 1 to n are usable.
void dhseqr(const char* job, const char* compz, const lk_int* n, const lk_int* ilo, const lk_int* ihi, double* h,
            const lk_int* ldh, double* wr, double* wi, double* z, const lk_int* ldz, double* work, const lk_int* lwork,
            lk_int* info) {
    lk_blasint n4, ilo4, ihi4, ldh4, ldz4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 3}, {ilo, &ilo4, 4}, {ihi, &ihi4, 5}, {ldh, &ldh4, 7}, {ldz, &ldz4, 11}})) return;
    const lk_blasint lwork4 = lkCapacity(*lwork);
    lkApplyThreadCount();
    dhseqr_(job, compz, &n4, &ilo4, &ihi4, h, &ldh4, wr, wi, z, &ldz4, work, &lwork4, &info4);
    *info = info4;
}

// Eigenvectors of the quasi-triangular matrix from dhseqr. mm is the number of columns available
// and m the number used, a complex pair taking two. For howmny 'B' vl and vr must hold the Schur
// vectors on entry. For 'S' select may be changed, since a chosen pair is marked on its first
// member.
void dtrevc3(const char* side, const char* howmny, lk_logical* select, const lk_int* n, const double* t,
             const lk_int* ldt, double* vl, const lk_int* ldvl, double* vr, const lk_int* ldvr, const lk_int* mm,
             lk_int* m, double* work, const lk_int* lwork, lk_int* info) {
    lk_blasint n4, ldt4, ldvl4, ldvr4, mm4, m4 = 0, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 4}, {ldt, &ldt4, 6}, {ldvl, &ldvl4, 8}, {ldvr, &ldvr4, 10}, {mm, &mm4, 11}}))
        return;
    const lk_blasint lwork4 = lkCapacity(*lwork);
    lkApplyThreadCount();
    dtrevc3_(side, howmny, select, &n4, t, &ldt4, vl, &ldvl4, vr, &ldvr4, &mm4, &m4, work, &lwork4, &info4);
    *m = m4;
    *info = info4;
}

// Moves the selected eigenvalues to the top left of t and updates q to match, so the first m
// columns of q span their invariant subspace. Selecting either member of a complex pair takes
// both. An info of 1 means some eigenvalues were too close to swap, and t may then be partly
// reordered.
void dtrsenOrder(const lk_logical* select, const lk_int* n, double* t, const lk_int* ldt, double* q, const lk_int* ldq,
                 double* wr, double* wi, lk_int* m, lk_int* info) {
    lk_blasint n4, ldt4, ldq4, m4 = 0, info4 = 0, iwork = 0, one = 1;
    // These numbers, like the -15 below, are positions in dtrsen_, which has two leading character
    // arguments that are fixed here.
    if (!lkNarrowArgs(info, {{n, &n4, 4}, {ldt, &ldt4, 6}, {ldq, &ldq4, 8}})) return;
    std::vector<double> work;
    try {
        work.resize(std::size_t(n4 > 0 ? n4 : 1));
    } catch (...) {
        *info = -15; // no room for the work array: nothing computed
        return;
    }
    const lk_blasint lwork = lk_blasint(work.size());
    // Job "N" asks for no condition estimates, so s and sep are placeholders. It also keeps the
    // workspace small: n doubles and a single integer.
    double s = 0.0, sep = 0.0;
    lkApplyThreadCount();
    dtrsen_("N", "V", select, &n4, t, &ldt4, q, &ldq4, wr, wi, &m4, &s, &sep, work.data(), &lwork, &iwork, &one,
            &info4);
    *m = m4;
    *info = info4;
}

// Turns a generalised symmetric problem into a standard one, overwriting a. b must already hold
// the Cholesky factor, made with the same uplo. An itype of 1 stands for A*x = lambda*B*x, and the
// resulting eigenvectors still need a back transformation with that factor.
void dsygst(const lk_int* itype, const char* uplo, const lk_int* n, double* a, const lk_int* lda, const double* b,
            const lk_int* ldb, lk_int* info) {
    lk_blasint itype4, n4, lda4, ldb4, info4 = 0;
    if (!lkNarrowArgs(info, {{itype, &itype4, 1}, {n, &n4, 3}, {lda, &lda4, 5}, {ldb, &ldb4, 7}})) return;
    lkApplyThreadCount();
    dsygst_(&itype4, uplo, &n4, a, &lda4, b, &ldb4, &info4);
    *info = info4;
}
