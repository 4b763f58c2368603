// linalgkit: the BLAS, LAPACK and thread-count calls of the math kit, with 64-bit integers, over OpenBLAS.
// Not a BLAS of its own: it checks that every dimension fits the 32-bit library, forwards, and supplies dgemmt.
#pragma once

#include <cstdint>

// Integers of the math kit's calls: 64-bit, passed by reference as in the classic convention.
using lk_int = int64_t;

// Interleaved complex number of zgemm: real part, then imaginary part.
struct lk_complex16 {
    double re;
    double im;
};

// Results of the BLAS calls. MKL's BLAS returns nothing; this layer reports a refused call instead
// of truncating a dimension, and computes nothing then (C and y stay untouched).
constexpr int32_t LK_OK = 0;
constexpr int32_t LK_ERR_DIMENSION = -1; // a dimension, leading dimension or increment beyond 32 bits
constexpr int32_t LK_ERR_ARGUMENT = -2;  // dgemmt: a code or size OpenBLAS would not see is invalid

// CBLAS enumerations, passed by value.
constexpr int32_t LK_CBLAS_ROW_MAJOR = 101;
constexpr int32_t LK_CBLAS_COL_MAJOR = 102;
constexpr int32_t LK_CBLAS_NO_TRANS = 111;
constexpr int32_t LK_CBLAS_TRANS = 112;
constexpr int32_t LK_CBLAS_CONJ_TRANS = 113;

// Level 2 and 3 BLAS; transpose codes 'N', 'T', 'C' (either case).
int32_t dgemm(const char* transa, const char* transb, const lk_int* m, const lk_int* n, const lk_int* k,
              const double* alpha, const double* a, const lk_int* lda, const double* b, const lk_int* ldb,
              const double* beta, double* c, const lk_int* ldc);
// C = alpha op(A) op(B) + beta C on the upper ('U') or lower ('L') triangle of the n x n C only.
int32_t dgemmt(const char* uplo, const char* transa, const char* transb, const lk_int* n, const lk_int* k,
               const double* alpha, const double* a, const lk_int* lda, const double* b, const lk_int* ldb,
               const double* beta, double* c, const lk_int* ldc);
int32_t dgemv(const char* trans, const lk_int* m, const lk_int* n, const double* alpha, const double* a,
              const lk_int* lda, const double* x, const lk_int* incx, const double* beta, double* y,
              const lk_int* incy);
int32_t zgemm(const char* transa, const char* transb, const lk_int* m, const lk_int* n, const lk_int* k,
              const lk_complex16* alpha, const lk_complex16* a, const lk_int* lda, const lk_complex16* b,
              const lk_int* ldb, const lk_complex16* beta, lk_complex16* c, const lk_int* ldc);
// Dot product; a count or increment beyond 32 bits gives LK_ERR_DIMENSION in *status and 0.
double ddot(const lk_int* n, const double* x, const lk_int* incx, const double* y, const lk_int* incy,
            int32_t* status = nullptr);
int32_t cblas_dgemm(int32_t layout, int32_t transa, int32_t transb, lk_int m, lk_int n, lk_int k, double alpha,
                    const double* a, lk_int lda, const double* b, lk_int ldb, double beta, double* c, lk_int ldc);

// LAPACK. Pivot indices are 1-based 64-bit values; a dimension beyond 32 bits sets info to minus the
// argument's position, as LAPACK does for an illegal argument, and computes nothing.
void dgetrf(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, lk_int* ipiv, lk_int* info);
void dgetri(const lk_int* n, double* a, const lk_int* lda, const lk_int* ipiv, double* work, const lk_int* lwork,
            lk_int* info);
// A X = B (trans "N") or A' X = B ("T") by dgetrf's factor and pivots; B column order, n x nrhs.
void dgetrs(const char* trans, const lk_int* n, const lk_int* nrhs, const double* a, const lk_int* lda,
            const lk_int* ipiv, double* b, const lk_int* ldb, lk_int* info);
void dgesv(const lk_int* n, const lk_int* nrhs, double* a, const lk_int* lda, lk_int* ipiv, double* b,
           const lk_int* ldb, lk_int* info);

void zgesv(const lk_int* n, const lk_int* nrhs, lk_complex16* a, const lk_int* lda, lk_int* ipiv, lk_complex16* b,
           const lk_int* ldb, lk_int* info);
void dposv(const char* uplo, const lk_int* n, const lk_int* nrhs, double* a, const lk_int* lda, double* b,
           const lk_int* ldb, lk_int* info);
void zposv(const char* uplo, const lk_int* n, const lk_int* nrhs, lk_complex16* a, const lk_int* lda,
           lk_complex16* b, const lk_int* ldb, lk_int* info);

// Symmetric indefinite factor (Bunch-Kaufman) and its solve; pivots as LAPACK leaves them (negative for 2x2 blocks).
void dsytrf(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* ipiv, double* work,
            const lk_int* lwork, lk_int* info);
void dsytrs(const char* uplo, const lk_int* n, const lk_int* nrhs, const double* a, const lk_int* lda,
            const lk_int* ipiv, double* b, const lk_int* ldb, lk_int* info);
void dsyconv(const char* uplo, const char* way, const lk_int* n, double* a, const lk_int* lda, const lk_int* ipiv,
             double* e, lk_int* info);
// Row interchanges; a dimension beyond 32 bits gives LK_ERR_DIMENSION and leaves a untouched.
int32_t dlaswp(const lk_int* n, double* a, const lk_int* lda, const lk_int* k1, const lk_int* k2, const lk_int* ipiv,
               const lk_int* incx);
// Least squares, QR and singular values.
void dgels(const char* trans, const lk_int* m, const lk_int* n, const lk_int* nrhs, double* a, const lk_int* lda,
           double* b, const lk_int* ldb, double* work, const lk_int* lwork, lk_int* info);
void dgelss(const lk_int* m, const lk_int* n, const lk_int* nrhs, double* a, const lk_int* lda, double* b,
            const lk_int* ldb, double* s, const double* rcond, lk_int* rank, double* work, const lk_int* lwork,
            lk_int* info);
void dgeqrf(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, double* tau, double* work,
            const lk_int* lwork, lk_int* info);
// iwork holds 12 min(m, n) integers (dgesvdx) or 8 min(m, n) (dgesdd).
void dgesvdx(const char* jobu, const char* jobvt, const char* range, const lk_int* m, const lk_int* n, double* a,
             const lk_int* lda, const double* vl, const double* vu, const lk_int* il, const lk_int* iu, lk_int* ns,
             double* s, double* u, const lk_int* ldu, double* vt, const lk_int* ldvt, double* work,
             const lk_int* lwork, lk_int* iwork, lk_int* info);
void dgesdd(const char* jobz, const lk_int* m, const lk_int* n, double* a, const lk_int* lda, double* s, double* u,
            const lk_int* ldu, double* vt, const lk_int* ldvt, double* work, const lk_int* lwork, lk_int* iwork,
            lk_int* info);
void dgesvd(const char* jobu, const char* jobvt, const lk_int* m, const lk_int* n, double* a, const lk_int* lda,
            double* s, double* u, const lk_int* ldu, double* vt, const lk_int* ldvt, double* work, const lk_int* lwork,
            lk_int* info);
// Eigenvalues (and vectors) of a general and of a symmetric matrix. dsyevr's isuppz (2 max(1, m)) and
// iwork (liwork) are 64-bit arrays; iwork(1) comes back 64-bit after a query.
void dgeev(const char* jobvl, const char* jobvr, const lk_int* n, double* a, const lk_int* lda, double* wr, double* wi,
           double* vl, const lk_int* ldvl, double* vr, const lk_int* ldvr, double* work, const lk_int* lwork,
           lk_int* info);
void dsyevr(const char* jobz, const char* range, const char* uplo, const lk_int* n, double* a, const lk_int* lda,
            const double* vl, const double* vu, const lk_int* il, const lk_int* iu, const double* abstol, lk_int* m,
            double* w, double* z, const lk_int* ldz, lk_int* isuppz, double* work, const lk_int* lwork, lk_int* iwork,
            const lk_int* liwork, lk_int* info);
// Matrix norms 'M', '1', 'I', 'F'; a dimension beyond 32 bits gives LK_ERR_DIMENSION in *status and NaN.
double dlange(const char* norm, const lk_int* m, const lk_int* n, const double* a, const lk_int* lda, double* work,
              int32_t* status = nullptr);
// Sum of magnitudes; a count beyond 32 bits gives LK_ERR_DIMENSION in *status and 0.
double dasum(const lk_int* n, const double* x, const lk_int* incx, int32_t* status = nullptr);

// Vector mathematics: r[i] = a[i]^b and r[i] = a[i] - b[i] for n elements (r may be a).
void vdPowx(lk_int n, const double* a, double b, double* r);
void vdSub(lk_int n, const double* a, const double* b, double* r);
// Cholesky factor and inverse from it; zgetrf's pivots come back 1-based in 64 bits as dgetrf's do.
void dpotrf(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* info);
void dpotri(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* info);
// A X = B from dpotrf's factor; B column order, n x nrhs.
void dpotrs(const char* uplo, const lk_int* n, const lk_int* nrhs, const double* a, const lk_int* lda, double* b,
            const lk_int* ldb, lk_int* info);
void zpotrf(const char* uplo, const lk_int* n, lk_complex16* a, const lk_int* lda, lk_int* info);
void zgetrf(const lk_int* m, const lk_int* n, lk_complex16* a, const lk_int* lda, lk_int* ipiv, lk_int* info);
// zgetrs: dgetrs on zgetrf's factor (trans "N" or "T").
void zgetrs(const char* trans, const lk_int* n, const lk_int* nrhs, const lk_complex16* a, const lk_int* lda,
            const lk_int* ipiv, lk_complex16* b, const lk_int* ldb, lk_int* info);

// Pieces of the blocked factorisations, for callers that run them panel by panel and poll between
// panels. The BLAS ones give LK_ERR_DIMENSION for a dimension beyond 32 bits and compute nothing.
int32_t dtrsm(const char* side, const char* uplo, const char* transa, const char* diag, const lk_int* m,
              const lk_int* n, const double* alpha, const double* a, const lk_int* lda, double* b, const lk_int* ldb);
int32_t dtrmm(const char* side, const char* uplo, const char* transa, const char* diag, const lk_int* m,
              const lk_int* n, const double* alpha, const double* a, const lk_int* lda, double* b, const lk_int* ldb);
int32_t dsyrk(const char* uplo, const char* trans, const lk_int* n, const lk_int* k, const double* alpha,
              const double* a, const lk_int* lda, const double* beta, double* c, const lk_int* ldc);
void dtrtri(const char* uplo, const char* diag, const lk_int* n, double* a, const lk_int* lda, lk_int* info);
void dtrtrs(const char* uplo, const char* trans, const char* diag, const lk_int* n, const lk_int* nrhs,
            const double* a, const lk_int* lda, double* b, const lk_int* ldb, lk_int* info);
// Unblocked QR of a panel; work holds n doubles.
void dgeqr2(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, double* tau, double* work, lk_int* info);
// Its steps: the reflector of one column (n elements from alpha, x holding all but the first) and
// its product with the m x n c from the left ("L", work n doubles) or the right ("R", work m).
int32_t dlarfg(const lk_int* n, double* alpha, double* x, const lk_int* incx, double* tau);
int32_t dlarf(const char* side, const lk_int* m, const lk_int* n, const double* v, const lk_int* incv,
              const double* tau, double* c, const lk_int* ldc, double* work);
int32_t dlarft(const char* direct, const char* storev, const lk_int* n, const lk_int* k, const double* v,
               const lk_int* ldv, const double* tau, double* t, const lk_int* ldt);
int32_t dlarfb(const char* side, const char* trans, const char* direct, const char* storev, const lk_int* m,
               const lk_int* n, const lk_int* k, const double* v, const lk_int* ldv, const double* t,
               const lk_int* ldt, double* c, const lk_int* ldc, double* work, const lk_int* ldwork);
void dlascl(const char* type, const lk_int* kl, const lk_int* ku, const double* cfrom, const double* cto,
            const lk_int* m, const lk_int* n, double* a, const lk_int* lda, lk_int* info);
// Machine constants 'S' (safe minimum), 'P' (precision) and the others LAPACK names.
double dlamch(const char* cmach);
int32_t zlaswp(const lk_int* n, lk_complex16* a, const lk_int* lda, const lk_int* k1, const lk_int* k2,
               const lk_int* ipiv, const lk_int* incx);
int32_t ztrsm(const char* side, const char* uplo, const char* transa, const char* diag, const lk_int* m,
              const lk_int* n, const lk_complex16* alpha, const lk_complex16* a, const lk_int* lda, lk_complex16* b,
              const lk_int* ldb);

int32_t zherk(const char* uplo, const char* trans, const lk_int* n, const lk_int* k, const double* alpha,
              const lk_complex16* a, const lk_int* lda, const double* beta, lk_complex16* c, const lk_int* ldc);
// U U' or L' L of a triangular factor, in place.
void dlauum(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* info);
// dsytrf's panel: kb (nb or nb - 1) columns of the Bunch-Kaufman factor and the trailing update;
// w is ldw x nb. dsytf2: the unblocked factorisation. Pivots as dsytrf gives them, 1-based.
void dlasyf(const char* uplo, const lk_int* n, const lk_int* nb, lk_int* kb, double* a, const lk_int* lda,
            lk_int* ipiv, double* w, const lk_int* ldw, lk_int* info);
void dsytf2(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* ipiv, lk_int* info);

// Largest dimension the calling thread's calls accept (at most, and by default, the 32-bit limit); returns the
// previous one. Tests lower it to see a refused call without allocating a matrix of 2^31 rows.
lk_int lkSetDimensionLimit(lk_int limit);
// The calling thread's limit (a call run for it on another thread takes it along).
lk_int lkDimensionLimit();

// Thread counts. The process count applies to every thread without a count of its own; the local
// count (0 = none) belongs to the calling thread and is applied before each of its calls.
void MKL_Set_Num_Threads(int32_t n);
int32_t MKL_Set_Num_Threads_Local(int32_t n); // returns the thread's previous local count
int32_t MKL_Get_Max_Threads();
// Applies the calling thread's effective thread count to OpenBLAS when it differs from the last one
// applied; the first such call starts OpenBLAS's workers. Every call of this layer does it first;
// code that reaches OpenBLAS through other libraries (the sparse solvers) calls it before them.
void lkApplyThreadCount();
// Ends the worker threads that OpenBLAS starts when it is loaded, whose idle wait spins on every
// core, where they were started (a count in OPENBLAS_NUM_THREADS; else none starts before the
// first call); the first call that runs threaded starts them again. Call once at start, before any BLAS.
void lkStopIdlePool();
// Each thread that takes part in a call of the math kit maps a working buffer of about
// LK_THREAD_BUFFER_BYTES at its first call and keeps it; where the address space has no room for it
// the library retries without end. Under an address-space limit, the thread count for a call whose
// new buffers fit in the room left (with one buffer to spare): wanted without a limit or when they
// fit, fewer when only those fit, 0 when none can be had (the memory error, before the call).
constexpr uint64_t LK_THREAD_BUFFER_BYTES = uint64_t(144) << 20; // 128 MiB and its alignment, measured
int32_t lkThreadsThatFit(int32_t wanted);
// OpenBLAS keeps no per-call buffers that a caller could release: these do nothing.
void MKL_Free_Buffers();
void MKL_Thread_Free_Buffers();

// ---- Expert and generalized eigenproblems, Schur forms, Sylvester, Hessenberg, complex SVD. ----
// LAPACK LOGICAL of the linked library: a 32-bit integer.
using lk_logical = int32_t;
// Eigenvalue-selection predicates of the Schur drivers, called on the caller's thread.
using lk_select_d2 = lk_logical (*)(const double* wr, const double* wi);
using lk_select_z1 = lk_logical (*)(const lk_complex16* w);
using lk_select_d3 = lk_logical (*)(const double* alphar, const double* alphai, const double* beta);
using lk_select_z2 = lk_logical (*)(const lk_complex16* alpha, const lk_complex16* beta);

// The steps of dsyevr: the tridiagonal reduction by panels (dlatrd, dsyr2k, dsytd2), the
// tridiagonal eigenvalues (dsterf) or eigenpairs (dstemr; isuppz 2n and iwork 64-bit), and the back
// transformation (dormtr).
int32_t dsyr2k(const char* uplo, const char* trans, const lk_int* n, const lk_int* k, const double* alpha,
               const double* a, const lk_int* lda, const double* b, const lk_int* ldb, const double* beta, double* c,
               const lk_int* ldc);
int32_t dlatrd(const char* uplo, const lk_int* n, const lk_int* nb, double* a, const lk_int* lda, double* e,
               double* tau, double* w, const lk_int* ldw);
void dsytd2(const char* uplo, const lk_int* n, double* a, const lk_int* lda, double* d, double* e, double* tau,
            lk_int* info);
void dsterf(const lk_int* n, double* d, double* e, lk_int* info);
void dstemr(const char* jobz, const char* range, const lk_int* n, double* d, double* e, const double* vl,
            const double* vu, const lk_int* il, const lk_int* iu, lk_int* m, double* w, double* z, const lk_int* ldz,
            const lk_int* nzc, lk_int* isuppz, lk_logical* tryrac, double* work, const lk_int* lwork, lk_int* iwork,
            const lk_int* liwork, lk_int* info);
void dormtr(const char* side, const char* uplo, const char* trans, const lk_int* m, const lk_int* n, const double* a,
            const lk_int* lda, const double* tau, double* c, const lk_int* ldc, double* work, const lk_int* lwork,
            lk_int* info);
// dsyevr's fallback for every eigenvalue ("A") of the tridiagonal (bisection, order "B" or "E") and
// their vectors by inverse iteration; the block lists stay inside (their 32-bit arrays are the
// layer's own). z is n x m; work 5n doubles.
void dstebzAll(const char* order, const lk_int* n, const double* abstol, const double* d, const double* e, lk_int* m,
               double* w, double* z, const lk_int* ldz, double* work, lk_int* info);

// iwork holds 5n integers and ifail n (64-bit; ifail comes back 64-bit when eigenvectors were asked for).
void dsyevx(const char* jobz, const char* range, const char* uplo, const lk_int* n, double* a, const lk_int* lda,
            const double* vl, const double* vu, const lk_int* il, const lk_int* iu, const double* abstol, lk_int* m,
            double* w, double* z, const lk_int* ldz, double* work, const lk_int* lwork, lk_int* iwork, lk_int* ifail,
            lk_int* info);
void zheevx(const char* jobz, const char* range, const char* uplo, const lk_int* n, lk_complex16* a, const lk_int* lda,
            const double* vl, const double* vu, const lk_int* il, const lk_int* iu, const double* abstol, lk_int* m,
            double* w, lk_complex16* z, const lk_int* ldz, lk_complex16* work, const lk_int* lwork, double* rwork,
            lk_int* iwork, lk_int* ifail, lk_int* info);
void dggev(const char* jobvl, const char* jobvr, const lk_int* n, double* a, const lk_int* lda, double* b,
           const lk_int* ldb, double* alphar, double* alphai, double* beta, double* vl, const lk_int* ldvl, double* vr,
           const lk_int* ldvr, double* work, const lk_int* lwork, lk_int* info);
void zggev(const char* jobvl, const char* jobvr, const lk_int* n, lk_complex16* a, const lk_int* lda, lk_complex16* b,
           const lk_int* ldb, lk_complex16* alpha, lk_complex16* beta, lk_complex16* vl, const lk_int* ldvl,
           lk_complex16* vr, const lk_int* ldvr, lk_complex16* work, const lk_int* lwork, double* rwork, lk_int* info);
void dsygv(const lk_int* itype, const char* jobz, const char* uplo, const lk_int* n, double* a, const lk_int* lda,
           double* b, const lk_int* ldb, double* w, double* work, const lk_int* lwork, lk_int* info);
void zhegv(const lk_int* itype, const char* jobz, const char* uplo, const lk_int* n, lk_complex16* a, const lk_int* lda,
           lk_complex16* b, const lk_int* ldb, double* w, lk_complex16* work, const lk_int* lwork, double* rwork,
           lk_int* info);
void zgesvd(const char* jobu, const char* jobvt, const lk_int* m, const lk_int* n, lk_complex16* a, const lk_int* lda,
            double* s, lk_complex16* u, const lk_int* ldu, lk_complex16* vt, const lk_int* ldvt, lk_complex16* work,
            const lk_int* lwork, double* rwork, lk_int* info);
void dgees(const char* jobvs, const char* sort, lk_select_d2 select, const lk_int* n, double* a, const lk_int* lda,
           lk_int* sdim, double* wr, double* wi, double* vs, const lk_int* ldvs, double* work, const lk_int* lwork,
           lk_logical* bwork, lk_int* info);
void zgees(const char* jobvs, const char* sort, lk_select_z1 select, const lk_int* n, lk_complex16* a,
           const lk_int* lda, lk_int* sdim, lk_complex16* w, lk_complex16* vs, const lk_int* ldvs, lk_complex16* work,
           const lk_int* lwork, double* rwork, lk_logical* bwork, lk_int* info);
void dgges(const char* jobvsl, const char* jobvsr, const char* sort, lk_select_d3 selctg, const lk_int* n, double* a,
           const lk_int* lda, double* b, const lk_int* ldb, lk_int* sdim, double* alphar, double* alphai,
           double* beta, double* vsl, const lk_int* ldvsl, double* vsr, const lk_int* ldvsr, double* work,
           const lk_int* lwork, lk_logical* bwork, lk_int* info);
void zgges(const char* jobvsl, const char* jobvsr, const char* sort, lk_select_z2 selctg, const lk_int* n,
           lk_complex16* a, const lk_int* lda, lk_complex16* b, const lk_int* ldb, lk_int* sdim, lk_complex16* alpha,
           lk_complex16* beta, lk_complex16* vsl, const lk_int* ldvsl, lk_complex16* vsr, const lk_int* ldvsr,
           lk_complex16* work, const lk_int* lwork, double* rwork, lk_logical* bwork, lk_int* info);
void dtrsyl(const char* trana, const char* tranb, const lk_int* isgn, const lk_int* m, const lk_int* n, const double* a,
            const lk_int* lda, const double* b, const lk_int* ldb, double* c, const lk_int* ldc, double* scale,
            lk_int* info);
void ztrsyl(const char* trana, const char* tranb, const lk_int* isgn, const lk_int* m, const lk_int* n,
            const lk_complex16* a, const lk_int* lda, const lk_complex16* b, const lk_int* ldb, lk_complex16* c,
            const lk_int* ldc, double* scale, lk_int* info);
void dgehrd(const lk_int* n, const lk_int* ilo, const lk_int* ihi, double* a, const lk_int* lda, double* tau,
            double* work, const lk_int* lwork, lk_int* info);
void dorghr(const lk_int* n, const lk_int* ilo, const lk_int* ihi, double* a, const lk_int* lda, const double* tau,
            double* work, const lk_int* lwork, lk_int* info);
void zgehrd(const lk_int* n, const lk_int* ilo, const lk_int* ihi, lk_complex16* a, const lk_int* lda,
            lk_complex16* tau, lk_complex16* work, const lk_int* lwork, lk_int* info);
void zunghr(const lk_int* n, const lk_int* ilo, const lk_int* ihi, lk_complex16* a, const lk_int* lda,
            const lk_complex16* tau, lk_complex16* work, const lk_int* lwork, lk_int* info);

// ---- The steps of the SVD and general eigen drivers (dgesdd, dgesvd, dgeev, dgees), for callers
// that run them one by one and poll between steps. ----
// ilaenv's block size (ispec 1), crossover (3) and the others; -1 for a dimension beyond 32 bits.
lk_int lkIlaenv(lk_int ispec, const char* name, const char* opts, lk_int n1, lk_int n2, lk_int n3, lk_int n4);
// dgebrd's panel and its unblocked tail.
int32_t dlabrd(const lk_int* m, const lk_int* n, const lk_int* nb, double* a, const lk_int* lda, double* d, double* e,
               double* tauq, double* taup, double* x, const lk_int* ldx, double* y, const lk_int* ldy);
void dgebd2(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, double* d, double* e, double* tauq,
            double* taup, double* work, lk_int* info);
// The bidiagonal SVD by divide and conquer, compq "N" (work 4n) or "I" (work 3n^2 + 4n).
void dbdsdc(const char* uplo, const char* compq, const lk_int* n, double* d, double* e, double* u, const lk_int* ldu,
            double* vt, const lk_int* ldvt, double* work, lk_int* info);
// The bidiagonal SVD by the implicit QR iteration, ncc 0; work 4n.
void dbdsqr(const char* uplo, const lk_int* n, const lk_int* ncvt, const lk_int* nru, double* d, double* e, double* vt,
            const lk_int* ldvt, double* u, const lk_int* ldu, double* work, lk_int* info);
void dormbr(const char* vect, const char* side, const char* trans, const lk_int* m, const lk_int* n, const lk_int* k,
            const double* a, const lk_int* lda, const double* tau, double* c, const lk_int* ldc, double* work,
            const lk_int* lwork, lk_int* info);
void dormqr(const char* side, const char* trans, const lk_int* m, const lk_int* n, const lk_int* k, const double* a,
            const lk_int* lda, const double* tau, double* c, const lk_int* ldc, double* work, const lk_int* lwork,
            lk_int* info);
void dormhr(const char* side, const char* trans, const lk_int* m, const lk_int* n, const lk_int* ilo, const lk_int* ihi,
            const double* a, const lk_int* lda, const double* tau, double* c, const lk_int* ldc, double* work,
            const lk_int* lwork, lk_int* info);
void dorgbr(const char* vect, const lk_int* m, const lk_int* n, const lk_int* k, double* a, const lk_int* lda,
            const double* tau, double* work, const lk_int* lwork, lk_int* info);
// dgehrd's panel and its unblocked tail; dorgqr's unblocked step.
int32_t dlahr2(const lk_int* n, const lk_int* k, const lk_int* nb, double* a, const lk_int* lda, double* tau, double* t,
               const lk_int* ldt, double* y, const lk_int* ldy);
void dgehd2(const lk_int* n, const lk_int* ilo, const lk_int* ihi, double* a, const lk_int* lda, double* tau,
            double* work, lk_int* info);
void dorg2r(const lk_int* m, const lk_int* n, const lk_int* k, double* a, const lk_int* lda, const double* tau,
            double* work, lk_int* info);
// dorglq's unblocked step; work m doubles.
void dorgl2(const lk_int* m, const lk_int* n, const lk_int* k, double* a, const lk_int* lda, const double* tau,
            double* work, lk_int* info);
void dgebal(const char* job, const lk_int* n, double* a, const lk_int* lda, lk_int* ilo, lk_int* ihi, double* scale,
            lk_int* info);
void dgebak(const char* job, const char* side, const lk_int* n, const lk_int* ilo, const lk_int* ihi,
            const double* scale, const lk_int* m, double* v, const lk_int* ldv, lk_int* info);
void dhseqr(const char* job, const char* compz, const lk_int* n, const lk_int* ilo, const lk_int* ihi, double* h,
            const lk_int* ldh, double* wr, double* wi, double* z, const lk_int* ldz, double* work, const lk_int* lwork,
            lk_int* info);
void dtrevc3(const char* side, const char* howmny, lk_logical* select, const lk_int* n, const double* t,
             const lk_int* ldt, double* vl, const lk_int* ldvl, double* vr, const lk_int* ldvr, const lk_int* mm,
             lk_int* m, double* work, const lk_int* lwork, lk_int* info);
// dtrsen "N", "V": the selected eigenvalues of the real Schur form t moved to its top left, q updated.
void dtrsenOrder(const lk_logical* select, const lk_int* n, double* t, const lk_int* ldt, double* q, const lk_int* ldq,
                 double* wr, double* wi, lk_int* m, lk_int* info);
// The reduction of a symmetric-definite problem to a standard one, with b's Cholesky factor.
void dsygst(const lk_int* itype, const char* uplo, const lk_int* n, double* a, const lk_int* lda, const double* b,
            const lk_int* ldb, lk_int* info);
