// Dense images and submatrices of sparse matrices, selected by row and column index lists.
// Not dense-to-sparse conversion (element stores do that) nor element-wise operations.
#pragma once

#include <cstdint>

#include "sparselib/sparsematrix.h"

// A prepared index list: the distinct listed indices in ascending order, each with every
// output position that lists it. Without a list every index of the order is selected once.
struct SparseIndexSel {
    bool all;          // no list
    uint64_t order;    // rows or cols of the matrix
    uint64_t n;        // output extent: list length, or the order without a list
    uint64_t distinct; // number of distinct listed indices
    uint64_t* keys;    // distinct indices, ascending (distinct entries)
    uint64_t* perm;    // output positions grouped by index (n entries)
    uint64_t* start;   // group g's positions are perm[start[g] .. start[g+1])
};

// Prepares a list of doubles (indices converted by truncation) or of 64-bit indices; 2 for an index
// outside the order, 25 when memory runs out. A null list selects everything.
SparseStatus sparseIndexListPrepare(SparseIndexSel* sel, const double* list, const uint64_t* list64, uint64_t n,
                                    uint64_t order, int32_t base);
void sparseIndexListRelease(SparseIndexSel* sel);

// out: R x C doubles in row order (complex: real block then imaginary block), R and C the list lengths.
SparseStatus sparseToDense(SparseMatrix* m, int32_t base, const double* rowList, uint64_t nRows,
                           const double* colList, uint64_t nCols, double* out);
SparseStatus sparseToDenseComplex(SparseMatrix* m, int32_t base, const double* rowList, uint64_t nRows,
                                  const double* colList, uint64_t nCols, double* out);

// target: a general matrix in state 1 or 2 of order R x C; left in state 2.
SparseStatus sparseExtract(SparseMatrix* m, int32_t base, const double* rowList, uint64_t nRows,
                           const double* colList, uint64_t nCols, SparseMatrix* target);
SparseStatus sparseExtractU64(SparseMatrix* m, int32_t base, const uint64_t* rowList, uint64_t nRows,
                              const uint64_t* colList, uint64_t nCols, SparseMatrix* target);
SparseStatus sparseExtractComplex(SparseMatrix* m, int32_t base, const double* rowList, uint64_t nRows,
                                  const double* colList, uint64_t nCols, SparseMatrix* target);
SparseStatus sparseExtractComplexU64(SparseMatrix* m, int32_t base, const uint64_t* rowList, uint64_t nRows,
                                     const uint64_t* colList, uint64_t nCols, SparseMatrix* target);
