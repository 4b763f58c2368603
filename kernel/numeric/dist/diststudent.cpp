// Student's t (Hill's algorithms 395 and 396), the non-central t (Lenth's series) and the
// non-central chi-square (Ding's series, a Poisson mixture for large arguments) with its quantile.
#include "numeric/dist/distfamilies.h"

#include <cmath>

#include "numeric/dist/distcore.h"
#include "values/relclass.h"

namespace {

constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kInvSqrtTwoPi = 0.3989422804014327;
constexpr double kPi = 3.141592653589793;
constexpr double kTinyProbability = 2.3e-308;
constexpr double kTHuge = 1.3e154;  // P(T > t) is 0 beyond
constexpr double kNuNormal = 1e33;  // degrees of freedom taken as infinite
constexpr int32_t kRefineSteps = 5; // Newton-type steps of the t quantile
// Degrees of freedom beyond which the non-central t takes its normal approximation: Lenth's
// recurrences lose digits with nu (1e-11 at 1e6), the approximation gains them (1e-12 at 1e5).
constexpr double kTncNormalNu = 1e5;
// Half the non-centrality d^2 beyond which the Poisson mixture of the non-central chi-square
// would take too many terms to finish: such an argument gets the no-convergence code.
constexpr double kChincMaxNoncentrality = 1e8;
// Poisson weights this many standard deviations below the mean underflow to exactly 0.
constexpr double kPoissonNegligible = 40;

// P(T > t) for t >= 0 by Hill's exact sum (integer nu).
double tExactSum(double q, double nu) {
    const double e = 1 + q / nu;
    double x, f, g, m;
    if (nu < 30 && q <= 9) {
        x = std::sqrt(q / nu);
        f = nu == 1 ? 0 : x;
        g = 1;
        m = nu;
    } else {
        double s = std::sqrt(e);
        double l = s * nu;
        for (double k = 0;;) {
            k += 2;
            l = l * (k - 1) / (e * k);
            const double next = s + l / (nu + k);
            if (next == s) break;
            s = next;
        }
        x = 0;
        g = 0;
        f = -s;
        m = nu + 2;
    }
    for (m -= 2; m > 1; m -= 2) f = (m - 1) / (e * m) * f + x;
    f = m == 0 ? f / std::sqrt(e) : (std::atan(x) + f / e) * kTwoOverPi;
    return (g - f) / 2;
}

// P(T > t) for t >= 0 by Hill's normal expansion.
double tNormalExpansion(double q, double nu) {
    const double f = (nu - 0.5) * distLog1pSeries(q / nu);
    const double z = std::sqrt(f);
    const double l = 48 * (nu - 0.5) * (nu - 0.5);
    const double h1 =
        f * ((((((((0.265974025974026 * f + 5.449696969696969) * f + 122.20294372294373) * f + 2354.72987012987) * f +
                 37625.009025974025) *
                    f +
                486996.1392857143) *
                   f +
               4960870.65) *
                  f +
              37978595.55) *
                 f +
             201505390.875);
    const double h2 = (h1 + 622437908.625) / l +
                      (((((((-0.2742857142857143 * f - 4.499047619047619) * f - 78.45142857142856) * f -
                           1118.7107142857142) *
                              f -
                          12387.6) *
                             f -
                         101024.55) *
                            f -
                        559494) *
                           f -
                       1764959.625);
    const double h3 = h2 / l + (((((0.3047619047619048 * f + 3.7523809523809524) * f + 46.67142857142857) * f + 427.5) *
                                     f +
                                 2587.5) *
                                    f +
                                8518.5);
    const double w = (((h3 / l + (((-0.4 * f - 3.3) * f - 24) * f - 85.5)) / l + (f + 3)) / l + 1) * z;
    return normalCdf(-w, 0);
}

// (nu + 1) ln(1 + x) for the density of the t quantile's refinement.
double tLogTerm(double e, double x, double nu) {
    if (e < 1e-10) return 0;
    if (e > 1e154) return 1e308;
    if (x > 0.2085) return (nu + 1) * std::log(1 + x);
    double sum = x, term = x;
    for (double k = 1;;) {
        term = -term * x;
        k += 1;
        const double next = sum + term / k;
        if (next == sum) break;
        sum = next;
    }
    return (nu + 1) * sum;
}

// The t density at e, with u = (nu + 1) ln(1 + e^2/nu).
double tDensity(double u, double nu) {
    if (u > 1403) return kTinyProbability;
    double w = 1, a = nu;
    for (; a < 15.5; a += 2) w *= a / (a + 1);
    const double c = (0.25 / (a - 0.5)) * (0.25 / (a - 0.5));
    const double s =
        c * (1 + c * (-9.5 + c * (315.5 + c * (-21789.625 + c * (2561472.875 + c * (-458425118.4375 +
                                                                                     c * (116161884653.4375 +
                                                                                          c * (-39591727201318.48 +
                                                                                               c * 17470775766928030.0))))))));
    const double lead = (nu + 1 == nu) ? kInvSqrtTwoPi : kInvSqrtTwoPi * std::sqrt((a - 0.5) / nu) * w * (s + 1);
    return lead * std::exp(-u / 2);
}

// The normal-start threshold of Hill's quantile for nu <= 200.
double tNormalStartBelow200(double nu) {
    if (nu <= 2) return 0.256;
    if (nu <= 2.8) return 0.758 - 0.25 * nu;
    if (nu <= 3.3) return (0.1521624 * nu - 1.00951) * nu + 1.692104;
    if (nu <= 27) return std::exp((-0.009470087 * nu - 1.058909) * nu - 0.7616062);
    if (nu <= 675) return std::exp(-1.034628 * nu - 6.804558);
    return 5.55e-307;
}

// Hill's starting value for the upper-tail quantile at d < 0.5, nu other than 1 and 2.
double tQuantileStart(double d, double nu) {
    const double g = 1 / (nu - 0.5);
    if (nu > 1e7) {
        const double z = normalQuantile(d);
        const double gg = z * z * g;
        return std::sqrt(nu * gg * (1 + gg / 2));
    }
    double h = std::sqrt(g * kPi / 2);
    const double l = 48 / (g * g);
    const double m = 96.36 - 16 * g - 98 * g * g + 20700 * g * g * g / l;
    h = nu * h * (1 + (94.5 / (l + m) - 3) / l);
    const double o = std::pow(2 * d * h, 1 / nu);
    const double r = o <= 1e-150 ? kTinyProbability : o * o;
    const bool normalStart = nu > 200 ? r - g > 0.12 : d > tNormalStartBelow200(nu);
    if (normalStart) {
        const double z = normalQuantile(d);
        const double u = z * z;
        double c = m;
        if (nu < 5) c += 0.3 * (nu - 4.5) * (z + 0.6);
        const double y =
            (((((0.4 * u + 6.3) * u + 36) * u + 94.5) / ((((0.05 * h * z - 5) * z - 7) * z - 2) * z + c + l) - (u + 3)) /
                 l +
             1) *
            z;
        double v = y * y * g;
        v = v < 0.001 ? v * (1 + v / 2) : std::exp(v) - 1;
        return std::sqrt(nu * v);
    }
    if (o < 1e-100) return std::sqrt(nu) / o;
    const double f1 = nu + 1;
    return std::sqrt(
        nu * (((1 / ((((nu + 6) / (nu * r) - 0.822 - 0.089 * h) * 3 * (nu + 2))) + 0.5 / (nu + 4)) * r - 1) * f1 /
                  (nu + 2) +
              1 / r));
}

struct ChincTarget {
    double nu, d, p;
};

double chincMinusTarget(double x, const void* context) {
    const ChincTarget* t = static_cast<const ChincTarget*>(context);
    return chincCdf(x, t->nu, t->d) - t->p;
}

} // namespace

double tCdfUpper(double t, double nu) {
    if (std::isnan(t)) return t;
    if (std::isnan(nu)) return nu;
    if (nu <= 0) return T_CDF_FAILED;
    const bool negative = t < 0;
    t = std::fabs(t);
    double result;
    if (t > kTHuge) {
        result = 0;
    } else if (nu > kNuNormal) {
        result = normalCdf(t, 1);
    } else {
        const double q = t * t;
        const bool integer = nu == std::floor(nu);
        const bool far = q > 0.3 * nu;
        if (integer && (nu < 30 || (nu < 100 && far))) {
            result = tExactSum(q, nu);
        } else if ((!integer && (nu < 30 || (nu < 200 && far))) || (nu >= 100 && nu < 200 && far)) {
            const double y = nu / (nu + q);
            result = y < 0.5 ? 0.5 * betaCdf(y, nu / 2, 0.5) : betaCdf(0.5 * (1 - std::sqrt(q / (nu + q))), nu / 2, nu / 2);
            if (result < 0) return T_CDF_FAILED; // no probability to flip
        } else {
            result = tNormalExpansion(q, nu);
        }
    }
    return negative ? 1 - result : result;
}

double tCdfUpperInv(double p, double nu) {
    if (relIsMissing(p)) return p;
    if (relIsMissing(nu)) return nu;
    double d, sign;
    if (p > 0.5) {
        d = p == 1 ? 1e-16 : 1 - p;
        sign = -1;
    } else {
        d = p < kTinyProbability ? kTinyProbability : p;
        sign = 1;
    }
    if (std::isinf(nu)) return -sign * normalQuantile(d); // the normal distribution
    if (nu == 1) return sign / std::tan(kPi * d);
    if (nu == 2) return sign * std::sqrt(1 / (2 * d * (1 - d)) - 2);
    if (d == 0.5) return 0;
    double e = tQuantileStart(d, nu);
    if (d > 2e-290) {
        double h = tCdfUpper(e, nu) - d;
        double h0 = 1.000000001 * h;
        for (int32_t step = 0; step < kRefineSteps && std::fabs(h) < std::fabs(h0) && std::fabs(h) / d > 1e-15; ++step) {
            e = std::fabs(e);
            const double x = e * e / nu;
            const double density = tDensity(tLogTerm(e, x, nu), nu);
            if (density < 2.31e-308) break;
            const double s = h / density;
            const double c1 = (1 + 1 / nu) * e / (1 + x);
            if (std::fabs(s) < 1e100 && e < 1e154) {
                e = e + (((2 * c1 + (1 - x) / (1 + x) / e) * s / 3 + 1) * c1 * s / 2 + 1) * s;
            } else if (std::fabs(s) < 2e154 && e < 1e154) {
                e = e + (c1 * s / 2 + 1) * s;
            } else {
                e = e + s;
            }
            h0 = h;
            h = tCdfUpper(e, nu) - d;
        }
    }
    return sign * e;
}

double tncCdf(double t, double nu, double delta) {
    if (std::isnan(t)) return t;
    if (std::isnan(nu)) return nu;
    if (std::isnan(delta)) return delta;
    if (nu < 0 || std::isinf(nu)) return distErrorValue(DIST_CODE_ARG2);
    if (std::isinf(t)) return t > 0 ? 1 : 0; // the limits, which the sums below only approach
    double tt = t, del = delta;
    bool negdel = false;
    if (!(t > 0)) {
        tt = -t;
        del = -delta;
        negdel = true;
        if (t == 0) return normalCdfClamped(-delta, 0);
        if (delta > 40) return 0;
    }
    if (std::fabs(delta) > 37.6 || nu > kTncNormalNu) {
        const double s = 1 / (4 * nu);
        const double z = std::isinf(tt * tt) ? ((1 - s) - del / tt) / std::sqrt(1 / tt / tt + 2 * s)
                                             : ((1 - s) * tt - del) / std::sqrt(1 + 2 * tt * tt * s);
        return normalCdfClamped(z, negdel ? 1 : 0);
    }
    double sum = 0;
    // x = t^2/(t^2 + nu) and y = nu/(t^2 + nu), 1 - x without its rounding (large nu leaves x near
    // 0); where t^2 overflows, the same fractions divided through by t^2, and ln y from ln |t|.
    const bool hugeT = std::isinf(t * t);
    const double v = hugeT ? nu / tt / tt : 0;
    const double x = hugeT ? 1 / (1 + v) : t * t / (t * t + nu);
    const double y = hugeT ? v / (1 + v) : nu / (t * t + nu);
    if (x > 0) {
        const double lambda = del * del;
        double p = 0.5 * std::exp(-lambda / 2);
        double q = 0.7978845608028654 * p * del;
        double s = 0.5 - p;
        double a = 0.5;
        const double b = nu / 2;
        const double logY = hugeT ? std::log(nu) - 2 * std::log(tt) : std::log(y);
        const double logR = b == 0 ? 0 : b * logY; // r = (1 - x)^b
        const double r = std::exp(logR);
        // ln Gamma(b) - ln Gamma(b + 1/2): for large b the difference of the two logarithms loses
        // the digits of their size, the ratio form keeps them
        const double lnRatio = b >= 8 ? distLnGammaRatio(0.5, b) : lnGammaStirling(b) - lnGammaStirling(b + 0.5);
        const double beta = 0.5723649429247001 + lnRatio;
        double xodd, w1;
        if (distBetaRatio(0.5, b, x, y, &xodd, &w1) != 0) return distErrorValue(DIST_CODE_OTHER);
        double godd = 2 * r * std::exp(0.5 * std::log(x) - beta);
        double xeven = -std::expm1(logR); // 1 - r
        double geven = b * x * r;
        sum = p * xodd + q * xeven;
        for (int32_t n = 1;;) {
            a += 1;
            xodd -= godd;
            xeven -= geven;
            godd *= x * (a + b - 1) / a;
            geven *= x * (a + b - 0.5) / (a + 0.5);
            p *= lambda / (2 * n);
            q *= lambda / (2 * n + 1);
            s -= p;
            if (s < -1e-10) return distErrorValue(DIST_CODE_OTHER);
            sum += p * xodd + q * xeven;
            const double err = std::fabs(2 * s * (xodd - godd));
            if (err <= 1e-15) break;
            if (++n >= 1000) {
                if (err > 0.01) return distErrorValue(DIST_CODE_OTHER);
                break;
            }
        }
    }
    double result = sum + normalCdfClamped(del, 1);
    if (negdel) result = 1 - result;
    if (result < 0) return 0;
    if (result > 1) return 1;
    return result;
}

namespace {

// Ding's series; the code for no convergence.
double chincSum(double x, double nu, double d) {
    const double eps = d * d / 2;
    const double xi = x / 2;
    double u = std::exp(-eps);
    double v = u;
    double t = std::exp((nu / 2) * std::log(xi) - xi - lnGammaStirling(nu / 2 + 1));
    double sum = v * t;
    for (double j = 1;; j += 1) {
        if (nu + 2 * j > x) {
            const double bound = t * x / (nu + 2 * j - x);
            // relative to the sum, so a lower tail far below 1e-15 is summed to its own precision
            const double tol = 1e-15 * sum;
            if (!(bound > tol && j < 10000)) return bound <= tol ? sum : distErrorValue(DIST_CODE_OTHER);
        }
        u *= eps / j;
        v += u;
        t *= x / (nu + 2 * j);
        sum += v * t;
    }
}

// The Poisson mixture of incomplete gamma ratios for large x or d.
double chincMixture(double x, double nu, double d) {
    const double eps = d * d / 2;
    const double xi = x / 2;
    // the lower ratio itself, not 1 - Q, so a lower tail far below 1e-16 keeps its digits
    const auto lower = [&](double j) {
        double p = 0, q = 0;
        distGammaRatio((nu + 2 * j) / 2, xi, &p, &q);
        return p;
    };
    const auto weight = [&](double j) { return std::exp(j * std::log(eps) - lnGammaStirling(j + 1) - eps); };
    double sum = 0;
    if (eps < 700) sum = lower(0) * std::exp(-eps);
    double j = 1;
    if (eps > 1) {
        // the terms before the start add exactly 0: their weights underflow
        j = std::fmax(1, std::floor(eps - kPoissonNegligible * std::sqrt(eps)));
        for (; j < eps; j += 1) sum += lower(j) * weight(j);
    }
    for (;; j += 1) {
        const double term = lower(j) * weight(j);
        sum += term;
        if (!(term > 1e-15 * sum)) break;
    }
    return sum;
}

} // namespace

double chincCdf(double x, double nu, double d) {
    if (std::isnan(x)) return x;
    if (std::isnan(nu)) return nu;
    if (std::isnan(d)) return d;
    if (x < 0) return distErrorValue(DIST_CODE_ARG1);
    if (nu <= 0 || std::isinf(nu)) return distErrorValue(DIST_CODE_ARG2);
    if (d < 0 || std::isinf(d)) return distErrorValue(DIST_CODE_ARG3);
    if (d * d / 2 > kChincMaxNoncentrality) return distErrorValue(DIST_CODE_OTHER);
    if (x == 0) return 0;
    if (x > 1400 || d > 35) return chincMixture(x, nu, d);
    return chincSum(x, nu, d);
}

double chincCdfInv(double p, double nu, double d) {
    if (std::isnan(p)) return p;
    if (std::isnan(nu)) return nu;
    if (std::isnan(d)) return d;
    if (p < 0 || p > 0.9999999999999999) return distErrorValue(DIST_CODE_ARG1);
    if (nu <= 0 || std::isinf(nu)) return distErrorValue(DIST_CODE_ARG2);
    if (d < 0 || std::isinf(d)) return distErrorValue(DIST_CODE_ARG3);
    const ChincTarget target{nu, std::fabs(d), p};
    double x;
    if (distPositiveQuantileRun(chincMinusTarget, &target, &x) != DIST_ROOT_FOUND) return CHINC_INV_NO_ROOT;
    return x;
}
