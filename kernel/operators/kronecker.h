// Kronecker and horizontal direct products of dense matrices, and the row join of two real matrices.
// Not the operators' operand conversions (kronecker.cpp handlers).
#pragma once

#include <cstdint>

struct ValueCell;

// out (pr x qs) = L (p x q) kron R (r x s), real row order.
void matKroneckerReal(const ValueCell* left, const ValueCell* right, double* out);
// out (n x pq): element (k, i*q + j) = L[k][i] * R[k][j].
void matHorizDirectReal(const double* left, int64_t rows, int64_t leftCols, const double* right, int64_t rightCols,
                        double* out);
// dest (rows x (lc + rc)) = rows of left followed by rows of right; 1 after writing, 0 when the rows differ.
int32_t matJoinRowsReal(const ValueCell* left, const ValueCell* right, double* dest);
