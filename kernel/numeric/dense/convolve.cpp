// Convolution, row rotation and shift, and recursive-series kernels.
#include "numeric/dense/convolve.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "base/stoppoll.h"

// Computes convolutions, row rotations and shifts, and two recursive series on row-order double
// arrays. The convolution driver copies a pair of columns into contiguous buffers and calls the
// element routine for each requested position, polling for a stop as it goes. The row mover first
// reduces each row's count to a bounded whole number, then fills the output row in two pieces. The
// series kernels run forward in time, since each row is computed from output rows already
// finished.
double convElement(int64_t k, const double* u, int64_t len, const double* v, int64_t n) {
    int64_t from = 1, to = len;
    // k is 1-based and the index pairs satisfy i + j = k - 1. For u = 1, 2, 3 and v = 4, 5, k = 2
    // sets to = 2 and sums 1*5 + 2*4 = 13.
    if (k < len) to = k;
    else if (k > n) from = k - n + 1;
    double s = 0;
    for (int64_t i = from - 1; i <= to - 1; i++) {
        int64_t j = k - 1 - i;
        // The bounds alone are not enough when u is longer than v: with len 5, n 2 and k 4, i runs
        // over 0..3 but j is below n only for the last two.
        if (j >= 0 && j < n) s += u[i] * v[j];
    }
    return s;
}

namespace {

void gatherColumn(const double* m, int64_t rows, int64_t cols, int64_t j, double* buf) {
    for (int64_t i = 0; i < rows; i++) buf[i] = m[i * cols + j];
}

} // namespace

int32_t convRealColumns(const double* u, int64_t len, int64_t uc, const double* v, int64_t n, int64_t vc,
                        int64_t first, int64_t last, double* out) {
    const int64_t h = last - first + 1;
    // A single-column operand is paired with each column of the other; otherwise both need m
    // columns.
    const int64_t m = uc > vc ? uc : vc;
    double* ub = static_cast<double*>(std::malloc(size_t(len) * sizeof(double)));
    double* vb = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
    if (!ub || !vb) {
        std::free(ub);
        std::free(vb);
        return ERR_NOMEM;
    }
    int32_t rc = 0;
    StopPollSteps poll;
    for (int64_t j = 0; j < m && !rc; j++) {
        gatherColumn(u, len, uc, uc == 1 ? 0 : j, ub);
        gatherColumn(v, n, vc, vc == 1 ? 0 : j, vb);
        for (int64_t r = 0; r < h && !rc; r++) {
            // A stop ends both loops and leaves out partly written, with the buffers still freed
            // below.
            if (poll(len)) rc = ERR_USER_INTERRUPT; // an element costs up to len multiply-adds
            else out[r * m + j] = convElement(first + r, ub, len, vb, n);
        }
    }
    std::free(ub);
    std::free(vb);
    return rc;
}

namespace {

// The count truncated toward zero and brought within [-n, n]: a rotation by its remainder
// (keeping its sign), a shift by the whole row. NaN moves nothing.
int64_t rowCount(double c, int64_t n, RowMoveMode mode) {
    if (std::isnan(c)) return 0;
    c = std::trunc(c);
    // The bound is tested as a double, so a huge shift count never reaches the integer cast. For n
    // = 5, a count of -7.9 becomes -7, then -2 for a rotation or -5 for a shift.
    if (std::fabs(c) <= double(n)) return int64_t(c);
    if (mode == RowMoveMode::Rotate) return n ? int64_t(std::fmod(c, double(n))) : 0;
    return c > 0 ? n : -n;
}

} // namespace

void matRotateShiftRows(RowMoveOperand x, int64_t n, RowMoveOperand counts, RowMoveOperand fill, int64_t rows,
                        RowMoveMode mode, double* outRe, double* outIm) {
    for (int64_t i = 0; i < rows; i++) {
        const int64_t xr = x.rows == 1 ? 0 : i;
        const double* src = x.re + xr * n;
        const double* srcIm = x.im ? x.im + xr * n : nullptr;
        double* dst = outRe + i * n;
        double* dstIm = outIm ? outIm + i * n : nullptr;
        const int64_t c = rowCount(counts.re[counts.rows == 1 ? 0 : i], n, mode);
        const int64_t a = c < 0 ? -c : c;
        const int64_t stay = n - a;
        // Elements that stay in the row.
        const int64_t from = c > 0 ? 0 : a, to = c > 0 ? a : 0;
        std::memmove(dst + to, src + from, size_t(stay) * sizeof(double));
        if (dstIm) {
            if (srcIm) std::memmove(dstIm + to, srcIm + from, size_t(stay) * sizeof(double));
            else for (int64_t k = 0; k < stay; k++) dstIm[to + k] = 0;
        }
        if (a == 0) continue;
        // Places vacated at one end.
        const int64_t gap = c > 0 ? 0 : stay;
        if (mode == RowMoveMode::Rotate) {
            const int64_t wrapFrom = c > 0 ? stay : 0;
            // Reads src after dst has been written, so a rotation needs an output separate from
            // its input. With c = 2 the wrapped 4 5 land in front, giving 4 5 1 2 3.
            std::memmove(dst + gap, src + wrapFrom, size_t(a) * sizeof(double));
            if (dstIm) {
                if (srcIm) std::memmove(dstIm + gap, srcIm + wrapFrom, size_t(a) * sizeof(double));
                else for (int64_t k = 0; k < a; k++) dstIm[gap + k] = 0;
            }
        } else {
            const int64_t fr = fill.rows == 1 ? 0 : i;
            const double f = fill.re[fr];
            const double fi = fill.im ? fill.im[fr] : 0.0;
            for (int64_t k = 0; k < a; k++) dst[gap + k] = f;
            if (dstIm)
                for (int64_t k = 0; k < a; k++) dstIm[gap + k] = fi;
        }
    }
}

void recserCumProdKernel(const double* x, int64_t xStep, const double* z, int64_t zStep, int64_t rows,
                         int64_t cols, double* out) {
    // Row 0 is written unconditionally, so rows must be at least 1. A step of 0 reuses one row of
    // x or z for all times. With x = 2, 3 and z = 1, 1 the column is 3, then 3*3 + 1 = 10.
    for (int64_t j = 0; j < cols; j++) out[j] = x[j] + z[j];
    for (int64_t t = 1; t < rows; t++) {
        const double* xt = x + t * xStep;
        const double* zt = z + t * zStep;
        const double* prev = out + (t - 1) * cols;
        double* cur = out + t * cols;
        for (int64_t j = 0; j < cols; j++) cur[j] = prev[j] * xt[j] + zt[j];
    }
}

namespace {

// x + (0 + a y), the sum of the general loop, with one rounding fewer on its chain: the two differ
// only in the sign of a zero sum, which is then formed as that loop forms it. a = 1 needs no product.
inline double recserOneLag(double x, double a, double y) {
    const double ay = a == 1.0 ? y : a * y;
    const double s = x + ay;
    // With x and ay both -0.0, s is -0.0, but the general loop starts its sum at +0 and ends at
    // +0; adding 0.0 to ay reproduces that.
    return s == 0.0 ? x + (ay + 0.0) : s;
}

} // namespace

void recserArKernel(int64_t p, int64_t rows, int64_t cols, double* y, const double* a, const double* x,
                    double* work) {
    // The first p rows of y must already hold the starting values, as neither path writes them.
    // This path leaves work untouched.
    if (p == 1) { // one lag: a straight loop
        for (int64_t t = 1; t < rows; t++) {
            const double* prev = y + (t - 1) * cols;
            double* cur = y + t * cols;
            const double* xt = x + t * cols;
            for (int64_t j = 0; j < cols; j++) cur[j] = recserOneLag(xt[j], a[j], prev[j]);
        }
        return;
    }
    for (int64_t t = p; t < rows; t++) {
        for (int64_t j = 0; j < cols; j++) work[j] = 0;
        for (int64_t l = 0; l < p; l++) {
            const double* al = a + l * cols;
            // Row l of a weights lag l + 1: with p = 2 and t = 2, its row 0 multiplies y's row 1
            // and its row 1 multiplies y's row 0.
            const double* yl = y + (t - 1 - l) * cols;
            for (int64_t j = 0; j < cols; j++) work[j] += al[j] * yl[j];
        }
        for (int64_t j = 0; j < cols; j++) y[t * cols + j] = x[t * cols + j] + work[j];
    }
}
