// The matrix product * : dispatch by kind, dense real and complex products, and their helpers.
// Not the N-d plane products (ndproduct.h) nor the sparse products (sparseproduct.h).
#pragma once

#include <cstdint>

struct ExecState;
struct ValueCell;

// Elements within which the own kernels beat a BLAS call.
constexpr uint64_t MATPROD_OWN_MAX = 144;
constexpr int64_t MATPROD_ROWVEC_BLAS_COLS = 20; // row x matrix: BLAS only with more columns than this
// Largest result in 8-byte words (both parts of a complex result).
constexpr uint64_t MATPROD_MAX_WORDS = uint64_t(1) << 53;

// out becomes an owned left.rows x right.cols matrix (complex when either is); 0, or non-zero after
// reporting 37 or 30 itself.
int32_t matProductAlloc(ExecState* exec, const ValueCell* left, const ValueCell* right, ValueCell* out);
// out becomes a zero-filled real left.rows x right.cols matrix; 0 or 30.
int32_t matProductAllocZeroed(const ValueCell* left, const ValueCell* right, ValueCell* out);
// out = A x for A rows x cols in row order.
int32_t matTimesVector(const double* a, int64_t rows, int64_t cols, const double* x, double* out);
// out (zeroed by the caller) = M' v.
int32_t matTransposeTimesVector(const ValueCell* m, const double* v, double* out);
// The dense product of two matrix cells into left; 0, an error number, or -1 when reported.
int32_t matDenseProduct(ExecState* exec, ValueCell* left, ValueCell* right);
