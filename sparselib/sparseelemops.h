// Operator wrappers of the element-wise engines: one forwarding function per operator, result kind, operand
// arrangement and number kind, binding the operator's element function to its engine.
// Not the engines (sparseelementwise.h); the operators check shapes, create and finalise results themselves.
//
// Names: sparse + operation + result kind + arrangement (+ Complex). DS = dense left, sparse right; SD = sparse
// left, dense right; SS = both sparse. All wrappers preset *result to 1.0. Complex arithmetic results are two
// buffers (Dense) or a complex matrix (Sparse); complex comparisons give real results.
#pragma once

#include <cstdint>

#include "sparselib/sparseelementwise.h"

// Argument lists by arrangement (real, then complex), followed by the result argument(s).
#define SPARSE_WRAP_ARGS_DS const double *d, uint64_t rows, uint64_t cols, SparseMatrix *s
#define SPARSE_WRAP_ARGS_SD SparseMatrix *s, const double *d, uint64_t rows, uint64_t cols
#define SPARSE_WRAP_ARGS_SS SparseMatrix *left, SparseMatrix *right
#define SPARSE_WRAP_ARGS_DS_C const double *dre, const double *dim, uint64_t rows, uint64_t cols, SparseMatrix *s
#define SPARSE_WRAP_ARGS_SD_C SparseMatrix *s, const double *dre, const double *dim, uint64_t rows, uint64_t cols
#define SPARSE_WRAP_ARGS_SS_C SparseMatrix *left, SparseMatrix *right

// The six comparisons: every result kind in every arrangement, real and complex (complex results are real).
#define SPARSE_WRAP_DECLARE_CMP(Op)                                                                           \
    SparseStatus sparse##Op##AllDS(SPARSE_WRAP_ARGS_DS, double* result);                                     \
    SparseStatus sparse##Op##AllSD(SPARSE_WRAP_ARGS_SD, double* result);                                     \
    SparseStatus sparse##Op##AllSS(SPARSE_WRAP_ARGS_SS, double* result);                                     \
    SparseStatus sparse##Op##DenseDS(SPARSE_WRAP_ARGS_DS, double* out);                                      \
    SparseStatus sparse##Op##DenseSD(SPARSE_WRAP_ARGS_SD, double* out);                                      \
    SparseStatus sparse##Op##DenseSS(SPARSE_WRAP_ARGS_SS, double* out);                                      \
    SparseStatus sparse##Op##SparseDS(SPARSE_WRAP_ARGS_DS, SparseMatrix* out);                               \
    SparseStatus sparse##Op##SparseSD(SPARSE_WRAP_ARGS_SD, SparseMatrix* out);                               \
    SparseStatus sparse##Op##SparseSS(SPARSE_WRAP_ARGS_SS, SparseMatrix* out);                               \
    SparseStatus sparse##Op##AllDSComplex(SPARSE_WRAP_ARGS_DS_C, double* result);                            \
    SparseStatus sparse##Op##AllSDComplex(SPARSE_WRAP_ARGS_SD_C, double* result);                            \
    SparseStatus sparse##Op##AllSSComplex(SPARSE_WRAP_ARGS_SS_C, double* result);                            \
    SparseStatus sparse##Op##DenseDSComplex(SPARSE_WRAP_ARGS_DS_C, double* out);                             \
    SparseStatus sparse##Op##DenseSDComplex(SPARSE_WRAP_ARGS_SD_C, double* out);                             \
    SparseStatus sparse##Op##DenseSSComplex(SPARSE_WRAP_ARGS_SS_C, double* out);                             \
    SparseStatus sparse##Op##SparseDSComplex(SPARSE_WRAP_ARGS_DS_C, SparseMatrix* out);                      \
    SparseStatus sparse##Op##SparseSDComplex(SPARSE_WRAP_ARGS_SD_C, SparseMatrix* out);                      \
    SparseStatus sparse##Op##SparseSSComplex(SPARSE_WRAP_ARGS_SS_C, SparseMatrix* out);

SPARSE_WRAP_DECLARE_CMP(Eq)
SPARSE_WRAP_DECLARE_CMP(Ne)
SPARSE_WRAP_DECLARE_CMP(Gt)
SPARSE_WRAP_DECLARE_CMP(Ge)
SPARSE_WRAP_DECLARE_CMP(Lt)
SPARSE_WRAP_DECLARE_CMP(Le)

// Arithmetic, maxv and minv: only the forms their operators use. + and .* take a dense-left pair through
// the SD form with the operands exchanged.
SparseStatus sparseAddDenseSD(SPARSE_WRAP_ARGS_SD, double* out);
SparseStatus sparseAddSparseSS(SPARSE_WRAP_ARGS_SS, SparseMatrix* out);
SparseStatus sparseSubDenseDS(SPARSE_WRAP_ARGS_DS, double* out);
SparseStatus sparseSubDenseSD(SPARSE_WRAP_ARGS_SD, double* out);
SparseStatus sparseSubSparseSS(SPARSE_WRAP_ARGS_SS, SparseMatrix* out);
SparseStatus sparseMulSparseSD(SPARSE_WRAP_ARGS_SD, SparseMatrix* out);
SparseStatus sparseMulSparseSS(SPARSE_WRAP_ARGS_SS, SparseMatrix* out);
SparseStatus sparseDivDenseDS(SPARSE_WRAP_ARGS_DS, double* out);
SparseStatus sparseDivSparseSD(SPARSE_WRAP_ARGS_SD, SparseMatrix* out);
SparseStatus sparseDivDenseSS(SPARSE_WRAP_ARGS_SS, double* out);
SparseStatus sparseMaxDenseDS(SPARSE_WRAP_ARGS_DS, double* out);
SparseStatus sparseMaxDenseSD(SPARSE_WRAP_ARGS_SD, double* out);
SparseStatus sparseMaxSparseSS(SPARSE_WRAP_ARGS_SS, SparseMatrix* out);
SparseStatus sparseMinDenseDS(SPARSE_WRAP_ARGS_DS, double* out);
SparseStatus sparseMinDenseSD(SPARSE_WRAP_ARGS_SD, double* out);
SparseStatus sparseMinSparseSS(SPARSE_WRAP_ARGS_SS, SparseMatrix* out);

SparseStatus sparseAddDenseSDComplex(SPARSE_WRAP_ARGS_SD_C, double* outRe, double* outIm);
SparseStatus sparseAddSparseSSComplex(SPARSE_WRAP_ARGS_SS_C, SparseMatrix* out);
SparseStatus sparseSubDenseDSComplex(SPARSE_WRAP_ARGS_DS_C, double* outRe, double* outIm);
SparseStatus sparseSubDenseSDComplex(SPARSE_WRAP_ARGS_SD_C, double* outRe, double* outIm);
SparseStatus sparseSubSparseSSComplex(SPARSE_WRAP_ARGS_SS_C, SparseMatrix* out);
SparseStatus sparseMulSparseSDComplex(SPARSE_WRAP_ARGS_SD_C, SparseMatrix* out);
SparseStatus sparseMulSparseSSComplex(SPARSE_WRAP_ARGS_SS_C, SparseMatrix* out);
SparseStatus sparseDivDenseDSComplex(SPARSE_WRAP_ARGS_DS_C, double* outRe, double* outIm);
SparseStatus sparseDivSparseSDComplex(SPARSE_WRAP_ARGS_SD_C, SparseMatrix* out);
SparseStatus sparseDivDenseSSComplex(SPARSE_WRAP_ARGS_SS_C, double* outRe, double* outIm);
SparseStatus sparseMaxDenseDSComplex(SPARSE_WRAP_ARGS_DS_C, double* outRe, double* outIm);
SparseStatus sparseMaxDenseSDComplex(SPARSE_WRAP_ARGS_SD_C, double* outRe, double* outIm);
SparseStatus sparseMaxSparseSSComplex(SPARSE_WRAP_ARGS_SS_C, SparseMatrix* out);
SparseStatus sparseMinDenseDSComplex(SPARSE_WRAP_ARGS_DS_C, double* outRe, double* outIm);
SparseStatus sparseMinDenseSDComplex(SPARSE_WRAP_ARGS_SD_C, double* outRe, double* outIm);
SparseStatus sparseMinSparseSSComplex(SPARSE_WRAP_ARGS_SS_C, SparseMatrix* out);
