// Column kernels on real row-order data: sums, products, extremes, extreme indices, standard
// deviations, and the missing-value helpers of the moment matrix. Not the built-ins' argument rules.
#pragma once

#include <bit>
#include <cstdint>

// Top 16 bits (sign cleared) above this: the missing value, an error code or another NaN.
constexpr uint32_t COL_MISSING_TOP = 0x7ff0u;

// The missing test of the reductions: infinities are ordinary values.
inline bool colIsMissing(double d) {
    return ((std::bit_cast<uint64_t>(d) >> 48) & 0x7fffu) > COL_MISSING_TOP;
}

// out[j] = sum of column j, added from the top down (out holds cols doubles).
void colSum(const double* x, int64_t rows, int64_t cols, double* out);
// out[j] = product of column j from 1.0, top down.
void colProd(const double* x, int64_t rows, int64_t cols, double* out);
// Complex running product of each column of split real/imaginary blocks.
void colProdComplex(const double* re, const double* im, int64_t rows, int64_t cols, double* outRe, double* outIm);
// Row sums and products, left to right (out holds rows doubles).
void rowSum(const double* x, int64_t rows, int64_t cols, double* out);
void rowProd(const double* x, int64_t rows, int64_t cols, double* out);
void rowProdComplex(const double* re, const double* im, int64_t rows, int64_t cols, double* outRe, double* outIm);

// Standard deviation of each column with divisor rows - mode (1 or 0); a 1x1 matrix gives 0.
// Missing values propagate. Always 1.
int32_t colStdDev(const double* x, int64_t rows, int64_t cols, double* out, int32_t mode);

// Largest (smallest) element of each column that is not missing; a column of missing values only
// gives its first element. 0, or 30 when the work array cannot be allocated.
int32_t colMax(const double* x, int64_t rows, int64_t cols, double* out);
int32_t colMin(const double* x, int64_t rows, int64_t cols, double* out);

// 1-based row of the first element strictly beyond the running extreme that starts at start
// (-inf for the maximum, +inf for the minimum); 1 when none is. 0, or 30 without memory.
int32_t colMaxIndex(const double* x, int64_t rows, int64_t cols, double* out, double start);
int32_t colMinIndex(const double* x, int64_t rows, int64_t cols, double* out, double start);

// Copies the rows that hold no missing value (complex: in neither part) to dst in order; a complex
// result is the kept rows' real parts, then their imaginary parts. Rows kept, or -1 when the
// complex row flags cannot be allocated. dst may equal src.
int64_t momentDropMissingRows(const double* src, int64_t rows, int64_t cols, bool complex, double* dst);
// Every missing element becomes 0 (complex: both parts when either is missing); dst may equal src.
void momentZeroMissing(const double* src, double* dst, uint64_t count, bool complex);
