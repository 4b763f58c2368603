// Krylov solvers of square sparse systems with one right-hand side: conjugate and biconjugate gradients.
// Not the direct solves (slu_interface.h); no preconditioner, started from zero.
#pragma once

#include <cstdint>

#include "sparselib/sparsematrix.h"

constexpr SparseStatus SPARSE_ITER_STAGNATED = 477; // an update left the residual unchanged
constexpr SparseStatus SPARSE_ITER_LIMIT = 478;     // the iteration limit was reached
constexpr SparseStatus SPARSE_ITER_STOPPED = 530;   // a stop request came (the installed poll)
constexpr int32_t SPARSE_BICG_COMPLEX_MAXIT = 1000; // fixed limit of the complex solver, as / passes to the real one

// The poll for a stop request between iterations: none until the interpreter installs its own.
using SparseStopPoll = bool (*)();
void sparseIterSetStopPoll(SparseStopPoll poll);

// b: n doubles, the right-hand side on entry and the solution on return when the status is 0
// (unchanged otherwise). Converged when no residual component exceeds tol times the largest
// element of b in magnitude; SPARSE_ERR_SINGULAR when a breakdown comes at a direction that A
// maps to zero, SPARSE_ITER_STAGNATED at any other breakdown.
SparseStatus sparseCgSolve(SparseMatrix* a, double* b, double tol, int32_t maxit);
SparseStatus sparseBiCgSolve(SparseMatrix* a, double* b, double tol, int32_t maxit);
// v: 2n doubles, the n real parts then the n imaginary parts.
SparseStatus sparseBiCgSolveComplex(SparseMatrix* a, double* v, double tol);

// Vector kernels of the solvers.
void iterAxpy(uint64_t n, double a, const double* x, double* y);   // y = a x + y
void iterXpby(uint64_t n, const double* x, double b, double* y);   // y = x + b y
double iterDot(uint64_t n, const double* x, const double* y);
int32_t iterConverged(uint64_t n, const double* v, double tol);    // a NaN counts as within tol
// Complex vectors are split: real parts at x, imaginary parts at x + n.
void iterAxpyComplex(uint64_t n, double aRe, double aIm, const double* x, double* y);
void iterXpbyComplex(uint64_t n, const double* x, double bRe, double bIm, double* y);
void iterDotComplex(uint64_t n, const double* x, const double* y, double* re, double* im); // no conjugation
