// Column kernels of rescale: means, deviations about a given location, extremes, sums, medians.
// Each walks the matrix row by row and accumulates per column; only the median transposes.
#include "mathfn/rescalecols.h"

#include <cmath>
#include <cstdlib>

#include "base/errortable.h"
#include "core/mattranspose.h"
#include "matrix/sort/sortlayer.h"
#include "numeric/dense/colreduce.h"

// Reduces each column of a row-ordered matrix to one or two figures. The passes keep their running
// values in the caller's output rows, which must hold cols doubles, and only rescaleMedianMad
// needs memory of its own. rescaleStdDev expects its location row to be filled beforehand, for
// instance by rescaleMeans. The extremes and the median need at least one row.
void rescaleSums(const double* x, int64_t rows, int64_t cols, double* out) { colSum(x, rows, cols, out); }

void rescaleMeans(const double* x, int64_t rows, int64_t cols, double* out) {
    colSum(x, rows, cols, out);
    for (int64_t j = 0; j < cols; ++j) out[j] /= double(rows);
}

void rescaleSumSquares(const double* x, int64_t rows, int64_t cols, double* out) {
    for (int64_t j = 0; j < cols; ++j) out[j] = 0;
    for (int64_t i = 0; i < rows; ++i, x += cols)
        for (int64_t j = 0; j < cols; ++j) out[j] += x[j] * x[j];
}

void rescaleStdDev(const double* x, int64_t rows, int64_t cols, const double* loc, bool sample, double* out) {
    for (int64_t j = 0; j < cols; ++j) out[j] = 0;
    for (int64_t i = 0; i < rows; ++i, x += cols)
        for (int64_t j = 0; j < cols; ++j) {
            const double d = x[j] - loc[j];
            out[j] += d * d;
        }
    // Values 1, 2, 3 about 2 sum to 2, giving 1 for a sample and sqrt(2/3) otherwise. A one-row
    // sample has divisor 0.
    const double divisor = double(sample ? rows - 1 : rows);
    for (int64_t j = 0; j < cols; ++j) out[j] = std::sqrt(out[j] / divisor);
}

void rescaleMinMax(const double* x, int64_t rows, int64_t cols, double* min, double* max) {
    for (int64_t j = 0; j < cols; ++j) {
        // A NaN in the first row stays, because comparisons with it are false; later NaNs are
        // passed over.
        if (min) min[j] = x[j];
        if (max) max[j] = x[j];
    }
    for (int64_t i = 1; i < rows; ++i) {
        const double* row = x + i * cols;
        for (int64_t j = 0; j < cols; ++j) {
            if (min && row[j] < min[j]) min[j] = row[j];
            if (max && row[j] > max[j]) max[j] = row[j];
        }
    }
}

void rescaleMaxAbs(const double* x, int64_t rows, int64_t cols, double* out) {
    for (int64_t j = 0; j < cols; ++j) out[j] = std::fabs(x[j]);
    for (int64_t i = 1; i < rows; ++i) {
        const double* row = x + i * cols;
        for (int64_t j = 0; j < cols; ++j)
            if (std::fabs(row[j]) > out[j]) out[j] = std::fabs(row[j]);
    }
}

namespace {
// Median of n sorted values: the mean of those at 1-based positions floor((n + 1)/2), floor((n + 2)/2).
double sortedMedian(const double* v, int64_t n) { return (v[(n + 1) / 2 - 1] + v[(n + 2) / 2 - 1]) / 2; }
} // namespace

int32_t rescaleMedianMad(const double* x, int64_t rows, int64_t cols, double* median, double* mad) {
    auto* t = static_cast<double*>(std::malloc(size_t(rows) * size_t(cols) * sizeof(double)));
    if (!t) return ERR_NOMEM;
    matTransposeCopy(x, uint64_t(rows), uint64_t(cols), t);
    int32_t err = 0;
    for (int64_t j = 0; j < cols && !err; ++j) {
        // After the transpose, column j is contiguous and can be sorted in place. Values 1, 2, 4,
        // 9 have median 3; their deviations sort to 1, 1, 2, 6, giving 1.5.
        double* col = t + j * rows;
        if ((err = sortDoubles(col, rows))) break;
        const double m = sortedMedian(col, rows);
        for (int64_t i = 0; i < rows; ++i) col[i] = std::fabs(col[i] - m);
        // The deviations are no longer in order, hence the second sort. If it fails, the loop ends
        // and the outputs are not to be used.
        err = sortDoubles(col, rows);
        median[j] = m;
        mad[j] = sortedMedian(col, rows);
    }
    std::free(t);
    return err;
}
