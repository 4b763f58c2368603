// Cholesky kernels on square row-order double arrays: the own dot-product factorisation and the
// LINPACK-style inverse from its factor, the math kit's dpotrf/dpotri, the triangle mirrors, and the
// solve from a factor. Not the built-ins (linalg/) nor the factor updates.
#pragma once

#include <cstdint>

struct ExecState;

// a[i][j] = a[j][i] for i < j (the lower triangle mirrored onto the upper); n <= 1 changes nothing.
void matCopyLowerToUpper(double* a, int64_t n);
// a[j][i] = a[i][j] for i < j.
void matCopyUpperToLower(double* a, int64_t n);

// The own kernels return early at a stop request (baseStopPoll): the factor then gives 1 and the
// inverse is partial; their callers ask engStopPoll first and drop the result.
// Lower factor L (A = L L') in the lower triangle; the strict upper triangle is kept. 0, or 1 when
// a pivot is below the run's Cholesky tolerance, not positive, or a NaN; on success det A goes to
// the run's state (complex flag cleared). A failure leaves the rows before the failing one factored.
int32_t cholFactorInPlace(ExecState* st, double* a, int64_t n);
// Replaces the factor in the lower triangle by the lower triangle of A^-1.
void cholInverseFromFactor(double* a, int64_t n);
// dpotrf 'U' by panels on the row-order block (the lower triangle read); its INFO. Whatever the INFO,
// the state's determinant becomes (product of the diagonal)^2 with the complex flag cleared; a stop
// request between panels gives LU_STOPPED (reallu.h) and leaves the determinant.
int64_t cholFactorLapack(ExecState* st, double* a, int64_t n);
// The same with the determinant in *det only (the state untouched: a job on another thread).
int64_t cholFactorSteps(double* a, int64_t n, double* det);
// A X = B for the matrix whose lower triangle in column order (the upper one in row order) is a's:
// a copied to work (n x n), factored by dpotrf by panels, each pivot held to the run's Cholesky tolerance as
// the own factor holds it (det A to the state on success), then dpotrs on the n x k row-order B,
// overwritten by X. cols holds n k doubles, needed only when k > 1. 0, or 1 when a fails or a stop
// request comes before or during the factor (B kept either way).
int32_t cholSolveLapack(ExecState* st, double* work, const double* a, double* b, int64_t n, int64_t k,
                        double* cols);
// The same after a's copy in work, with the pivots held to tol and det A in *det only: 0, 1 when
// a fails, or LU_STOPPED.
int32_t cholSolveSteps(double tol, double* work, double* b, int64_t n, int64_t k, double* cols, double* det);
// A X = B from an upper factor R in row order (A = R'R; its lower triangle is not read): dpotrs on
// the n x k row-order B, overwritten by X; cols as for cholSolveLapack.
void cholSolveLapackFactored(const double* factor, int64_t n, double* b, int64_t k, double* cols);
// dpotri 'U' by panels after a successful cholFactorLapack: the lower triangle holds A^-1; INFO not
// examined. 0, or LU_STOPPED at a stop request (a left part way).
int32_t cholInverseLapack(double* a, int64_t n);

// A X = B from the factor cholFactorInPlace left; B is n x k row order, overwritten by X; work holds
// n doubles and is needed only when k > 1.
void cholSolveFactored(const double* factor, int64_t n, double* b, int64_t k, double* work);
