// LU kernels of dense real square matrices: Crout, the LINPACK-style determinant, the own blocked
// inverse and solve, and the same jobs through the math kit. Not the complex kernels (cplxlu.h).
#pragma once

#include <cstdint>

struct ExecState;

// Results besides 0.
constexpr int32_t LU_SINGULAR = 1;     // a pivot failed the tolerance, or an exact zero pivot
constexpr int32_t LU_BAD_ELEMENT = -1; // croutFactor: order 1 and the element a NaN
constexpr int32_t LU_NO_MEMORY = -30;
constexpr int32_t LU_STOPPED = -530;   // a stop request came (croutFactor's columns; the panels of the math kit's forms)

// Block size that the callers of the own blocked kernels use.
constexpr int64_t LU_BLOCK_SIZE = 16;

// A in column order, factored in place; rows are never moved, perm lists them in pivot order.
int32_t croutFactor(double* A, int64_t* perm, int64_t n, int32_t pivoting, double* det, int32_t* detComplex,
                    double tol);
// Stores the determinant in st->linalg.detReal; leaves it as set when a pivot fails croutTol.
void matLuDeterminant(ExecState* st, double* A, double* work, int64_t* pivots, int64_t n);
// These read the row-order A as its column-order transpose; pivots are 0-based.
int32_t matLuInverseBlocked(double* A, int64_t n, int64_t* pivots, int64_t nb, double* det);
// The solve returns 0, LU_SINGULAR or LU_STOPPED (a stop request between its steps: A and b part way).
int32_t matLuSolveBlocked(double* A, double* b, int64_t n, int64_t* pivots, int64_t nb);
// dgetrf/dgetri by panels: the info of the inverse, a negative info of the factor, LU_NO_MEMORY or\n// LU_STOPPED; stores the determinant unless stopped.
// From order 400 it runs detached (detachedcall.h) on the malloc'd *A itself and its pivots (no
// copies): at a stop *A becomes null, the block the job's to free.
int32_t matInverseLapack(ExecState* st, double** A, int64_t n);
// dgesv by panels on A in column order with one right-hand side; pivots are 1-based. The info, or
// LU_STOPPED at a stop request (A and b left part way).
int32_t matSolveLapack(double* A, double* b, int64_t n, int64_t* pivots);
