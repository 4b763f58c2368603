// Owen's T differences, normal interval probabilities and bivariate rectangles, every value with
// an absolute error bound; saturating arithmetic keeps intermediate values finite.
#include "numeric/dist/bvnrect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "values/valuecell.h"
#include "numeric/dist/distcore.h"

namespace {

constexpr double BIG = DBL_MAX;
constexpr double INV_SQRT_2PI = 0.3989422804014327;
constexpr double INV_2PI = 0.15915494309189535;
constexpr double INV_4PI = 0.07957747154594767;
constexpr double HALF_SQRT_2PI = 2.5066282746310007 / 2;
constexpr double SQRT_2_OVER_PI = 0.7978845608028654;
constexpr double INV_SQRT2 = 0.7071067811865476;
constexpr double SQRT2 = 1.4142135623730951;
constexpr double LIMIT_CLAMP = 50;           // limits beyond +-50 behave as +-50
constexpr double T_ZERO_BEYOND = 7.75;       // T(h, a) <= 1e-15 scale beyond this |h|
constexpr double ENDPOINT_FLOOR = 2.2250738585072014e-288;
constexpr double CORNER_FLOOR = 2.2250738585072014e-306;
constexpr double TAYLOR_ACCEPT = 2.2e-15;    // last Taylor term small enough to stop
constexpr int SERIES_LIMIT = 100000;         // guards the series against a value that never settles

double phi(double x) { return INV_SQRT_2PI * std::exp(-x * x / 2); }
double Phi(double x) { return normalCdf(x, 0); }
double sgn(double v) { return v >= 0 ? 1 : -1; }
double floorMagnitude(double v, double f) { return std::fabs(v) < f ? sgn(v) * f : v; }

// erf(m / sqrt 2) as the difference kernels need it.
double erfOfScaled(double m) {
    const double x0 = std::fabs(m) * INV_SQRT2;
    if (x0 > 6) return sgn(m);
    const double x = x0 * SQRT2;
    if (x < 0x1p-1020) return 0;
    if (x < 1e-100) return sgn(m) * x * SQRT_2_OVER_PI;
    if (phi(x) / x == 0) return sgn(m);
    if (x > 0.3) return sgn(m) * 2 * (Phi(x) - 0.5);
    double term = x * phi(x), s = term;
    for (int j = 1; j < SERIES_LIMIT; ++j) {
        term *= x * x / (2 * j + 1);
        const double next = s + term;
        if (next == s) break;
        s = next;
    }
    return sgn(m) * 2 * s;
}

// T(h, a) for a near 1 by its Taylor series in y = a - 1: T(h, 1) = Phi(h)Phi(-h)/2 plus the
// integral of dT/da = exp(-H(1 + a^2)/2)/(2pi(1 + a^2)), H = h^2. Its coefficients come from
// (2 + 2y + y^2) f(1 + y) = exp(-H)exp(-Hy - Hy^2/2) by recurrence; the remainder is bounded by
// Cauchy's estimate on the circle |y| = ABOUT_ONE_RADIUS, where |exp(-Hy - Hy^2/2)| is at most
// exp(ABOUT_ONE_EXP H) and |2 + 2y + y^2| at least ABOUT_ONE_DENOM (both reached at y = -1/2).
constexpr double ABOUT_ONE_RADIUS = 0.5;
constexpr double ABOUT_ONE_EXP = 0.375;
constexpr double ABOUT_ONE_DENOM = 1.25;
// owensTNearOne keeps a >= 0.8, so the ratio |y| / ABOUT_ONE_RADIUS is at most 0.4.
constexpr int ABOUT_ONE_TERMS = 200;

double owensTAboutOne(double h, double a, double phiH, double* err) {
    const double H = h * h, y = a - 1, q = std::fabs(y) / ABOUT_ONE_RADIUS;
    const double c = std::exp(-H) * INV_2PI;
    const double cauchy = c * std::exp(ABOUT_ONE_EXP * H) / ABOUT_ONE_DENOM * std::fabs(y) / (1 - q);
    double g = phiH * Phi(-h) / 2, magnitude = std::fabs(g), tail = cauchy;
    double e1 = 0, e2 = 0, p1 = 0, p2 = 0, yn = y, qn = q;
    for (int n = 0; n < ABOUT_ONE_TERMS; ++n) {
        const double en = n == 0 ? 1 : n == 1 ? -H : -H * (e1 + e2) / n;
        const double pn = (en - 2 * p1 - p2) / 2;
        const double t = c * pn * yn / (n + 1);
        g += t;
        magnitude += std::fabs(t);
        tail = cauchy * qn / (n + 2);
        if (tail <= DBL_EPSILON / 4 * std::fabs(g)) break;
        e2 = e1, e1 = en, p2 = p1, p1 = pn;
        yn *= y, qn *= q;
    }
    *err = tail + std::fabs(g) * 5e-16 + magnitude * DBL_EPSILON;
    return g;
}

} // namespace

double bvnSafeAdd(double x, double y) {
    if (x >= 0) {
        if (x >= BIG && y <= -BIG) return 0;
        if (y >= BIG - x) return BIG;
        return x + y;
    }
    if (x <= -BIG && y >= BIG) return 0;
    if (y <= -BIG - x) return -BIG;
    return x + y;
}

double bvnSafeDiv(double x, double y) {
    if (std::fabs(y) < 1) {
        if (std::fabs(x) >= std::fabs(y) * BIG) return sgn(x) * sgn(y) * BIG;
        return x / y;
    }
    const double xs = std::fabs(x) >= BIG ? sgn(x) * BIG : x;
    const double ys = std::fabs(y) >= BIG ? sgn(y) * BIG : y;
    return xs / ys;
}

double bvnSafeMul(double x, double y) {
    if (std::fabs(x) >= BIG) x = sgn(x) * BIG;
    if (std::fabs(y) <= 1) return x * y;
    if (std::fabs(y) >= BIG) y = sgn(y) * BIG;
    if (std::fabs(x) >= BIG / std::fabs(y)) return sgn(x) * sgn(y) * BIG;
    return x * y;
}

double normalCdfErrBound(double x, double p) {
    if (x >= 40) return 0;
    if (x > 8.3) return phi(x) / x;
    return std::fabs(p) * (x > -3 ? 5e-16 : x >= -10 ? 1e-15 : 1e-14);
}

double errProductBound(double x, double ex, double y, double ey) {
    const double hi = bvnSafeMul(std::max(std::fabs(x + ex), std::fabs(x - ex)),
                                 std::max(std::fabs(y + ey), std::fabs(y - ey)));
    return std::fabs(std::fabs(bvnSafeMul(x, y)) - hi);
}

double owensTSeries(double h, double a, double tol) {
    const double H = h * h / 2;
    double d = std::fabs(H) < 1e-20 ? 1 : std::exp(-H);
    double e = 1 - d, f = a * INV_2PI;
    double sum = e * f, last = e;
    for (int j = 1; std::fabs(last) > tol && j < SERIES_LIMIT; ++j) {
        d = j == 1 ? d * H : d * H / j;
        e -= d;
        f = -f * a * a;
        last = e * f / (2 * j + 1);
        sum += last;
    }
    return sum;
}

int owensTNearOne(double h, double a) {
    if (a < 0 || a > 1) return -1;
    const double x = std::fabs(h);
    if (x > 1e150) return 0;
    if ((a >= 0.8 && x >= 6) || (a >= 0.9 && x >= 5.48) || (a >= 0.95 && x >= 5.2) || (a >= 0.99 && x >= 4.4) ||
        (a >= 0.997 && x >= 4) || (a >= 0.999 && x >= 3) || std::fabs((x * x + 1) * (1 - a) / 2) < 0.01)
        return 1;
    return 0;
}

double bvnIntervalProb(BvnRectState* st, double a, double w) {
    const double x = std::fabs(a), y = std::fabs(w);
    if ((x < 1 && y <= 1) || (x >= 1 && y <= 1 / x)) { // Taylor series about a
        const double pa = x > 40 ? 0 : x < 1e-10 ? INV_SQRT_2PI : phi(a);
        double R = pa * w;
        if (R != 0) {
            double hw = w, l = 0, e = pa;
            for (int f = 1; f < 2 * SERIES_LIMIT; f += 2) {
                const double m = hw * w / (f + 1);
                l = -((f - 1) * l + e * a);
                hw = m * w / (f + 2);
                e = -(f * e + l * a);
                const double next = R + m * l + hw * e;
                if (next == R) break;
                R = next;
            }
        }
        st->intervalErr = std::fabs(R) * 1e-15;
        return R;
    }
    if ((a > 100 && w > 0) || (a < -100 && w < 0)) {
        st->intervalErr = 0;
        return 0;
    }
    if (x >= BIG && y >= BIG) {
        st->intervalErr = 0;
        return a > 0 ? -0.5 : 0.5;
    }
    const double b = a + w;
    double p, e;
    if ((b >= 0 && a >= 0) || (std::fabs(b) > x && b > 0) || (x > std::fabs(b) && a > 0)) {
        const double pa = Phi(-a), pb = Phi(-b);
        p = pa - pb;
        e = normalCdfErrBound(-a, pa) + normalCdfErrBound(-b, pb);
    } else {
        const double pa = Phi(a), pb = Phi(b);
        p = pb - pa;
        e = normalCdfErrBound(b, pb) + normalCdfErrBound(a, pa);
    }
    st->intervalErr = e;
    return p;
}

double bvnOwensTSmall(BvnRectState* st, double h, double a, double phiH) {
    if (a > 1) {
        st->smallTErr = 0;
        return missingValue();
    }
    const double d = std::fabs(h);
    double g;
    if (d > 40 || d < 1e-12) {
        g = d > 40 ? 0 : a < 1e-20 ? a * INV_2PI : std::atan(a) * INV_2PI;
        st->smallTErr = std::fabs(g) * 5e-16;
        return g;
    }
    if (d > T_ZERO_BEYOND) {
        st->smallTErr = std::min(0.2 * std::exp(-h * h / 2) / d, 3e-15 * a);
        return 0;
    }
    if (a < 1e-10) {
        const double f = d < 1e-5 ? 1 - h * h / 2 : std::exp(-h * h / 2);
        g = a * f * INV_2PI;
        st->smallTErr = std::fabs(g) * 5e-16;
        return g;
    }
    const int near = owensTNearOne(h, a);
    if (near < 0) {
        st->smallTErr = 0;
        return missingValue();
    }
    if (near == 1) return owensTAboutOne(h, a, phiH, &st->smallTErr);
    const double t0 = std::atan(a) * INV_2PI;
    const double eta = std::fabs(t0) * 5e-16;
    g = t0 - owensTSeries(h, a, eta);
    st->smallTErr = 2 * eta;
    return g;
}

double bvnOwensTErr(BvnRectState* st, double h, double a, double phiH, double phiErr) {
    const double sigma = a < 0 ? -1 : 1, x = std::fabs(a);
    double result, err;
    if (x > 1) {
        double f = 0.5, ef = 5e-18, hs = h;
        if (h != 0) {
            if (std::fabs(h) > LIMIT_CLAMP / x) {
                ef = 0;
                f = h > 0 ? 1 : 0;
                hs = h > 0 ? LIMIT_CLAMP : -LIMIT_CLAMP;
            } else {
                hs = h * x;
                f = Phi(hs);
                ef = normalCdfErrBound(hs, f);
            }
        }
        const double g = bvnOwensTSmall(st, hs, 1 / x, f);
        result = sigma * (phiH / 2 - g + f / 2 - f * phiH);
        err = errProductBound(phiH, phiErr, f, ef) + phiErr / 2 + st->smallTErr + ef / 2;
    } else if (x == 1) {
        const double e = Phi(-h);
        result = sigma * 0.5 * phiH * e;
        err = errProductBound(phiH, phiErr, e, normalCdfErrBound(-h, e));
    } else {
        result = sigma * bvnOwensTSmall(st, h, x, phiH);
        err = st->smallTErr;
    }
    st->owensTErr = err;
    return result;
}

double bvnOwensTDiffH(BvnRectState* st, double g1, double a, double delta, double phiG1, double phiErr, double g2) {
    if (a < 0 || a > 1) {
        st->diffHErr = 0;
        return missingValue();
    }
    if (std::fabs(g1) < 1e30 && std::fabs(a) < 1e30 && std::fabs(delta) < 1e200) { // Taylor series in delta
        const double p = a * a, q = g1 * g1;
        const double L = std::fabs(p * q / 2) < 1e-20 ? 1 : std::exp(-p * q / 2);
        const double m = a * g1;
        const double tau = erfOfScaled(m) * HALF_SQRT_2PI;
        const double u = a * L - g1 * tau;
        double v;
        if (std::fabs(m) >= 1e-30 && tau != 0) v = u * (delta / 2) / tau;
        else if (std::fabs(delta) < std::fabs(g1 * 1e300)) v = (2 * q + m * m - 2) * delta / (4 * g1);
        else v = 100;
        if (std::fabs(v) < 0.3 || (std::fabs(g1) < 1 && std::fabs(delta) < 0.001)) {
            const double omega = std::fabs(q) < 1e-20 ? INV_2PI : std::exp(-q / 2) * INV_2PI;
            const double A = p * p, B = delta * delta * delta * delta;
            const double c5 = ((q * q - 6 * q + 3) * tau - ((A * p + 4 * A + 6 * p + 4) * q - 3 * A - 10 * p - 12) * m * L) *
                              B * delta * omega / 120;
            if (std::fabs(c5) < TAYLOR_ACCEPT) {
                const double r = ((q - 1) * tau - (p + 2) * m * L) * delta * delta * delta * omega / 6 +
                                 u * delta * delta * omega / 2 + omega * delta * tau +
                                 (a * L * ((3 * p + A + 3) * q - p - 3) - g1 * tau * (q - 3)) * B * omega / 24 + c5;
                st->diffHErr = std::max(std::fabs(r) * 5e-10, std::fabs(c5));
                return r;
            }
        }
    }
    if (owensTNearOne(g1, a) == 0 && owensTNearOne(g2, a) == 0 && std::fabs(g1) <= T_ZERO_BEYOND &&
        std::fabs(g2) <= T_ZERO_BEYOND) {
        const double eta = std::min(3e-15 * a, 1e-15);
        const double r = owensTSeries(g2, a, eta) - owensTSeries(g1, a, eta);
        st->diffHErr = 2 * std::min(1e-17, eta);
        return r;
    }
    const double t1 = bvnOwensTErr(st, g1, a, phiG1, phiErr);
    const double e1 = st->owensTErr;
    const double h2 = -std::fabs(g2), p2 = Phi(h2);
    const double t2 = bvnOwensTErr(st, h2, a, p2, normalCdfErrBound(h2, p2));
    st->diffHErr = e1 + st->owensTErr;
    return t1 - t2;
}

double bvnOwensTDiffSmall(BvnRectState* st, double h, double a1, double delta, double phiH, double phiErr,
                          double a2) {
    if (std::fabs(h) < 1e30 && std::fabs(a1) < 1e30 && std::fabs(delta) < 1) { // Taylor series in delta
        const double b = a1, l = b * b, m = l + 1, o = h * h, kappa = m * o + 2, c = delta / m;
        if (std::fabs(kappa * b * c / 2) < 0.3) {
            const double tau = std::fabs(o * m / 2) < 1e-20 ? INV_2PI : std::exp(-o * m / 2) * INV_2PI;
            const double u = o * o, v = 3 * u, w = l * l, A = w * w, B = o * o * o, C = c * c * c * c;
            const double D = (2 * A * l * B * (2 * o + 1) + A * l * l * B * o + (2 * u + 5) * 3 * A * u +
                              4 * w * l * o * (B - v + 15) + (B * o - 16 * B - 42 * u - 60 * o + 120) * w -
                              (4 * u + B + 18 * o + 40) * 6 * l + v + 12 * o + 24) *
                             tau * C * c / 120;
            if (std::fabs(D) < TAYLOR_ACCEPT) {
                const double R = tau * c - kappa * b * tau * c * c / 2 +
                                 ((2 * l + w + 1) * u * l + (3 * l - 1) * kappa) * tau * c * c * c / 6 -
                                 (3 * w * l * u * (o + 1) + A * B + (u + o + 4) * 3 * w * o + (B - v + 24) * l - v -
                                  12 * o - 24) *
                                     b * tau * C / 24 +
                                 D;
                st->diffErr = std::max(std::fabs(R) * 1e-15, std::fabs(D));
                return R;
            }
        }
    }
    const double t2 = bvnOwensTErr(st, h, a2, phiH, phiErr);
    const double e2 = st->owensTErr;
    const double t1 = bvnOwensTErr(st, h, a1, phiH, phiErr);
    st->diffErr = e2 + st->owensTErr;
    return t2 - t1;
}

double bvnOwensTDiff(BvnRectState* st, double h, double a1, double delta, double phiH, double phiErr, double a2) {
    if (a1 < 0) {
        st->diffErr = 0;
        return missingValue();
    }
    if (std::fabs(a1) <= 1 || std::fabs(a2) <= 1) return bvnOwensTDiffSmall(st, h, a1, delta, phiH, phiErr, a2);
    // Both slopes beyond 1: through the reciprocal slopes, T(h, a) = Phi(h)/2 + Phi(ah)/2 - Phi(h)Phi(ah) - T(ah, 1/a).
    const double f = bvnSafeMul(h, delta), g1 = bvnSafeMul(a1, h), g2 = bvnSafeMul(a2, h);
    double l, el;
    if (std::fabs(g1) > LIMIT_CLAMP && std::fabs(g2) > LIMIT_CLAMP) {
        l = Phi(g2) - Phi(g1);
        el = 0;
    } else {
        l = bvnIntervalProb(st, g1, f);
        el = st->intervalErr;
    }
    const double pg2 = Phi(g2), pg1 = Phi(g1);
    const double t = bvnOwensTDiff(st, g2, 1 / a1, -bvnSafeDiv(delta, bvnSafeMul(a1, a2)), pg2,
                                   normalCdfErrBound(g2, pg2), 1 / a2);
    const double et = st->diffErr;
    const double c = bvnOwensTDiffH(st, g1, 1 / a1, f, pg1, normalCdfErrBound(g1, pg1), g2);
    const double ec = st->diffHErr;
    double r = l / 2 - l * phiH - t + c;
    double e = errProductBound(phiH, phiErr, l, el) + el / 2 + et + ec;
    if (a2 < 0) {
        r -= 0.5;
        e += 5e-18;
    }
    st->diffErr = e;
    return r;
}

double bvnCornerTerm(BvnRectState* st, double p, double q1, double w, double q2, double s, double r, double phiP,
                     double phiErr) {
    q1 = floorMagnitude(q1, CORNER_FLOOR);
    p = floorMagnitude(p, CORNER_FLOOR);
    q2 = floorMagnitude(q2, CORNER_FLOOR);
    const double a1 = bvnSafeDiv(bvnSafeDiv(q1, p) - r, s);
    const double a2 = bvnSafeDiv(bvnSafeDiv(q2, p) - r, s);
    const double delta = bvnSafeDiv(w, bvnSafeMul(p, s));
    const double t = a1 < 0 ? -bvnOwensTDiff(st, p, -a1, -delta, phiP, phiErr, -a2)
                            : bvnOwensTDiff(st, p, a1, delta, phiP, phiErr, a2);
    st->cornerErr = st->diffErr;
    return t;
}

double bvnRectangleDegenerate(BvnRectState* st, double oneMinusR2, double r, double lo1, double hi1, double lo2,
                              double hi2) {
    double p, e;
    if (oneMinusR2 == 1) {
        p = st->p1 * st->p2;
        e = errProductBound(st->p1, st->p1Err, st->p2, st->p2Err);
    } else {
        // One variable in both intervals, each taken from its smaller to its larger end.
        const double f1 = hi1 < lo1 ? -1 : 1, f2 = hi2 < lo2 ? -1 : 1;
        const double a1 = std::min(lo1, hi1), b1 = std::max(lo1, hi1);
        double a2 = std::min(lo2, hi2), b2 = std::max(lo2, hi2);
        if (r < 0) {
            const double t = a2;
            a2 = -b2;
            b2 = -t;
        }
        const double lo = std::max(a1, a2), hi = std::min(b1, b2);
        if (hi <= lo) {
            p = 0;
            e = 0;
        } else if (a1 >= a2 && b1 <= b2) {
            p = std::fabs(st->p1);
            e = st->p1Err;
        } else if (a2 >= a1 && b2 <= b1) {
            p = std::fabs(st->p2); // the reflected interval has the same probability
            e = st->p2Err;
        } else {
            p = bvnIntervalProb(st, lo, hi - lo);
            e = st->intervalErr;
        }
        p *= f1 * f2;
    }
    st->degenerateErr = e;
    return std::min(std::max(p, -1.0), 1.0);
}

namespace {

// One interval's endpoints after the clamps: lo and hi, width hi - lo where an endpoint moved.
void clampInterval(double* lo, double* w, double* hi) {
    if (std::fabs(*lo) >= LIMIT_CLAMP && std::fabs(*hi) >= LIMIT_CLAMP) {
        *lo = sgn(*lo) * LIMIT_CLAMP;
        *hi = sgn(*hi) * LIMIT_CLAMP;
        *w = *hi - *lo;
    }
    bool moved = false;
    for (double* v : {lo, hi})
        if (std::fabs(*v) > LIMIT_CLAMP) *v = sgn(*v) * LIMIT_CLAMP, moved = true;
    if (moved) *w = *hi - *lo;
    if (std::fabs(*lo) <= ENDPOINT_FLOOR && std::fabs(*hi) <= ENDPOINT_FLOOR) {
        *lo = sgn(*lo) * ENDPOINT_FLOOR;
        *hi = sgn(*hi) * ENDPOINT_FLOOR;
        *w = *hi - *lo;
    }
    moved = false;
    for (double* v : {lo, hi})
        if (std::fabs(*v) < ENDPOINT_FLOOR) *v = sgn(*v) * ENDPOINT_FLOOR, moved = true;
    if (moved) *w = *hi - *lo;
}

double beta(double x, double y) { return (x >= 0) != (y >= 0) ? -0.5 : 0; }

} // namespace

double bvnRectangle(BvnRectState* st, double h, double dh, double k, double dk, double r) {
    *st = BvnRectState{};
    if (std::fabs(r) > 1) return -1;
    if (std::fabs(dh) < DBL_MIN && std::fabs(dk) < DBL_MIN) return 0;
    double lo1 = h, w1 = dh, hi1 = bvnSafeAdd(h, dh);
    double lo2 = k, w2 = dk, hi2 = bvnSafeAdd(k, dk);
    clampInterval(&lo1, &w1, &hi1);
    clampInterval(&lo2, &w2, &hi2);
    st->phiLo1 = Phi(lo1);
    st->phiLo1Err = normalCdfErrBound(lo1, st->phiLo1);
    st->phiLo2 = Phi(lo2);
    st->phiLo2Err = normalCdfErrBound(lo2, st->phiLo2);
    st->phiHi1 = Phi(hi1);
    st->phiHi1Err = normalCdfErrBound(hi1, st->phiHi1);
    st->phiHi2 = Phi(hi2);
    st->phiHi2Err = normalCdfErrBound(hi2, st->phiHi2);
    st->p1 = bvnIntervalProb(st, lo1, w1);
    st->p1Err = st->intervalErr;
    st->p2 = bvnIntervalProb(st, lo2, w2);
    st->p2Err = st->intervalErr;
    const double c = 1 - r * r;
    double p;
    if (c == 0 || c == 1) {
        p = bvnRectangleDegenerate(st, c, r, lo1, hi1, lo2, hi2);
        st->totalErr = st->degenerateErr;
    } else {
        const double s = std::sqrt(c);
        double err = 0;
        p = -beta(lo1, hi2) - beta(hi1, lo2) + beta(lo1, lo2) + beta(hi1, hi2);
        p += bvnCornerTerm(st, lo1, lo2, w2, hi2, s, r, st->phiLo1, st->phiLo1Err);
        err += st->cornerErr;
        p += bvnCornerTerm(st, lo2, lo1, w1, hi1, s, r, st->phiLo2, st->phiLo2Err);
        err += st->cornerErr;
        p += bvnCornerTerm(st, hi1, hi2, -w2, lo2, s, r, st->phiHi1, st->phiHi1Err);
        err += st->cornerErr;
        p += bvnCornerTerm(st, hi2, hi1, -w1, lo1, s, r, st->phiHi2, st->phiHi2Err);
        err += st->cornerErr;
        st->totalErr = 10 * err;
    }
    // The corner terms' roundings can cross 0; the rectangle's sign is that of its widths.
    if ((w1 < 0) != (w2 < 0)) return std::min(std::max(p, -1.0), 0.0);
    return std::min(std::max(p, 0.0), 1.0);
}
