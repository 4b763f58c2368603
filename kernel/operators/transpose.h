// Transposes of sparse matrix cells, shared by the transpose operators and x'y.
// Not the dense transposes (transpose.cpp does those in the handlers).
#pragma once

#include <cstdint>

struct ValueCell;

// Replaces the cell's sparse matrix by its transpose (conjugate transpose when conj and complex).
int32_t sparseTransposeCell(ValueCell* c, int32_t conj);
