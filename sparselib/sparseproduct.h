// Sparse matrix products: sparse by sparse into a new matrix, sparse by dense vectors and matrices into dense arrays.
// Not the math-kit product of a sparse and a dense matrix, nor element-wise products.
#pragma once

#include <cstdint>

#include "sparselib/sparsematrix.h"

struct SparseDenseDesc {
    uint64_t rows;
    uint64_t cols;
    int32_t kind;  // SPARSE_KIND_COMPLEX or SPARSE_KIND_REAL
    double* data;  // row order; complex: real block, then imaginary block
};

SparseStatus sparseMulSparse(SparseMatrix* a, SparseMatrix* b, SparseMatrix* c);
SparseStatus sparseMulSparseComplex(SparseMatrix* a, SparseMatrix* b, SparseMatrix* c); // compacts a deferred operand

// Real dense operands.
SparseStatus sparseMulDense(int32_t op, const SparseMatrix* a, const SparseDenseDesc* b, SparseDenseDesc* c);
SparseStatus sparseMulVecScaled(int32_t op, double s, const SparseMatrix* a, const double* x, double* y);
SparseStatus sparseMulVecAdd(int32_t op, const SparseMatrix* a, const double* x, double* y);
SparseStatus sparseMulVec(const SparseMatrix* a, const double* x, double* y);
SparseStatus sparseStoredMulVec(const SparseMatrix* a, const double* x, double* y);
SparseStatus sparseStoredMulTransVec(const SparseMatrix* a, const double* x, double* y);

// A compressed-row copy of a general real matrix: its row vectors in three contiguous arrays, for
// callers that multiply by one matrix many times (the iterative solvers). Its products give the
// same sums in the same order as sparseMulVecScaled.
struct SparseRowCopy {
    uint64_t rows = 0;
    uint64_t* start = nullptr; // rows + 1 offsets into index and value
    uint32_t* index = nullptr; // column numbers: the copy is made only where they fit 32 bits
    double* value = nullptr;
};
// true with the copy made; false (nothing allocated) for a matrix that is not a final, general,
// real one of at most 2^32 columns, or when memory is short: the caller then multiplies through sparseMulVecScaled.
bool sparseRowCopyMake(const SparseMatrix* a, SparseRowCopy* c);
void sparseRowCopyFree(SparseRowCopy* c);
// y += s op(A) x, op SPARSE_OP_NONE or SPARSE_OP_TRANS, from the copy.
void sparseRowCopyMulVecScaled(int32_t op, double s, const SparseRowCopy* c, const double* x, double* y);

// Complex dense operands.
SparseStatus sparseMulDenseComplex(int32_t op, double sRe, double sIm, const SparseMatrix* a,
                                   const SparseDenseDesc* b, SparseDenseDesc* c);
SparseStatus sparseMulMatComplex(const SparseMatrix* a, const double* xRe, const double* xIm, uint64_t xRows,
                                 uint64_t k, double* yRe, double* yIm);
SparseStatus sparseMulVecScaledComplex(int32_t op, double sRe, double sIm, const SparseMatrix* a, const double* xRe,
                                       const double* xIm, double* yRe, double* yIm);
SparseStatus sparseMulVecComplex(const SparseMatrix* a, const double* xRe, const double* xIm, double* yRe,
                                 double* yIm);

// Set-level loops; vectors in order, entries in slot order.
void sparseSetMulDense(const SparseVectorSet* set, const double* b, uint64_t k, uint64_t strideB, double* c,
                       uint64_t strideC);
void sparseSetMulTransDense(const SparseVectorSet* set, const double* b, uint64_t k, uint64_t strideB, double* c,
                            uint64_t strideC);
void sparseSetMulVecScaled(double s, const SparseVectorSet* set, const double* x, uint64_t incx, double* y,
                           uint64_t incy);
void sparseSetMulTransVecScaled(double s, const SparseVectorSet* set, const double* x, uint64_t incx, double* y,
                                uint64_t incy);
void sparseSetMulVec(const SparseVectorSet* set, const double* x, double* y);
void sparseSetMulTransVec(const SparseVectorSet* set, const double* x, double* y);
void sparseDiagMulAddScaled(uint64_t n, double s, const double* d, const double* x, uint64_t incx, double* y,
                            uint64_t incy);
void sparseDiagMulAddStrided(uint64_t n, const double* d, const double* x, uint64_t incx, double* y, uint64_t incy);
void sparseDiagMulAdd(uint64_t n, const double* d, const double* x, double* y);

void sparseSetMulDenseComplex(int32_t opc, double sRe, double sIm, const SparseVectorSet* set, const double* xRe,
                              const double* xIm, uint64_t k, uint64_t strideX, double* yRe, double* yIm,
                              uint64_t strideY);
void sparseSetMulTransDenseComplex(int32_t opc, double sRe, double sIm, const SparseVectorSet* set,
                                   const double* xRe, const double* xIm, uint64_t k, uint64_t strideX, double* yRe,
                                   double* yIm, uint64_t strideY);
void sparseSetMulVecComplex(int32_t opc, double sRe, double sIm, const SparseVectorSet* set, const double* xRe,
                            const double* xIm, double* yRe, double* yIm);
void sparseSetMulTransVecComplex(int32_t opc, double sRe, double sIm, const SparseVectorSet* set, const double* xRe,
                                 const double* xIm, double* yRe, double* yIm);
void sparseDiagMulAddComplex(int32_t opc, uint64_t n, double sRe, double sIm, const double* d, const double* xRe,
                             const double* xIm, uint64_t incx, double* yRe, double* yIm, uint64_t incy);
void sparseDiagMulAddRealComplex(uint64_t n, double sRe, double sIm, const double* d, const double* xRe,
                                 const double* xIm, uint64_t incx, double* yRe, double* yIm, uint64_t incy);

// C = A B for a real m x k sparse A and a real k x n dense B, both dense blocks in row order; C is
// written whole (the caller allocates m x n doubles). The product of A's logical matrix, whatever
// its class stores. 0, or a library status.
SparseStatus sparseTimesDense(const SparseMatrix* a, const double* b, uint64_t n, double* c);
