// Small dense helpers: square transpose in place, identity fill, sign flip of nonzeros, safe modulus.
// Not the split-complex vector kernels (cplxvec.cpp).
#include "numeric/dense/densehelpers.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/mattranspose.h"
#include "numeric/dense/panelfactor.h"

// Element-wise helpers on row-order doubles, plus a long transpose that can be stopped.
// complexModulus tries the plain root first and falls back on hypotSafe, which scales by the
// larger part. matTransposePolled splits the rows into bands, polls before each and waits for a
// band's tasks to end, so none is still writing when it returns.
constexpr uint64_t DBL_SIGN_BIT = 0x8000000000000000ull;

void matTransposeSquareInPlace(double* A, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) std::swap(A[i * n + j], A[j * n + i]);
}

void matSetIdentity(double* A, int64_t n) {
    if (n < 1) return;
    std::memset(A, 0, sizeof(double) * size_t(n) * size_t(n));
    for (int64_t i = 0; i < n; ++i) A[i * n + i] = 1.0;
}

void vecNegateNonzero(double* x, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        uint64_t bits = std::bit_cast<uint64_t>(x[i]);
        if (bits & ~DBL_SIGN_BIT) x[i] = std::bit_cast<double>(bits ^ DBL_SIGN_BIT);
    }
}

double hypotSafe(double a, double b) {
    a = std::fabs(a);
    b = std::fabs(b);
    if (b > a) std::swap(a, b);
    // Also covers two zeros, where b / a would be NaN.
    if (b == 0.0) return a;
    // With the larger part outside the root, r is at most 1 and its square cannot overflow: 3e200
    // and 4e200 give r = 0.75 and 4e200 * 1.25 = 5e200.
    double r = b / a;
    return a * std::sqrt(1.0 + r * r);
}

double complexModulus(double re, double im) {
    const double s = re * re + im * im;
    if (s >= DBL_MIN && s <= DBL_MAX) return std::sqrt(s);
    if (std::isinf(re) || std::isinf(im)) return INFINITY; // hypotSafe's inf / inf would be NaN
    return hypotSafe(re, im);
}

namespace {
constexpr uint64_t POLL_ELEMENTS = uint64_t(1) << 22; // elements between polls (milliseconds of copying)
constexpr uint64_t TILE_ELEMENTS = uint64_t(1) << 16; // elements of one task of a band
} // namespace

bool matTransposePolled(const void* src, uint64_t rows, uint64_t cols, void* dst) {
    if (rows == 1 || cols == 1) { // the same order: a copy
        const uint64_t n = rows * cols;
        for (uint64_t i = 0; i < n; i += POLL_ELEMENTS) {
            if (panelPollNow()) return false;
            std::memcpy(static_cast<double*>(dst) + i, static_cast<const double*>(src) + i,
                        size_t(std::min(POLL_ELEMENTS, n - i)) * sizeof(double));
        }
        return true;
    }
    // At 1000 columns a band is 4194 rows and the task grain 65. Rows longer than POLL_ELEMENTS
    // still make a band of one, so the loop moves on.
    const uint64_t band = std::max<uint64_t>(POLL_ELEMENTS / cols, 1);
    const uint64_t tile = std::max<uint64_t>(TILE_ELEMENTS / cols, 1);
    for (uint64_t i = 0; i < rows; i += band) {
        if (panelPollNow()) return false;
        const uint64_t end = std::min(rows, i + band);
        tbb::parallel_for(tbb::blocked_range<uint64_t>(i, end, tile), [&](const tbb::blocked_range<uint64_t>& r) {
            matTransposeRows(src, rows, cols, dst, r.begin(), r.end());
        });
    }
    return true;
}
