// Special functions under the gamma and beta ratios: accurate logarithms and exponentials near
// 0 and 1, the error functions, gamma, log-gamma, digamma and log-beta forms. No error reporting.
#include "numeric/dist/distcore.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double ERFC_EXP_LIMIT = 708.0;           // largest exponent of the unscaled erfc
constexpr double GAMMA_EXP_LIMIT = 709.0 * 0.99999; // 708.99291
constexpr double DIGAMMA_MAX_ARG = 2147483647.0;   // min(largest int, 1/2.220446e-16); bounds negative arguments
constexpr double HALF_LN_2PI = 0.918938533204673;
constexpr double RSQRT_PI = 0.564189583547756;

// Stirling coefficients of the del(x) series used by the beta-side functions.
constexpr double DEL_C0 = 0.833333333333333e-01, DEL_C1 = -0.277777777760991e-02, DEL_C2 = 0.793650666825390e-03,
                 DEL_C3 = -0.595202931351870e-03, DEL_C4 = 0.837308034031215e-03, DEL_C5 = -0.165322962780713e-02;

// The erf rational forms.
constexpr double ERF_A[5] = {0.771058495001320e-04, -0.133733772997339e-02, 0.323076579225834e-01,
                             0.479137145607681e-01, 0.128379167095513e+00};
constexpr double ERF_B[3] = {0.301048631703895e-02, 0.538971687740286e-01, 0.375795757275549e+00};
constexpr double ERF_P[8] = {-1.36864857382717e-07, 5.64195517478974e-01, 7.21175825088309e+00, 4.31622272220567e+01,
                             1.52989285046940e+02,  3.39320816734344e+02, 4.51918953711873e+02, 3.00459261020162e+02};
constexpr double ERF_Q[8] = {1.00000000000000e+00, 1.27827273196294e+01, 7.70001529352295e+01, 2.77585444743988e+02,
                             6.38980264465631e+02, 9.31354094850610e+02, 7.90950925327898e+02, 3.00459260956983e+02};
constexpr double ERF_R[5] = {2.10144126479064e+00, 2.62370141675169e+01, 2.13688200555087e+01, 4.65807828718470e+00,
                             2.82094791773523e-01};
constexpr double ERF_S[4] = {9.41537750555460e+01, 1.87114811799590e+02, 9.90191814623914e+01, 1.80124575948747e+01};

// The constant of top is 1.128379..., which is 2/sqrt(pi), the slope of erf at 0. It is stored
// without its leading 1 to hold more digits.
double erfSmall(double x) { // |x| <= 0.5: x times the rational form
    const double t = x * x;
    const double top = (((ERF_A[0] * t + ERF_A[1]) * t + ERF_A[2]) * t + ERF_A[3]) * t + ERF_A[4] + 1.0;
    const double bot = ((ERF_B[0] * t + ERF_B[1]) * t + ERF_B[2]) * t + 1.0;
    return x * (top / bot);
}

// Leaving out the factor e^(-ax^2) lets distErfc return the scaled function directly; the unscaled
// callers multiply it in.
double erfcMiddle(double ax) { // 0.5 < ax <= 4: e^(ax^2) erfc(ax)
    double top = ERF_P[0], bot = ERF_Q[0];
    for (int i = 1; i < 8; ++i) {
        top = top * ax + ERF_P[i];
        bot = bot * ax + ERF_Q[i];
    }
    return top / bot;
}

// Gives the correction in erfc(x) = e^(-x^2) (1/sqrt(pi) - t * ratio) / x. The ratio tends to
// 0.28209..., half of 1/sqrt(pi), for large x.
double erfcFarRatio(double t) { // t = 1/x^2, |x| > 4
    const double top = (((ERF_R[0] * t + ERF_R[1]) * t + ERF_R[2]) * t + ERF_R[3]) * t + ERF_R[4];
    const double bot = (((ERF_S[0] * t + ERF_S[1]) * t + ERF_S[2]) * t + ERF_S[3]) * t + 1.0;
    return top / bot;
}

} // namespace

double distLog1pSeries(double x) {
    // The comparison is negated so that a NaN also goes to std::log1p; in the loop below it would
    // never satisfy next == sum.
    if (!(std::fabs(x) <= 0.01)) return std::log1p(x);
    double sum = x, term = x, k = 1.0;
    for (;;) {
        // Builds x - x^2/2 + x^3/3 - ..., where term holds the signed power and k its divisor.
        term = -term * x;
        k += 1.0;
        const double next = sum + term / k;
        if (next == sum) return sum;
        sum = next;
    }
}

double distLog1p(double a) {
    constexpr double p1 = -0.129418923021993e+01, p2 = 0.405303492862024e+00, p3 = -0.178874546012214e-01;
    constexpr double q1 = -0.162752256355323e+01, q2 = 0.747811014037616e+00, q3 = -0.845104217945565e-01;
    if (std::fabs(a) <= 0.375) {
        // With t = a / (a + 2), ln(1 + a) equals 2 atanh(t), an odd function of t, so t times a
        // ratio in t^2 is enough. a = 0.25 gives t = 1/9. Adding 1 to a small a first would lose
        // its low digits.
        const double t = a / (a + 2.0), t2 = t * t;
        const double w = (((p3 * t2 + p2) * t2 + p1) * t2 + 1.0) / (((q3 * t2 + q2) * t2 + q1) * t2 + 1.0);
        return 2.0 * t * w;
    }
    const double x = a < 0.0 ? (a + 0.5) + 0.5 : 1.0 + a;
    return std::log(x);
}

// Returns e^x - 1. Near 0 the subtraction would cancel, so a rational form with the factor x is
// used up to 0.15.
double distExpm1(double x) {
    constexpr double p1 = 0.914041914819518e-09, p2 = 0.238082361044469e-01;
    constexpr double q1 = -0.499999999085958e+00, q2 = 0.107141568980644e+00, q3 = -0.119041179760821e-01,
                     q4 = 0.595130811860248e-03;
    if (std::fabs(x) <= 0.15)
        return x * (((p2 * x + p1) * x + 1.0) / ((((q4 * x + q3) * x + q2) * x + q1) * x + 1.0));
    const double w = std::exp(x);
    // Equals w - 1, but with w factored out; an infinite w still gives infinity.
    if (x > 0.0) return w * (0.5 + (0.5 - 1.0 / w));
    return (w - 0.5) - 0.5;
}

namespace {
constexpr double RLOG_A = 0.566749439387324e-01; // rlog(0.7)
constexpr double RLOG_B = 0.456512608815524e-01; // rlog(4/3)
constexpr double RLOG_P0 = 0.333333333333333e+00, RLOG_P1 = -0.224696413112536e+00, RLOG_P2 = 0.620886815375787e-02;
constexpr double RLOG_Q1 = -0.127408923933623e+01, RLOG_Q2 = 0.354508718369557e+00;
double rlogRational(double t) {
    return ((RLOG_P2 * t + RLOG_P1) * t + RLOG_P0) / ((RLOG_Q2 * t + RLOG_Q1) * t + 1.0);
}
} // namespace

// Computes x - 1 - ln x, which is 0 at x = 1 and loses its digits there if evaluated directly.
// Between 0.61 and 1.57 the argument is therefore written as c(1 + u) with c = 0.7, 1 or 4/3,
// leaving u - ln(1 + u) plus a part linear in u.
double distRlog(double x) {
    if (x < 0.61 || x > 1.57) return ((x - 0.5) - 0.5) - std::log(x);
    double u, w1;
    if (x < 0.82) {
        u = (x - 0.7) / 0.7;
        // From x = 0.7(1 + u) the linear part is rlog(0.7) - 0.3u. For x = 0.77, u is 0.1 and w1
        // is about 0.0267; the last line adds 0.0047 to reach 0.0314.
        w1 = RLOG_A - u * 0.3;
    } else if (x > 1.18) {
        u = 0.75 * x - 1.0;
        w1 = RLOG_B + u / 3.0;
    } else {
        u = (x - 0.5) - 0.5;
        w1 = 0.0;
    }
    const double r = u / (u + 2.0), t = r * r;
    // With u = 2r / (1 - r) and ln(1 + u) = 2 atanh(r), the terms in r cancel algebraically. What
    // remains starts at r^2, so nothing is lost for small u.
    return 2.0 * t * (1.0 / (1.0 - r) - r * rlogRational(t)) + w1;
}

// Computes x - ln(1 + x), that is distRlog(1 + x), but takes the offset x itself so that a tiny x
// is not rounded away. The three ranges are those of distRlog moved down by 1.
double distRlog1(double x) {
    if (x < -0.39 || x > 0.57) return x - std::log((x + 0.5) + 0.5);
    double u, up2, w1;
    if (x < -0.18) {
        u = (x + 0.3) / 0.7;
        up2 = u + 2.0;
        w1 = RLOG_A - u * 0.3;
    } else if (x > 0.18) {
        const double t = 0.75 * x;
        u = t - 0.25;
        // This is u + 2, formed from t directly to avoid one rounding.
        up2 = t + 1.75;
        w1 = RLOG_B + u / 3.0;
    } else {
        u = x;
        up2 = u + 2.0;
        w1 = 0.0;
    }
    const double r = u / up2, t = r * r;
    return r * (u - 2.0 * t * rlogRational(t)) + w1;
}

// Computes e^(mu + x). The exponents are added first only if they have opposite signs, or one is
// zero, and x is at least as large in size. For mu = -800 and x = 801 this gives e^1, where
// separate factors would be 0 times infinity.
double distExpSum(int32_t mu, double x) {
    const double m = mu;
    if (x > 0.0) {
        if (mu > 0 || m + x < 0.0) return std::exp(m) * std::exp(x);
    } else {
        if (mu < 0 || m + x > 0.0) return std::exp(m) * std::exp(x);
    }
    return std::exp(m + x);
}

double distErf(double x) {
    const double ax = std::fabs(x);
    if (ax <= 0.5) return erfSmall(x);
    if (ax <= 4.0) {
        // Subtracting from 1 in two halves is meant to save a digit; the pattern recurs throughout
        // these functions and should not be simplified.
        const double r = 0.5 + (0.5 - std::exp(-x * x) * erfcMiddle(ax));
        return x < 0.0 ? -r : r;
    }
    if (ax < 5.8) {
        const double x2 = x * x, t = 1.0 / x2;
        double r = (RSQRT_PI - erfcFarRatio(t) / x2) / ax;
        r = 0.5 + (0.5 - std::exp(-x2) * r);
        return x < 0.0 ? -r : r;
    }
    if (std::isnan(x)) return x;
    // From 5.8 on, erfc is about 2e-16, the rounding level of 1, so erf is taken as exactly 1 in
    // size.
    return x < 0.0 ? -1.0 : 1.0;
}

// A nonzero scaled returns e^(x^2) erfc(x), which stays representable for large positive x where
// erfc itself underflows. For negative x both forms rest on erfc(x) = 2 - erfc(-x).
double distErfc(int32_t scaled, double x) {
    const double ax = std::fabs(x);
    if (ax <= 0.5) {
        const double r = 0.5 + (0.5 - erfSmall(x));
        return scaled ? std::exp(x * x) * r : r;
    }
    double r;
    if (ax <= 4.0) {
        r = erfcMiddle(ax);
    } else {
        if (std::isnan(x)) return x;
        // Here erfc(-x) no longer changes the 2. The scaled value grows as e^(x^2) and can become
        // infinite.
        if (x <= -5.6) return scaled ? 2.0 * std::exp(x * x) : 2.0;
        // Only positive x can meet this test, as the line above has taken the large negative ones.
        // The bound on x * x stops before e^(-x^2) leaves the normal range.
        if (!scaled && (x > 100.0 || x * x > ERFC_EXP_LIMIT)) return 0.0;
        const double t = 1.0 / (x * x);
        r = (RSQRT_PI - t * erfcFarRatio(t)) / ax;
    }
    // r already contains the factor e^(x^2), so the scaled result needs the exponential only for
    // the reflected term, and the unscaled one has to remove it.
    if (scaled) return x < 0.0 ? 2.0 * std::exp(x * x) - r : r;
    r = std::exp(-x * x) * r;
    return x < 0.0 ? 2.0 - r : r;
}

// Computes 1/Gamma(1 + a) - 1 for a from -0.5 to 1.5 without the cancellation near a = 0 and a =
// 1, where the value is 0. distGamma does not use it.
double distGam1(double a) {
    constexpr double p[7] = {0.577215664901533e+00, -0.409078193005776e+00, -0.230975380857675e+00,
                             0.597275330452234e-01, 0.766968181649490e-02,  -0.514889771323592e-02,
                             0.589597428611429e-03};
    constexpr double q[5] = {0.100000000000000e+01, 0.427569613095214e+00, 0.158451672430138e+00,
                             0.261132021441447e-01, 0.423244297896961e-02};
    constexpr double r[9] = {-0.422784335098468e+00, -0.771330383816272e+00, -0.244757765222226e+00,
                             0.118378989872749e+00,  0.930357293360349e-03,  -0.118290993445146e-01,
                             0.223047661158249e-02,  0.266505979058923e-03,  -0.132674909766242e-03};
    constexpr double s1 = 0.273076135303957e+00, s2 = 0.559398236957378e-01;
    const double d = a - 0.5;
    // Moves a above 0.5 down by 1, so t lies between -0.5 and 0.5: a = 1.2 gives t = 0.2. The
    // results below undo the move through Gamma(1 + a) = a * Gamma(a).
    const double t = d > 0.0 ? d - 0.5 : a;
    if (t > 0.0) {
        const double top = (((((p[6] * t + p[5]) * t + p[4]) * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0];
        const double bot = (((q[4] * t + q[3]) * t + q[2]) * t + q[1]) * t + 1.0;
        const double w = top / bot;
        // For a > 1, 1/Gamma(1 + a) is (1 + t * w) / a, and taking 1 away leaves t(w - 1) / a.
        return d > 0.0 ? (t / a) * ((w - 0.5) - 0.5) : a * w;
    }
    if (t < 0.0) {
        const double top =
            (((((((r[8] * t + r[7]) * t + r[6]) * t + r[5]) * t + r[4]) * t + r[3]) * t + r[2]) * t + r[1]) * t +
            r[0];
        const double bot = (s2 * t + s1) * t + 1.0;
        const double w = top / bot;
        return d > 0.0 ? t * w / a : a * ((w + 0.5) + 0.5);
    }
    // t is 0 for a = 0 and a = 1, where the gamma function is 1.
    return t == 0.0 ? 0.0 : t; // NaN passes through
}

// Computes ln Gamma(1 + a) for a from about -0.2 to 1.25. The function vanishes at a = 0 and a =
// 1, so each form has that zero as an explicit factor and keeps its relative accuracy around it.
double distLnGamma1p(double a) {
    constexpr double p0 = 0.577215664901533e+00, p1 = 0.844203922187225e+00, p2 = -0.168860593646662e+00,
                     p3 = -0.780427615533591e+00, p4 = -0.402055799310489e+00, p5 = -0.673562214325671e-01,
                     p6 = -0.271935708322958e-02;
    constexpr double q1 = 0.288743195473681e+01, q2 = 0.312755088914843e+01, q3 = 0.156875193295039e+01,
                     q4 = 0.361951990101499e+00, q5 = 0.325038868253937e-01, q6 = 0.667465618796164e-03;
    constexpr double r0 = 0.422784335098467e+00, r1 = 0.848044614534529e+00, r2 = 0.565221050691933e+00,
                     r3 = 0.156513060486551e+00, r4 = 0.170502484022650e-01, r5 = 0.497958207639485e-03;
    constexpr double s1 = 0.124313399877507e+01, s2 = 0.548042109832463e+00, s3 = 0.101552187439830e+00,
                     s4 = 0.713309612391000e-02, s5 = 0.116165475989616e-03;
    if (a < 0.6) {
        const double w = ((((((p6 * a + p5) * a + p4) * a + p3) * a + p2) * a + p1) * a + p0) /
                         ((((((q6 * a + q5) * a + q4) * a + q3) * a + q2) * a + q1) * a + 1.0);
        return -a * w;
    }
    const double x = (a - 0.5) - 0.5;
    const double w = (((((r5 * x + r4) * x + r3) * x + r2) * x + r1) * x + r0) /
                     (((((s5 * x + s4) * x + s3) * x + s2) * x + s1) * x + 1.0);
    return x * w;
}

// Computes ln Gamma(a) for a > 0 by bringing a into the range of distLnGamma1p, or by Stirling's
// series from 10 on.
double distLnGamma(double a) {
    if (a <= 0.8) return distLnGamma1p(a) - std::log(a);
    if (a <= 2.25) return distLnGamma1p((a - 0.5) - 0.5);
    if (a < 10.0) {
        // Each step uses Gamma(t + 1) = t * Gamma(t) until t lies from 1.25 to below 2.25. a = 5
        // gives n = 3, w = 4 * 3 * 2 = 24 and t = 2, so the result is ln 24.
        const int64_t n = int64_t(a - 1.25);
        double t = a, w = 1.0;
        for (int64_t i = 0; i < n; ++i) {
            t -= 1.0;
            w *= t;
        }
        return distLnGamma1p(t - 1.0) + std::log(w);
    }
    const double t = 1.0 / (a * a);
    const double w = (((((DEL_C5 * t + DEL_C4) * t + DEL_C3) * t + DEL_C2) * t + DEL_C1) * t + DEL_C0) / a;
    // The constant is 0.5 ln(2 pi) - 0.5. The half comes from writing (a - 0.5) ln a - a as (a -
    // 0.5)(ln a - 1) - 0.5.
    return 0.418938533204673 + w + (a - 0.5) * (std::log(a) - 1.0);
}

// Computes Gamma(a) for either sign. A return of 0 means that no value could be given: a pole, an
// overflow or |a| >= 1000. Gamma has no zeros, so callers can test for it.
double distGamma(double a) {
    constexpr double d = 0.41893853320467274178; // 0.5 ln(2 pi) - 0.5
    constexpr double pi = 3.1415926535898;
    constexpr double r1 = 0.820756370353826e-03, r2 = -0.595156336428591e-03, r3 = 0.793650663183693e-03,
                     r4 = -0.277777777770481e-02, r5 = 0.833333333333333e-01;
    constexpr double p[7] = {0.539637273585445e-03, 0.261939260042690e-02, 0.204493667594920e-01,
                             0.730981088720487e-01, 0.279648642639792e+00, 0.553413866010467e+00, 1.0};
    constexpr double q[7] = {-0.832979206704073e-03, 0.470059485860584e-02, 0.225211131035340e-01,
                             -0.170458969313360e+00, -0.567902761974940e-01, 0.113062953091122e+01, 1.0};
    if (std::isnan(a)) return a;
    double x = a;
    if (std::fabs(a) < 15.0) {
        // Shift into [0, 1) by the product t, then the rational form of Gamma(1 + x).
        double t = 1.0;
        // For a = 4.5, m is 3: t becomes 3.5 * 2.5 * 1.5 = 13.125 and x ends at 0.5, so the result
        // is 13.125 * Gamma(1.5), about 11.63.
        const int64_t m = int64_t(a) - 1;
        if (m > 0) {
            for (int64_t j = 0; j < m; ++j) {
                x -= 1.0;
                t *= x;
            }
            x -= 1.0;
        } else if (m == 0) {
            x -= 1.0;
        } else {
            t = a;
            if (a <= 0.0) {
                // For a below 0 the product climbs instead and is divided out later. a = -1.5
                // gives k = 1, t = -1.5 * -0.5 * 0.5 = 0.375 and x = 0.5.
                const int64_t k = -m - 1;
                for (int64_t j = 0; j < k; ++j) {
                    x += 1.0;
                    t *= x;
                }
                x += 1.0;
                t *= x;
                // A zero factor means that a is 0 or a negative integer, a pole.
                if (t == 0.0) return 0.0;
            }
            if (std::fabs(t) < 1e-30) {
                // Gamma(a) is close to 1/t for such a tiny t; this rejects a quotient beyond the
                // largest double before it is formed.
                if (std::fabs(t) * std::numeric_limits<double>::max() <= 1.0001) return 0.0;
                return 1.0 / t;
            }
        }
        double top = p[0], bot = q[0];
        for (int i = 1; i < 7; ++i) {
            top = p[i] + x * top;
            bot = q[i] + x * bot;
        }
        const double g = top / bot;
        return a < 1.0 ? g / t : g * t;
    }
    if (std::fabs(a) >= 1000.0) return 0.0;
    double s = 0.0;
    if (a <= 0.0) {
        x = -a;
        const int64_t n = int64_t(x);
        double t = x - double(n);
        // sin(pi t) equals sin(pi(1 - t)), and the smaller argument keeps more digits just below
        // an integer.
        if (t > 0.9) t = 1.0 - t;
        s = std::sin(pi * t) / pi;
        // The sign of sin(pi x) alternates with the integer part n. Together with the minus of the
        // reflection formula this makes s negative for even n.
        if (n % 2 == 0) s = -s;
        if (s == 0.0) return 0.0;
    }
    const double t = 1.0 / (x * x);
    double g = ((((r1 * t + r2) * t + r3) * t + r4) * t + r5) / x;
    g = d + g + (x - 0.5) * (std::log(x) - 1.0);
    if (g > GAMMA_EXP_LIMIT) return 0.0;
    double result = std::exp(g);
    // Reflection: Gamma(-x) = 1 / (s * x * Gamma(x)). Dividing by x last keeps the product from
    // overflowing early.
    if (a < 0.0) result = 1.0 / (result * s) / x;
    return result;
}

// A second log-gamma for a > 0, with its own coefficients: a rational form on 2 to 3 for a up to
// 6, and an asymptotic series above.
double distLnGammaCody(double a) {
    constexpr double hln2pi = 0.91893853320467274178;
    constexpr double coef[5] = {0.83333333333333023564e-1, -0.27777777768818808e-2, 0.79365006754279e-3,
                                -0.594997310889e-3, 0.8065880899e-3};
    constexpr double scoefd[4] = {0.62003838007126989331e2, 0.9822521104713994894e1, -0.8906016659497461257e1, 1.0};
    constexpr double scoefn[9] = {0.62003838007127258804e2, 0.36036772530024836321e2, 0.20782472531792126786e2,
                                  0.6338067999387272343e1,  0.215994312846059073e1,   0.3980671310203570498e0,
                                  0.1093115956710439502e0,  0.92381945590275995e-2,   0.29737866448101651e-2};
    // Coefficients are in ascending order, c[0] being the constant, unlike the Horner chains
    // written out elsewhere here.
    auto poly = [](const double* c, int n, double x) {
        double s = c[n - 1];
        for (int i = n - 2; i >= 0; --i) s = s * x + c[i];
        return s;
    };
    // The series would subtract infinity from infinity and give NaN.
    if (std::isinf(a)) return std::numeric_limits<double>::infinity();
    if (a <= 6.0) {
        double prod = 1.0, xx = a;
        // Brings xx into 2 to 3 and gathers the factors in prod. a = 5 gives 4 * 3 = 12 at xx = 3;
        // a = 0.5 divides by 0.5 and 1.5 and ends at 2.5.
        while (xx > 3.0) {
            xx -= 1.0;
            prod *= xx;
        }
        while (xx < 2.0) {
            prod /= xx;
            xx += 1.0;
        }
        return std::log(poly(scoefn, 9, xx - 2.0) / poly(scoefd, 4, xx - 2.0) * prod);
    }
    double offset = hln2pi, xx = a;
    // Raises xx to between 11 and 12, where five terms suffice. a = 7.5 gives a shift of 4 and xx
    // = 11.5, with ln(7.5 * 8.5 * 9.5 * 10.5) taken off.
    const double shift = std::floor(12.0 - a);
    if (shift > 0.0) {
        const int64_t n = int64_t(shift);
        double prod = 1.0;
        for (int64_t i = 0; i < n; ++i) prod *= a + double(i);
        offset -= std::log(prod);
        xx = a + double(n);
    }
    const double r = poly(coef, 5, 1.0 / (xx * xx)) / xx;
    return r + offset + (xx - 0.5) * std::log(xx) - xx;
}

// Computes the derivative of ln Gamma. Arguments below 0.5 are reflected to 1 - x with a
// correction kept in aug. A pole or a too large negative argument returns 0.
double distDigamma(double xx) {
    constexpr double dx0 = 1.461632144968362341262659542325721325;
    constexpr double piov4 = 0.785398163397448;
    constexpr double p1[7] = {0.895385022981970e-02, 0.477762828042627e+01, 0.142441585084029e+03,
                              0.118645200713425e+04, 0.363351846806499e+04, 0.413810161269013e+04,
                              0.130560269827897e+04};
    constexpr double q1[6] = {0.448452573429826e+02, 0.520752771467162e+03, 0.221000799247830e+04,
                              0.364127349079381e+04, 0.190831076596300e+04, 0.691091682714533e-05};
    constexpr double p2[4] = {-0.212940445131011e+01, -0.701677227766759e+01, -0.448616543918019e+01,
                              -0.648157123766197e+00};
    constexpr double q2[4] = {0.322703493791143e+02, 0.892920700481861e+02, 0.546117738103215e+02,
                              0.777788548522962e+01};
    if (std::isnan(xx)) return xx;
    double x = xx, aug = 0.0;
    if (x < 0.5) {
        if (std::fabs(x) <= 1e-9) {
            if (x == 0.0) return 0.0;
            // So near 0, pi cot(pi x) is 1/x to double precision.
            aug = -1.0 / x;
        } else {
            // Reflection, with pi cot(pi x) from an octant reduction of x.
            double w = -x, sgn = piov4;
            if (w <= 0.0) {
                w = -w;
                sgn = -sgn;
            }
            // Past this bound the fractional part, on which the cotangent depends, can no longer
            // be trusted to the int range or to its digits.
            if (w >= DIGAMMA_MAX_ARG) return 0.0;
            w -= std::floor(w);
            // nq numbers the quarter of the unit interval and w is the position within it. For x =
            // -0.25, nq is 1 and w is 0, mirrored to 1 as nq is odd; the tangent of pi/4 then
            // gives aug = pi.
            int64_t nq = int64_t(w * 4.0);
            w = 4.0 * (w - double(nq) * 0.25);
            int64_t n = nq / 2;
            if (n + n != nq) w = 1.0 - w;
            const double z = piov4 * w;
            int64_t m = n / 2;
            if (m + m != n) sgn = -sgn;
            n = (nq + 1) / 2;
            m = n / 2;
            m += m;
            if (m != n) {
                aug = sgn * ((std::sin(z) / std::cos(z)) * 4.0);
            } else {
                // A zero angle in the cotangent case means a negative integer argument, a pole.
                if (z == 0.0) return 0.0;
                aug = sgn * ((std::cos(z) / std::sin(z)) * 4.0);
            }
        }
        x = 1.0 - x;
    }
    if (x <= 3.0) {
        double den = x, upper = p1[0] * x;
        for (int i = 0; i < 5; ++i) {
            den = (den + q1[i]) * x;
            upper = (upper + p1[i + 1]) * x;
        }
        den = (upper + p1[6]) / (den + q1[5]);
        // dx0 is the positive root of the function. With it as an explicit factor the result stays
        // accurate where it passes through 0.
        return den * (x - dx0) + aug;
    }
    const double w = 1.0 / (x * x);
    double den = w, upper = p2[0] * w;
    for (int i = 0; i < 3; ++i) {
        den = (den + q2[i]) * w;
        upper = (upper + p2[i + 1]) * w;
    }
    aug = upper / (den + q2[3]) - 0.5 / x + aug;
    return aug + std::log(x);
}

// Computes ln Gamma(a + b) for a and b from 1 to 2. With x = a + b - 2, the three cases peel off
// no factor, 1 + x, or x(1 + x), so that distLnGamma1p stays within its range.
double distLnGammaSum(double a, double b) {
    const double x = a + b - 2.0;
    if (x <= 0.25) return distLnGamma1p(1.0 + x);
    if (x <= 1.25) return distLnGamma1p(x) + distLog1p(x);
    return distLnGamma1p(x - 1.0) + std::log(x * (1.0 + x));
}

// Computes ln(Gamma(b) / Gamma(a + b)) for b >= 8. Subtracting two log-gammas would cancel badly
// when b is large against a.
double distLnGammaRatio(double a, double b) {
    double h, c, x, d;
    // Both branches set c = a / (a + b) and x = b / (a + b); dividing the smaller by the larger
    // keeps h at most 1.
    if (a > b) {
        h = b / a;
        c = 1.0 / (1.0 + h);
        x = h / (1.0 + h);
        d = a + (b - 0.5);
    } else {
        h = a / b;
        c = h / (1.0 + h);
        x = 1.0 / (1.0 + h);
        d = b + (a - 0.5);
    }
    // s_n = (1 - x^n) / (1 - x)
    const double x2 = x * x;
    const double s3 = 1.0 + (x + x2), s5 = 1.0 + (x + x2 * s3), s7 = 1.0 + (x + x2 * s5), s9 = 1.0 + (x + x2 * s7),
                 s11 = 1.0 + (x + x2 * s9);
    const double t = (1.0 / b) * (1.0 / b);
    // The difference of the Stirling corrections of b and a + b is built term by term. Each has
    // the factor 1 - x^n = c * s_n, so no two nearly equal numbers are subtracted.
    double w = ((((DEL_C5 * s11 * t + DEL_C4 * s9) * t + DEL_C3 * s7) * t + DEL_C2 * s5) * t + DEL_C1 * s3) * t + DEL_C0;
    w *= c / b;
    const double u = d * distLog1p(a / b);
    const double v = a * (std::log(b) - 1.0);
    // Takes off the smaller of u and v first, to limit the rounding error.
    return u > v ? (w - v) - u : (w - u) - v;
}

// Computes del(a0) + del(b0) - del(a0 + b0), the Stirling corrections of ln Beta, for both
// arguments >= 8. The terms of b and a + b are combined as in distLnGammaRatio, then that of a is
// added.
double distBetaCorrection(double a0, double b0) {
    const double a = std::fmin(a0, b0), b = std::fmax(a0, b0);
    const double h = a / b, c = h / (1.0 + h), x = 1.0 / (1.0 + h), x2 = x * x;
    const double s3 = 1.0 + (x + x2), s5 = 1.0 + (x + x2 * s3), s7 = 1.0 + (x + x2 * s5), s9 = 1.0 + (x + x2 * s7),
                 s11 = 1.0 + (x + x2 * s9);
    double t = (1.0 / b) * (1.0 / b);
    double w = ((((DEL_C5 * s11 * t + DEL_C4 * s9) * t + DEL_C3 * s7) * t + DEL_C2 * s5) * t + DEL_C1 * s3) * t + DEL_C0;
    w *= c / b;
    t = (1.0 / a) * (1.0 / a);
    return (((((DEL_C5 * t + DEL_C4) * t + DEL_C3) * t + DEL_C2) * t + DEL_C1) * t + DEL_C0) / a + w;
}

// Computes ln Beta(a0, b0) for positive arguments in either order. The smaller one, a, selects the
// method: Stirling for a >= 8, log-gammas for a < 1, and in between reduction by Beta(a + 1, b) =
// Beta(a, b) * a / (a + b).
double distLnBeta(double a0, double b0) {
    double a = std::fmin(a0, b0), b = std::fmax(a0, b0);
    if (a >= 8.0) {
        const double w = distBetaCorrection(a, b);
        const double h = a / b, c = h / (1.0 + h);
        const double u = -(a - 0.5) * std::log(c);
        const double v = b * distLog1p(h);
        const double base = (-0.5 * std::log(b) + HALF_LN_2PI) + w;
        return u > v ? (base - v) - u : (base - u) - v;
    }
    if (a < 1.0) {
        // Grouped so that the two log-gammas close to each other are subtracted first.
        if (b < 8.0) return distLnGamma(a) + (distLnGamma(b) - distLnGamma(a + b));
        return distLnGamma(a) + distLnGammaRatio(a, b);
    }
    // 1 <= a < 8: reduce the parameters by products.
    double w = 0.0;
    if (a <= 2.0) {
        if (b <= 2.0) return distLnGamma(a) + distLnGamma(b) - distLnGammaSum(a, b);
        if (b >= 8.0) return distLnGamma(a) + distLnGammaRatio(a, b);
    } else if (b > 1000.0) {
        const int64_t n = int64_t(a - 1.0);
        double prod = 1.0;
        for (int64_t i = 0; i < n; ++i) {
            a -= 1.0;
            // The true factor is this one divided by b. The powers of b are taken off as n * ln b,
            // so prod does not become tiny for a large b.
            prod *= a / (1.0 + a / b);
        }
        return (std::log(prod) - double(n) * std::log(b)) + (distLnGamma(a) + distLnGammaRatio(a, b));
    } else {
        // Leaves a from 1 to below 2, as distLnGammaSum requires further down.
        const int64_t n = int64_t(a - 1.0);
        double prod = 1.0;
        for (int64_t i = 0; i < n; ++i) {
            a -= 1.0;
            const double h = a / b;
            prod *= h / (1.0 + h);
        }
        w = std::log(prod);
        if (b >= 8.0) return w + distLnGamma(a) + distLnGammaRatio(a, b);
    }
    // b < 8: reduce b.
    const int64_t n = int64_t(b - 1.0);
    double z = 1.0;
    for (int64_t i = 0; i < n; ++i) {
        b -= 1.0;
        // For a = 2 and b = 3, z is 2/4 * 1/3 = 1/6 and b ends at 1. The log-gammas add -ln 2, so
        // the result is ln(1/12).
        z *= b / (a + b);
    }
    return w + std::log(z) + (distLnGamma(a) + (distLnGamma(b) - distLnGammaSum(a, b)));
}
