// The Lanczos gamma function, the factorial of the ! operator and the rounded remainder of %.
// Not the log-gamma functions of the distribution cores.
#include "numeric/dist/distfamilies.h"

#include <bit>
#include <cmath>
#include <limits>

#include "values/relclass.h"
#include "numeric/special/gamma.h"

namespace {

constexpr double kFactorials[FACT_TABLE_LAST + 1] = {
    1.0, 1.0, 2.0, 6.0, 24.0, 120.0, 720.0, 5040.0, 40320.0, 362880.0, 3628800.0, 39916800.0, 479001600.0,
    6227020800.0, 87178291200.0, 1307674368000.0, 20922789888000.0, 355687428096000.0, 6402373705728000.0,
    121645100408832000.0,
};

constexpr double kLanczosSplit = 169;       // above, the exponential factor is taken in two halves
constexpr double kGammaOverflow = 171.625; // Gamma overflows a double a little below this
constexpr double kSqrtTwoPi = 2.5066282746310007;

} // namespace

double gammaLanczos(double x, int32_t* error) {
    if (x <= 0) {
        *error = 1;
        return x;
    }
    if (x == 1) return 1;
    if (x > kGammaOverflow) return std::numeric_limits<double>::max();
    const double s = ((((1.000000000190015 + 76.1800917294146 / (x + 1)) - 86.50532032941678 / (x + 2)) +
                       24.01409824083091 / (x + 3)) -
                      1.231739572450155 / (x + 4)) +
                     0.001208650973866179 / (x + 5) - 5.395239384953e-06 / (x + 6);
    const double t = x + 5.5;
    if (x <= kLanczosSplit) return s * std::exp((x + 0.5) * std::log(t) - t) * kSqrtTwoPi / x;
    // (x + 0.5) ln t - t passes the largest exponent before the division by x brings it back.
    const double half = std::pow(t, 0.5 * (x + 0.5));
    const double g = s * kSqrtTwoPi / x * half * (half * std::exp(-t));
    return std::isinf(g) ? std::numeric_limits<double>::max() : g;
}

int32_t factorialInPlace(double* values, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        const double v = values[i];
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        if ((bits >> 63) && !relIsMissing(v) && (bits << 1)) return 1; // negative, not -0, not quiet NaN
        if (std::isnan(v)) continue;
        const double m = std::floor(v + 0.5);
        if (m > FACT_LAST_FINITE) {
            values[i] = std::numeric_limits<double>::infinity();
        } else if (m <= FACT_TABLE_LAST) {
            values[i] = kFactorials[int32_t(m)];
        } else {
            double f = kFactorials[FACT_TABLE_LAST];
            for (double j = FACT_TABLE_LAST + 1; j <= m; j += 1) f *= j;
            values[i] = f;
        }
    }
    return 0;
}

// A half moves up (2.5 gives 3, -2.5 gives -2). x - floor(x) is exact, where x + 0.5 rounds: it
// changed odd integers from 2^52 on and took 0.49999999999999994 to 1. + 0.0: -0 gives +0.
double roundHalfUp(double x) {
    const double down = std::floor(x);
    return x - down >= 0.5 ? down + 1.0 : down + 0.0;
}

double roundedMod(double x, double y) { return roundHalfUp(std::fmod(roundHalfUp(x), roundHalfUp(y))); }
