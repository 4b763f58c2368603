// Transposed copies for the dense kernels of this directory.
// Not the interpreter's general matrix utilities: only what the product kernels need.
#include "numeric/densecopy.h"

#include <cstring>

constexpr uint64_t NUM_TRANSPOSE_TILE = 50;       // source rows kept in cache while every column is visited
constexpr uint64_t NUM_TRANSPOSE_TILED_FROM = 160000; // elements from which the tiled walk pays

void numTransposeCopy(const double* src, uint64_t rows, uint64_t cols, double* dst) {
    if (rows == 1 || cols == 1) {
        std::memmove(dst, src, sizeof(double) * rows * cols);
        return;
    }
    if (rows * cols >= NUM_TRANSPOSE_TILED_FROM) {
        for (uint64_t t = 0; t < rows; t += NUM_TRANSPOSE_TILE) {
            uint64_t end = t + NUM_TRANSPOSE_TILE < rows ? t + NUM_TRANSPOSE_TILE : rows;
            for (uint64_t i = 0; i < cols; ++i)
                for (uint64_t r = t; r < end; ++r) dst[i * rows + r] = src[r * cols + i];
        }
        return;
    }
    for (uint64_t i = 0; i < cols; ++i)
        for (uint64_t r = 0; r < rows; ++r) dst[i * rows + r] = src[r * cols + i];
}
