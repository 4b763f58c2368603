// Column and row kernels of the reduction built-ins and the moment matrix's missing-value helpers.
// Not the handling of cells, scalars or N-dimensional layouts.
#include "numeric/dense/colreduce.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Walks row-order matrices, where element (i, j) sits at x[i * cols + j], to reduce their columns
// or rows and to drop or zero missing values. Column sums, products and extremes are built by
// sweeping whole rows and updating one running value per column, which keeps memory access
// sequential; the standard deviation goes down one column at a time instead. The extreme kernels
// are templates on the direction of comparison, with the public maximum and minimum functions as
// thin wrappers. No state outlives a call, and work arrays are freed before returning.
void colSum(const double* x, int64_t rows, int64_t cols, double* __restrict out) {
    for (int64_t j = 0; j < cols; ++j) out[j] = 0.0;
    int64_t i = 0;
    for (; i + 4 <= rows; i += 4) { // four rows a pass; each column is still added top down
        const double* __restrict r0 = x + i * cols;
        const double* __restrict r1 = r0 + cols;
        const double* __restrict r2 = r1 + cols;
        const double* __restrict r3 = r2 + cols;
        // The parentheses keep the additions in the order of the single-row loop below, so taking
        // four rows at once does not change the rounding. The restrict qualifiers require that out
        // not overlap x.
        for (int64_t j = 0; j < cols; ++j) out[j] = (((out[j] + r0[j]) + r1[j]) + r2[j]) + r3[j];
    }
    for (; i < rows; ++i) {
        const double* __restrict row = x + i * cols;
        for (int64_t j = 0; j < cols; ++j) out[j] += row[j];
    }
}

void colProd(const double* x, int64_t rows, int64_t cols, double* out) {
    for (int64_t j = 0; j < cols; ++j) out[j] = 1.0;
    for (int64_t i = 0; i < rows; ++i) {
        const double* row = x + i * cols;
        for (int64_t j = 0; j < cols; ++j) out[j] *= row[j];
    }
}

void colProdComplex(const double* re, const double* im, int64_t rows, int64_t cols, double* outRe, double* outIm) {
    for (int64_t j = 0; j < cols; ++j) {
        outRe[j] = 1.0;
        outIm[j] = 0.0;
    }
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const double xr = re[i * cols + j], xi = im[i * cols + j];
            // Both old parts are saved first because each new part needs both. With 1+2i so far
            // and 3+4i next, the real part is 3 - 8 = -5 and the imaginary part 4 + 6 = 10.
            const double r = outRe[j], m = outIm[j];
            outRe[j] = r * xr - m * xi;
            outIm[j] = xi * r + m * xr;
        }
}

void rowSum(const double* x, int64_t rows, int64_t cols, double* out) {
    for (int64_t i = 0; i < rows; ++i) {
        const double* row = x + i * cols;
        double s = 0.0;
        for (int64_t j = 0; j < cols; ++j) s += row[j];
        out[i] = s;
    }
}

void rowProd(const double* x, int64_t rows, int64_t cols, double* out) {
    for (int64_t i = 0; i < rows; ++i) {
        const double* row = x + i * cols;
        double p = 1.0;
        for (int64_t j = 0; j < cols; ++j) p *= row[j];
        out[i] = p;
    }
}

void rowProdComplex(const double* re, const double* im, int64_t rows, int64_t cols, double* outRe, double* outIm) {
    for (int64_t i = 0; i < rows; ++i) {
        double r = 1.0, m = 0.0;
        for (int64_t j = 0; j < cols; ++j) {
            const double xr = re[i * cols + j], xi = im[i * cols + j];
            // Held in nr because the next line still needs the old real part r.
            const double nr = r * xr - m * xi;
            m = r * xi + m * xr;
            r = nr;
        }
        outRe[i] = r;
        outIm[i] = m;
    }
}

int32_t colStdDev(const double* x, int64_t rows, int64_t cols, double* out, int32_t mode) {
    // Answered before the element is looked at, so even a NaN gives 0; under mode 1 the general
    // formula would give 0*inf, a NaN.
    if (rows == 1 && cols == 1) {
        out[0] = 0.0;
        return 1;
    }
    const double n = double(rows);
    const double e = 1.0 / (n - double(mode)); // +inf for one row under mode 1: 0*inf is NaN
    for (int64_t j = 0; j < cols; ++j) {
        // Two passes over the column: the mean first, then the squared deviations from it. For 1,
        // 2, 3 the mean is 2 and ss is 2, so mode 1 gives sqrt(2/2) = 1 and mode 0 gives
        // sqrt(2/3), about 0.816.
        double s = 0.0;
        for (int64_t i = 0; i < rows; ++i) s += x[i * cols + j];
        const double mean = s / n;
        double ss = 0.0;
        for (int64_t i = 0; i < rows; ++i) {
            const double d = x[i * cols + j] - mean;
            ss += d * d;
        }
        out[j] = std::sqrt(ss * e);
    }
    return 1;
}

namespace {

// Strict comparison, so a tie keeps the earlier value, and false whenever either side is a NaN.
// The extreme kernels rely on both properties.
template <bool Max>
inline bool beyond(double a, double b) {
    return Max ? a > b : a < b;
}

// v when it is strictly beyond m, else m: a NaN never wins.
template <bool Max>
inline double pick(double v, double m) {
    return beyond<Max>(v, m) ? v : m;
}

template <bool Max>
int32_t colExtreme(const double* x, int64_t rows, int64_t cols, double* out) {
    if (cols <= 0) return 0;
    // Row 0 seeds the running extremes, so x must hold at least one row.
    std::memcpy(out, x, size_t(cols) * sizeof(double));
    bool firstMissing = false;
    for (int64_t j = 0; j < cols && !firstMissing; ++j) firstMissing = colIsMissing(x[j]);
    // With no missing value in the seed row, later ones need no test, since they lose every
    // comparison. A NaN seed could never be beaten, so a single one sends the whole matrix to the
    // flagged path below.
    if (!firstMissing) {
        double* __restrict o = out;
        int64_t i = 1;
        for (; i + 4 <= rows; i += 4) { // four rows a pass, in row order
            const double* __restrict r0 = x + i * cols;
            const double* __restrict r1 = r0 + cols;
            const double* __restrict r2 = r1 + cols;
            const double* __restrict r3 = r2 + cols;
            for (int64_t j = 0; j < cols; ++j) {
                double m = o[j];
                m = pick<Max>(r0[j], m);
                m = pick<Max>(r1[j], m);
                m = pick<Max>(r2[j], m);
                o[j] = pick<Max>(r3[j], m);
            }
        }
        for (; i < rows; ++i) {
            const double* __restrict row = x + i * cols;
            for (int64_t j = 0; j < cols; ++j) o[j] = pick<Max>(row[j], o[j]);
        }
        return 0;
    }
    auto* seen = static_cast<unsigned char*>(std::calloc(size_t(cols), 1));
    if (!seen) return 30;
    for (int64_t i = 0; i < rows; ++i) {
        const double* row = x + i * cols;
        for (int64_t j = 0; j < cols; ++j) {
            const double v = row[j];
            // Until a column has seen an ordinary value, the first one replaces out[j] without a
            // comparison. For the maximum of NaN, 3, 5 the result goes NaN, 3, 5; a later NaN
            // fails the comparison and changes nothing.
            if (seen[j] || colIsMissing(v)) {
                if (beyond<Max>(v, out[j])) out[j] = v;
            } else {
                out[j] = v;
                seen[j] = 1;
            }
        }
    }
    std::free(seen);
    return 0;
}

template <bool Max>
int32_t colExtremeIndex(const double* x, int64_t rows, int64_t cols, double* out, double start) {
    if (cols <= 0) return 0;
    // out holds row numbers, so the running extremes need an array of their own.
    auto* ext = static_cast<double*>(std::malloc(size_t(cols) * sizeof(double)));
    if (!ext) return 30;
    for (int64_t j = 0; j < cols; ++j) {
        out[j] = 1.0;
        ext[j] = start;
    }
    for (int64_t i = 0; i < rows; ++i) {
        const double* row = x + i * cols;
        for (int64_t j = 0; j < cols; ++j)
            if (beyond<Max>(row[j], ext[j])) {
                ext[j] = row[j];
                out[j] = double(i + 1);
            }
    }
    std::free(ext);
    return 0;
}

} // namespace

int32_t colMax(const double* x, int64_t rows, int64_t cols, double* out) { return colExtreme<true>(x, rows, cols, out); }
int32_t colMin(const double* x, int64_t rows, int64_t cols, double* out) { return colExtreme<false>(x, rows, cols, out); }

int32_t colMaxIndex(const double* x, int64_t rows, int64_t cols, double* out, double start) {
    return colExtremeIndex<true>(x, rows, cols, out, start);
}
int32_t colMinIndex(const double* x, int64_t rows, int64_t cols, double* out, double start) {
    return colExtremeIndex<false>(x, rows, cols, out, start);
}

int64_t momentDropMissingRows(const double* src, int64_t rows, int64_t cols, bool complex, double* dst) {
    const size_t rowBytes = size_t(cols) * sizeof(double);
    if (!complex) {
        int64_t kept = 0;
        for (int64_t i = 0; i < rows; ++i) {
            const double* row = src + i * cols;
            bool clean = true;
            for (int64_t j = 0; j < cols && clean; ++j) clean = !colIsMissing(row[j]);
            // kept is at most i, so when dst equals src a write never reaches a row still to be
            // read.
            if (clean) std::memmove(dst + kept++ * cols, row, rowBytes);
        }
        return kept;
    }
    // The flags are needed because the imaginary block starts at row kept of dst, which is known
    // only after the full scan. At least one byte is requested, since a zero-size calloc may
    // return null and would look like a failure.
    auto* bad = static_cast<unsigned char*>(std::calloc(size_t(rows ? rows : 1), 1));
    if (!bad) return -1;
    const double* im = src + rows * cols;
    int64_t kept = 0;
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t j = 0; j < cols && !bad[i]; ++j)
            bad[i] = colIsMissing(src[i * cols + j]) || colIsMissing(im[i * cols + j]);
        if (!bad[i]) ++kept;
    }
    if (kept == rows) {
        // With no row dropped the layout is unchanged, so one move covers both blocks.
        if (dst != src) std::memmove(dst, src, 2 * size_t(rows) * rowBytes);
    } else if (kept > 0) {
        int64_t k = 0; // real parts first: they never overtake the imaginary rows still to be read
        for (int64_t i = 0; i < rows; ++i)
            if (!bad[i]) std::memmove(dst + k++ * cols, src + i * cols, rowBytes);
        k = 0;
        // The imaginary rows close up behind the kept real ones. With 3 rows and the middle one
        // dropped, rows 3 and 5 of src go to rows 2 and 3 of dst.
        for (int64_t i = 0; i < rows; ++i)
            if (!bad[i]) std::memmove(dst + (kept + k++) * cols, im + i * cols, rowBytes);
    }
    std::free(bad);
    return kept;
}

void momentZeroMissing(const double* src, double* dst, uint64_t count, bool complex) {
    if (!complex) {
        for (uint64_t k = 0; k < count; ++k) dst[k] = colIsMissing(src[k]) ? 0.0 : src[k];
        return;
    }
    const double* im = src + count;
    double* dim = dst + count;
    for (uint64_t k = 0; k < count; ++k) {
        // Decided before either part is written, because in place the first store would overwrite
        // the value being tested.
        const bool miss = colIsMissing(src[k]) || colIsMissing(im[k]);
        dst[k] = miss ? 0.0 : src[k];
        dim[k] = miss ? 0.0 : im[k];
    }
}
