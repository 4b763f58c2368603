// Log-gamma by Stirling's series, the Peizer-Pratt correction and the incomplete gamma ratio of
// AS 32 with its normal approximation for large shapes. Not the TOMS 654 ratio (distgammaratio.cpp).
#include "numeric/dist/distclamp.h"
#include "numeric/dist/distcore.h"

#include <cmath>
#include <limits>

namespace {

constexpr double HALF_LN_2PI = 0.9189385332046728;
constexpr double AS32_ACCURACY = 2.220446049250313e-16;
constexpr double AS32_RESCALE = 1e150;
constexpr int AS32_MAX_TERMS = 100000; // the fraction converges in far fewer; a guard against rounding cycles
// Results of the functions here are otherwise probabilities or log-gammas of positive x, which do
// not fall below about -0.13, so -1 cannot be mistaken for one.
constexpr double INVALID = -1.0;

} // namespace

double lnGammaStirling(double x) {
    if (x < 0.0) return INVALID;
    if (x == 0.0 || x > 2.55e305) return std::numeric_limits<double>::infinity();
    double b = 0.0;
    // Stirling's series is accurate only for larger x, so x is raised to at least 9 and the
    // factors are divided out. x = 2.5 multiplies 2.5, 3.5, ..., 8.5 and evaluates the series at
    // 9.5.
    if (x < 9.0) {
        double product = 1.0;
        while (x < 9.0) {
            product *= x;
            x += 1.0;
        }
        b = -std::log(product);
    }
    const double d = 1.0 / (x * x);
    const double s =
        ((((-691.0 / 360360.0 * d + 1.0 / 1188.0) * d - 1.0 / 1680.0) * d + 1.0 / 1260.0) * d - 1.0 / 360.0) * d +
        1.0 / 12.0;
    return b + (x - 0.5) * std::log(x) - x + HALF_LN_2PI + s / x;
}

double peizerPrattG(double x) {
    // Without this exit a NaN would reach the series loop, whose equality test would then never
    // end it.
    if (std::isnan(x)) return x;
    // Uses g(1/x) = -g(x), so the rest sees only x up to 1.333.
    if (x > 1.333) return -peizerPrattG(1.0 / x);
    if (x < 1e-19) return 1.0;
    if (x <= 0.75) return (1.0 - x * x + 2.0 * x * std::log(x)) / ((1.0 - x) * (1.0 - x));
    if (x == 1.0) return 0.0;
    const double u = 1.0 - x;
    double power = u, sum = 0.0;
    // Near x = 1 the closed form is 0/0. This series in 1 - x has terms shrinking at least
    // threefold and stops when a term no longer changes the sum.
    for (double k = 2.0;; k += 1.0) {
        const double next = sum + power / (k * (k + 1.0));
        if (next == sum) break;
        sum = next;
        power *= u;
    }
    return 2.0 * sum;
}

// Returns the lower ratio P(p, x), or Q = 1 - P when upper is nonzero.
double gammaIncomplete(double x, double p, int32_t upper) {
    if (p <= 0.0 || x < 0.0) return INVALID;
    if (x == 0.0) return upper ? 1.0 : 0.0;
    // The spread relative to p, about 1/sqrt(p), is below double resolution here, so the ratio is
    // a step at x = p.
    if (p > 1e40) {
        if (x < p) return upper ? 1.0 : 0.0;
        if (x > p) return upper ? 0.0 : 1.0;
        return 0.5;
    }
    if (p > 10000.0) {
        if (x < 1000.0) return upper ? 1.0 : 0.0;
        if (x > 2e40) return upper ? 0.0 : 1.0;
        const double bigX = 2.0 * x, n = 2.0 * p;
        const double z =
            (bigX - n + 2.0 / 3.0 - 0.08 / n) * std::sqrt((1.0 + peizerPrattG((n - 1.0) / bigX)) / (2.0 * bigX));
        return normalCdf(z, upper);
    }
    if (x > 200000.0) return upper ? 0.0 : 1.0;

    double result;
    // The split keeps both methods where they converge quickly. In the series x is at most 1 or
    // below p, so x / r stays under 1.
    if (x > 1.0 && x >= p) {
        // Continued fraction for the upper tail.
        double a = 1.0 - p, b = a + x + 1.0, term = 0.0;
        double pn1 = 1.0, pn2 = x, pn3 = x + 1.0, pn4 = x * b;
        double gin = pn3 / pn4;
        for (int i = 0; i < AS32_MAX_TERMS; ++i) {
            a += 1.0;
            b += 2.0;
            term += 1.0;
            const double an = a * term;
            const double pn5 = b * pn3 - an * pn1;
            const double pn6 = b * pn4 - an * pn2;
            if (pn6 != 0.0) {
                const double rn = pn5 / pn6;
                const double diff = std::fabs(gin - rn);
                // Requires absolute and relative agreement, so a small gin also gets its digits.
                if (diff <= AS32_ACCURACY && diff <= AS32_ACCURACY * rn) break;
                gin = rn;
            }
            pn1 = pn3;
            pn2 = pn4;
            pn3 = pn5;
            pn4 = pn6;
            // Only quotients of these four matter, so a common division prevents overflow without
            // changing them.
            if (std::fabs(pn5) > AS32_RESCALE) {
                pn1 /= AS32_RESCALE;
                pn2 /= AS32_RESCALE;
                pn3 /= AS32_RESCALE;
                pn4 /= AS32_RESCALE;
            }
        }
        // Working in logarithms keeps x^p and the gamma function from overflowing separately.
        const double f = std::exp(p * std::log(x) - x - lnGammaStirling(p));
        result = upper ? f * gin : 1.0 - f * gin;
    } else {
        // Series for the lower tail.
        double sum = 0.0, term = 1.0, r = p;
        while (term > AS32_ACCURACY) {
            r += 1.0;
            term *= x / r;
            sum += term;
        }
        const double f = std::exp(p * std::log(x) - x - lnGammaStirling(p + 1.0));
        // The loop leaves out the leading term 1 of the series, which is added here.
        result = upper ? 1.0 - f * (sum + 1.0) : f * (sum + 1.0);
    }
    return distClampProbability(result);
}

double gammaIncompleteChecked(double x, double p, int32_t upper) {
    if (std::isnan(x)) return x;
    if (std::isnan(p)) return p;
    return gammaIncomplete(x, p, upper);
}
