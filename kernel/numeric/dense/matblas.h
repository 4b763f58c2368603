// Dense products handed to the math kit's BLAS with fixed argument conventions.
// Not the own product kernels (matmul.h). Each returns 0, or LK_ERR_DIMENSION when a size does not
// fit the 32-bit BLAS (nothing is computed then); matTransMulBlasSquare also returns 1 without memory.
#pragma once

#include <cstdint>

#include "linalgkit/linalgkit.h"

struct ValueCell;

// Element count from which the cross products go to BLAS.
constexpr uint64_t MAT_CROSS_BLAS_FROM = 100;

// y = A*x for A rows x cols in row order.
int32_t matVecBlas(const double* A, uint64_t rows, uint64_t cols, const double* x, double* y);
// X'X (c x c) for the r x c matrix cell X; a big one by slices of rows with a stop poll between
// them (panelProduct, the bits of the one call): LU_STOPPED at a stop request.
int32_t momentCrossProduct(const ValueCell* X, double* out);
// A'B (m x n) for the r x m cell A and the r x n cell B.
int32_t matTransposeProduct(const ValueCell* A, const ValueCell* B, double* out);
// out (c elements) = X'y for the r x c cell X and the r-element cell y.
int32_t matTransVec(const ValueCell* X, const ValueCell* y, double* out);
int32_t matTransMulBlasSquare(const double* A, const double* B, uint64_t m, uint64_t k, uint64_t n, double* C);

// Column-order operands, as their callers hold them.
int32_t matGemmTN(const double* A, const double* B, uint64_t m, uint64_t k, uint64_t n, double* C);
int32_t matGemmNN(const double* A, const double* B, uint64_t m, uint64_t k, uint64_t n, double* C);
int32_t matGemmNTScaled(const double* A, const double* B, uint64_t m, uint64_t k, uint64_t n, double alpha, double* C);

// Interleaved complex operands in column order.
int32_t cplxCrossProductT(const lk_complex16* X, uint64_t m, uint64_t k, const lk_complex16* Y, uint64_t n,
                          lk_complex16* C);
int32_t cplxCrossProductH(const lk_complex16* X, uint64_t m, uint64_t k, const lk_complex16* Y, uint64_t n,
                          lk_complex16* C);
int32_t cplxGemmCN(const lk_complex16* A, const lk_complex16* B, uint64_t m, uint64_t k, uint64_t n, lk_complex16* C);
int32_t cplxGemmNN(const lk_complex16* A, const lk_complex16* B, uint64_t m, uint64_t k, uint64_t n, lk_complex16* C);
int32_t cplxGemmNCScaled(const lk_complex16* A, const lk_complex16* B, uint64_t m, uint64_t k, uint64_t n,
                         const lk_complex16& alpha, lk_complex16* C);
