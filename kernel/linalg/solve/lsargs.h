// Argument and result steps that the solve, least-squares and norm built-ins share: a cell read as a
// dense matrix, a block of its own, a zero imaginary half, the real-only demotion and the stored result.
#pragma once

#include <cstddef>
#include <cstdint>

struct Workspace;
struct ValueCell;

// An inline scalar becomes a 1 x 1 matrix; a symbol reference gives ERR_MISSING_ARGS, another
// non-matrix wrongType, an empty matrix ERR_MATRIX_EMPTY. 0 or an error number.
int32_t lsMatrixArg(ValueCell* c, int32_t wrongType);
// A real matrix cell gets a zeroed imaginary half of its own and the complex flag; 0 or ERR_NOMEM.
int32_t lsMakeComplex(ValueCell* c);
// Releases the cell's value and gives it the owned rows x cols block (twice the words when complex).
void lsStoreMatrix(Workspace* ws, ValueCell* c, double* block, int64_t rows, int64_t cols, bool complex);
// Bytes of a block of `words` doubles, at least one.
inline size_t lsBytes(uint64_t words) { return size_t(words ? words : 1) * sizeof(double); }
// Elements of a rows x cols matrix, doubled when complex.
inline uint64_t lsWords(int64_t rows, int64_t cols, bool complex) {
    return uint64_t(rows) * uint64_t(cols) * (complex ? 2u : 1u);
}
