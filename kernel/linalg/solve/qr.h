// The triangular factor of the QR factorisation of a dense real matrix.
#pragma once

#include <cstdint>

constexpr int32_t QR_NO_MEMORY = -1;
constexpr int32_t QR_STOPPED = -2; // a stop request came between panels (x unchanged)

// x (rows x cols, row order) becomes R in its first min(rows, cols) rows, zeros below the diagonal.
// 0, dgeqrf's info (x then unchanged), QR_NO_MEMORY or QR_STOPPED (x unchanged).
int32_t qrFactorUpper(int64_t rows, int64_t cols, double* x);
