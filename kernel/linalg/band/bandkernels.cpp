// Band Cholesky factor and the band triangular solves, in double precision without LAPACK.
// Not the argument handling of the built-ins (bandbuiltins.cpp).
#include "linalg/band/bandkernels.h"

#include <algorithm>
#include <cmath>

#include "base/stoppoll.h"

namespace {

constexpr double DET_SCALE = 16.0;        // the mantissa is kept in [1/DET_SCALE, 1)
constexpr int32_t DET_SCALE_POWER = 4;    // log2(DET_SCALE)

// Element A(i, j) of the band, i - k <= j <= i.
inline double at(const double* a, int64_t w, int64_t i, int64_t j) { return a[i * w + (j - i + w - 1)]; }
inline double& at(double* a, int64_t w, int64_t i, int64_t j) { return a[i * w + (j - i + w - 1)]; }

// Counts the steps of a long loop and polls the stop request every STOP_POLL_STEPS of them.
struct StepPoll {
    int64_t steps = 0;
    bool stop(int64_t more) {
        steps += more;
        if (steps < STOP_POLL_STEPS) return false;
        steps = 0;
        return baseStopPoll();
    }
};

} // namespace

int32_t bandCholFactor(const double* C, int64_t n, int64_t w, double* L, double* det) {
    const int64_t k = w - 1;
    double mantissa = 1.0;
    int32_t power = 0;
    StepPoll poll;
    for (int64_t i = 0; i < n; ++i) {
        if (poll.stop(w * w)) return BAND_CHOL_STOPPED;
        const int64_t first = std::max<int64_t>(0, i - k);
        for (int64_t j = first; j <= i; ++j) {
            double s = at(C, w, i, j);
            for (int64_t m = first; m < j; ++m) s -= at(L, w, i, m) * at(L, w, j, m);
            if (j < i) {
                at(L, w, i, j) = s / at(L, w, j, j);
                continue;
            }
            if (s == 0.0) return BAND_CHOL_ZERO_PIVOT;
            if (!(s > 0.0)) return BAND_CHOL_NEGATIVE_PIVOT; // a NaN pivot is no success either
            mantissa *= s;
            while (mantissa >= 1.0) {
                mantissa /= DET_SCALE;
                power += DET_SCALE_POWER;
            }
            while (mantissa < 1.0 / DET_SCALE) {
                mantissa *= DET_SCALE;
                power -= DET_SCALE_POWER;
            }
            at(L, w, i, i) = std::sqrt(s);
        }
    }
    *det = std::ldexp(mantissa, power);
    return BAND_CHOL_OK;
}

void bandCholSolve(double* x, const double* b, const double* L, int64_t n, int64_t w) {
    const int64_t k = w - 1;
    for (int64_t i = 0; i < n; ++i) {
        double s = b[i];
        for (int64_t m = std::max<int64_t>(0, i - k); m < i; ++m) s -= at(L, w, i, m) * x[m];
        x[i] = s / at(L, w, i, i);
    }
    for (int64_t i = n - 1; i >= 0; --i) {
        double s = x[i];
        const int64_t last = std::min<int64_t>(n - 1, i + k);
        for (int64_t m = i + 1; m <= last; ++m) s -= at(L, w, m, i) * x[m];
        x[i] = s / at(L, w, i, i);
    }
}

bool bandLowerSolve(double* B, const double* A, int64_t n, int64_t m, int64_t w) {
    const int64_t k = w - 1;
    StepPoll poll;
    for (int64_t i = 0; i < n; ++i) {
        if (poll.stop(w * m)) return false;
        double* row = B + i * m;
        for (int64_t p = std::max<int64_t>(0, i - k); p < i; ++p) {
            const double a = at(A, w, i, p);
            const double* xp = B + p * m;
            for (int64_t c = 0; c < m; ++c) row[c] -= a * xp[c];
        }
        const double d = at(A, w, i, i);
        for (int64_t c = 0; c < m; ++c) row[c] /= d;
    }
    return true;
}
