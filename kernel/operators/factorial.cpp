// Factorials by table up to 19! and by a running product beyond, +Inf from 170.5 up.
// Not the gamma function: arguments are taken to the nearest integer, halves upward.
#include "operators/factorial.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr double kTable[FACT_TABLE_LAST + 1] = {
    1.0, 1.0, 2.0, 6.0, 24.0, 120.0, 720.0, 5040.0, 40320.0, 362880.0, 3628800.0, 39916800.0, 479001600.0,
    6227020800.0, 87178291200.0, 1307674368000.0, 20922789888000.0, 355687428096000.0, 6402373705728000.0,
    121645100408832000.0,
};

} // namespace

int32_t vecFactorial(double* x, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const double v = x[i];
        if (std::isnan(v)) continue; // a NaN or missing value passes through unchanged
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        if ((bits >> 63) && (bits << 1)) return 1; // negative, not -0
        if (v >= FACT_INF_FROM) {
            x[i] = std::numeric_limits<double>::infinity();
            continue;
        }
        const double k = std::floor(v + 0.5);
        if (k <= FACT_TABLE_LAST) {
            x[i] = kTable[int32_t(k)];
            continue;
        }
        double f = kTable[FACT_TABLE_LAST];
        for (double j = FACT_TABLE_LAST + 1; j <= k; j += 1.0) f *= j;
        x[i] = f;
    }
    return 0;
}
