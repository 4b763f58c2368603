// Direct solves of square sparse systems through SuiteSparse: UMFPACK's LU for the nonsymmetric real
// and complex types, CHOLMOD for the symmetric types (the upper triangle only). Not SuperLU (slu_interface.h).
#pragma once

#include <cstdint>

#include "sparselib/sparsematrix.h"

// Matrix types of the direct solve, as the spsol and spsolpd built-ins receive them.
constexpr int32_t SPARSE_DIRECT_NONSYMMETRIC = 11;  // UMFPACK's LU
constexpr int32_t SPARSE_DIRECT_SPD = 2;            // CHOLMOD's Cholesky
constexpr int32_t SPARSE_DIRECT_SYMMETRIC = -2;     // CHOLMOD's LDL' without pivoting
constexpr SparseStatus SPARSE_DIRECT_FAILED = 490;  // the solver failed for a reason other than below

// Solves A X = B in place; B holds k right-hand sides of n doubles each in column order. A's class
// is expanded to the general class first. 0; 41 singular or not positive definite (UMFPACK's singular
// warning included); 25 memory; 7 not square or beyond 64-bit indexing; SPARSE_DIRECT_FAILED otherwise.
SparseStatus sparseDirectSolve(const SparseMatrix* a, int32_t type, double* b, uint64_t k);
// The same for the complex nonsymmetric type; a real A is taken with zero imaginary parts.
SparseStatus sparseDirectSolveComplex(const SparseMatrix* a, double* bRe, double* bIm, uint64_t k);

// Zero-based compressed rows with 64-bit indices, every stored entry, or for upperOnly the entries
// on or above the diagonal; complex values split (im null for a real matrix or when not wanted).
// The blocks are the record's own (malloc'd), freed with it.
struct SparseCsr {
    int64_t n = 0;
    int64_t* start = nullptr; // n + 1 entries
    int64_t* column = nullptr;
    double* re = nullptr;
    double* im = nullptr;
    ~SparseCsr();
};
SparseStatus sparseToCsr(const SparseMatrix* a, bool upperOnly, bool complex, SparseCsr* out);

// Whether the real square finalised A equals its transpose: 0, SPARSE_ERR_NOT_SYMMETRIC when an
// element differs from its mirror by more than SPARSE_SYMMETRY_TOL of the larger of the two and of
// sqrt(|a_ii a_jj|) (the size of (i, j) in a positive definite matrix), or the status of a failed copy.
// A matrix of a symmetric class is symmetric as it stands; a NaN or infinite pair is left to the
// factorisation.
constexpr double SPARSE_SYMMETRY_TOL = 1e-10;
SparseStatus sparseSymmetryTest(const SparseMatrix* a);

// The two halves of the solves above, for a caller that runs the factorisation apart: A's rows in
// the form the matrix type's solver takes (A's class expanded first; the statuses of
// sparseDirectSolve), and the factorisation and solve on them alone, B as there (bIm null for a
// real solve). The second reads nothing but m's blocks and B.
SparseStatus sparseDirectRows(const SparseMatrix* a, int32_t type, bool complex, SparseCsr* m);
SparseStatus sparseDirectSolveRows(const SparseCsr& m, int32_t type, double* bRe, double* bIm, uint64_t k);
