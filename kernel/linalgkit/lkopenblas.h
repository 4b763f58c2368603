// The OpenBLAS and LAPACK entry points this layer forwards to (Fortran convention, 32-bit integers).
// Not for use outside linalgkit: every other caller goes through linalgkit.h.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "linalgkit/linalgkit.h"

using lk_blasint = int32_t;

// OpenBLAS was loaded with one thread: the program's pre-initialiser held its pool (lkholdpool.cpp).
extern bool lkPoolHeld;

extern "C" {
// With a zero beta, c is written without being read. dgemmt relies on this when it passes its
// uninitialised tile as the result of a product.
void dgemm_(const char* transa, const char* transb, const lk_blasint* m, const lk_blasint* n, const lk_blasint* k,
            const double* alpha, const double* a, const lk_blasint* lda, const double* b, const lk_blasint* ldb,
            const double* beta, double* c, const lk_blasint* ldc);
// The vector lengths follow trans: for a 3 x 5 matrix, 'N' takes 5 entries of x and gives 3 of y,
// and 'T' the reverse.
void dgemv_(const char* trans, const lk_blasint* m, const lk_blasint* n, const double* alpha, const double* a,
            const lk_blasint* lda, const double* x, const lk_blasint* incx, const double* beta, double* y,
            const lk_blasint* incy);
// lk_complex16 has to keep the layout of Fortran's double complex, two adjacent doubles; zpotrf
// also relies on it when it scans the diagonal as doubles.
void zgemm_(const char* transa, const char* transb, const lk_blasint* m, const lk_blasint* n, const lk_blasint* k,
            const lk_complex16* alpha, const lk_complex16* a, const lk_blasint* lda, const lk_complex16* b,
            const lk_blasint* ldb, const lk_complex16* beta, lk_complex16* c, const lk_blasint* ldc);
// It writes min(m, n) pivots, 1-based. A positive info reports a zero pivot, but the factorization
// is complete, so dgetrf widens the pivots in that case too.
void dgetrf_(const lk_blasint* m, const lk_blasint* n, double* a, const lk_blasint* lda, lk_blasint* ipiv,
             lk_blasint* info);
// ipiv is only read, yet dgetri still has to narrow the caller's entries first and widen them
// afterwards.
void dgetri_(const lk_blasint* n, double* a, const lk_blasint* lda, const lk_blasint* ipiv, double* work,
             const lk_blasint* lwork, lk_blasint* info);
// dgetrs_, zgetrs_ and dsytrs_ share one argument order, which lets lkPivotedSolve call any of
// them through its solve parameter.
void dgetrs_(const char* trans, const lk_blasint* n, const lk_blasint* nrhs, const double* a, const lk_blasint* lda,
             const lk_blasint* ipiv, double* b, const lk_blasint* ldb, lk_blasint* info);
// On a positive info the factor and pivots are set but b is not solved; the wrapper widens the
// pivots all the same.
void dgesv_(const lk_blasint* n, const lk_blasint* nrhs, double* a, const lk_blasint* lda, lk_blasint* ipiv,
            double* b, const lk_blasint* ldb, lk_blasint* info);
double ddot_(const lk_blasint* n, const double* x, const lk_blasint* incx, const double* y, const lk_blasint* incy);
void zgesv_(const lk_blasint* n, const lk_blasint* nrhs, lk_complex16* a, const lk_blasint* lda, lk_blasint* ipiv,
            lk_complex16* b, const lk_blasint* ldb, lk_blasint* info);
// No pivots are involved, so the wrapper narrows four sizes and has nothing to restore afterwards.
void dposv_(const char* uplo, const lk_blasint* n, const lk_blasint* nrhs, double* a, const lk_blasint* lda, double* b,
            const lk_blasint* ldb, lk_blasint* info);
// uplo must name the triangle that the factorization filled; the other one is not read.
void dpotrs_(const char* uplo, const lk_blasint* n, const lk_blasint* nrhs, const double* a, const lk_blasint* lda,
             double* b, const lk_blasint* ldb, lk_blasint* info);
void zposv_(const char* uplo, const lk_blasint* n, const lk_blasint* nrhs, lk_complex16* a, const lk_blasint* lda,
            lk_complex16* b, const lk_blasint* ldb, lk_blasint* info);
// A negative pivot marks a 2 x 2 diagonal block, so the sign must survive the change of width: a
// 32-bit -3 widens to a 64-bit -3.
void dsytrf_(const char* uplo, const lk_blasint* n, double* a, const lk_blasint* lda, lk_blasint* ipiv, double* work,
             const lk_blasint* lwork, lk_blasint* info);
void dsytrs_(const char* uplo, const lk_blasint* n, const lk_blasint* nrhs, const double* a, const lk_blasint* lda,
             const lk_blasint* ipiv, double* b, const lk_blasint* ldb, lk_blasint* info);
// a is not const: the conversion moves the off-diagonal entries of the 2 x 2 blocks into e and
// swaps rows of the factor, and way selects this or its reversal.
void dsyconv_(const char* uplo, const char* way, const lk_blasint* n, double* a, const lk_blasint* lda,
              const lk_blasint* ipiv, double* e, lk_blasint* info);
// A negative incx applies the interchanges in reverse order, which undoes an earlier forward pass.
void dlaswp_(const lk_blasint* n, double* a, const lk_blasint* lda, const lk_blasint* k1, const lk_blasint* k2,
             const lk_blasint* ipiv, const lk_blasint* incx);
// b carries the right-hand sides in and the solutions out, so it needs max(m, n) rows: for m = 3
// and n = 5, ldb is at least 5.
void dgels_(const char* trans, const lk_blasint* m, const lk_blasint* n, const lk_blasint* nrhs, double* a,
            const lk_blasint* lda, double* b, const lk_blasint* ldb, double* work, const lk_blasint* lwork,
            lk_blasint* info);
// rank is a 32-bit output, so a wrapper needs a local for it and cannot pass the caller's 64-bit
// pointer.
void dgelss_(const lk_blasint* m, const lk_blasint* n, const lk_blasint* nrhs, double* a, const lk_blasint* lda,
             double* b, const lk_blasint* ldb, double* s, const double* rcond, lk_blasint* rank, double* work,
             const lk_blasint* lwork, lk_blasint* info);
// tau receives min(m, n) factors; the reflectors themselves stay below the diagonal of a, so both
// are needed to rebuild Q.
void dgeqrf_(const lk_blasint* m, const lk_blasint* n, double* a, const lk_blasint* lda, double* tau, double* work,
             const lk_blasint* lwork, lk_blasint* info);
// work is referenced for the infinity norm, where it holds one running sum per row.
double dlange_(const char* norm, const lk_blasint* m, const lk_blasint* n, const double* a, const lk_blasint* lda,
               double* work);
// ns is an output, the number of singular values found, and can be less than min(m, n) when range
// selects a part.
void dgesvdx_(const char* jobu, const char* jobvt, const char* range, const lk_blasint* m, const lk_blasint* n,
              double* a, const lk_blasint* lda, const double* vl, const double* vu, const lk_blasint* il,
              const lk_blasint* iu, lk_blasint* ns, double* s, double* u, const lk_blasint* ldu, double* vt,
              const lk_blasint* ldvt, double* work, const lk_blasint* lwork, lk_blasint* iwork, lk_blasint* info);
// iwork needs 8 * min(m, n) 32-bit entries. A 64-bit array of that many entries has twice the
// room.
void dgesdd_(const char* jobz, const lk_blasint* m, const lk_blasint* n, double* a, const lk_blasint* lda, double* s,
             double* u, const lk_blasint* ldu, double* vt, const lk_blasint* ldvt, double* work,
             const lk_blasint* lwork, lk_blasint* iwork, lk_blasint* info);
// vt receives the right singular vectors as rows, already transposed, so a is u times the diagonal
// of s times vt as it stands.
void dgesvd_(const char* jobu, const char* jobvt, const lk_blasint* m, const lk_blasint* n, double* a,
             const lk_blasint* lda, double* s, double* u, const lk_blasint* ldu, double* vt, const lk_blasint* ldvt,
             double* work, const lk_blasint* lwork, lk_blasint* info);
// A complex pair takes two neighbouring entries of wr and wi, the positive imaginary part first,
// and its vectors take two real columns: one for the real and one for the imaginary part.
void dgeev_(const char* jobvl, const char* jobvr, const lk_blasint* n, double* a, const lk_blasint* lda, double* wr,
            double* wi, double* vl, const lk_blasint* ldvl, double* vr, const lk_blasint* ldvr, double* work,
            const lk_blasint* lwork, lk_blasint* info);
// The integers come back in m, isuppz and iwork[0], and dsyevr converts each to 64 bits in its own
// way.
void dsyevr_(const char* jobz, const char* range, const char* uplo, const lk_blasint* n, double* a,
             const lk_blasint* lda, const double* vl, const double* vu, const lk_blasint* il, const lk_blasint* iu,
             const double* abstol, lk_blasint* m, double* w, double* z, const lk_blasint* ldz, lk_blasint* isuppz,
             double* work, const lk_blasint* lwork, lk_blasint* iwork, const lk_blasint* liwork, lk_blasint* info);
double dasum_(const lk_blasint* n, const double* x, const lk_blasint* incx);
// A positive info is the order of the leading minor that is not positive definite. The dpotrf
// wrapper adds its own scan for NaN on the diagonal when info is 0.
void dpotrf_(const char* uplo, const lk_blasint* n, double* a, const lk_blasint* lda, lk_blasint* info);
// It expects the factor from dpotrf_, not the original matrix, and fills just the uplo triangle of
// the inverse.
void dpotri_(const char* uplo, const lk_blasint* n, double* a, const lk_blasint* lda, lk_blasint* info);
void zpotrf_(const char* uplo, const lk_blasint* n, lk_complex16* a, const lk_blasint* lda, lk_blasint* info);
// For complex data 'T' and 'C' are different systems, the plain and the conjugate transpose.
void zgetrs_(const char* trans, const lk_blasint* n, const lk_blasint* nrhs, const lk_complex16* a,
             const lk_blasint* lda, const lk_blasint* ipiv, lk_complex16* b, const lk_blasint* ldb, lk_blasint* info);
// The zgetrf wrapper gives this a separate 32-bit pivot vector and copies it out, where dgetrf
// reuses the caller's array.
void zgetrf_(const lk_blasint* m, const lk_blasint* n, lk_complex16* a, const lk_blasint* lda, lk_blasint* ipiv,
             lk_blasint* info);
// The solution overwrites b. There is no info argument: a zero on the diagonal of a is not
// reported.
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const lk_blasint* m,
            const lk_blasint* n, const double* alpha, const double* a, const lk_blasint* lda, double* b,
            const lk_blasint* ldb);
void dtrmm_(const char* side, const char* uplo, const char* transa, const char* diag, const lk_blasint* m,
            const lk_blasint* n, const double* alpha, const double* a, const lk_blasint* lda, double* b,
            const lk_blasint* ldb);
// Just the uplo triangle of c is updated; a caller that needs the full symmetric matrix has to
// mirror it.
void dsyrk_(const char* uplo, const char* trans, const lk_blasint* n, const lk_blasint* k, const double* alpha,
            const double* a, const lk_blasint* lda, const double* beta, double* c, const lk_blasint* ldc);
void dtrtri_(const char* uplo, const char* diag, const lk_blasint* n, double* a, const lk_blasint* lda,
             lk_blasint* info);
// Unlike dtrsm_, this looks for a zero on the diagonal first and reports its index in info,
// leaving b unsolved.
void dtrtrs_(const char* uplo, const char* trans, const char* diag, const lk_blasint* n, const lk_blasint* nrhs,
             const double* a, const lk_blasint* lda, double* b, const lk_blasint* ldb, lk_blasint* info);
// The unblocked form has no lwork and so no size query: work must simply hold n entries.
void dgeqr2_(const lk_blasint* m, const lk_blasint* n, double* a, const lk_blasint* lda, double* tau, double* work,
             lk_blasint* info);
// alpha and x are overwritten, alpha by the value that remains and x by the reflector's tail,
// whose leading 1 is not stored. A tau of 0 stands for the identity.
void dlarfg_(const lk_blasint* n, double* alpha, double* x, const lk_blasint* incx, double* tau);
// Here the leading 1 of v is read from memory, so after dlarfg_ it has to be put in place before
// this call.
void dlarf_(const char* side, const lk_blasint* m, const lk_blasint* n, const double* v, const lk_blasint* incv,
            const double* tau, double* c, const lk_blasint* ldc, double* work);
void dorgl2_(const lk_blasint* m, const lk_blasint* n, const lk_blasint* k, double* a, const lk_blasint* lda,
             const double* tau, double* work, lk_blasint* info);
// t is a k x k triangle: upper for a forward direct, lower for a backward one. dlarfb_ must be
// given the same direct and storev.
void dlarft_(const char* direct, const char* storev, const lk_blasint* n, const lk_blasint* k, const double* v,
             const lk_blasint* ldv, const double* tau, double* t, const lk_blasint* ldt);
// work is a matrix with leading dimension ldwork: at least n rows when side is 'L', at least m
// when it is 'R'.
void dlarfb_(const char* side, const char* trans, const char* direct, const char* storev, const lk_blasint* m,
             const lk_blasint* n, const lk_blasint* k, const double* v, const lk_blasint* ldv, const double* t,
             const lk_blasint* ldt, double* c, const lk_blasint* ldc, double* work, const lk_blasint* ldwork);
// The factor cto / cfrom is applied in steps where needed, so a quotient too large for a double
// does not overflow by itself. cfrom must not be zero.
void dlascl_(const char* type, const lk_blasint* kl, const lk_blasint* ku, const double* cfrom, const double* cto,
             const lk_blasint* m, const lk_blasint* n, double* a, const lk_blasint* lda, lk_blasint* info);
double dlamch_(const char* cmach);
void zlaswp_(const lk_blasint* n, lk_complex16* a, const lk_blasint* lda, const lk_blasint* k1,
             const lk_blasint* k2, const lk_blasint* ipiv, const lk_blasint* incx);
void ztrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const lk_blasint* m,
            const lk_blasint* n, const lk_complex16* alpha, const lk_complex16* a, const lk_blasint* lda,
            lk_complex16* b, const lk_blasint* ldb);
// alpha and beta are real here, unlike in zgemm_, because a complex factor would not keep the
// result Hermitian.
void zherk_(const char* uplo, const char* trans, const lk_blasint* n, const lk_blasint* k, const double* alpha,
            const lk_complex16* a, const lk_blasint* lda, const double* beta, lk_complex16* c, const lk_blasint* ldc);
void dlauum_(const char* uplo, const lk_blasint* n, double* a, const lk_blasint* lda, lk_blasint* info);
// kb returns how many columns were really factored, which can be nb - 1 when a 2 x 2 pivot would
// cross the panel's edge; a caller has to advance by kb, not nb.
void dlasyf_(const char* uplo, const lk_blasint* n, const lk_blasint* nb, lk_blasint* kb, double* a,
             const lk_blasint* lda, lk_blasint* ipiv, double* w, const lk_blasint* ldw, lk_blasint* info);
void dsytf2_(const char* uplo, const lk_blasint* n, double* a, const lk_blasint* lda, lk_blasint* ipiv,
             lk_blasint* info);
void dsyr2k_(const char* uplo, const char* trans, const lk_blasint* n, const lk_blasint* k, const double* alpha,
             const double* a, const lk_blasint* lda, const double* b, const lk_blasint* ldb, const double* beta,
             double* c, const lk_blasint* ldc);
// It reduces nb columns only and returns w for the rank-2k update of the rest, which is the job of
// dsyr2k_.
void dlatrd_(const char* uplo, const lk_blasint* n, const lk_blasint* nb, double* a, const lk_blasint* lda, double* e,
             double* tau, double* w, const lk_blasint* ldw);
void dsytd2_(const char* uplo, const lk_blasint* n, double* a, const lk_blasint* lda, double* d, double* e,
             double* tau, lk_blasint* info);
// e is destroyed and d is overwritten by the eigenvalues in ascending order, so a caller that
// still needs the tridiagonal matrix must copy it first.
void dsterf_(const lk_blasint* n, double* d, double* e, lk_blasint* info);
// tryrac is both input and output, so it must point to a variable. e needs n entries although the
// matrix has n - 1 off-diagonals, because the last serves as workspace.
void dstemr_(const char* jobz, const char* range, const lk_blasint* n, double* d, double* e, const double* vl,
             const double* vu, const lk_blasint* il, const lk_blasint* iu, lk_blasint* m, double* w, double* z,
             const lk_blasint* ldz, const lk_blasint* nzc, lk_blasint* isuppz, lk_logical* tryrac, double* work,
             const lk_blasint* lwork, lk_blasint* iwork, const lk_blasint* liwork, lk_blasint* info);
void dormtr_(const char* side, const char* uplo, const char* trans, const lk_blasint* m, const lk_blasint* n,
             const double* a, const lk_blasint* lda, const double* tau, double* c, const lk_blasint* ldc, double* work,
             const lk_blasint* lwork, lk_blasint* info);
// order must be 'B' when the results go on to dstein_, which expects the eigenvalues grouped by
// block.
void dstebz_(const char* range, const char* order, const lk_blasint* n, const double* vl, const double* vu,
             const lk_blasint* il, const lk_blasint* iu, const double* abstol, const double* d, const double* e,
             lk_blasint* m, lk_blasint* nsplit, double* w, lk_blasint* iblock, lk_blasint* isplit, double* work,
             lk_blasint* iwork, lk_blasint* info);
// m, w, iblock and isplit are inputs here, as dstebz_ returned them. ifail lists the vectors that
// did not converge, and info counts them.
void dstein_(const lk_blasint* n, const double* d, const double* e, const lk_blasint* m, const double* w,
             const lk_blasint* iblock, const lk_blasint* isplit, double* z, const lk_blasint* ldz, double* work,
             lk_blasint* iwork, lk_blasint* ifail, lk_blasint* info);
// These are C functions, not Fortran ones: the count goes by value. The setting is OpenBLAS's own
// state, shared by the callers in the process.
void openblas_set_num_threads(int num_threads);
int openblas_get_num_threads(void);
int openblas_get_num_procs(void);
void blas_thread_shutdown_(void);
}

// Narrows a 64-bit count for OpenBLAS; false when it does not fit 32 bits.
bool lkNarrow(lk_int v, lk_blasint* out);
// One size argument of a LAPACK wrapper: the caller's count, its 32-bit copy, its argument position.
struct LkNarrowArg {
    // Held as a pointer, so the count is read when lkNarrowArgs reaches this entry, and must not
    // be null.
    const lk_int* v;
    // Written only if the count fits. Entries after the first failure are not reached, so their
    // copies stay unset and must not be used.
    lk_blasint* out;
    // Counted from 1 over the whole argument list, as LAPACK does; a wrong number here would make
    // info blame another argument.
    int pos;
};
// The prologue of every wrapper with an info argument: narrows each count in order; at the first that
// does not fit sets *info to minus its position and returns false (the wrapper returns at once).
bool lkNarrowArgs(lk_int* info, std::initializer_list<LkNarrowArg> args);
// A work-array length is a capacity: a larger array is used in part; -1 (a query) passes.
lk_blasint lkCapacity(lk_int v);

// 64-bit pivot arrays seen as the 32-bit ones of OpenBLAS, in place: the front half holds the narrow entries.
lk_blasint* lkPivotsAs32(lk_int* ipiv);
// n must be the number of entries that are narrow at this moment. Widening an array that is
// already wide would read halves of its entries as pivots. An n of 0 or less does nothing.
void lkPivotsWiden(lk_int* ipiv, lk_blasint n);
// It works front to back, since each narrow entry lands at or before the wide one it comes from.
// The front half of the array is overwritten, so a matching lkPivotsWiden has to follow before the
// caller looks at it.
void lkPivotsNarrow(lk_int* ipiv, lk_blasint n);

// The solves by a pivoted factor (dgetrs, zgetrs, dsytrs): the sizes narrowed (info minus the
// position of one that does not fit) and the pivots narrowed in the caller's array for the call,
// widened again before returning.
template <class T, class Solve>
void lkPivotedSolve(Solve solve, const char* op, const lk_int* n, const lk_int* nrhs, const T* a, const lk_int* lda,
                    const lk_int* ipiv, T* b, const lk_int* ldb, lk_int* info) {
    lk_blasint n4, nrhs4, lda4, ldb4, info4 = 0;
    if (!lkNarrowArgs(info, {{n, &n4, 2}, {nrhs, &nrhs4, 3}, {lda, &lda4, 5}, {ldb, &ldb4, 8}})) return;
    // Callers pass the pivots as const but must own them in writable memory: they are changed
    // during the solve, so two threads cannot solve with the same ipiv at once.
    lk_int* piv = const_cast<lk_int*>(ipiv);
    // For n = 3 the pivots 3, 3, 3 shrink from 24 bytes to the first 12. A negative n skips this
    // and goes on to the solver, which reports it in info.
    if (n4 > 0) lkPivotsNarrow(piv, n4);
    lkApplyThreadCount();
    solve(op, &n4, &nrhs4, a, &lda4, lkPivotsAs32(piv), b, &ldb4, &info4);
    // The condition matches the narrowing above and ignores info4, so the pivots also come back
    // after a solver error.
    if (n4 > 0) lkPivotsWiden(piv, n4);
    *info = info4;
}


// Expert and generalized eigenproblems, Schur forms, Sylvester, Hessenberg and the complex SVD (lkschur.cpp).
extern "C" {
// m, iwork and ifail are 32-bit here, so the number found and the list of failed vectors need
// converting for a 64-bit caller.
void dsyevx_(const char* jobz, const char* range, const char* uplo, const lk_blasint* n, double* a,
             const lk_blasint* lda, const double* vl, const double* vu, const lk_blasint* il, const lk_blasint* iu,
             const double* abstol, lk_blasint* m, double* w, double* z, const lk_blasint* ldz, double* work,
             const lk_blasint* lwork, lk_blasint* iwork, lk_blasint* ifail, lk_blasint* info);
void zheevx_(const char* jobz, const char* range, const char* uplo, const lk_blasint* n, lk_complex16* a,
             const lk_blasint* lda, const double* vl, const double* vu, const lk_blasint* il, const lk_blasint* iu,
             const double* abstol, lk_blasint* m, double* w, lk_complex16* z, const lk_blasint* ldz,
             lk_complex16* work, const lk_blasint* lwork, double* rwork, lk_blasint* iwork, lk_blasint* ifail,
             lk_blasint* info);
// Each eigenvalue is the ratio of alphar + i * alphai to beta. They come back apart because beta
// can be zero, which stands for an infinite eigenvalue.
void dggev_(const char* jobvl, const char* jobvr, const lk_blasint* n, double* a, const lk_blasint* lda, double* b,
            const lk_blasint* ldb, double* alphar, double* alphai, double* beta, double* vl, const lk_blasint* ldvl,
            double* vr, const lk_blasint* ldvr, double* work, const lk_blasint* lwork, lk_blasint* info);
void zggev_(const char* jobvl, const char* jobvr, const lk_blasint* n, lk_complex16* a, const lk_blasint* lda,
            lk_complex16* b, const lk_blasint* ldb, lk_complex16* alpha, lk_complex16* beta, lk_complex16* vl,
            const lk_blasint* ldvl, lk_complex16* vr, const lk_blasint* ldvr, lk_complex16* work,
            const lk_blasint* lwork, double* rwork, lk_blasint* info);
// An info above n concerns b: with n = 4, info 6 says that the leading minor of order 2 of b is
// not positive definite.
void dsygv_(const lk_blasint* itype, const char* jobz, const char* uplo, const lk_blasint* n, double* a,
            const lk_blasint* lda, double* b, const lk_blasint* ldb, double* w, double* work, const lk_blasint* lwork,
            lk_blasint* info);
void zhegv_(const lk_blasint* itype, const char* jobz, const char* uplo, const lk_blasint* n, lk_complex16* a,
            const lk_blasint* lda, lk_complex16* b, const lk_blasint* ldb, double* w, lk_complex16* work,
            const lk_blasint* lwork, double* rwork, lk_blasint* info);
void zgesvd_(const char* jobu, const char* jobvt, const lk_blasint* m, const lk_blasint* n, lk_complex16* a,
             const lk_blasint* lda, double* s, lk_complex16* u, const lk_blasint* ldu, lk_complex16* vt,
             const lk_blasint* ldvt, lk_complex16* work, const lk_blasint* lwork, double* rwork, lk_blasint* info);
// select is called back during the ordering and is not referenced when sort is 'N'. A complex pair
// moves as a whole if either member is selected, and sdim then counts both.
void dgees_(const char* jobvs, const char* sort, lk_select_d2 select, const lk_blasint* n, double* a,
            const lk_blasint* lda, lk_blasint* sdim, double* wr, double* wi, double* vs, const lk_blasint* ldvs,
            double* work, const lk_blasint* lwork, lk_logical* bwork, lk_blasint* info);
void zgees_(const char* jobvs, const char* sort, lk_select_z1 select, const lk_blasint* n, lk_complex16* a,
            const lk_blasint* lda, lk_blasint* sdim, lk_complex16* w, lk_complex16* vs, const lk_blasint* ldvs,
            lk_complex16* work, const lk_blasint* lwork, double* rwork, lk_logical* bwork, lk_blasint* info);
void dgges_(const char* jobvsl, const char* jobvsr, const char* sort, lk_select_d3 selctg, const lk_blasint* n,
            double* a, const lk_blasint* lda, double* b, const lk_blasint* ldb, lk_blasint* sdim, double* alphar,
            double* alphai, double* beta, double* vsl, const lk_blasint* ldvsl, double* vsr, const lk_blasint* ldvsr,
            double* work, const lk_blasint* lwork, lk_logical* bwork, lk_blasint* info);
void zgges_(const char* jobvsl, const char* jobvsr, const char* sort, lk_select_z2 selctg, const lk_blasint* n,
            lk_complex16* a, const lk_blasint* lda, lk_complex16* b, const lk_blasint* ldb, lk_blasint* sdim,
            lk_complex16* alpha, lk_complex16* beta, lk_complex16* vsl, const lk_blasint* ldvsl, lk_complex16* vsr,
            const lk_blasint* ldvsr, lk_complex16* work, const lk_blasint* lwork, double* rwork, lk_logical* bwork,
            lk_blasint* info);
// scale is an output of at most 1, lowered to avoid overflow: c then solves the equation with its
// right-hand side times scale, so a caller has to take it into account.
void dtrsyl_(const char* trana, const char* tranb, const lk_blasint* isgn, const lk_blasint* m, const lk_blasint* n,
             const double* a, const lk_blasint* lda, const double* b, const lk_blasint* ldb, double* c,
             const lk_blasint* ldc, double* scale, lk_blasint* info);
void ztrsyl_(const char* trana, const char* tranb, const lk_blasint* isgn, const lk_blasint* m, const lk_blasint* n,
             const lk_complex16* a, const lk_blasint* lda, const lk_complex16* b, const lk_blasint* ldb,
             lk_complex16* c, const lk_blasint* ldc, double* scale, lk_blasint* info);
// ilo and ihi are 1-based and come from balancing; without it they are 1 and n.
void dgehrd_(const lk_blasint* n, const lk_blasint* ilo, const lk_blasint* ihi, double* a, const lk_blasint* lda,
             double* tau, double* work, const lk_blasint* lwork, lk_blasint* info);
// ilo and ihi must be those given to dgehrd_, because they determine which reflectors in a and tau
// make up Q.
void dorghr_(const lk_blasint* n, const lk_blasint* ilo, const lk_blasint* ihi, double* a, const lk_blasint* lda,
             const double* tau, double* work, const lk_blasint* lwork, lk_blasint* info);
void zgehrd_(const lk_blasint* n, const lk_blasint* ilo, const lk_blasint* ihi, lk_complex16* a,
             const lk_blasint* lda, lk_complex16* tau, lk_complex16* work, const lk_blasint* lwork, lk_blasint* info);
void zunghr_(const lk_blasint* n, const lk_blasint* ilo, const lk_blasint* ihi, lk_complex16* a,
             const lk_blasint* lda, const lk_complex16* tau, lk_complex16* work, const lk_blasint* lwork,
             lk_blasint* info);
}
