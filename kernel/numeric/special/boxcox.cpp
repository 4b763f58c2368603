// The Box-Cox transform of one element: closed forms, the series where it converges to full
// precision, expm1 near 0 and the power elsewhere.
#include "numeric/special/boxcox.h"

#include <cmath>
#include <numbers>

#include "values/valuecell.h"

namespace {
constexpr double BOXCOX_TERM_FLOOR = 1e-18; // a smaller term ends the series
constexpr int BOXCOX_MAX_TERMS = 99;
// The series keeps full precision for |lambda ln x| up to 1 (its alternating terms cancel little)
// and |ln x| from 2^-6 on (its term floor is absolute).
constexpr double BOXCOX_SERIES_MAX_Z = 1.0;
constexpr double BOXCOX_SERIES_MIN_LOG = 0x1p-6;
} // namespace

double boxcoxValue(double x, double lambda) {
    if (std::isnan(x) || std::isnan(lambda) || x <= 0.0) return missingValue();
    if (x == 1.0) return 0.0;
    if (lambda == 1.0) return x - 1.0;
    const double lx = std::log(x);
    if (lambda == 0.0) return lx;
    const double z = lambda * lx;
    if (std::fabs(lambda) <= 1.0 && std::fabs(z) <= BOXCOX_SERIES_MAX_Z && std::fabs(lx) >= BOXCOX_SERIES_MIN_LOG) {
        // (x^l - 1)/l = sum over k >= 1 of l^(k-1) (ln x)^k / k!
        double term = lx, sum = 0.0;
        for (int k = 1; k <= BOXCOX_MAX_TERMS && std::fabs(term) >= BOXCOX_TERM_FLOOR; ++k) {
            sum += term;
            term *= lambda * lx / double(k + 1);
        }
        return sum;
    }
    // x^l within a factor 2 of 1: expm1 keeps the digits that x^l - 1 would cancel.
    if (std::fabs(z) < std::numbers::ln2) return std::expm1(z) / lambda;
    const double p = std::pow(x, lambda);
    if (std::isfinite(p)) return (p - 1.0) / lambda;
    // x^l beyond the doubles, its quotient by l perhaps not: the 1 is lost beside it.
    return std::copysign(std::exp(z - std::log(std::fabs(lambda))), lambda);
}
