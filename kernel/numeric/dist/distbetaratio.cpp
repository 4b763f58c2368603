// Regularised incomplete beta ratio I_x(a, b) and its complement after DiDonato and Morris
// (TOMS 708): the branch selection, its series, fractions and expansions, and the beta kernel.
#include "numeric/dist/distcore.h"

#include <cmath>

namespace {

// Evaluates I_x(a, b) and 1 - I_x(a, b) as a pair: one is computed by a series, recurrence,
// continued fraction or expansion, the other is its complement to 1. distBetaRatio settles NaN,
// range and endpoint cases, may exchange (a, x) with (b, y), chooses the method by the size of the
// parameters, and undoes the exchange at the end. Where two methods are chained, the upward shift
// runs first and the next one adds to its result. The methods keep no state between calls, and x
// and y are passed together so that neither loses digits near 1.
constexpr double EPS = 1e-15;                // working precision of the ratio
constexpr double INV_SQRT_2PI = 0.398942280401433;
constexpr double EULER_GAMMA = 0.577215664901533;
constexpr double EXP_ARG_MIN = -708.0;       // below this e^t underflows
constexpr int32_t SCALE_MU = 708;            // e^(-708) scaling of the shifted sums
constexpr int LARGE_A_TERMS = 30;            // terms of the large-a expansion at most
// The loop takes n and n + 1 in one pass, so the last pass writes index 21 of the one-based
// coefficients; hence the arrays of this size plus 1.
constexpr int ASYMPTOTIC_TERMS = 20;         // indices of the large a, b expansion (even)
constexpr int MAX_ITERATIONS = 1000000;      // guard only: the series and fractions converge far sooner

// 1/Gamma(1 + apb) in the published split: through gam1(apb - 1) above 1.
double invGammaOnePlus(double apb) {
    // Gamma(1 + apb) = apb Gamma(apb) brings the argument back into the range of distGam1: apb = 2
    // gives (1 + 0) / 2 = 1/Gamma(3).
    return apb > 1.0 ? (1.0 + distGam1(apb - 1.0)) / apb : 1.0 + distGam1(apb);
}

// For a0 < 1 < b0 < 8: *u = ln Gamma(1 + a0) plus the log of the products that step b0 down by whole
// units; returns the remaining factor Gamma(1 + a0 + b') / Gamma(1 + b'), b' the reduced b0 less 1.
double reducedBetaFactor(double a0, double b0, double* u) {
    *u = distLnGamma1p(a0);
    // b0 = 3.5 gives n = 2: the factors use 2.5 and 1.5, and the last decrement leaves b' = 0.5.
    // b' lies in [0, 1), so a0 + b' stays below 2 as invGammaOnePlus needs.
    const int64_t n = int64_t(b0 - 1.0);
    if (n >= 1) {
        double c = 1.0;
        for (int64_t i = 0; i < n; ++i) {
            b0 -= 1.0;
            c *= b0 / (a0 + b0);
        }
        *u += std::log(c);
    }
    b0 -= 1.0;
    return (1.0 + distGam1(b0)) / invGammaOnePlus(a0 + b0);
}

// x^a y^b / B(a, b), or e^mu times it, for a, b >= 8 by the rlog1 form.
double betaFactorLarge(double mu, bool scaled, double a, double b, double x, double y) {
    double h, x0, y0, lambda;
    // x0 = a/(a + b) and y0 = b/(a + b) are where x^a y^b peaks, and lambda is the distance from
    // there, 0 at the peak. Both forms of lambda agree when x + y = 1: a = 30, b = 10, x = 0.7
    // gives 40 * 0.3 - 10 = 2 and 30 - 40 * 0.7 = 2.
    if (a > b) {
        h = b / a;
        x0 = 1.0 / (1.0 + h);
        y0 = h / (1.0 + h);
        lambda = (a + b) * y - b;
    } else {
        h = a / b;
        x0 = h / (1.0 + h);
        y0 = 1.0 / (1.0 + h);
        lambda = a - (a + b) * x;
    }
    // x/x0 = 1 + e, so u is e - ln(1 + e). Near the peak that difference cancels, hence distRlog1;
    // beyond 0.6 the plain logarithm will do. In a u + b v the linear parts -lambda and +lambda
    // drop out, which leaves -ln((x/x0)^a (y/y0)^b).
    double e = -lambda / a;
    const double u = std::fabs(e) > 0.6 ? e - std::log(x / x0) : distRlog1(e);
    e = lambda / b;
    const double v = std::fabs(e) > 0.6 ? e - std::log(y / y0) : distRlog1(e);
    const double z = scaled ? distExpSum(int32_t(mu), -(a * u + b * v)) : std::exp(-(a * u + b * v));
    // sqrt(b x0) is sqrt(ab/(a + b)), the Stirling form of 1/B(a, b) at the peak;
    // distBetaCorrection supplies what Stirling's formula leaves out.
    return INV_SQRT_2PI * std::sqrt(b * x0) * z * std::exp(-distBetaCorrection(a, b));
}

double betaFactorImpl(int32_t mu, bool scaled, double a, double b, double x, double y) {
    if (x == 0.0 || y == 0.0) return 0.0;
    // mu joins the exponent before exponentiation, so a factor that would underflow by itself
    // survives when scaled.
    auto expo = [&](double t) { return scaled ? distExpSum(mu, t) : std::exp(t); };
    const double a0 = std::fmin(a, b);
    if (a0 >= 8.0) return betaFactorLarge(mu, scaled, a, b, x, y);
    double lnx, lny;
    // The logarithm of whichever variable is near 1 is taken from the other one: for y = 1e-9, ln
    // x comes from log1p(-1e-9) and keeps the digits that x has rounded away.
    if (x > 0.375) {
        if (y > 0.375) {
            lnx = std::log(x);
            lny = std::log(y);
        } else {
            lnx = distLog1p(-y);
            lny = std::log(y);
        }
    } else {
        lnx = std::log(x);
        lny = distLog1p(-x);
    }
    double z = a * lnx + b * lny;
    if (a0 >= 1.0) return expo(z - distLnBeta(a, b));
    // a < 1 or b < 1.
    const double b0 = std::fmax(a, b);
    if (b0 >= 8.0) return a0 * expo(z - (distLnGamma1p(a0) + distLnGammaRatio(a0, b0)));
    if (b0 <= 1.0) {
        const double e = expo(z);
        if (e == 0.0) return 0.0;
        // 1/B(a, b) = ab/(a + b) * c, with c = Gamma(1 + a + b)/(Gamma(1 + a) Gamma(1 + b)). For a
        // = b = 1, c = 2 and the factor is 1 * 2 / (1 + 1) = 1.
        const double c = (1.0 + distGam1(a)) * (1.0 + distGam1(b)) / invGammaOnePlus(a + b);
        return e * (a0 * c) / (1.0 + a0 / b0);
    }
    // 1 < b0 < 8.
    double u = 0.0;
    const double factor = reducedBetaFactor(a0, b0, &u);
    return a0 * expo(z - u) * factor;
}

// Series for very small b (b < min(eps, eps a), x <= 0.5).
double betaSmallB(double a, double b, double x, double eps) {
    double result = 1.0;
    // For smaller a, x^a is 1 to working precision and the logarithm is skipped.
    if (a > 1e-3 * eps) {
        const double t = a * std::log(x);
        if (t < EXP_ARG_MIN) return 0.0;
        result = std::exp(t);
    }
    result *= b / a; // 1/B(a, b) = b here
    // The sum is multiplied by a at the end, so its terms may be cut off at eps / a.
    const double tol = eps / a;
    double an = a + 1.0, t = x, s = t / an, c;
    int i = 0;
    do {
        an += 1.0;
        t *= x;
        c = t / an;
        s += c;
    } while (std::fabs(c) > tol && ++i < MAX_ITERATIONS);
    return result * (1.0 + a * s);
}

// Series for very small a: 1 - I_x(a, b) for a < min(eps, eps b), b x <= 1, x <= 0.5.
double betaSmallA(double a, double b, double x, double eps) {
    const double bx = b * x;
    double t = x - bx;
    // Beyond b = 2e13 digamma(b) equals ln b to working precision, so ln x + digamma(b) merges
    // into ln(bx).
    const double c = b * eps > 2e-2 ? std::log(bx) + EULER_GAMMA + t : std::log(x) + distDigamma(b) + EULER_GAMMA + t;
    const double tol = 5.0 * eps * std::fabs(c);
    double j = 1.0, s = 0.0, aj;
    int i = 0;
    do {
        j += 1.0;
        t *= x - bx / j;
        aj = t / j;
        s += aj;
    } while (std::fabs(aj) > tol && ++i < MAX_ITERATIONS);
    return -a * (c + s);
}

} // namespace

double distBetaFactor(double a, double b, double x, double y) { return betaFactorImpl(0, false, a, b, x, y); }

double distBetaFactorScaled(int32_t mu, double a, double b, double x, double y) {
    return betaFactorImpl(mu, true, a, b, x, y);
}

// I_x(a, b) as x^a / (a B(a, b)) times 1 + a * sum of (1 - b)(2 - b)...(n - b) / n! * x^n / (a +
// n). For a whole b the factor 1 - b/n reaches 0 at n = b and the sum ends there; b = 1 leaves
// just x^a.
double distBetaPowerSeries(double a, double b, double x, double eps) {
    if (x == 0.0) return 0.0;
    // Factor x^a / (a B(a, b)).
    double result;
    const double a0 = std::fmin(a, b);
    const double b0 = std::fmax(a, b);
    // The cases split on the parameters as in betaFactorImpl, but without y^b and with a division
    // by a. The quotient a0 / a is 1 when a is the smaller parameter and b / a otherwise.
    if (a0 >= 1.0) {
        result = std::exp(a * std::log(x) - distLnBeta(a, b)) / a;
    } else if (b0 >= 8.0) {
        const double u = distLnGamma1p(a0) + distLnGammaRatio(a0, b0);
        result = (a0 / a) * std::exp(a * std::log(x) - u);
    } else if (b0 > 1.0) {
        double u = 0.0;
        const double factor = reducedBetaFactor(a0, b0, &u);
        result = std::exp(a * std::log(x) - u) * (a0 / a) * factor;
    } else {
        result = std::pow(x, a);
        if (result == 0.0) return 0.0;
        const double c = (1.0 + distGam1(a)) * (1.0 + distGam1(b)) / invGammaOnePlus(a + b);
        result *= c * (b / (a + b));
    }
    // With a this small the correction a * sum is below the precision, so the leading factor is
    // the result.
    if (result == 0.0 || a <= 0.1 * eps) return result;
    double sum = 0.0, n = 0.0, c = 1.0, w;
    const double tol = eps / a;
    int i = 0;
    do {
        n += 1.0;
        c *= (0.5 + (0.5 - b / n)) * x;
        w = c / (a + n);
        sum += w;
    } while (std::fabs(w) > tol && ++i < MAX_ITERATIONS);
    return result * (1.0 + a * sum);
}

// I_x(a, b) - I_x(a + n, b) for n >= 1, summed from the n terms by which a rises one unit at a
// time. The first term is x^a y^b / (a B(a, b)), and each later one is the previous times (a + b +
// i) / (a + 1 + i) * x.
double distBetaUpShift(double a, double b, double x, double y, int32_t n, double eps) {
    const double apb = a + b, ap1 = a + 1.0;
    int32_t mu = 0;
    double d = 1.0;
    // When later terms may grow far above the first, the first is scaled by e^708 and the sum
    // started at e^-708. The two cancel in the product, and a first term below the doubles does
    // not lose the larger ones behind it.
    if (!(n == 1 || a < 1.0 || apb < 1.1 * ap1)) {
        mu = SCALE_MU;
        d = std::exp(-double(mu));
    }
    const double first = distBetaFactorScaled(mu, a, b, x, y) / a;
    if (n == 1 || first == 0.0) return first;
    const int32_t nm1 = n - 1;
    double w = d;
    // The terms rise up to index k; add those in full.
    int32_t k = 0;
    // A term grows while i + 1 < (b - 1) x / y - a. For a = 2, b = 10, x = 0.5 that gives r = 7:
    // the factor is 1 at i = 6 and 0.95 at i = 7. The cut-off test below is valid for falling
    // terms, so the rising ones are added without it. For b <= 1 the factors never exceed x, and k
    // stays 0.
    if (b > 1.0) {
        if (y <= 1e-4) {
            k = nm1;
        } else {
            const double r = (b - 1.0) * x / y - a;
            // r is compared as a double first, since a huge r would not fit the integer
            // conversion.
            if (r >= 1.0) k = r < double(nm1) ? int32_t(r) : nm1;
        }
        for (int32_t i = 0; i < k; ++i) {
            d *= ((apb + i) / (ap1 + i)) * x;
            w += d;
        }
        if (k == nm1) return first * w;
    }
    for (int32_t i = k; i < nm1; ++i) {
        d *= ((apb + i) / (ap1 + i)) * x;
        w += d;
        if (d <= eps * w) break;
    }
    return first * w;
}

// Adds I_x(a, b) to *w for a large and b at most 1; the calls here arrive with a above 15. *w must
// already hold any part summed before. When *ierr comes back nonzero, *w is unchanged.
void distBetaLargeA(double a, double b, double x, double y, double* w, double eps, int32_t* ierr) {
    const double bm1 = (b - 0.5) - 0.5;
    const double nu = a + 0.5 * bm1;
    const double lnx = y > 0.375 ? std::log(x) : distLog1p(-y);
    const double z = -nu * lnx;
    if (b * z == 0.0) {
        *ierr = 2; // the expansion cannot be formed
        return;
    }
    // r = e^(-z) z^b / Gamma(b)
    double r = b * (1.0 + distGam1(b)) * std::exp(b * std::log(z));
    // The two exponentials together are e^(-z), because z = -(a + (b - 1)/2) ln x.
    r *= std::exp(a * lnx) * std::exp(0.5 * bm1 * lnx);
    double u = distLnGammaRatio(b, a) + b * std::log(nu);
    u = r * std::exp(-u);
    if (u == 0.0) {
        *ierr = 1; // its contribution lies below the smallest double
        return;
    }
    double p = 0.0, q = 0.0;
    distGammaRatioSmallA(b, z, r, eps, &p, &q);

    const double v = 0.25 * (1.0 / nu) * (1.0 / nu);
    const double t2 = 0.25 * lnx * lnx;
    // The amount already in *w, in units of u: the loop then stops relative to the full total, not
    // to its own part. This is why the upward shift has to run before this expansion.
    const double l = *w / u;
    double j = q / r, sum = j, t = 1.0, cn = 1.0, n2 = 0.0;
    double c[LARGE_A_TERMS], dd[LARGE_A_TERMS];
    for (int n = 1; n <= LARGE_A_TERMS; ++n) {
        const double bp2n = b + n2;
        j = (bp2n * (bp2n + 1.0) * j + (z + bp2n + 1.0) * t) * v;
        n2 += 2.0;
        t *= t2;
        cn /= n2 * (n2 + 1.0);
        c[n - 1] = cn;
        double s = 0.0;
        // coef runs through i b - n for i = 1, 2, ...; dd[n - 1] thus depends on all earlier
        // coefficients, which is why both arrays are kept.
        double coef = b - n;
        for (int i = 1; i <= n - 1; ++i) {
            s += coef * c[i - 1] * dd[n - i - 1];
            coef += b;
        }
        dd[n - 1] = bm1 * cn + s / n;
        const double dj = dd[n - 1] * j;
        sum += dj;
        if (sum <= 0.0) {
            *ierr = 2;
            return;
        }
        if (std::fabs(dj) <= eps * (sum + l)) break;
    }
    *ierr = 0;
    *w += u * sum;
}

// I_x(a, b) as x^a y^b / B(a, b) times a continued fraction, whose convergents anp1 / bnp1 come
// from a three-term recurrence. lambda is (a + b) y - b, made non-negative by the caller's
// exchange.
double distBetaFraction(double a, double b, double x, double y, double lambda, double eps) {
    double result = distBetaFactor(a, b, x, y);
    if (result == 0.0) return 0.0;
    const double c = 1.0 + lambda, c0 = b / a, c1 = 1.0 + 1.0 / a, yp1 = y + 1.0;
    double n = 0.0, p = 1.0, s = a + 1.0, an = 0.0, bn = 1.0, anp1 = 1.0, bnp1 = c / c1, r = c1 / c;
    for (int i = 0; i < MAX_ITERATIONS; ++i) {
        n += 1.0;
        double t = n / a;
        const double w = n * (b - n) * x;
        double e = a / s;
        const double alpha = (p * (p + c0) * e * e) * (w * x);
        e = (1.0 + t) / (c1 + t + t);
        const double beta = n + w / s + e * (c + n * yp1);
        p = 1.0 + t;
        s += 2.0;
        t = alpha * an + beta * anp1;
        an = anp1;
        anp1 = t;
        t = alpha * bn + beta * bnp1;
        bn = bnp1;
        bnp1 = t;
        const double r0 = r;
        r = anp1 / bnp1;
        if (std::fabs(r - r0) <= eps * r) break;
        // Dividing numerators and denominators alike by bnp1 leaves the convergent as it is and
        // keeps the recurrence from overflowing.
        an /= bnp1; // rescale
        bn /= bnp1;
        anp1 = r;
        bnp1 = 1.0;
    }
    return result * r;
}

// Expansion for a and b both large and x near a/(a + b); distBetaRatio comes here with both above
// 100 and lambda at most 0.03 times the smaller. At lambda = 0 the leading term is e0 * halfOverE0
// = 1/2, and the odd powers of w0 correct it for a != b.
double distBetaAsymptotic(double a, double b, double lambda, double eps) {
    constexpr double e0 = 1.12837916709551;   // 2/sqrt(pi)
    constexpr double e1 = 0.353553390593274;  // 2^(-3/2)
    constexpr double halfOverE0 = 0.4431134627263801;
    double h, r0, r1, w0;
    if (a >= b) {
        h = b / a;
        r0 = 1.0 / (1.0 + h);
        r1 = (b - a) / a;
        w0 = 1.0 / std::sqrt(b * (1.0 + h));
    } else {
        h = a / b;
        r0 = 1.0 / (1.0 + h);
        r1 = (b - a) / b;
        w0 = 1.0 / std::sqrt(a * (1.0 + h));
    }
    const double f = a * distRlog1(-lambda / a) + b * distRlog1(lambda / b);
    const double t = std::exp(-f);
    if (t == 0.0) return 0.0;
    const double z0 = std::sqrt(f);
    // z is sqrt(2f) and z2 its square; znm1 and zn carry the powers of z that the recurrences for
    // j0 and j1 need.
    const double z = 0.5 * (z0 / e1);
    const double z2 = f + f;

    double a0[ASYMPTOTIC_TERMS + 1], b0[ASYMPTOTIC_TERMS + 1], c[ASYMPTOTIC_TERMS + 1], d[ASYMPTOTIC_TERMS + 1];
    a0[0] = (2.0 / 3.0) * r1;
    c[0] = -0.5 * a0[0];
    d[0] = -c[0];
    double j0 = halfOverE0 * distErfc(1, z0);
    double j1 = e1;
    double sum = j0 + d[0] * w0 * j1;
    double s = 1.0, hn = 1.0, w = w0, znm1 = z, zn = z2;
    const double h2 = h * h;
    for (int n = 2; n <= ASYMPTOTIC_TERMS; n += 2) {
        hn *= h2;
        a0[n - 1] = 2.0 * r0 * (1.0 + h * hn) / (n + 2.0);
        const int np1 = n + 1;
        s += hn;
        a0[np1 - 1] = 2.0 * r1 * s / (n + 3.0);
        for (int i = n; i <= np1; ++i) {
            const double rr = -0.5 * (i + 1.0);
            // b0 is rebuilt for each i because its exponent rr changes with i; c and d are
            // extended by one entry and keep the earlier ones.
            b0[0] = rr * a0[0];
            for (int m = 2; m <= i; ++m) {
                double bsum = 0.0;
                for (int jj = 1; jj <= m - 1; ++jj) bsum += (jj * rr - (m - jj)) * a0[jj - 1] * b0[m - jj - 1];
                b0[m - 1] = rr * a0[m - 1] + bsum / m;
            }
            c[i - 1] = b0[i - 1] / (i + 1.0);
            double dsum = 0.0;
            for (int jj = 1; jj <= i - 1; ++jj) dsum += d[i - jj - 1] * c[jj - 1];
            d[i - 1] = -(dsum + c[i - 1]);
        }
        j0 = e1 * znm1 + (n - 1.0) * j0;
        j1 = e1 * zn + n * j1;
        znm1 *= z2;
        zn *= z2;
        w *= w0;
        const double t0 = d[n - 1] * w * j0;
        w *= w0;
        const double t1 = d[np1 - 1] * w * j1;
        sum += t0 + t1;
        // Both terms of the pair are tested: for a = b, r1 is 0 and t1 vanishes, so t1 alone would
        // end the sum too early.
        if (std::fabs(t0) + std::fabs(t1) <= eps * sum) break;
    }
    const double u = std::exp(-distBetaCorrection(a, b));
    return e0 * t * u * sum;
}

// Returns 0 with I_x(a, b) in *w and its complement in *w1, or an error code with both left at 0.
// y has to be 1 - x and is taken as given. A NaN argument is no error: it is handed on in both
// results.
int32_t distBetaRatio(double a, double b, double x, double y, double* w, double* w1) {
    *w = 0.0;
    *w1 = 0.0;
    if (std::isnan(a) || std::isnan(b) || std::isnan(x) || std::isnan(y)) {
        const double nan = std::isnan(x) ? x : std::isnan(a) ? a : std::isnan(b) ? b : y;
        *w = *w1 = nan;
        return 0;
    }
    if (x < 0.0 || x > 1.0) return DIST_BETA_X_OUT_OF_RANGE;
    if (std::fmin(a, b) <= 0.0) {
        if (a == 0.0 && b == 0.0) return DIST_BETA_BOTH_PARAMETERS_ZERO;
        if (a < 0.0 || b < 0.0) return DIST_BETA_NEGATIVE_PARAMETER;
        // a = 0 puts the whole mass at 0 and b = 0 puts it at 1. This precedes the endpoint tests,
        // so a = 0 gives *w = 1 even at x = 0.
        if (a == 0.0) *w = 1.0;
        else *w1 = 1.0;
        return 0;
    }
    if (x == 0.0) {
        *w1 = 1.0;
        return 0;
    }
    if (y == 0.0) {
        *w = 1.0;
        return 0;
    }
    // With both parameters this tiny the mass sits at the two ends and x no longer matters: a =
    // 1e-19, b = 3e-19 gives 0.75 and 0.25.
    if (std::fmax(a, b) < 1e-3 * EPS) {
        *w = b / (a + b);
        *w1 = a / (a + b);
        return 0;
    }

    bool swapped = false;
    double a0 = a, b0 = b, x0 = x, y0 = y;
    // Uses I_x(a, b) = 1 - I_y(b, a). From here on rw belongs to the exchanged arguments and is
    // the caller's *w1.
    auto swapRoles = [&]() {
        swapped = true;
        a0 = b;
        b0 = a;
        x0 = y;
        y0 = x;
    };
    double rw = 0.0, rw1 = 0.0;
    int32_t ierr = 0;

    if (std::fmin(a, b) > 1.0) {
        double lambda = a > b ? (a + b) * y - b : a - (a + b) * x;
        // A negative lambda means x lies above the mean a/(a + b). For a = 2, b = 3, x = 0.7 it is
        // -1.5; the exchange gives a0 = 3, x0 = 0.3 and lambda = 3 - 5 * 0.3 = 1.5.
        if (lambda < 0.0) {
            swapRoles();
            lambda = std::fabs(lambda);
        }
        if (b0 < 40.0 && b0 * x0 <= 0.7) {
            rw = distBetaPowerSeries(a0, b0, x0, EPS);
        } else if (b0 < 40.0) {
            // Splits b0 into n whole steps and a rest in (0, 1]: 12.4 gives 12 and 0.4, while 12
            // gives 11 and 1, as a rest of 0 is no valid parameter. The shift yields I_x0(a0, b0 +
            // n) - I_x0(a0, b0), and the ratio for the rest is added to it.
            int32_t n = int32_t(b0);
            b0 -= n;
            if (b0 == 0.0) {
                n -= 1;
                b0 = 1.0;
            }
            rw = distBetaUpShift(b0, a0, y0, x0, n, EPS);
            if (x0 <= 0.7) {
                rw += distBetaPowerSeries(a0, b0, x0, EPS);
            } else {
                // Moves a0 above 20 for the expansion; the shift adds the difference between the
                // ratios at a0 and a0 + 20.
                if (a0 <= 15.0) {
                    rw += distBetaUpShift(a0, b0, x0, y0, 20, EPS);
                    a0 += 20.0;
                }
                distBetaLargeA(a0, b0, x0, y0, &rw, 15.0 * EPS, &ierr);
            }
        } else {
            const double m = std::fmin(a0, b0);
            // The expansion is for x close to the mean, within 3 percent of the smaller parameter
            // in lambda; further out the fraction takes over.
            if (m <= 100.0 || lambda > 0.03 * m) rw = distBetaFraction(a0, b0, x0, y0, lambda, 15.0 * EPS);
            else rw = distBetaAsymptotic(a0, b0, lambda, 100.0 * EPS);
        }
        rw1 = 0.5 + (0.5 - rw);
    } else {
        // One parameter is at most 1 here, and the exchange ensures x0 <= 0.5, which the
        // small-parameter series require.
        if (x > 0.5) swapRoles();
        // Works on the complement I_y0(b0, a0), whose first parameter is the large one, raised by
        // 20 when it is not yet above 15 or when the caller insists.
        auto largeA = [&](bool alwaysShift) {
            if (alwaysShift || b0 <= 15.0) {
                rw1 = distBetaUpShift(b0, a0, y0, x0, 20, EPS);
                b0 += 20.0;
            }
            distBetaLargeA(b0, a0, y0, x0, &rw1, 15.0 * EPS, &ierr);
            rw = 0.5 + (0.5 - rw1);
        };
        auto series = [&]() {
            rw = distBetaPowerSeries(a0, b0, x0, EPS);
            rw1 = 0.5 + (0.5 - rw);
        };
        auto seriesOfComplement = [&]() {
            rw1 = distBetaPowerSeries(b0, a0, y0, EPS);
            rw = 0.5 + (0.5 - rw1);
        };
        // The tiny-parameter cases come first, as the tests after them look at the larger
        // parameter and x0 and would not single them out.
        if (b0 < std::fmin(EPS, EPS * a0)) {
            rw = betaSmallB(a0, b0, x0, EPS);
            rw1 = 0.5 + (0.5 - rw);
        } else if (a0 < std::fmin(EPS, EPS * b0) && b0 * x0 <= 1.0) {
            rw1 = betaSmallA(a0, b0, x0, EPS);
            rw = 0.5 + (0.5 - rw1);
        } else if (std::fmax(a0, b0) > 1.0) {
            if (b0 <= 1.0) series();
            else if (x0 >= 0.3) seriesOfComplement();
            else if (x0 < 0.1 && std::pow(x0 * b0, a0) <= 0.7) series();
            else largeA(false);
        } else {
            if (a0 >= std::fmin(0.2, b0) || std::pow(x0, a0) <= 0.9) series();
            else if (x0 >= 0.3) seriesOfComplement();
            else largeA(true);
        }
    }
    // Code 1 is no failure: the expansion's share was below the smallest double, and the sum
    // gathered before it stands.
    if (ierr == 2) return DIST_BETA_LARGE_A_FAILED;
    if (swapped) {
        *w = rw1;
        *w1 = rw;
    } else {
        *w = rw;
        *w1 = rw1;
    }
    return 0;
}

// Returns -1, outside the range of a probability, when the ratio reports an error; a NaN argument
// comes back as NaN.
double betaCdf(double x, double a, double b) {
    double w = 0.0, w1 = 0.0;
    if (distBetaRatio(a, b, x, 1.0 - x, &w, &w1) != 0) return -1.0;
    return w;
}
