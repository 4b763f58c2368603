// Transposed copies for the dense kernels of this directory.
// Not the interpreter's general matrix utilities: only what the product kernels need.
#pragma once

#include <cstdint>

// dst (cols x rows) = transpose of src (rows x cols), both row order.
void numTransposeCopy(const double* src, uint64_t rows, uint64_t cols, double* dst);
