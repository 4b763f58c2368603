// A few eigenvalues and eigenvectors of a real square sparse matrix through ARPACK's implicitly
// restarted Arnoldi method in regular mode. Not the dense eigenproblems (kernel/linalg).
#pragma once

#include <cstdint>
#include <mutex>

#include "sparselib/sparsematrix.h"

// ARPACK keeps state between the calls of one iteration: every call of sparseEigs runs under this
// lock, which the caller (the speigv built-in) takes.
extern std::mutex sparseEigMutex;

constexpr SparseStatus SPARSE_EIG_NEV = 479;      // nev not positive
constexpr SparseStatus SPARSE_EIG_NCV = 480;      // ncv <= nev + 1 or ncv > n
constexpr SparseStatus SPARSE_EIG_SHIFT = 481;    // no shifts could be applied
constexpr SparseStatus SPARSE_EIG_WHICH = 482;    // which not recognised
constexpr SparseStatus SPARSE_EIG_LAPACK = 483;   // LAPACK's eigenvalue routine failed
constexpr SparseStatus SPARSE_EIG_REORDER = 484;  // the Schur form could not be reordered
constexpr SparseStatus SPARSE_EIG_NONE = 485;     // no Ritz value converged
constexpr SparseStatus SPARSE_EIG_MEMORY = 30;    // a work array cannot be allocated

// values: 2 nev doubles (real parts, then imaginary parts); vectors: 2 n nev doubles zeroed by the
// caller, an n x nev row-order matrix, real block then imaginary block, column j for value j.
// which: two characters ("LM", "SM", "LR", "SR", "LI", "SI"). Orders, counts and work lengths
// beyond 32 bits are refused with 7; every other ARPACK status not listed above is 42. A matrix
// without a nonzero value has the eigenvalues 0 with the unit vectors, found without ARPACK.
SparseStatus sparseEigs(uint64_t n, int64_t nev, int64_t ncv, double tol, int64_t maxit, const char* which,
                        const SparseMatrix* a, double* values, double* vectors);
