// Kernels of the linear-algebra built-ins that belong to them alone: the sweep of invswp and the
// LINPACK-style Cholesky solve, downdate and update on square row-order blocks, the complex inverse.
#pragma once

#include <cstdint>

// Complex LU of a split n x n block (re, im contiguous) with the condition test when test is set,
// then the determinant and inverse that job asks (CPLX_JOB_...). 0 (det[0..3] filled when asked),
// LU_SINGULAR when rcond is not above tol, LU_NO_MEMORY, or LU_STOPPED at a stop request.
int32_t cplxInvertSplit(double* a, int64_t n, double tol, int32_t job, double* det, bool test);

// Sweeps every pivot of the n x n block in order; a pivot whose magnitude is below tol, zero or a
// NaN has its row and column set to 0 instead. Without dropped pivots the result is the inverse.
void sweepInPlace(double* a, int64_t n, double tol);

// (C'C) x = b in place, C the n x n block whose lower triangle mirrors its upper one.
void cholSolveKernel(double* b, const double* C, int64_t n);
// R (n x n upper factor, row order) becomes the factor of R'R - x'x for the k rows of x (k x n);
// work1 and work2 hold n doubles each. 1, or -1 when a row cannot be removed (R then partly updated).
int32_t cholDowndateKernel(double* R, const double* x, double* work1, double* work2, int64_t n, int64_t k);
// R becomes the factor of R'R + x'x; cosines and sines hold n doubles each.
void cholUpdateKernel(double* R, const double* x, double* cosines, double* sines, int64_t n, int64_t k);
