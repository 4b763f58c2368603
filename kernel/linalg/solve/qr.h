// The triangular factor of the QR factorisation of a dense real matrix.
#pragma once

#include <cstdint>

constexpr int64_t QR_WORK_PER_COLUMN = 64; // LWORK of dgeqrf per column, no query
constexpr int32_t QR_NO_MEMORY = -1;

// x (rows x cols, row order) becomes R in its first min(rows, cols) rows, zeros below the diagonal.
// 0, dgeqrf's info (x then unchanged), or QR_NO_MEMORY (x unchanged).
int32_t qrFactorUpper(int64_t rows, int64_t cols, double* x);
