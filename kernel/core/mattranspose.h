// Transposes of row-ordered matrices into a separate destination, bit for bit.
// Not in-place transposes; source and destination overlap only in the one-row or one-column case.
#pragma once

#include <cstdint>

constexpr uint64_t MAT_TRANSPOSE_TILE_ABOVE = 159999; // more elements than this: tiled path
constexpr uint64_t MAT_TRANSPOSE_TILE_ROWS = 50;      // source rows kept in cache per tile

// 8-byte elements; every bit pattern is carried unchanged.
void matTransposeCopy(const void* src, uint64_t rows, uint64_t cols, void* dst);
// Source rows [first, last) of the same transpose only (tiled), into their columns of dst: bands of
// rows can go to different threads.
void matTransposeRows(const void* src, uint64_t rows, uint64_t cols, void* dst, uint64_t first, uint64_t last);
void matTransposeScaled(const double* src, uint64_t rows, uint64_t cols, double* dst, double factor);
// 16-byte elements, such as the entry table of a string array.
void matTransposeCopyComplex(const void* src, uint64_t rows, uint64_t cols, void* dst);
