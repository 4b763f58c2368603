// F upper tail, and the incomplete beta ratio under it: the TOMS 708 ratio, the incomplete gamma
// limit for a huge parameter. Not the incomplete gamma and chi-square helpers they call (distcore.h).
#include "numeric/dist/ftail.h"

#include <cmath>
#include <limits>

#include "numeric/dist/distclamp.h"
#include "numeric/dist/distcore.h"

namespace {

constexpr double F_INVALID = -1;
constexpr double DBL_BIG = 1.7976931348623157e308;
constexpr double INF = std::numeric_limits<double>::infinity();

constexpr double HUGE_PARAM = 1e40; // above: the incomplete gamma ratio directly

// The limit of the ratio for one parameter beyond HUGE_PARAM: the incomplete gamma ratio.
double betaGammaLimit(double x, double a, double b, int32_t upper) {
    const bool swap = a > b;
    const double a1 = swap ? b : a, b1 = swap ? a : b, x1 = swap ? 1 - x : x;
    const int32_t u = ((upper != 0) != swap) ? 1 : 0;
    return gammaIncomplete(x1 * b1, a1, u);
}

// betaIncomplete with y = 1 - x as the caller has it: for large parameters the ratio leans on the
// digits of a small y, which 1 - x loses.
double betaIncSides(double x, double y, double a, double b, int32_t upper) {
    if (!(x >= 0 && x <= 1) || !(a > 0) || !(b > 0)) return F_INVALID;
    if (x == 0 || x == 1) return upper ? 1 - x : x;
    double r;
    if (a > HUGE_PARAM || b > HUGE_PARAM) {
        r = betaGammaLimit(x, a, b, upper);
    } else {
        double w, w1;
        if (distBetaRatio(a, b, x, y, &w, &w1) != 0) return F_INVALID;
        r = upper ? w1 : w;
    }
    return distClampProbability(r);
}

} // namespace

double betaIncomplete(double x, double a, double b, int32_t upper) { return betaIncSides(x, 1 - x, a, b, upper); }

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
        const double t = x * n1;
        r = betaIncSides(n2 / (t + n2), t / (t + n2), n2 / 2, n1 / 2, 0);
    }
    return distClampProbability(r);
}
