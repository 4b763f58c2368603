// Factorisations through the math kit by column panels, with a stop poll between panels: LU and the
// inverse from it, Cholesky and the inverse from it, the symmetric indefinite LDL', QR and least
// squares. Each runs the blocked algorithm of its LAPACK routine, calling the panel factorisations
// and the trailing updates one by one, so its results differ from the one call by rounding only.
// Panels are as wide as one step's work allows (panelStepWork): a small job is the one call.
// Not the own kernels (reallu.h, cholesky.h).
#pragma once

#include <cstdint>

#include "linalgkit/linalgkit.h"

// The poll between panels: true when the work must stop. engStopPoll unless another is installed;
// returns the previous one (tests install one that raises a stop request at a chosen panel).
using PanelPoll = bool (*)();
PanelPoll panelInstallPoll(PanelPoll poll);
// The installed poll, called; on the thread of a detached job whose caller has left it, true.
bool panelPollNow();

// The work of one step between polls, in floating-point operations per thread of the math kit
// (about 0.1 s of work); 0 restores the default. Tests lower it to see many panels at small
// orders. Returns the previous setting (0 for the default).
double panelInstallStepWork(double flopsPerThread);
// One step's work at the calling thread's thread count.
double panelStepWork();

// C = op(A) op(B) + beta C (trans "N" or "T"; m x n, depth k) by slices of the depth that the math
// kit's own passes take, a poll between slices, when its work is over a share of a step's: the
// operations of the one dgemm call, its bits. LK_OK, LU_STOPPED or a refused call's code.
int32_t panelProduct(const char* transa, const char* transb, lk_int m, lk_int n, lk_int k, const double* a, lk_int lda,
                     const double* b, lk_int ldb, double beta, double* c, lk_int ldc);

// Each returns 0, LU_STOPPED (a stop came: the arrays are left part way) or LU_NO_MEMORY, with the
// info of the LAPACK routine it replaces in *info (negative for a dimension beyond 32 bits).
// Column order throughout; nb 0 takes the widths from panelStepWork, nb > 0 that fixed width.

// dgetrf: P A = L U of the m x n a, pivots 1-based.
int32_t panelLu(lk_int m, lk_int n, double* a, lk_int lda, lk_int* ipiv, lk_int* info, lk_int nb = 0);
// dgesv: the LU of the n x n a as panelLu leaves it, and the k right-hand sides of b solved in place.
int32_t panelSolve(lk_int n, lk_int k, double* a, lk_int lda, lk_int* ipiv, double* b, lk_int ldb, lk_int* info,
                   lk_int nb = 0);
// A' X = B by the LU of the n x n a (P A = L U as panelLu leaves it), as dgetrs "T" goes after it.
int32_t panelSolveTransposed(lk_int n, lk_int k, double* a, lk_int lda, lk_int* ipiv, double* b, lk_int ldb,
                             lk_int* info, lk_int nb = 0);
// zgesv, the same way.
int32_t panelSolveComplex(lk_int n, lk_int k, lk_complex16* a, lk_int lda, lk_int* ipiv, lk_complex16* b,
                          lk_int ldb, lk_int* info, lk_int nb = 0);
// zgetrf, the same way.
int32_t panelLuComplex(lk_int m, lk_int n, lk_complex16* a, lk_int lda, lk_int* ipiv, lk_int* info, lk_int nb = 0);
// dgetri: the inverse from panelLu's factor of the n x n a; *info > 0 for a zero pivot (a kept).
int32_t panelLuInverse(lk_int n, double* a, lk_int lda, const lk_int* ipiv, lk_int* info, lk_int nb = 0);
// dpotrf with uplo "U" or "L".
int32_t panelCholesky(const char* uplo, lk_int n, double* a, lk_int lda, lk_int* info, lk_int nb = 0);
// zpotrf, the same way.
int32_t panelCholeskyComplex(const char* uplo, lk_int n, lk_complex16* a, lk_int lda, lk_int* info, lk_int nb = 0);
// dposv and zposv: the Cholesky factor in a, the k right-hand sides of b solved in place.
int32_t panelPositiveSolve(const char* uplo, lk_int n, lk_int k, double* a, lk_int lda, double* b, lk_int ldb,
                           lk_int* info, lk_int nb = 0);
int32_t panelPositiveSolveComplex(const char* uplo, lk_int n, lk_int k, lk_complex16* a, lk_int lda, lk_complex16* b,
                                  lk_int ldb, lk_int* info, lk_int nb = 0);
// dpotri "U": the inverse from panelCholesky's "U" factor, in the upper triangle; *info > 0 for a
// zero on the diagonal (a kept).
int32_t panelCholeskyInverse(lk_int n, double* a, lk_int lda, lk_int* info, lk_int nb = 0);
// dsytrf "L": the Bunch-Kaufman factor in the lower triangle and its pivots as dsytrf gives them
// (nb 0: dsytrf's own width, whose results are the one call's); *info > 0 for an exact zero in D.
int32_t panelSymmetricIndefinite(lk_int n, double* a, lk_int lda, lk_int* ipiv, lk_int* info, lk_int nb = 0);
// dgeqrf: A = Q R, the reflectors below the diagonal and their factors in tau (min(m, n)).
int32_t panelQr(lk_int m, lk_int n, double* a, lk_int lda, double* tau, lk_int* info, lk_int nb = 0);
// dgels "N" for m >= n: the least-squares solution of A X = B in B's first n rows, Q'B below them;
// A holds its QR. *info > 0 when R has an exact zero on its diagonal.
int32_t panelLeastSquares(lk_int m, lk_int n, lk_int k, double* a, lk_int lda, double* b, lk_int ldb,
                          lk_int* info, lk_int nb = 0);
// The numerical rank of the m x n matrix whose QR panelQr or panelLeastSquares left in a (n <= m):
// the first column k (from 1) with |R(k,k)| <= max(m, n) eps ||x_k||, the norm of the matrix's own
// column k (that of R's), else 0 (full rank). Free of the columns' scales: a column in other units
// than the rest is measured by itself. An exact zero pivot and a zero column count alike.
lk_int qrRankDeficientColumn(lk_int m, lk_int n, const double* a, lk_int lda);
// dsyevr "V" or "N", range "A", of the symmetric n x n a whose upper triangle is read (a destroyed):
// the eigenvalues ascending in w and, with z (ldz >= n, isuppz 2n), the orthonormal eigenvectors in
// z's columns. *info > 0 when the tridiagonal solver failed (dsyevr would then try bisection).
int32_t panelSymmetricEigen(lk_int n, double* a, lk_int lda, double abstol, double* w, double* z, lk_int ldz,
                            lk_int* isuppz, lk_int* info, lk_int nb = 0);
