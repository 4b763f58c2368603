// Binomial, negative binomial and Poisson distribution functions over the beta and gamma ratios,
// and their integer quantiles by bisection. Not the probabilities of single counts.
#include "numeric/dist/distfamilies.h"

#include <cmath>

#include "numeric/dist/distcore.h"

namespace {

constexpr double kSumTolerance = 3 * 2.220446e-16; // p + (1 - p) must give 1 within this
constexpr double kQuantileTop = 0.999999999999999;  // above, the quantiles answer at once

// Ends of the integer bisection are 64-bit and stay below this, so that lo + hi fits.
constexpr double kCountLimit = 2305843009213693952.0; // 2^61

using CountKernel = double (*)(double s, double a, double b);

bool isCode(double v) { return std::isnan(v); }

// The bisection shared by the integer quantiles: the last probe, or the kernel's error code. An
// upper end whose probability falls short of q (the formula of an end can) is doubled until it
// does not, so the search never ends on an end it has not checked.
double bisect(CountKernel kernel, double q, double a, double b, double hiEnd, double firstMid) {
    int64_t lo = 0;
    int64_t hi = hiEnd <= kCountLimit ? int64_t(hiEnd) : int64_t(kCountLimit);
    int64_t mid = firstMid <= kCountLimit ? int64_t(firstMid) : hi;
    bool hiChecked = false; // kernel(hi) >= q is known
    for (;;) {
        while (lo < hi) {
            const double p = kernel(double(mid), a, b);
            if (isCode(p)) return p;
            if (q > p) {
                lo = mid + 1;
            } else if (q < p) {
                hi = mid;
                hiChecked = true;
            } else {
                return double(mid);
            }
            mid = (lo + hi) / 2;
        }
        if (hiChecked) return double(mid);
        if (lo > hi) hi = lo; // a first probe beyond the end fell short of q
        const double p = kernel(double(hi), a, b);
        if (isCode(p)) return p;
        if (!(q > p)) return double(hi);
        if (double(hi) >= kCountLimit) return distErrorValue(DIST_CODE_OTHER);
        lo = hi + 1;
        hi = double(hi) * 2 < kCountLimit ? hi * 2 : int64_t(kCountLimit);
        mid = (lo + hi) / 2;
    }
}

} // namespace

double binomialCdf(double s, double n, double p) {
    if (std::isnan(s)) return s;
    if (std::isnan(n)) return n;
    if (std::isnan(p)) return p;
    s = std::floor(s);
    if (n <= 0 || std::isinf(n)) return distErrorValue(DIST_CODE_ARG2);
    if (s < 0 || s > n) return distErrorValue(DIST_CODE_ARG1);
    if (p < 0 || p > 1) return distErrorValue(DIST_CODE_ARG3);
    const double q = 1 - p;
    if (q < 0 || q > 1 || std::fabs(p + q - 1) > kSumTolerance) return distErrorValue(DIST_CODE_OTHER);
    if (s >= n || p <= 0) return 1;
    if (q <= 0) return 0;
    double w, w1;
    if (distBetaRatio(s + 1, n - s, p, q, &w, &w1) != 0 || std::isnan(w1)) return distErrorValue(DIST_CODE_OTHER);
    return w1;
}

double binomialCdfInv(double q, double n, double p) {
    if (std::isnan(q)) return q;
    if (std::isnan(n)) return n;
    if (std::isnan(p)) return p;
    if (q > kQuantileTop) return n;
    if (q < 0) return distErrorValue(DIST_CODE_ARG1);
    if (n <= 0 || std::isinf(n)) return distErrorValue(DIST_CODE_ARG2); // no count to give
    if (p < 0 || p > 1) return distErrorValue(DIST_CODE_ARG3);
    const double hi = std::trunc(n);
    const double mid = std::trunc(n * p);
    if (hi <= 0) return mid;
    return bisect(binomialCdf, q, n, p, hi, mid);
}

double negBinomialCdf(double s, double r, double p) {
    if (std::isnan(s)) return s;
    if (std::isnan(r)) return r;
    if (std::isnan(p)) return p;
    if (s < 0) return distErrorValue(DIST_CODE_ARG1);
    if (r < 0 || std::isinf(r)) return distErrorValue(DIST_CODE_ARG2);
    if (p < 0 || p > 1) return distErrorValue(DIST_CODE_ARG3);
    const double q = 1 - p;
    if (q < 0 || q > 1 || std::fabs(p + q - 1) > kSumTolerance) return distErrorValue(DIST_CODE_OTHER);
    if (p <= 0) return 0;
    if (q <= 0) return 1;
    double w, w1;
    if (distBetaRatio(r, s + 1, p, q, &w, &w1) != 0 || std::isnan(w)) return distErrorValue(DIST_CODE_OTHER);
    return w;
}

double negBinomialCdfInv(double q, double r, double p) {
    if (std::isnan(q)) return q;
    if (std::isnan(r)) return r;
    if (std::isnan(p)) return p;
    if (q > kQuantileTop) return r;
    if (q < 0) return distErrorValue(DIST_CODE_ARG1);
    if (r < 0 || std::isinf(r)) return distErrorValue(DIST_CODE_ARG2);
    if (p < 0 || p > 1) return distErrorValue(DIST_CODE_ARG3);
    const double d = std::trunc((1 - p) * r);
    const double hi = std::trunc((8 * std::sqrt(d) + d) * (4 / p) + 4);
    const double mid = std::trunc(r * p);
    if (!(hi > 0) || std::isinf(hi)) return mid; // p = 0: no finite upper end
    return bisect(negBinomialCdf, q, r, p, hi, mid);
}

double poissonCdf(double s, double lambda) {
    if (std::isnan(s)) return s;
    if (std::isnan(lambda)) return lambda;
    s = std::floor(s);
    if (s < 0) return distErrorValue(DIST_CODE_ARG1);
    if (lambda < 0 || std::isinf(lambda)) return distErrorValue(DIST_CODE_ARG2);
    if (lambda == 0) return 1;
    double p, q;
    distGammaRatio(s + 1, lambda, &p, &q);
    if (p == 2 || std::isnan(q)) return distErrorValue(DIST_CODE_OTHER);
    return q;
}

namespace {

double poissonCdfArgs(double s, double lambda, double) { return poissonCdf(s, lambda); }

} // namespace

double poissonCdfInv(double q, double lambda) {
    if (std::isnan(q)) return q;
    if (std::isnan(lambda)) return lambda;
    if (q < 0 || q > kQuantileTop) return distErrorValue(DIST_CODE_ARG1);
    if (lambda < 0 || std::isinf(lambda)) return distErrorValue(DIST_CODE_ARG2);
    if (lambda == 0) return 0; // all mass at 0
    const double hi = std::trunc((8 * std::sqrt(lambda) + lambda + 4 / lambda + 1) * 1.5);
    const double mid = std::floor(std::fmin(hi, kCountLimit) / 2);
    if (hi <= 0) return mid;
    return bisect(poissonCdfArgs, q, lambda, 0, hi, mid);
}
