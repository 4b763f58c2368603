// Binomial, Poisson and hypergeometric probabilities by Loader's saddle-point terms, and the
// closed-form generalised Pareto and Laplace distributions. Not the cumulative binomial or Poisson.
#include "numeric/dist/distfamilies.h"

#include <cmath>

#include "base/stoppoll.h"
#include "core/trap.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kSqrtTwoPi = 2.5066282746310002;
constexpr double kEps = 2.220446049250313e-16; // relative cut-off of the hypergeometric tail sums

// delta(n) for n = 0 .. 15; delta(0) is taken as 0.
constexpr double kStirlingTable[16] = {
    0.0,
    0.08106146679532726,
    0.0413406959554093,
    0.02767792568499834,
    0.020790672103765093,
    0.016644691189821193,
    0.013876128823070748,
    0.01189670994589177,
    0.010411265261972096,
    0.009255462182712733,
    0.00833056343336287,
    0.007573675487951841,
    0.00694284010720953,
    0.006408994188004207,
    0.0059513701127588475,
    0.005554733551962801,
};
constexpr double kStirlingTableEnd = 16;

// The test for a value that is not finite: exponent bits all ones.
bool notFinite(double v) { return !std::isfinite(v); }

double roundCount(double v) { return std::round(v); } // halves away from zero

} // namespace

double distErrorValue(int32_t code) {
    double d;
    makeErrorCode(&d, code);
    return d;
}

double devianceTerm(double x, double m) {
    if (std::isnan(x)) return x; // the series below only ends when its sum stops changing
    if (std::isnan(m)) return m;
    // Halves: x + m overflows from 9e307, where x and m are still doubles (the same bits below).
    const double h = 0.5 * x + 0.5 * m;
    if (std::fabs(x - m) >= 0.2 * h) return x * std::log(x / m) + m - x;
    const double v = 0.5 * (x - m) / h;
    if (std::isnan(v)) return v; // both infinite
    const double s = (x - m) * v;
    double e = x * v * v * v * 2; // 2 x first would overflow beside a v of 0
    double s1 = s + e / 3;
    if (s1 == s) return s1;
    for (double j = 3;;) {
        e *= v * v;
        j += 2;
        const double next = s1 + e / j;
        if (next == s1 || std::isnan(next)) return next;
        s1 = next;
    }
}

double stirlingError(double n) {
    constexpr double s0 = 1.0 / 12, s1 = 1.0 / 360, s2 = 1.0 / 1260, s3 = 1.0 / 1680, s4 = 1.0 / 1188;
    if (n < 0) return std::nan(""); // outside the domain: no table read below index 0
    if (n < kStirlingTableEnd) return kStirlingTable[int32_t(n)];
    const double u = 1 / (n * n);
    if (n > 500) return (s0 - s1 * u) / n;
    if (n > 80) return (s0 - (s1 - s2 * u) * u) / n;
    if (n > 35) return (s0 - (s1 - (s2 - s3 * u) * u) * u) / n;
    return (s0 - (s1 - (s2 - (s3 - s4 * u) * u) * u) * u) / n;
}

double binomialPmf(double x, double n, double p) {
    if (x < 0 || notFinite(x)) return distErrorValue(DIST_CODE_ARG1);
    if (n < 0 || notFinite(n)) return distErrorValue(DIST_CODE_ARG2);
    if (p < 0 || p > 1 || notFinite(p)) return distErrorValue(DIST_CODE_ARG3);
    x = roundCount(x);
    n = roundCount(n);
    if (p == 0) return x == 0 ? 1 : 0;
    if (p == 1) return x == n ? 1 : 0;
    const double q = 1 - p;
    if (x == 0) return std::exp(n * std::log1p(-p)); // 1 - p would lose the digits of a small p
    if (x == n) return std::exp(n * std::log(p));
    if (x > n) return 0;
    double m = n - x;
    double lc;
    if (m != n) {
        lc = stirlingError(n) - stirlingError(x) - stirlingError(m);
    } else { // x is lost beside n
        lc = -stirlingError(x);
        m = n;
    }
    const double spread = kTwoPi * x * m; // overflows from about 1.7e308 / 2 pi
    const double scale = std::isfinite(spread) ? std::sqrt(n / spread) : std::sqrt(n / m / x) / kSqrtTwoPi;
    return scale * std::exp(lc - devianceTerm(x, n * p) - devianceTerm(m, n * q));
}

double poissonPmf(double x, double lambda) {
    if (std::isnan(x)) return x;
    if (std::isnan(lambda)) return lambda;
    x = roundCount(x);
    if (x < 0) return 0;
    if (lambda == 0) return x == 0 ? 1 : 0;
    if (x == 0) return std::exp(-lambda);
    const double spread = kTwoPi * x; // overflows from about 2.9e307
    const double root = std::isfinite(spread) ? std::sqrt(spread) : kSqrtTwoPi * std::sqrt(x);
    return std::exp(-stirlingError(x) - devianceTerm(x, lambda)) / root;
}

double hypergeoPmf(double x, double bigN, double k, double n) {
    x = roundCount(x);
    bigN = roundCount(bigN);
    k = roundCount(k);
    n = roundCount(n);
    if (x < 0 || notFinite(x)) return distErrorValue(DIST_CODE_ARG1);
    if (bigN < 0 || bigN < k || bigN < n || notFinite(bigN)) return distErrorValue(DIST_CODE_ARG2);
    if (k < 0 || notFinite(k)) return distErrorValue(DIST_CODE_ARG3);
    if (n < 0 || notFinite(n)) return distErrorValue(DIST_CODE_ARG4);
    if (x > k || x > bigN || x > n) return 0;
    if (n == 0 || k == 0) return x == 0 ? 1 : 0;
    const double p0 = n / bigN;
    return binomialPmf(n - x, bigN - k, p0) * binomialPmf(x, k, p0) / binomialPmf(n, bigN, p0);
}

double hypergeoCdf(double x, double bigN, double k, double n) {
    x = roundCount(x);
    bigN = roundCount(bigN);
    k = roundCount(k);
    n = roundCount(n);
    if (x < 0 || notFinite(x)) return distErrorValue(DIST_CODE_ARG1);
    if (bigN < 0 || n > bigN || k > bigN || notFinite(bigN)) return distErrorValue(DIST_CODE_ARG2);
    if (k < 0 || notFinite(k)) return distErrorValue(DIST_CODE_ARG3);
    if (n < 0 || notFinite(n)) return distErrorValue(DIST_CODE_ARG4);
    if (x > k || x > n) return 1;
    const double mode = std::floor((n + 1) * (k + 1) / (bigN + 2));
    if (x < mode) { // lower tail, summed downwards from x
        double f = hypergeoPmf(x, bigN, k, n);
        double sum = f;
        const double low = std::fmax(0, k + n - bigN);
        StopPollSteps poll;
        while (f > sum * kEps) {
            if (poll()) return std::nan(""); // the element loop above asks for the stop
            f = f * (x + bigN - n - k) * x / ((n + 1 - x) * (k + 1 - x));
            sum += f;
            if (x == low) break;
            if (x - 1 == x) return distErrorValue(DIST_CODE_OTHER); // beyond 2^53 counts no longer step
            x -= 1;
        }
        return sum;
    }
    const double top = std::fmin(k, n);
    if (x >= top) return 1;
    double j = x + 1; // upper tail, summed upwards from x + 1
    double f = hypergeoPmf(j, bigN, k, n);
    double sum = f;
    if (!(f > f * kEps)) return 1 - f;
    StopPollSteps poll;
    while (j <= top) {
        if (poll()) return std::nan("");
        f = f * (k - j) * (n - j) / ((j + bigN + 1 - n - k) * (j + 1));
        sum += f;
        if (!(f > sum * kEps)) break;
        if (j + 1 == j) return distErrorValue(DIST_CODE_OTHER);
        j += 1;
    }
    return 1 - sum;
}

double genParetoCdf(double x, double mu, double sigma, double xi) {
    const double z = x - mu;
    if (z == 0) return distErrorValue(DIST_CODE_ARG2);
    if (sigma <= 0) return distErrorValue(DIST_CODE_ARG3);
    if (z < 0) return 0;
    // 1 - (1 + xi z/sigma)^(-1/xi) and 1 - exp(-z/sigma) through log1p and expm1: near xi = 0
    // and near the bottom of the distribution the subtractions would cancel every digit.
    if (xi == 0) return -std::expm1(-z / sigma);
    const double t = xi * z / sigma;
    if (t <= -1) return 1; // at or past the upper end x = mu - sigma/xi when xi < 0
    return -std::expm1(-std::log1p(t) / xi);
}

double laplaceCdf(double x, double mu, double b) {
    if (x > mu) return 1 - 0.5 * std::exp((mu - x) / b);
    return 0.5 * std::exp((x - mu) / b);
}

double laplaceCdfInv(double p, double mu, double b) {
    // ln(1 - 2|p - 0.5|) is ln(2p) below the median and ln(2(1 - p)) above it: 1 - p is exact
    // there, and 2p keeps the digits of a small p that 1 - 2(0.5 - p) loses.
    if (p > 0.5) return mu - b * std::log(2 * (1 - p));
    return mu + b * std::log(2 * p);
}
