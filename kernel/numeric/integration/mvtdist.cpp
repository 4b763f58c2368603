// Scalar helpers of the multivariate integration: Hart's normal cdf, AS 241, Student t for whole
// degrees of freedom, the chi inverse by Schroeder steps, Genz's bivariate normal, Dunnett and
// Sobel's bivariate t and L'Ecuyer's 1996 combined generator. No error reporting.
#include "numeric/integration/mvtdist.h"

#include <algorithm>
#include <cmath>

#include "numeric/special/vmlnormal.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 2 * PI;
constexpr double SQRT_2PI = 2.506628274631001;
constexpr double PHI_FAR = 37;                        // beyond: 0 or 1
constexpr double PHI_SERIES_TOP = 7.071067811865475;  // rational form below, continued fraction above
constexpr double PHI_INV_CLAMP = 9;                   // result where p leaves (0, 1)
// Natural logarithm of SQRT_2_OVER_PI. mvtChiInv adds it to the log constant for odd nu while
// mvtChiCorrect uses the plain value in the matching tail, so the two must change together.
constexpr double LN_SQRT_2_OVER_PI = -0.22579135264472744;
constexpr double SQRT_2_OVER_PI = 0.7978845608028654;
constexpr double CHI_STEP_TOL = 1e-6;                 // a further correction when a step moves more
constexpr double BVN_SERIES_RHO = 0.925;              // above: the expansion in 1 - rho^2
constexpr double BVN_HK_FLOOR = -160;                 // below: the exp(-hk/2) term underflows

// Negative halves of the 6-, 12- and 20-point Gauss-Legendre rules on [-1, 1].
constexpr int32_t BVN_PAIRS[3] = {3, 6, 10};
// Only the negative nodes are stored; mvtBvnUpper gets the mirrored ones from 1 - x. Shorter rows
// are padded with zeros, and BVN_PAIRS keeps the loops from reading the padding.
constexpr double BVN_X[3][10] = {
    {-0.9324695142031522, -0.6612093864662647, -0.2386191860831970},
    {-0.9815606342467191, -0.9041172563704750, -0.7699026741943050, -0.5873179542866171, -0.3678314989981802,
     -0.1252334085114692},
    {-0.9931285991850949, -0.9639719272779138, -0.9122344282513259, -0.8391169718222188, -0.7463319064601508,
     -0.6360536807265150, -0.5108670019508271, -0.3737060887154196, -0.2277858511416451, -0.07652652113349733}};
// Each row sums to 1, as it covers half of an interval of length 2.
constexpr double BVN_W[3][10] = {
    {0.1713244923791705, 0.3607615730481384, 0.4679139345726904},
    {0.04717533638651177, 0.1069393259953183, 0.1600783285433464, 0.2031674267230659, 0.2334925365383547,
     0.2491470458134029},
    {0.01761400713915212, 0.04060142980038694, 0.06267204833410906, 0.08327674157670475, 0.1019301198172404,
     0.1181945319615184, 0.1316886384491766, 0.1420961093183821, 0.1491729864726037, 0.1527533871307259}};

// Combined generator moduli and multipliers.
constexpr int64_t M1 = 2147483647, M2 = 2145483479;
constexpr int64_t A12 = 63308, A13 = 183326, A21 = 86098, A23 = 539608;
constexpr double NORM = 4.656612873077393e-10; // 2^-31

// The % operator keeps the sign of its left operand, so a negative remainder is lifted by m: -5
// with m = 3 gives -2, then 1. The result lies in [0, m).
int64_t modPositive(int64_t v, int64_t m) {
    v %= m;
    return v < 0 ? v + m : v;
}

} // namespace

double mvtPhi(double x) {
    const double a = std::fabs(x);
    if (a > PHI_FAR) return x > 0 ? 1.0 : 0.0;
    const double e = std::exp(-a * a / 2);
    double q;
    if (a < PHI_SERIES_TOP) {
        const double num = ((((((0.03526249659989109 * a + 0.7003830644436881) * a + 6.37396220353165) * a +
                               33.912866078383) * a + 112.0792914978709) * a + 221.2135961699311) * a +
                            220.2068679123761);
        const double den = (((((((0.0883883476831844 * a + 1.755667163182642) * a + 16.06417757920695) * a +
                                86.78073220294608) * a + 296.5642487796737) * a + 637.3336333788311) * a +
                             793.8265125199484) * a + 440.4137358247522);
        q = e * num / den;
    } else {
        q = e / (a + 1 / (a + 2 / (a + 3 / (a + 4 / (a + 0.65))))) / SQRT_2PI;
    }
    return x > 0 ? 1 - q : q;
}

double mvtPhiInv(double p) {
    const double q = (2 * p - 1) / 2;
    // Only p outside [0.075, 0.925] can touch the ends, so central values skip the clamp test. The
    // negated comparison below also catches NaN, which ends as +9 because q < 0 is false for it.
    if (std::fabs(q) > 0.425 || std::isnan(q)) {
        const double r = std::min(p, 1 - p);
        if (!(r > 0)) return q < 0 ? -PHI_INV_CLAMP : PHI_INV_CLAMP;
    }
    return vmlAs241(p);
}

double mvtStudentCdf(int32_t nu, double t) {
    if (nu < 1) return mvtPhi(t);
    if (nu == 1) return (1 + 2 * std::atan(t) / PI) / 2;
    if (nu == 2) return (1 + t / std::sqrt(2 + t * t)) / 2;
    const double c = nu / (nu + t * t);
    double s = 1;
    // Nested evaluation of the finite series, innermost term first. For nu = 4 the single pass j =
    // 2 gives s = 1 + c / 2; for nu = 3 the loop does not run and s stays 1.
    for (int32_t j = nu - 2; j >= 2; j -= 2) s = 1 + (j - 1) * c * s / j;
    double f;
    if (nu % 2 == 1) {
        const double u = t / std::sqrt(double(nu));
        f = (1 + 2 * (std::atan(u) + u * c * s) / PI) / 2;
    } else {
        f = (1 + t / std::sqrt(nu + t * t) * s) / 2;
    }
    // Deep in the lower tail the terms nearly cancel, and rounding could leave a tiny negative
    // value.
    return std::max(f, 0.0);
}

// One refinement of r towards P(chi_nu > r) = p. logConst must be the log of the density's
// constant factor for this same nu, as mvtChiInv builds it.
double mvtChiCorrect(double logConst, int32_t nu, double p, double r) {
    const double rr = r * r;
    double s = 1;
    // Finite tail series, again from the inside out: nu = 4 gives s = 1 + rr / 2, so the tail is e
    // * (1 + rr / 2). Odd nu adds the two-sided normal tail.
    for (int32_t i = nu - 2; i >= 2; i -= 2) s = 1 + rr * s / i;
    const double e = std::exp(-rr / 2);
    const double c = nu % 2 == 0 ? e * s : SQRT_2_OVER_PI * r * s * e + 2 * mvtPhi(-r);
    // Tail error over density is the Newton step. A tail c below p means r is too large, so delta
    // is positive and r shrinks; the bracket below adds the second-order term from the slope of
    // the log density.
    const double delta = (p - c) / (std::pow(r, nu - 1) * std::exp(logConst) * e);
    return r - (1 - (r - (nu - 1) / r) * delta / 2) * delta;
}

// Forms a starting value and passes it through mvtChiCorrect one to three times. One and two
// degrees of freedom have direct answers and leave the cache untouched.
double mvtChiInv(int32_t nu, double p, int32_t* cacheNu, double* cacheLog) {
    if (nu <= 1) return -mvtPhiInv(p / 2);
    if (!(p < 1)) return 0;
    if (nu == 2) return std::sqrt(-2 * std::log(p));
    // The constant depends on nu alone, so repeated calls at one nu skip the logarithms. The
    // caller must start *cacheNu at a value no real request has; 0 works, since only nu above 2
    // gets here.
    if (nu != *cacheNu) {
        double l = 0;
        for (int32_t i = nu - 2; i >= 2; i -= 2) l -= std::log(double(i));
        if (nu % 2 == 1) l += LN_SQRT_2_OVER_PI;
        *cacheLog = l;
        *cacheNu = nu;
    }
    const double l = *cacheLog;
    double r2;
    // Picks the starting value by how small the lower probability 1 - p is. For nu = 4 the switch
    // is at exp(-3.2), about 0.041: above it the Wilson-Hilferty cube is used, below it the
    // leading power of the lower tail.
    if (nu >= -5 * std::log(1 - p) / 4) {
        const double g = 2.0 / (9.0 * nu);
        const double t = 1 - mvtPhiInv(p) * std::sqrt(g) - g;
        r2 = nu * t * t * t;
        // Far out in the upper tail the cube is poor, so r2 is replaced by one pass of the leading
        // tail term solved for r squared.
        if (r2 > 2.0 * nu + 6) r2 = 2 * (l - std::log(p)) + (nu - 2) * std::log(r2);
    } else {
        r2 = std::exp((std::log((1 - p) * nu) - l) * 2 / nu);
    }
    const double r = std::sqrt(r2);
    const double r1 = mvtChiCorrect(l, nu, p, r);
    // The negated comparison also stops on NaN instead of iterating further.
    if (!(std::fabs(r1 - r) > CHI_STEP_TOL)) return r1;
    const double r2c = mvtChiCorrect(l, nu, p, r1);
    if (!(std::fabs(r2c - r1) > CHI_STEP_TOL)) return r2c;
    return mvtChiCorrect(l, nu, p, r2c);
}

double mvtBvnUpper(double h, double k, double rho) {
    const double ar = std::fabs(rho);
    // Stronger correlation needs more nodes: rho = 0.5 selects rule 1, six pairs or 12 points.
    const int32_t rule = ar < 0.3 ? 0 : ar < 0.75 ? 1 : 2;
    const int32_t pairs = BVN_PAIRS[rule];
    const double* xs = BVN_X[rule];
    const double* ws = BVN_W[rule];
    double hk = h * k;
    if (ar < BVN_SERIES_RHO) {
        const double hs = (h * h + k * k) / 2;
        // Integrates over the angle from 0 to asin(rho) and adds the independent product. With rho
        // = 0 the angle is 0 and only the product of the two tails remains.
        const double th = std::asin(rho);
        double s = 0;
        for (int32_t i = 0; i < pairs; ++i) {
            const double s1 = std::sin(th * (xs[i] + 1) / 2);
            const double s2 = std::sin(th * (1 - xs[i]) / 2);
            s += ws[i] * (std::exp((s1 * hk - hs) / (1 - s1 * s1)) + std::exp((s2 * hk - hs) / (1 - s2 * s2)));
        }
        return s * th / (2 * TWO_PI) + mvtPhi(-h) * mvtPhi(-k);
    }
    // Turns a negative correlation into a positive one by flipping the second variable. hk must
    // flip with k, and the last return undoes the change.
    if (rho < 0) {
        k = -k;
        hk = -hk;
    }
    double b = 0;
    // At |rho| = 1 the correction b stays 0 and the returns below give the degenerate answer by
    // themselves.
    if (ar < 1) {
        // The product form keeps digits that 1 - rho * rho would lose near |rho| = 1.
        const double as = (1 - rho) * (1 + rho);
        double a = std::sqrt(as);
        const double bs = (h - k) * (h - k);
        const double c = (4 - hk) / 8, d = (12 - hk) / 16;
        // Closed-form integral of the expanded integrand. The quadrature below then only has to
        // add the difference between the true integrand and this expansion, which is small and
        // smooth.
        b = a * std::exp(-(bs / as + hk) / 2) * (1 - c * (bs - as) * (1 - d * bs / 5) / 3 + c * d * as * as / 5);
        if (hk > BVN_HK_FLOOR) {
            const double bb = std::sqrt(bs);
            b -= std::exp(-hk / 2) * std::sqrt(TWO_PI) * mvtPhi(-bb / a) * bb * (1 - c * bs * (1 - d * bs / 5) / 3);
        }
        a /= 2;
        for (int32_t i = 0; i < pairs; ++i) {
            double x2 = a * (xs[i] + 1);
            x2 *= x2;
            double rs = std::sqrt(1 - x2);
            b += a * ws[i] *
                 (std::exp(-bs / (2 * x2) - hk / (1 + rs)) / rs - std::exp(-(bs / x2 + hk) / 2) * (1 + c * x2 * (1 + d * x2)));
            // Mirrored node: a was halved above, so this equals (a * (1 - x)) squared. The common
            // exponential is factored out of the difference.
            x2 = as * (1 - xs[i]) * (1 - xs[i]) / 4;
            rs = std::sqrt(1 - x2);
            b += a * ws[i] * std::exp(-(bs / x2 + hk) / 2) *
                 (std::exp(-hk * (1 - rs) / (2 * (1 + rs))) / rs - (1 + c * x2 * (1 + d * x2)));
        }
        b = -b / TWO_PI;
    }
    // For rho = 1 both variables coincide, so exceeding both limits means exceeding the larger
    // one.
    if (rho > 0) return b + mvtPhi(-std::max(h, k));
    return -b + std::max(0.0, mvtPhi(-h) - mvtPhi(-k));
}

// Builds each rectangle from upper quadrants by inclusion and exclusion. An upper limit becomes a
// lower one by negating the variable; negating just one of the two also flips the sign of rho.
double mvtBvn(const double* lower, const double* upper, const int32_t* flags, double rho) {
    const double l1 = lower[0], l2 = lower[1], u1 = upper[0], u2 = upper[1];
    const int32_t f1 = flags[0], f2 = flags[1];
    auto U = [](double h, double k, double r) { return mvtBvnUpper(h, k, r); };
    if (f1 == 2 && f2 == 2) return U(l1, l2, rho) - U(u1, l2, rho) - U(l1, u2, rho) + U(u1, u2, rho);
    if (f1 == 2 && f2 == 1) return U(l1, l2, rho) - U(u1, l2, rho);
    if (f1 == 1 && f2 == 2) return U(l1, l2, rho) - U(l1, u2, rho);
    if (f1 == 2 && f2 == 0) return U(-u1, -u2, rho) - U(-l1, -u2, rho);
    if (f1 == 0 && f2 == 2) return U(-u1, -u2, rho) - U(-u1, -l2, rho);
    if (f1 == 1 && f2 == 0) return U(l1, -u2, -rho);
    if (f1 == 0 && f2 == 1) return U(-u1, l2, -rho);
    if (f1 == 1 && f2 == 1) return U(l1, l2, rho);
    if (f1 == 0 && f2 == 0) return U(-u1, -u2, rho);
    return 1;
}

// Same scheme as mvtBvn, but built on lower quadrants, so here it is the lower limits that are
// negated.
double mvtBvt(int32_t nu, const double* lower, const double* upper, const int32_t* flags, double rho) {
    if (nu < 1) return mvtBvn(lower, upper, flags, rho);
    const double l1 = lower[0], l2 = lower[1], u1 = upper[0], u2 = upper[1];
    const int32_t f1 = flags[0], f2 = flags[1];
    auto T = [nu](double h, double k, double r) { return mvtBvtLower(nu, h, k, r); };
    if (f1 == 2 && f2 == 2) return T(u1, u2, rho) - T(u1, l2, rho) - T(l1, u2, rho) + T(l1, l2, rho);
    if (f1 == 2 && f2 == 1) return T(-l1, -l2, rho) - T(-u1, -l2, rho);
    if (f1 == 1 && f2 == 2) return T(-l1, -l2, rho) - T(-l1, -u2, rho);
    if (f1 == 2 && f2 == 0) return T(u1, u2, rho) - T(l1, u2, rho);
    if (f1 == 0 && f2 == 2) return T(u1, u2, rho) - T(u1, l2, rho);
    if (f1 == 1 && f2 == 0) return T(-l1, u2, -rho);
    if (f1 == 0 && f2 == 1) return T(u1, -l2, -rho);
    if (f1 == 1 && f2 == 1) return T(-l1, -l2, rho);
    if (f1 == 0 && f2 == 0) return T(u1, u2, rho);
    return 1;
}

double mvtBvtLower(int32_t nu, double h, double k, double rho) {
    const double dnu = nu;
    const double ors = 1 - rho * rho;
    const double hrk = h - rho * k, krh = k - rho * h;
    const double xnhk = hrk * hrk / (hrk * hrk + ors * (dnu + k * k));
    const double xnkh = krh * krh / (krh * krh + ors * (dnu + h * h));
    // When hrk or krh is 0 its sign does not matter, because the matching xnhk or xnkh is 0 and
    // the term it multiplies vanishes.
    const double hs = std::copysign(1.0, hrk), ks = std::copysign(1.0, krh);
    double t;
    if (nu % 2 == 0) {
        // Starts from the probability of the quadrant below the origin, 1/4 for rho = 0; the loop
        // adds nu / 2 terms. With nu = 2, rho = 0 and large equal h and k it adds 3/8 twice and
        // reaches 1.
        t = std::atan2(std::sqrt(ors), -rho) / TWO_PI;
        double gh = h / std::sqrt(16 * (dnu + h * h)), gk = k / std::sqrt(16 * (dnu + k * k));
        double bkh = 2 * std::atan2(std::sqrt(xnkh), std::sqrt(1 - xnkh)) / PI;
        double pkh = 2 * std::sqrt(xnkh * (1 - xnkh)) / PI;
        double bhk = 2 * std::atan2(std::sqrt(xnhk), std::sqrt(1 - xnhk)) / PI;
        double phk = 2 * std::sqrt(xnhk * (1 - xnhk)) / PI;
        for (int32_t j = 1; j <= nu / 2; ++j) {
            t += gh * (1 + ks * bkh) + gk * (1 + hs * bhk);
            // pkh already holds the next increment here, so it is added first and advanced
            // afterwards. The odd branch starts with pkh equal to bkh and must advance it before
            // adding.
            bkh += pkh;
            pkh = 2 * j * pkh * (1 - xnkh) / (2 * j + 1);
            bhk += phk;
            phk = 2 * j * phk * (1 - xnhk) / (2 * j + 1);
            gh = gh * (2 * j - 1) / (2 * j * (1 + h * h / dnu));
            gk = gk * (2 * j - 1) / (2 * j * (1 + k * k / dnu));
        }
    } else {
        const double snu = std::sqrt(dnu);
        const double q = std::sqrt(h * h + k * k - 2 * rho * h * k + dnu * ors);
        const double hk = h * k, hkr = hk + rho * dnu, hkn = hk - dnu, hpk = h + k;
        t = std::atan2(-snu * (hkn * q + hpk * hkr), hkn * hkr - dnu * hpk * q) / TWO_PI;
        // atan2 yields a fraction of a turn between -1/2 and 1/2, and negative ones move up by a
        // whole turn. The tolerance keeps a rounding error just below 0 from turning into almost
        // 1.
        if (t < -1e-15) t += 1;
        double gh = h / (TWO_PI * snu * (1 + h * h / dnu)), gk = k / (TWO_PI * snu * (1 + k * k / dnu));
        double bkh = std::sqrt(xnkh), pkh = bkh, bhk = std::sqrt(xnhk), phk = bhk;
        // With nu = 1 no term is added and the arctangent is the whole result.
        for (int32_t j = 1; j <= (nu - 1) / 2; ++j) {
            t += gh * (1 + ks * bkh) + gk * (1 + hs * bhk);
            pkh = (2 * j - 1) * pkh * (1 - xnkh) / (2 * j);
            bkh += pkh;
            phk = (2 * j - 1) * phk * (1 - xnhk) / (2 * j);
            bhk += phk;
            gh = 2 * j * gh / ((2 * j + 1) * (1 + h * h / dnu));
            gk = 2 * j * gk / ((2 * j + 1) * (1 + k * k / dnu));
        }
    }
    return t;
}

double mvtUniform(MvtRngState* s) {
    // Both recurrences must read the old state before the shift, in which x10 and x20 are the
    // oldest values.
    const int64_t n1 = modPositive(A12 * s->x11 - A13 * s->x10, M1); // products exact in 64 bits
    s->x10 = s->x11;
    s->x11 = s->x12;
    s->x12 = int32_t(n1);
    const int64_t n2 = modPositive(A21 * s->x22 - A23 * s->x20, M2);
    s->x20 = s->x21;
    s->x21 = s->x22;
    s->x22 = int32_t(n2);
    int64_t z = int64_t(s->x12) - s->x22;
    // Maps the difference into [1, M1], so the scaled result reaches neither 0 nor 1. Equal
    // components give z = 2147483647, just under 1 after scaling.
    if (z <= 0) z += M1;
    return double(z) * NORM;
}
