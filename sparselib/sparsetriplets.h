// Triplet arrays in and out of sparse matrices: (value, row, column) lists with a chosen index base.
// Not single-element stores (sparseassembly.h) nor dense images (sparsedense.h).
#pragma once

#include <cstdint>

#include "sparselib/sparsematrix.h"

SparseStatus sparseSetTriplets(SparseMatrix* m, uint64_t n, const double* values, const double* rows,
                               const double* cols, int32_t base);
SparseStatus sparseSetTripletsComplex(SparseMatrix* m, uint64_t n, const double* values, const double* rows,
                                      const double* cols, int32_t base);
SparseStatus sparseSetTripletsComplexU64(SparseMatrix* m, uint64_t n, const double* values, const uint64_t* rows,
                                         const uint64_t* cols, int32_t base);

// Each array holds property-253 entries; the complex values hold n real parts, then n imaginary parts.
SparseStatus sparseGetTriplets(const SparseMatrix* m, int32_t base, double* values, double* rows, double* cols);
SparseStatus sparseGetTripletsU64(const SparseMatrix* m, int32_t base, double* values, uint64_t* rows,
                                  uint64_t* cols);
SparseStatus sparseGetTripletsComplex(const SparseMatrix* m, int32_t base, uint64_t n, double* values,
                                      double* rows, double* cols);
SparseStatus sparseGetTripletsComplexU64(const SparseMatrix* m, int32_t base, uint64_t n, double* values,
                                         uint64_t* rows, uint64_t* cols);
