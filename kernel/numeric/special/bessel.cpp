// Bessel functions of integer order: J and Y (rational and asymptotic forms with recurrences)
// and the modified K (Cody's rational Chebyshev forms). Not the built-ins' argument handling.
#include "numeric/special/bessel.h"

#include <bit>
#include <cmath>
#include <limits>

// Evaluates the Bessel functions J, Y and K for real x and integer order. Orders 0 and 1 are
// computed directly: J and Y switch at 8 from a ratio of polynomials to a damped cosine or sine
// whose corrections come from asym0 and asym1, and K switches at 1 to a form with an explicit
// exp(-x). Higher orders climb a three-term recurrence from orders 0 and 1, except J with |x| <=
// n, which recurs downward and is normalized afterwards. J and Y return their value, while K
// returns a status and writes through a pointer.
constexpr double BES_TWO_OVER_PI = 0.636619772;
constexpr double BES_PHASE0 = 0.785398164;  // pi/4
constexpr double BES_PHASE1 = 2.356194491;  // 3 pi/4
constexpr double BES_RATIONAL_BELOW = 8.0;  // the rational forms hold below, the asymptotic ones from here
constexpr double BES_MILLER_ACC = 40.0;     // start order of Miller's downward recurrence
constexpr double BES_BIGNO = 1e10;          // rescaling bound of the downward recurrence
constexpr double BES_BIGNI = 1e-10;
constexpr double BES_DBL_MAX = 1.7976931348623157e308;
constexpr uint64_t BES_OVERFLOW_BITS = 0x7fffffffffffffffull;

// All exponent bits and all mantissa bits are set, so this is a NaN and not an infinity. Comparing
// a result with it by == is false; test the bits or use isnan.
double besselOverflowMarker() { return std::bit_cast<double>(BES_OVERFLOW_BITS); }

namespace {

// Asymptotic P and Q of order 0; q4 differs between J0 and Y0 in the published sets.
void asym0(double u, double q4, double* p, double* q) {
    *p = 1.0 + u * (-0.1098628627e-2 + u * (0.2734510407e-4 + u * (-0.2073370639e-5 + u * 0.2093887211e-6)));
    *q = -0.1562499995e-1 + u * (0.1430488765e-3 + u * (-0.6911147651e-5 + u * (0.7621095161e-6 + u * q4)));
}

// The callers pass u = (8/x)^2 with |x| >= 8, so u stays within 0 to 1, where these short
// polynomials hold. The same P and Q serve J1 and Y1.
void asym1(double u, double* p, double* q) {
    *p = 1.0 + u * (0.183105e-2 + u * (-0.3516396496e-4 + u * (0.2457520174e-5 + u * (-0.240337019e-6))));
    *q = 0.04687499995 + u * (-0.2002690873e-3 + u * (0.8449199096e-5 + u * (-0.88228987e-6 + u * 0.105787412e-6)));
}

constexpr double J0_Q4 = -0.934935152e-7;
constexpr double Y0_Q4 = -0.934945152e-7;

} // namespace

// J0 is even, so only |x| matters. The constants of the two polynomials differ slightly, so J0(0)
// comes out near 1 + 2.8e-9 and not exactly 1; expect single-precision-like accuracy rather than
// full double.
double besselJ0(double x) {
    double ax = std::fabs(x);
    if (ax < BES_RATIONAL_BELOW) {
        double y = x * x;
        double r = 57568490574.0 +
                   y * (-13362590354.0 + y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
        double s = 57568490411.0 + y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
        return r / s;
    }
    // A NaN fails the comparison above and passes through here as NaN. An infinite x also gives
    // NaN, because its cosine is undefined.
    double z = BES_RATIONAL_BELOW / ax, u = z * z, t = ax - BES_PHASE0, p, q;
    asym0(u, J0_Q4, &p, &q);
    return std::sqrt(BES_TWO_OVER_PI / ax) * (std::cos(t) * p - z * std::sin(t) * q);
}

double besselJ1(double x) {
    double ax = std::fabs(x);
    if (ax < BES_RATIONAL_BELOW) {
        double y = x * x;
        // The leading factor x makes this branch odd by itself, so it needs no sign step. The
        // asymptotic branch works on |x| and restores the sign at its end.
        double r = x * (72362614232.0 +
                        y * (-7895059235.0 + y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * (-30.16036606))))));
        double s = 144725228442.0 + y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
        return r / s;
    }
    double z = BES_RATIONAL_BELOW / ax, u = z * z, t = ax - BES_PHASE1, p, q;
    asym1(u, &p, &q);
    double v = std::sqrt(BES_TWO_OVER_PI / ax) * (std::cos(t) * p - z * std::sin(t) * q);
    return x < 0.0 ? -v : v;
}

// Picks the direction of the recurrence J(k+1) = (2k/x) J(k) - J(k-1) by comparing |x| with n,
// then applies the sign for negative x. It needs n >= 1, since zero x returns 0, which is wrong
// for order 0.
double besselJn(int64_t n, double x) {
    double a = std::fabs(x);
    if (a == 0.0) return 0.0;
    double tox = 2.0 / a, ans;
    // Climbing is stable only while the order stays below x. Beyond that J shrinks with the order
    // and rounding errors grow, so the other branch runs downward. For n = 2 and x = 10 one step
    // gives 0.2 * J1 - J0.
    if (a > double(n)) {
        double jm = besselJ0(a), j = besselJ1(a);
        for (int64_t k = 1; k < n; ++k) {
            double jp = double(k) * tox * j - jm;
            jm = j;
            j = jp;
        }
        ans = j;
    } else {
        // The start order is made even and lies well above n, so that the arbitrary start values 0
        // and 1 have died out by order n. For n = 10 the root is 20 and m is 30.
        int64_t m = 2 * ((n + int64_t(std::sqrt(BES_MILLER_ACC * double(n)))) / 2);
        bool even = false;
        double jp = 0.0, j = 1.0, sum = 0.0;
        ans = 0.0;
        for (int64_t k = m; k > 0; --k) {
            double jm = double(k) * tox * j - jp;
            jp = j;
            j = jm;
            // All four values carry the same unknown scale, so they must be shrunk together; the
            // division by sum at the end cancels it.
            if (std::fabs(j) > BES_BIGNO) {
                j *= BES_BIGNI;
                jp *= BES_BIGNI;
                ans *= BES_BIGNI;
                sum *= BES_BIGNI;
            }
            // After the step for k, j holds order k - 1. Since m is even, the flag is set exactly
            // when that order is even, down to order 0.
            if (even) sum += j;
            even = !even;
            // jp now holds order k, so this is the unnormalized J of order n.
            if (k == n) ans = jp;
        }
        // The true values satisfy J0 + 2(J2 + J4 + ...) = 1. sum counts order 0 once, so doubling
        // it and taking j, which is now order 0, away gives the scale to divide by.
        sum = 2.0 * sum - j;
        ans /= sum;
    }
    // J of odd order is an odd function, and of even order an even one.
    return (x < 0.0 && (n & 1)) ? -ans : ans;
}

// x must be positive. A negative x takes the first branch whatever its size and becomes NaN
// through the logarithm.
double besselY0(double x) {
    if (x < BES_RATIONAL_BELOW) {
        double y = x * x;
        double r = -2957821389.0 +
                   y * (7062834065.0 + y * (-512359803.6 + y * (10879881.29 + y * (-86327.92757 + y * 228.4622733))));
        double s = 40076544269.0 + y * (745249964.8 + y * (7189466.438 + y * (47447.26470 + y * (226.1030244 + y))));
        return r / s + BES_TWO_OVER_PI * besselJ0(x) * std::log(x);
    }
    double z = BES_RATIONAL_BELOW / x, u = z * z, t = x - BES_PHASE0, p, q;
    asym0(u, Y0_Q4, &p, &q);
    // This is the J0 form with sine and cosine exchanged and the sign of the Q term turned, as Y0
    // runs a quarter period behind J0.
    return std::sqrt(BES_TWO_OVER_PI / x) * (std::sin(t) * p + z * std::cos(t) * q);
}

double besselY1(double x) {
    if (x < BES_RATIONAL_BELOW) {
        double y = x * x;
        double r = x * (-0.4900604943e13 +
                        y * (0.1275274390e13 +
                             y * (-0.5153438139e11 + y * (0.7349264551e9 + y * (-0.4237922726e7 + y * 0.8511937935e4)))));
        double s = 0.2499580570e14 +
                   y * (0.4244419664e12 +
                        y * (0.3733650367e10 + y * (0.2245904002e8 + y * (0.1020426050e6 + y * (0.3549632885e3 + y)))));
        // The logarithm and -1/x carry the singular part of Y1 at 0, leaving a smooth remainder
        // for r / s.
        return r / s + BES_TWO_OVER_PI * (besselJ1(x) * std::log(x) - 1.0 / x);
    }
    double z = BES_RATIONAL_BELOW / x, u = z * z, t = x - BES_PHASE1, p, q;
    asym1(u, &p, &q);
    return std::sqrt(BES_TWO_OVER_PI / x) * (std::sin(t) * p + z * std::cos(t) * q);
}

// Y grows in size once the order passes x, so climbing is stable for every x and no downward
// branch is needed.
double besselYn(int64_t n, double x) {
    double tox = 2.0 / x, y = besselY1(x), ym = besselY0(x);
    for (int64_t k = 1; k < n; ++k) {
        double yp = double(k) * tox * y - ym;
        ym = y;
        y = yp;
        // The first order past the range gives minus infinity and so does the next; the one after
        // subtracts two infinities. An overflowing call thus returns minus infinity or NaN,
        // depending on n.
        if (std::isnan(y)) break; // past an overflow the recurrence only yields NaN
    }
    return y;
}

// On a bad argument *result is left untouched, so check the status first. Zero is not an error: it
// yields infinity with status 0. A NaN fails all three comparisons and comes out as NaN from the
// last form.
int32_t besselK0(const double& x, double* result) {
    if (x < 0.0) return BESSEL_BAD_ARGUMENT;
    if (x == 0.0) {
        *result = std::numeric_limits<double>::infinity();
        return 0;
    }
    // nn and g end in the same constant, so their ratio tends to 1 and K0 behaves as -ln x plus p
    // / q, about 0.116, near 0.
    if (x <= 1.0) {
        double y = x * x;
        double p = ((((5.8599221412826100000e-04 * y + 1.3166052564989571850e-01) * y + 1.1999463724910714109e+01) * y +
                      4.6850901201934832188e+02) * y + 5.9169059852270512312e+03) * y + 2.4708152720399552679e+03;
        double q = (y - 2.4994418972832303646e+02) * y + 2.1312714303849120380e+04;
        double nn = (((-1.6414452837299065e+00 * y - 2.9501657892958843e+02) * y - 1.7984434409411766e+04) * y -
                     3.733376944484008e+05) * y - 1.6128136304458193e+06;
        double g = ((y - 2.5064972445877993e+02) * y + 2.9865713163054024e+04) * y - 1.6128136304458193e+06;
        *result = p / q - std::log(x) * nn / g;
        return 0;
    }
    static const double pp[10] = {1.1394980557384778174e+02, 3.6832589957340267940e+03, 3.1075408980684392399e+04,
                                  1.0577068948034021957e+05, 1.7398867902565686251e+05, 1.5097646353289914539e+05,
                                  7.1557062783764037541e+04, 1.8321525870183537725e+04, 2.3444738764199315021e+03,
                                  1.1600249425076035558e+02};
    static const double qq[10] = {2.0013443064949242491e+02, 4.4329628889746408858e+03, 3.1474655750295278825e+04,
                                  9.7418829762268075784e+04, 1.5144644673520157801e+05, 1.2689839587977598727e+05,
                                  5.8824616785857027752e+04, 1.4847228371802360957e+04, 1.8821890840982713696e+03,
                                  9.2556599177304839811e+01};
    double u = 1.0 / x, sp = pp[0], sq = u;
    for (int i = 1; i < 10; ++i) sp = sp * u + pp[i];
    // The denominator has leading coefficient 1, which is why sq starts at u and not at a table
    // entry. For large x the exponential underflows and the result is 0.
    for (int i = 0; i < 9; ++i) sq = (sq + qq[i]) * u;
    sq += qq[9];
    *result = sp / sq / std::sqrt(x) * std::exp(-x);
    return 0;
}

int32_t besselK1(const double& x, double* result) {
    if (x == 0.0) {
        *result = std::numeric_limits<double>::infinity();
        return 0;
    }
    if (x <= 1.0) {
        double y = x * x;
        // p and q share their constant term, so p / q tends to 1 and the result to 1/x as x nears
        // 0.
        double p = ((((0.4812707045687844 * y + 99.9913735674293) * y + 7188.53826040848) * y + 177333.24035147016) * y +
                    719389.2006542059) * y - 2214937.4878243306;
        double q = ((y - 281.4391575453873) * y + 37264.2986720677) * y - 2214937.4878243306;
        double f = (((-0.22795590826955003 * y - 53.10391333518027) * y - 4505.162376343609) * y - 147580.69205414222) * y -
                   1353116.149278542;
        double g = ((y - 305.07151578787597) * y + 43117.65321135108) * y - 2706232.298557084;
        *result = (std::log(x) * y * f / g + p / q) / x;
        return 0;
    }
    static const double pp[11] = {6.4257745859173138767e-02, 7.5584584631176030810e+00, 1.3182609918569941308e+02,
                                  8.1094256146537402173e+02, 2.3123742209168871550e+03, 3.4540675585544584407e+03,
                                  2.8590657697910288226e+03, 1.3319486433183221990e+03, 3.4122953486801312910e+02,
                                  4.4137176114230414036e+01, 2.2196792496874548962e+00};
    static const double qq[9] = {3.6001069306861518855e+01, 3.3031020088765390854e+02, 1.2082692316002348638e+03,
                                 2.1181000487171943810e+03, 1.9448440788918006154e+03, 9.6929165726802648634e+02,
                                 2.5951223655579051357e+02, 3.4552228452758912848e+01, 1.7710478032601086579e+00};
    double u = 1.0 / x, sp = pp[0], sq = u;
    for (int i = 1; i < 11; ++i) sp = sp * u + pp[i];
    for (int i = 0; i < 8; ++i) sq = (sq + qq[i]) * u;
    sq += qq[8];
    *result = sp / sq / std::sqrt(x) * std::exp(-x);
    return 0;
}

int32_t besselKn(int64_t n, const double& x, double* result) {
    if (x < 0.0) return BESSEL_BAD_ARGUMENT;
    if (x == 0.0) {
        *result = std::numeric_limits<double>::infinity();
        return 0;
    }
    // K is the same for n and -n. Negating in unsigned arithmetic also handles the smallest
    // int64_t, whose magnitude does not fit the signed type.
    uint64_t order = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    if (order == 0) return besselK0(x, result);
    if (order == 1) return besselK1(x, result);
    if (std::isnan(x)) { // the recurrence would carry it through every order
        *result = x;
        return 0;
    }
    double km, k;
    besselK0(x, &km);
    besselK1(x, &k);
    if (km + k == 0.0) {
        *result = besselOverflowMarker();
        return 0;
    }
    // Throughout the loop the true values are km / f and k / f, so dividing km, k and f by the
    // same number changes nothing.
    double f = 1.0;
    for (uint64_t j = 1; j < order; ++j) {
        double t = 2.0 * double(j) / x;
        // Tests whether t * k + km would overflow, rearranged so that the test does not overflow
        // itself. km and f must be divided before k is set to 1.
        if (std::fabs(k) > (BES_DBL_MAX - std::fabs(km)) / t) {
            km /= k;
            f /= k;
            k = 1.0;
        }
        // All terms are positive, so climbing loses no digits to cancellation. For x = 2 and j =
        // 1, t is 1 and K2 = K1 + K0.
        double kp = t * k + km;
        km = k;
        k = kp;
        // Kn grows with n: once past the double range every higher order is too.
        if (std::fabs(k) > f * BES_DBL_MAX) break;
    }
    *result = std::fabs(k) > f * BES_DBL_MAX ? besselOverflowMarker() : k / f;
    return 0;
}
