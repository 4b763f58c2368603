// Matrix products with a sparse left operand: sparse x dense, sparse x column, sparse x sparse.
// Not element-wise products (sparseelementwise.h).
#pragma once

#include <cstdint>

struct ValueCell;

// The result replaces the left cell; 0 or an interpreter error number.
int32_t sparseMultDense(ValueCell* left, ValueCell* right);
int32_t sparseMultDenseVector(ValueCell* left, ValueCell* right);
int32_t sparseMultSparse(ValueCell* left, ValueCell* right);
