// Kronecker and horizontal direct products of dense matrices, and the row join of two real matrices.
// Not the operators' operand conversions (kronecker.cpp handlers).
#pragma once

#include <cstdint>

struct ValueCell;

// out ((rx ry) x (cx cy)) = x (rx x cx) kron y (ry x cy), real row order, written sequentially.
void kronKernel(const ValueCell* x, const ValueCell* y, double* out);
// out (rows x (xcols ycols)): element (i, k*ycols + l) = x[i][k] * y[i][l], written in order.
void hdpKernel(const double* x, int64_t rows, int64_t xcols, const double* y, int64_t ycols, double* out);
// dest (rows x (lc + rc)) = rows of left followed by rows of right; 1 after writing, 0 when the rows differ.
int32_t matJoinRowsReal(const ValueCell* left, const ValueCell* right, double* dest);
