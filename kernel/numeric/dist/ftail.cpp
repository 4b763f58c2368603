// F upper tail, and the incomplete beta ratio by approximations and an exact series.
// Not the incomplete gamma and chi-square helpers they call (distcore.h).
#include "numeric/dist/ftail.h"

#include <cmath>
#include <limits>
#include <utility>

#include "numeric/dist/distclamp.h"
#include "numeric/dist/distcore.h"

namespace {

constexpr double F_INVALID = -1;
constexpr double DBL_BIG = 1.7976931348623157e308;
constexpr double INF = std::numeric_limits<double>::infinity();

constexpr double SMALL_PARAM = 60;      // below: chi-square approximation when the other is large
constexpr double LARGE_PARAM = 500;     // above: an approximation instead of the series
constexpr double HUGE_PARAM = 1e40;     // above: the incomplete gamma ratio directly
constexpr double LEADING_TERM_BELOW = 1e-10; // |x a (1 - b) / (a + 1)| below: the leading term suffices

constexpr double FIVE_SIXTHS = 0.8333333333333334;
constexpr double TWO_THIRDS = 0.6666666666666666;
constexpr double ONE_THIRD = 0.3333333333333333;

constexpr double SERIES_X_TOP = 0.9999; // above, with b not whole, the arguments are exchanged
constexpr double SUM_RESCALE_ABOVE = 1e150;
constexpr double SUM_RESCALE = 2e-307;
constexpr double LN_SUM_RESCALE = -708.5030614616061; // ln 2e-307
constexpr double TINY_RESULT = 2.2250738585072014e-308;

// Chi-square approximation for one parameter small and the other large.
double betaChiSquare(double x, double a, double b, int32_t upper) {
    if (a > HUGE_PARAM || b > HUGE_PARAM) {
        const bool swap = a > b;
        const double a1 = swap ? b : a, b1 = swap ? a : b, x1 = swap ? 1 - x : x;
        const int32_t u = ((upper != 0) != swap) ? 1 : 0;
        return gammaIncomplete(x1 * b1, a1, u);
    }
    const double m = std::fmin(a, b), bigM = std::fmax(a, b);
    const double f = m / 2 + bigM - 0.5;
    const double g = a < b ? 2 * f * x / (2 - x) : 2 * f * (1 - x) / (1 + x);
    const double h = std::exp(m * std::log(g) - g - lnGammaStirling(m)) * (2 * g * g - (m - 1) * g - (m * m - 1)) /
                     (24 * f * f);
    if ((upper != 0) == (a >= b)) return chiSquareCdf(2 * g, 2 * m, 0) + h;
    return chiSquareCdf(2 * g, 2 * m, 1) - h;
}

// Peizer-Pratt normal approximation with a cube-root fallback.
double betaNormal(double x, double a, double b, int32_t upper) {
    const int32_t tail = ((upper != 0) != (x > 0.5)) ? 1 : 0;
    if (x > 0.5) {
        std::swap(a, b);
        x = 1 - x;
    }
    const double n = a + b, y = 1 - x;
    const double g1 = peizerPrattG((a - 0.5) / ((n - 1) * x));
    const double g2 = peizerPrattG((b - 0.5) / ((n - 1) * y));
    double z;
    if ((n - 1) * x * y <= 1 || (g1 == -1 && g2 == 0)) {
        const double u = std::exp(std::log(x * b) / 3), v = std::exp(std::log(y * a) / 3);
        z = 3 * ((1 - 1 / (9 * b)) * u - (1 - 1 / (9 * a)) * v) / std::sqrt(v * v / a + u * u / b);
    } else {
        const double t = g1 == -1 ? (g2 + 1) * x / ((n - FIVE_SIXTHS) * x * y)
                                  : ((g2 - g1) * x + g1 + 1) / ((n - FIVE_SIXTHS) * x * y);
        z = std::sqrt(t) * ((n - TWO_THIRDS + 0.02 * (1 / a + 1 / b + 1 / n)) * x - a + ONE_THIRD - 0.02 / a - 0.01 / n);
    }
    return normalCdf(z, tail);
}

} // namespace

double betaIncSeries(double x, double a, double b, int32_t upper) {
    if (x <= 0 || x >= 1) return 0;
    bool swapped = false;
    if (x >= SERIES_X_TOP && b != std::floor(b)) {
        std::swap(a, b);
        x = 1 - x;
        swapped = true;
    }
    const double lnA1 = lnGammaStirling(a + 1);
    const double y = 1 - x;
    double t = 1, s1 = 0, shift = 0;
    for (double d = b - 1; d > 0; d -= 1) {
        const double factor = (d + 1) / (y * (a + d));
        t *= factor;
        const double next = s1 + t;
        const bool settled = next == s1;
        s1 = next;
        if (settled && factor < 1) break;
        if (s1 > SUM_RESCALE_ABOVE) {
            s1 *= SUM_RESCALE;
            t *= SUM_RESCALE;
            shift += LN_SUM_RESCALE;
        }
    }
    double ps = b - std::floor(b);
    if (ps == 0) ps = 1;
    double s2 = 1, term = 1;
    for (double i = 1;; i += 1) {
        term *= x * (i - ps) * (a + i - 1) / (i * (a + i));
        const double next = s2 + term;
        if (next == s2) break;
        s2 = next;
    }
    const double f = s1 <= 0 ? 0
                             : std::exp(std::log(s1) - shift + b * std::log(y) + a * std::log(x) +
                                        lnGammaStirling(a + b) - lnA1 - lnGammaStirling(b + 1));
    const double v = s2 * std::exp(lnGammaStirling(ps + a) - lnGammaStirling(ps) - lnA1 + a * std::log(x)) + a * f;
    double r = (swapped == (upper != 0)) ? v : 1 - v;
    if (r > -DBL_BIG && r < TINY_RESULT) r = 0;
    if (r > 1) r = 1;
    return r;
}

double betaIncApprox(double x, double a, double b, int32_t upper) {
    if (!(x >= 0 && x <= 1) || !(a > 0) || !(b > 0)) return F_INVALID;
    if (x == 0 || x == 1) return upper ? 1 - x : x;
    double r;
    if ((a < SMALL_PARAM && b > LARGE_PARAM) || (a > LARGE_PARAM && b < SMALL_PARAM)) {
        r = betaChiSquare(x, a, b, upper);
    } else if (a > LARGE_PARAM || b > LARGE_PARAM) {
        r = betaNormal(x, a, b, upper);
    } else if (std::fabs(x * a * (1 - b) / (a + 1)) < LEADING_TERM_BELOW) {
        const double lead = std::exp(lnGammaStirling(a + b + 1) + a * std::log(x) - lnGammaStirling(a + 1) -
                                     lnGammaStirling(b + 1) - std::log(a / b + 1));
        r = upper ? 1 - lead : lead;
    } else {
        r = betaIncSeries(x, a, b, upper);
    }
    return distClampProbability(r);
}

double fDistComplement(double x, double n1, double n2) {
    if (std::isnan(x)) return x;
    if (std::isnan(n1)) return n1;
    if (std::isnan(n2)) return n2;
    if (x < 0 || n1 <= 0 || n2 <= 0) return F_INVALID;
    if (x == 0) return 1;
    double r;
    if (n1 == INF) {
        if (n2 == INF) return F_INVALID;
        const double arg = (x < 1 && n2 > x * DBL_BIG) ? INF : n2 / x;
        r = chiSquareCdf(arg, n2, 0);
    } else if (n2 == INF) {
        const double arg = (x > 1 && n1 > DBL_BIG / x) ? INF : x * n1;
        r = chiSquareCdf(arg, n1, 1);
    } else {
        r = betaIncApprox(n2 / (x * n1 + n2), n2 / 2, n1 / 2, 0);
    }
    return distClampProbability(r);
}
