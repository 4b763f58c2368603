// The SVD and the general eigenproblem through the math kit by steps, with a stop poll between
// steps (panelfactor.h's poll): the bidiagonal and Hessenberg reductions by their drivers' panels,
// the back transformations by groups of columns. The iterations on the bidiagonal or Hessenberg
// matrix stay one call each. Results differ from the one driver call by rounding only.
#pragma once

#include <cstdint>

#include "linalgkit/linalgkit.h"

// The bidiagonal SVD of the driver that panelSvd follows: dgesdd's divide and conquer or dgesvd's
// QR iteration (also the block sizes and the crossover to a QR first of tall matrices).
enum class SvdDriver { DivideAndConquer, QrIteration };

// The SVD of the column-order m x n a with m >= n (a destroyed): the singular values descending in
// s (n); with u, the left vectors in u's first ucols columns (ucols n or m) and the right ones
// transposed in vt (n x n). Returns 0, LU_STOPPED or LU_NO_MEMORY; *info is the driver's (> 0 when
// the bidiagonal SVD did not converge).
int32_t panelSvd(SvdDriver driver, lk_int m, lk_int n, double* a, lk_int lda, double* s, double* u, lk_int ldu,
                 lk_int ucols, double* vt, lk_int ldvt, lk_int* info);

// Whether panelSvd pays over one driver call for an m x n matrix (the steps' polls then matter).
bool panelSvdPays(lk_int m, lk_int n);

// dgehrd on rows and columns ilo..ihi (1-based) of the n x n a: the Hessenberg form above the
// subdiagonal, the reflectors below it and their factors in tau (n - 1). 0 or LU_STOPPED.
int32_t panelHessenberg(lk_int n, lk_int ilo, lk_int ihi, double* a, lk_int lda, double* tau);
// dorghr: the orthogonal Q of panelHessenberg's reflectors in a, formed in place. 0 or LU_STOPPED.
int32_t panelHessenbergQ(lk_int n, lk_int ilo, lk_int ihi, double* a, lk_int lda, const double* tau);
// Whether the steps pay over one driver call on an eigenproblem of order n.
bool panelEigenPays(lk_int n);

// dgeev "N", "N": the eigenvalues of the n x n a (destroyed) in wr and wi. 0, LU_STOPPED or
// LU_NO_MEMORY; *info is dgeev's. A matrix that dgeev would scale goes to the one call.
int32_t panelEigenvalues(lk_int n, double* a, lk_int lda, double* wr, double* wi, lk_int* info);
// dgees "V": the real Schur form T of the n x n a in a, the Schur vectors in vs (ldvs), the
// eigenvalues in wr and wi; with select, the selected eigenvalues ordered first (sdim of them).
// 0, LU_STOPPED or LU_NO_MEMORY; *info is dgees's. A matrix that dgees would scale goes to the one call.
int32_t panelSchur(lk_select_d2 select, lk_int n, double* a, lk_int lda, lk_int* sdim, double* wr, double* wi,
                   double* vs, lk_int ldvs, lk_int* info);

// dsygv with itype 1 and uplo "U" by steps: the Cholesky factor of b by panels (b overwritten), the
// reduction to a standard problem (dsygst, one call), its eigenpairs by panelSymmetricEigen (dsyevr's
// steps, where dsygv calls dsyev: the values agree to rounding, the vectors up to sign) and, with z
// (n x n, ldz), the back-solve by groups of columns. *info: n + k when b's leading minor of order
// k is not positive definite, else panelSymmetricEigen's. 0, LU_STOPPED or LU_NO_MEMORY.
int32_t panelSymmetricDefinite(lk_int n, double* a, lk_int lda, double* b, lk_int ldb, double* w, double* z,
                               lk_int ldz, lk_int* info);
