// Element assembly of sparse matrices: single stores, dense block stores and replacement in finalised matrices.
// Not triplet arrays (sparsetriplets.h) nor readers of the contents.
#pragma once

#include <cstdint>

#include "sparselib/sparsematrix.h"

SparseStatus sparseSetElement(SparseMatrix* m, double x, uint64_t row, uint64_t col);
SparseStatus sparseSetElementComplex(SparseMatrix* m, double re, double im, uint64_t row, uint64_t col);
SparseStatus sparsePutElement(SparseMatrix* m, double x, uint64_t row, uint64_t col);
SparseStatus sparsePutElementComplex(SparseMatrix* m, double re, double im, uint64_t row, uint64_t col);

SparseStatus sparseStoreDenseBlock(SparseMatrix* m, const double* block, uint64_t bRows, uint64_t bCols,
                                   uint64_t rowOff, uint64_t colOff, uint64_t rowStep, uint64_t colStep);
SparseStatus sparseStoreDenseBlockComplex(SparseMatrix* m, const double* re, const double* im, uint64_t bRows,
                                          uint64_t bCols, uint64_t rowOff, uint64_t colOff, uint64_t rowStep,
                                          uint64_t colStep);

SparseStatus sparseAssignElement(SparseMatrix* m, int32_t base, double x, uint64_t row, uint64_t col);
SparseStatus sparseAssignElementComplex(SparseMatrix* m, int32_t base, double re, double im, uint64_t row,
                                        uint64_t col);

// Adds into the separate diagonal, keeping nzDiag.
SparseStatus sparseDiagAdd(SparseMatrix* m, uint64_t i, double x);
SparseStatus sparseDiagAddComplex(SparseMatrix* m, uint64_t i, double re, double im);
