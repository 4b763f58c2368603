// Sparse LU factorisation and direct solves of square sparse systems through SuperLU, real and complex.
// Not the iterative solvers (sparseiter.h) nor the library's own Cholesky and LDL' factorisations.
#pragma once

#include <cstdint>
#include <mutex>

#include "sparselib/sparsematrix.h"

// SuperLU keeps process-wide state: every call of the three operations below runs under this lock,
// which the callers (the splu built-in and the / operator) take around the call.
extern std::mutex sparseLuMutex;

// L (unit lower triangular with permuted rows) and U (upper triangular with permuted columns), two new
// finalised general records whose product is A. 0, 7 (order above the 32-bit range or not square),
// 41 (singular), 25 (memory), or 1 for a null matrix.
SparseStatus sparseLuFactor(SparseMatrix* a, SparseMatrix** l, SparseMatrix** u, int32_t singlePass);

// Solves A X = B in place; B is n x k in column order (leading dimension n).
SparseStatus sparseLuSolve(SparseMatrix* a, double* b, uint64_t k);

// The same for a complex A; bRe and bIm are n x k in column order.
SparseStatus sparseLuSolveComplex(SparseMatrix* a, double* bRe, double* bIm, uint64_t k);
