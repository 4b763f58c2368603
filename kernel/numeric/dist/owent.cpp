// Chebyshev error function, normal distribution function, Owen's T and the sign helper.
// Not the bivariate normal built on them (bvn.cpp).
#include "numeric/dist/owent.h"

#include <cmath>

namespace {

// Leading coefficients of the Chebyshev series of erf on |x| <= 1, of erfc on 1 < x^2 <= 5 and
// on x^2 > 5 (SLATEC ERFCS, ERC2CS, ERFCCS).
constexpr double ERFCS[] = {-0.049046121234691806, -0.14226120510371365, 0.010035582187599796,
                            -0.000576876469976748, 2.7419931252196e-05,  -1.104317550734e-06,
                            3.848875542e-08};
constexpr double ERC2CS[] = {-0.0696013466023095,   -0.04110133936262089, 0.003914495866689626,
                             -0.000490639565054897, 7.157479001377e-05,   -1.1530716341312e-05,
                             1.994670590201e-06,    -3.64266647159e-07,   6.94437261e-08,
                             -1.3712209021e-08};
constexpr double ERFCCS[] = {0.0715179310202925,    -0.026532434337606717, 0.001711153977920853,
                             -0.000163751663458512, 1.9871293500549e-05,   -2.843712412769e-06};

constexpr double TWO_OVER_SQRT_PI = 1.1283791670955126;
constexpr double INV_SQRT2 = 0.7071067811865476;
constexpr double INV_TWO_PI = 0.15915494309189535;
constexpr double SIMPSON_THIRD = 0.333333333333333; // fifteen threes, not the exact third
constexpr double SLOPE_CAP = 9.218868437227405e18;  // 2047 * 2^52: cap of h * a in the reflection
constexpr double ERFC_LIMIT = 4.5;                  // erfc is 2 or 0 beyond
constexpr double LINEAR_BELOW = 8e-4;               // erf(x) = 2x/sqrt(pi) to double precision
constexpr double OWENS_H_LIMIT = 7;                 // T is 0 to double precision beyond
constexpr double OWENS_A_TINY = 6.28e-10;           // T = atan(a)/(2pi) below

// Upper bounds of a and the Simpson panels for them; 28 above the last bound.
constexpr double PANEL_BOUNDS[] = {0.059, 0.104, 0.146, 0.186, 0.227, 0.268, 0.31,
                                   0.353, 0.403, 0.458, 0.523, 0.611, 0.89};
constexpr int32_t PANELS_ABOVE = 28;

template <int N>
double chebyshev(const double (&c)[N], double t) {
    double b0 = 0, b1 = 0, b2 = 0;
    for (int i = N - 1; i >= 0; --i) {
        b2 = b1;
        b1 = b0;
        b0 = 2 * t * b1 - b2 + c[i];
    }
    return (b0 - b2) / 2;
}

// erf(x) for |x| <= 1.
double erfSmall(double x) {
    if (std::fabs(x) < LINEAR_BELOW) return TWO_OVER_SQRT_PI * x;
    return x * (1 + chebyshev(ERFCS, 2 * x * x - 1));
}

int32_t simpsonPanels(double a) {
    int32_t panels = 2;
    for (double bound : PANEL_BOUNDS) {
        if (a <= bound) return panels;
        panels += 2;
    }
    return PANELS_ABOVE;
}

} // namespace

double mvnErfc(double x) {
    if (x <= -ERFC_LIMIT) return 2;
    if (x > ERFC_LIMIT) return 0;
    const double ax = std::fabs(x);
    if (ax <= 1) return 1 - erfSmall(x);
    const double y = x * x;
    const double c = y <= 5 ? 0.5 + chebyshev(ERC2CS, (8 / y - 5) / 3) : 0.5 + chebyshev(ERFCCS, 8 / y - 1);
    const double v = std::exp(-y) * c / ax;
    return x < 0 ? 2 - v : v;
}

double mvnNormCdf(double x) {
    const double z = INV_SQRT2 * x;
    const double az = std::fabs(z);
    double e;
    if (az <= 1) {
        e = erfSmall(z);
    } else if (az < ERFC_LIMIT) {
        e = 1 - mvnErfc(az);
        if (!(z > 0)) e = -e;
    } else {
        e = z > 0 ? 1 : -1;
    }
    return (e + 1) / 2;
}

double mvnOwensTSimpson(double h, double a, int32_t panels) {
    const double s = a / panels;
    const double q = -h * h / 2;
    double sum = 1;
    for (int32_t i = 0; i < panels / 2; ++i) {
        const double u = (2 * i + 1) * s;
        const double v = (2 * i + 2) * s;
        sum += 4 * std::exp(q * u * u) / (1 + u * u);
        sum += 2 * std::exp(q * v * v) / (1 + v * v);
    }
    const double last = panels * s;
    sum -= std::exp(q * last * last) / (1 + last * last);
    return std::exp(-h * h / 2) * SIMPSON_THIRD * s * INV_TWO_PI * sum;
}

double mvnOwensT(double h, double a) {
    const double x = std::fabs(a);
    const double hh = std::fabs(h);
    double c;
    if (x > 1) {
        // T(h, a) = (Phi(h) + Phi(ah)) / 2 - Phi(h) Phi(ah) - T(ah, 1/a) for h >= 0, a > 1
        const double d = mvnNormCdf(hh);
        const double g = hh > SLOPE_CAP / x ? SLOPE_CAP : hh * x;
        const double e = mvnNormCdf(g);
        c = (e + d) / 2 - e * d - mvnOwensT(g, 1 / x);
    } else if (hh > OWENS_H_LIMIT) {
        c = 0;
    } else {
        const double p = std::atan(x) * INV_TWO_PI;
        if (x <= OWENS_A_TINY) {
            c = p;
        } else {
            const double r = mvnOwensTSimpson(hh, x, simpsonPanels(x));
            c = std::fmin(p, r);
        }
    }
    c = std::fmax(c, 0.0);
    return a < 0 ? -c : c;
}

double mvnSign(double x) { return x >= 0 ? 1 : -1; }
