// The Box-Cox transform of one element: closed forms, and a series for 0 < |lambda| < 1.
#include "numeric/special/boxcox.h"

#include <cmath>

#include "values/valuecell.h"

namespace {
constexpr double BOXCOX_TERM_FLOOR = 1e-18; // a smaller term ends the series
constexpr int BOXCOX_MAX_TERMS = 99;
} // namespace

double boxcoxValue(double x, double lambda) {
    if (std::isnan(x) || std::isnan(lambda) || x <= 0.0) return missingValue();
    if (x == 1.0) return 0.0;
    if (std::fabs(lambda) > 1.0) return (std::exp(lambda * std::log(x)) - 1.0) / lambda;
    if (lambda == 1.0) return x - 1.0;
    const double lx = std::log(x);
    if (lambda == 0.0) return lx;
    // (x^l - 1)/l = sum over k >= 1 of l^(k-1) (ln x)^k / k!
    double term = lx, sum = 0.0;
    for (int k = 1; k <= BOXCOX_MAX_TERMS && std::fabs(term) >= BOXCOX_TERM_FLOOR; ++k) {
        sum += term;
        term *= lambda * lx / double(k + 1);
    }
    return sum;
}
