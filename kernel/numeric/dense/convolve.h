// Row and column sequence kernels over row-major doubles: linear convolution of columns, per-row
// rotation and shift, and the cumulative-product and autoregressive recursive series.
// Not the argument checks or complex data, which the built-ins handle.
#pragma once

#include <cstdint>

// Element k (1-based) of the full convolution of u (len elements) and v (n elements): the sum
// of u[i] * v[k-1-i] over the i that fit both.
double convElement(int64_t k, const double* u, int64_t len, const double* v, int64_t n);

// Elements first..last (1-based) of the convolution of the columns of u (len x uc) and v
// (n x vc, n >= len) into out ((last-first+1) x max(uc, vc), row-major). A single column is
// used against every column of the other; otherwise uc == vc. 0, ERR_NOMEM, or ERR_USER_INTERRUPT
// at a stop request (baseStopPoll).
int32_t convRealColumns(const double* u, int64_t len, int64_t uc, const double* v, int64_t n, int64_t vc,
                        int64_t first, int64_t last, double* out);

enum class RowMoveMode { Shift = 0, Rotate = 1 };

// One operand of matRotateShiftRows: real parts, imaginary parts or null, and its row count
// (1 means the one row serves every result row).
struct RowMoveOperand {
    const double* re;
    const double* im;
    int64_t rows;
};

// Each of `rows` result rows of n elements is row i of x (or its only row) moved by count i (or
// the only count), truncated: rotated with wrap-around, or shifted with the vacated places set to
// the fill. outIm null gives a real result; otherwise missing imaginary parts are 0.
void matRotateShiftRows(RowMoveOperand x, int64_t n, RowMoveOperand counts, RowMoveOperand fill, int64_t rows,
                        RowMoveMode mode, double* outRe, double* outIm);

// y_1 = x_1 + z_1, y_t = y_(t-1) .* x_t + z_t over rows x cols; a step of 0 reuses the first row.
void recserCumProdKernel(const double* x, int64_t xStep, const double* z, int64_t zStep, int64_t rows,
                         int64_t cols, double* out);

// Rows p.. of y (rows x cols, the first p rows already set): y_t = x_t + sum_j a_j .* y_(t-1-j)
// with a_j row j of a (p x cols). work holds cols doubles.
void recserArKernel(int64_t p, int64_t rows, int64_t cols, double* y, const double* a, const double* x,
                    double* work);
