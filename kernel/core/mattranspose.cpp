// Transposes of row-ordered matrices into a separate destination, bit for bit.
// Not in-place transposes; source and destination overlap only in the one-row or one-column case.
#include "core/mattranspose.h"

#include <cstring>


namespace {

// Matrices are stored row by row, so source element (j, i) at index j * c + i goes to index i * r
// + j of the destination, which must hold r * c elements. matTransposeCopy picks the way: a block
// copy for a single row or column, the tiled matTransposeRows for large matrices, a loop over
// source columns for the rest. The scaled and complex forms have no tiled path.
constexpr uint64_t WORD = 8;
constexpr uint64_t PAIR = 16;

// Words are moved with memcpy so no NaN payload passes through a floating-point operation.
inline void moveWord(char* d, const char* s) { std::memcpy(d, s, WORD); }

} // namespace

// A band writes only columns first to last - 1 of each destination row, so disjoint bands never
// write the same element. With first 0 and last 120 the tiles cover rows 0-49, 50-99 and 100-119.
void matTransposeRows(const void* src, uint64_t r, uint64_t c, void* dst, uint64_t first, uint64_t last) {
    auto* s = static_cast<const char*>(src);
    auto* d = static_cast<char*>(dst);
    for (uint64_t t = first; t < last; t += MAT_TRANSPOSE_TILE_ROWS) {
        uint64_t end = t + MAT_TRANSPOSE_TILE_ROWS < last ? t + MAT_TRANSPOSE_TILE_ROWS : last;
        for (uint64_t i = 0; i < c; i++) {
            char* drow = d + (i * r) * WORD;
            for (uint64_t j = t; j < end; j++) moveWord(drow + j * WORD, s + (j * c + i) * WORD);
        }
    }
}

void matTransposeCopy(const void* src, uint64_t r, uint64_t c, void* dst) {
    auto* s = static_cast<const char*>(src);
    auto* d = static_cast<char*>(dst);
    // One row or column keeps its element order when transposed; memmove allows the overlap
    // permitted here.
    if (r == 1 || c == 1) {
        std::memmove(d, s, size_t(r * c * WORD));
        return;
    }
    // 399 x 401 is 159999 elements and stays below; 400 x 400 is tiled.
    if (r * c > MAT_TRANSPOSE_TILE_ABOVE) {
        matTransposeRows(src, r, c, dst, 0, r);
        return;
    }
    for (uint64_t i = 0; i < c; i++) {
        char* drow = d + (i * r) * WORD;
        const char* col = s + i * WORD;
        uint64_t j = 0;
        for (; j + 4 <= r; j += 4) { // four elements of the column per step
            moveWord(drow + j * WORD, col + j * c * WORD);
            moveWord(drow + (j + 1) * WORD, col + (j + 1) * c * WORD);
            moveWord(drow + (j + 2) * WORD, col + (j + 2) * c * WORD);
            moveWord(drow + (j + 3) * WORD, col + (j + 3) * c * WORD);
        }
        // Takes the remaining 0 to 3 rows: for r = 10 the loop above ends at j = 8.
        for (; j < r; j++) moveWord(drow + j * WORD, col + j * c * WORD);
    }
}

void matTransposeScaled(const double* s, uint64_t r, uint64_t c, double* d, double factor) {
    if (r == 1 || c == 1) {
        // Each element is read before the same index is written, so d may equal s here.
        for (uint64_t k = 0; k < r * c; k++) d[k] = factor * s[k];
        return;
    }
    for (uint64_t i = 0; i < c; i++) {
        double* drow = d + i * r;
        const double* col = s + i;
        uint64_t j = 0;
        for (; j + 4 <= r; j += 4) {
            drow[j] = factor * col[j * c];
            drow[j + 1] = factor * col[(j + 1) * c];
            drow[j + 2] = factor * col[(j + 2) * c];
            drow[j + 3] = factor * col[(j + 3) * c];
        }
        for (; j < r; j++) drow[j] = factor * col[j * c];
    }
}

void matTransposeCopyComplex(const void* src, uint64_t r, uint64_t c, void* dst) {
    auto* s = static_cast<const char*>(src);
    auto* d = static_cast<char*>(dst);
    if (r == 1 || c == 1) {
        std::memmove(d, s, size_t(r * c * PAIR));
        return;
    }
    for (uint64_t i = 0; i < c; i++)
        for (uint64_t j = 0; j < r; j++) std::memcpy(d + (i * r + j) * PAIR, s + (j * c + i) * PAIR, PAIR);
}
