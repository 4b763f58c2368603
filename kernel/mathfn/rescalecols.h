// Column kernels of rescale over a rows x cols matrix in row order; each writes one double per
// column. Not the built-in's argument handling (rescale.cpp).
#pragma once

#include <cstdint>

void rescaleMeans(const double* x, int64_t rows, int64_t cols, double* out);
// sqrt(sum (x - loc)^2 / d), d = rows - 1 when sample, else rows.
void rescaleStdDev(const double* x, int64_t rows, int64_t cols, const double* loc, bool sample, double* out);
// Either pointer may be null.
void rescaleMinMax(const double* x, int64_t rows, int64_t cols, double* min, double* max);
void rescaleMaxAbs(const double* x, int64_t rows, int64_t cols, double* out);
void rescaleSums(const double* x, int64_t rows, int64_t cols, double* out);
void rescaleSumSquares(const double* x, int64_t rows, int64_t cols, double* out);
// Median and median absolute deviation of each column; 0, ERR_NOMEM without scratch memory, or
// ERR_USER_INTERRUPT when a stop request ended a sort.
int32_t rescaleMedianMad(const double* x, int64_t rows, int64_t cols, double* median, double* mad);
