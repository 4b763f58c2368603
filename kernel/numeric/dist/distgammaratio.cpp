// Regularised incomplete gamma ratios P(a, x), Q(a, x) after DiDonato and Morris (TOMS 654, with the
// small-a companion of TOMS 708), the gamma distribution function and the chi-square kernels.
#include "numeric/dist/distclamp.h"
#include "numeric/dist/distcore.h"

#include <cmath>

namespace {

constexpr double MACHINE_EPS = 2.220446e-16;
// Compared directly with series terms whose sum is added to 1, so it acts as a relative bound. The
// fractions use the larger of this and 5 * MACHINE_EPS (1.1e-15), which is currently this value.
constexpr double ACC = 5e-15;            // requested accuracy, the highest level (>= MACHINE_EPS)
constexpr double LARGE_A = 20.0;         // from here on the Temme and scaled forms
constexpr double TEMME_E0 = 2.5e-4;      // |1 - x/a| below e0/sqrt(a): the expansion at lambda = 1
constexpr double CF_LIMIT = 31.0;        // continued fraction below, asymptotic series above
constexpr double LN10 = 2.30258509299405;
constexpr double RT2PIN = 0.398942280401433; // 1/sqrt(2 pi)
constexpr double RTPI = 1.77245385090552;
constexpr double THIRD = 0.333333333333333;
constexpr double INDETERMINATE = 2.0;    // P for invalid or computationally indeterminate arguments
constexpr int STORED_TERMS = 20;         // leading series terms kept to be added back to front
constexpr int MAX_ITERATIONS = 100000;   // guard only: every loop converges in far fewer steps

// Temme's expansion coefficients (TOMS 654).
constexpr double D10 = -0.185185185185185e-02, D20 = 0.413359788359788e-02, D30 = 0.649434156378601e-03,
                 D40 = -0.861888290916712e-03, D50 = -0.336798553366358e-03, D60 = 0.531307936463992e-03,
                 D70 = 0.344367606892378e-03;
// Element i belongs to z^(i+1). The constant term of each row is kept apart (-THIRD here, D10 to
// D60 for the others) and reaches temmeRow as lead.
constexpr double D0[13] = {0.833333333333333e-01, -0.148148148148148e-01, 0.115740740740741e-02,
                           0.352733686067019e-03, -0.178755144032922e-03, 0.391926317852244e-04,
                           -0.218544851067999e-05, -0.185406221071516e-05, 0.829671134095309e-06,
                           -0.176659527368261e-06, 0.670785354340150e-08, 0.102618097842403e-07,
                           -0.438203601845335e-08};
constexpr double D1[12] = {-0.347222222222222e-02, 0.264550264550265e-02, -0.990226337448560e-03,
                           0.205761316872428e-03, -0.401877572016461e-06, -0.180985503344900e-04,
                           0.764916091608111e-05, -0.161209008945634e-05, 0.464712780280743e-08,
                           0.137863344691572e-06, -0.575254560351770e-07, 0.119516285997781e-07};
constexpr double D2[10] = {-0.268132716049383e-02, 0.771604938271605e-03, 0.200938786008230e-05,
                           -0.107366532263652e-03, 0.529234488291201e-04, -0.127606351886187e-04,
                           0.342357873409614e-07, 0.137219573090629e-05, -0.629899213838006e-06,
                           0.142806142060642e-06};
constexpr double D3[8] = {0.229472093621399e-03, -0.469189494395256e-03, 0.267720632062839e-03,
                          -0.756180167188398e-04, -0.239650511386730e-06, 0.110826541153473e-04,
                          -0.567495282699160e-05, 0.142309007324359e-05};
constexpr double D4[6] = {0.784039221720067e-03, -0.299072480303190e-03, -0.146384525788434e-05,
                          0.664149821546512e-04, -0.396836504717943e-04, 0.113757269706784e-04};
constexpr double D5[4] = {-0.697281375836586e-04, 0.277275324495939e-03, -0.199325705161888e-03,
                          0.679778047793721e-04};
constexpr double D6[2] = {-0.592166437353694e-03, 0.270878209671804e-03};

// c[0] + c[1] z + ... + c[n-1] z^(n-1), times z, plus lead.
double temmeRow(const double* c, int n, double z, double lead) {
    double s = c[n - 1];
    for (int i = n - 2; i >= 0; --i) s = s * z + c[i];
    return s * z + lead;
}

// Double series in z and u = 1/a with the rows cut short. It serves only |1 - x/a| up to about
// 1e-3, where the first term dropped from c0 is D0[7] z^8, with z^8 near 1e-24.
double temmeShort(double z, double u) {
    const double c0 = temmeRow(D0, 7, z, -THIRD), c1 = temmeRow(D1, 6, z, D10), c2 = temmeRow(D2, 5, z, D20),
                 c3 = temmeRow(D3, 4, z, D30), c4 = temmeRow(D4, 2, z, D40), c5 = temmeRow(D5, 2, z, D50),
                 c6 = temmeRow(D6, 1, z, D60);
    return ((((((D70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
}

// Uses the full rows, for |1 - x/a| up to 0.4. There z reaches about -0.47 at x/a = 0.6, too large
// for the short rows.
double temmeLong(double z, double u) {
    const double c0 = temmeRow(D0, 13, z, -THIRD), c1 = temmeRow(D1, 12, z, D10), c2 = temmeRow(D2, 10, z, D20),
                 c3 = temmeRow(D3, 8, z, D30), c4 = temmeRow(D4, 6, z, D40), c5 = temmeRow(D5, 4, z, D50),
                 c6 = temmeRow(D6, 2, z, D60);
    return ((((((D70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
}

void setPQ(double* p, double* q, double pv, double qv) {
    *p = pv;
    *q = qv;
}

// Limit values when all the mass counts as lying on one side of x. The tie x == a goes to P = 0.
void byPosition(double a, double x, double* p, double* q) {
    if (x <= a) setPQ(p, q, 0.0, 1.0);
    else setPQ(p, q, 1.0, 0.0);
}

// Q = r times the continued fraction (Legendre's, in the even form).
double gammaFraction(double a, double x, double tol) {
    // Successive convergents are a2nm1/b2nm1 and a2n/b2n. With x > a the denominators stay
    // positive, since each new b2n is (x + c - a) times the old one plus a positive term. For a =
    // 1 the value is 1/x at once, and r = x e^(-x) then gives Q = e^(-x).
    double a2nm1 = 1.0, a2n = 1.0, b2nm1 = x, b2n = x + (1.0 - a), c = 1.0, an0 = a2n / b2n;
    for (int i = 0; i < MAX_ITERATIONS; ++i) {
        a2nm1 = x * a2n + c * a2nm1;
        b2nm1 = x * b2n + c * b2nm1;
        const double am0 = a2nm1 / b2nm1;
        c += 1.0;
        const double cma = c - a;
        a2n = a2nm1 + cma * a2n;
        b2n = b2nm1 + cma * b2n;
        an0 = a2n / b2n;
        // Stops when two neighbouring convergents agree. The negated test also ends the loop on a
        // NaN.
        if (!(std::fabs(an0 - am0) >= tol * an0)) break;
    }
    return an0;
}

// Step 6: r = e^(-x) x^a / Gamma(a) is known.
void gammaFromR(double a, double x, double r, double* p, double* q) {
    // r has underflowed, so the directly computed tail would be 0 in the forms below.
    if (r == 0.0) return byPosition(a, x, p, q);
    double wk[STORED_TERMS];
    // For a = 1.2, x = 2 takes this series, x = 3 the continued fraction and x = 40 the asymptotic
    // expansion.
    if (x <= std::fmax(a, LN10)) {
        // Series for P/r, its leading terms added last.
        double apn = a + 1.0, t = x / apn;
        // The terms are x/(a+1), x^2/((a+1)(a+2)) and so on; the leading 1 joins last. Only terms
        // above 1e-3 are stored, and the first smaller one starts the running sum.
        wk[0] = t;
        int n = 2;
        for (; n <= STORED_TERMS; ++n) {
            apn += 1.0;
            t *= x / apn;
            if (t <= 1e-3) break;
            wk[n - 1] = t;
        }
        // When the loop fills the array, t is also wk[STORED_TERMS - 1]. Without this cap the loop
        // that adds the stored terms would count it twice.
        if (n > STORED_TERMS) n = STORED_TERMS;
        double sum = t;
        const double tol = 0.5 * ACC;
        for (int i = 0; i < MAX_ITERATIONS; ++i) {
            apn += 1.0;
            t *= x / apn;
            sum += t;
            if (!(t > tol)) break;
        }
        for (int m = n - 1; m >= 1; --m) sum += wk[m - 1];
        const double pv = r / a * (1.0 + sum);
        // P is the side computed directly and keeps its digits when tiny: P = 1e-20 gives Q = 1.
        return setPQ(p, q, pv, 0.5 + (0.5 - pv));
    }
    if (x < CF_LIMIT) {
        const double qv = r * gammaFraction(a, x, std::fmax(5.0 * MACHINE_EPS, ACC));
        return setPQ(p, q, 0.5 + (0.5 - qv), qv);
    }
    // Asymptotic expansion for Q.
    double amn = a - 1.0, t = amn / x;
    // The terms are (a-1)/x, (a-1)(a-2)/x^2 and so on. They shrink only while |a - k| < x, which
    // is why this form is kept for large x. For a whole a the factor reaches 0 and the sum is
    // finite.
    wk[0] = t;
    int n = 2;
    for (; n <= STORED_TERMS; ++n) {
        amn -= 1.0;
        t *= amn / x;
        if (std::fabs(t) <= 1e-3) break;
        wk[n - 1] = t;
    }
    if (n > STORED_TERMS) n = STORED_TERMS;
    double sum = t;
    // The terms alternate in sign once amn is negative, so their size is tested, unlike in the
    // series for P.
    for (int i = 0; i < MAX_ITERATIONS && std::fabs(t) > ACC; ++i) {
        amn -= 1.0;
        t *= amn / x;
        sum += t;
    }
    for (int m = n - 1; m >= 1; --m) sum += wk[m - 1];
    const double qv = r / x * (1.0 + sum);
    setPQ(p, q, 0.5 + (0.5 - qv), qv);
}

// Taylor series of P(a, x)/x^a for x < 1.1 and a < 1, shared with the small-a companion.
void gammaTaylorSmallX(double a, double x, double tol, double* p, double* q) {
    // The loop sums the terms from x^3 on, scaled by 6; j then adds the first two by hand. With g
    // = 1/Gamma(a+1), P = x^a g (1 - j).
    double an = 3.0, c = x, sum = x / (a + 3.0), t;
    int i = 0;
    do {
        an += 1.0;
        c = -(c * (x / an));
        t = c / (a + an);
        sum += t;
    } while (std::fabs(t) > tol && ++i < MAX_ITERATIONS);
    const double j = a * x * ((sum / 6.0 - 0.5 / (a + 2.0)) * x + 1.0 / (a + 1.0));
    const double z = a * std::log(x);
    const double h = distGam1(a), g = 1.0 + h;
    // Picks the side to compute directly. For a = 0.01, x = 0.1, z is -0.023 and Q, about 0.018,
    // is formed; for a = 0.4, x = 0.1, z is -0.92 and P is formed.
    if ((x < 0.25 && z > -0.13394) || (x >= 0.25 && a < x / 2.59)) {
        const double l = distExpm1(z);
        // This is 1 - (1 + l)(1 - j)(1 + h) rearranged so that the leading 1 cancels on paper,
        // which keeps the digits of a small Q.
        const double qv = ((0.5 + (0.5 + l)) * j - l) * g - h;
        // Rounding can push a vanishing Q just below 0.
        if (qv < 0.0) return setPQ(p, q, 1.0, 0.0);
        return setPQ(p, q, 0.5 + (0.5 - qv), qv);
    }
    const double pv = std::exp(z) * g * (0.5 + (0.5 - j));
    setPQ(p, q, pv, 0.5 + (0.5 - pv));
}

} // namespace

// Picks a method by the size of a, then of x, and computes one tail directly, taking the other as
// its complement. Where P is set to INDETERMINATE, q is not written, so test p before reading q,
// as poissonCdf does.
void distGammaRatio(double a, double x, double* p, double* q) {
    if (std::isnan(a) || std::isnan(x)) {
        const double nan = std::isnan(a) ? a : x;
        return setPQ(p, q, nan, nan);
    }
    if (a < 0.0 || x < 0.0 || (a == 0.0 && x == 0.0)) {
        *p = INDETERMINATE;
        return;
    }
    // A zero times an infinity is NaN and passes this test; the checks on x and on l below settle
    // those cases.
    if (a * x == 0.0) return byPosition(a, x, p, q);
    if (std::isinf(x)) { // the forms below would give NaN from inf - inf
        if (std::isinf(a)) *p = INDETERMINATE;
        else setPQ(p, q, 1.0, 0.0);
        return;
    }

    if (a < 1.0) {
        // P(1/2, x) is erf(sqrt(x)). The switch at x = 0.25 lies near the median, since erf(0.5)
        // is about 0.52, so the complement is never taken of a small tail.
        if (a == 0.5) {
            const double s = std::sqrt(x);
            if (x < 0.25) {
                const double pv = distErf(s);
                return setPQ(p, q, pv, 0.5 + (0.5 - pv));
            }
            const double qv = distErfc(0, s);
            return setPQ(p, q, 0.5 + (0.5 - qv), qv);
        }
        if (x < 1.1) return gammaTaylorSmallX(a, x, 3.0 * ACC / (a + 1.0), p, q);
        const double u = a * std::exp(a * std::log(x) - x);
        if (u == 0.0) return setPQ(p, q, 1.0, 0.0);
        // Since Gamma(a + 1) = a Gamma(a), the factor a in u makes this e^(-x) x^a / Gamma(a)
        // without forming Gamma(a).
        const double r = u * (1.0 + distGam1(a));
        const double qv = r * gammaFraction(a, x, std::fmax(5.0 * MACHINE_EPS, ACC));
        return setPQ(p, q, 0.5 + (0.5 - qv), qv);
    }

    if (a < LARGE_A) {
        const double twoA = a + a;
        // For a = 3, x = 4 the loop adds 4e^(-4) and 8e^(-4) to e^(-4), giving Q = 13e^(-4), about
        // 0.2381. A half-integer a starts from erfc(sqrt(x)) instead. All terms are positive, so
        // nothing cancels.
        if (a <= x && x < CF_LIMIT && twoA == std::floor(twoA)) {
            // Finite sums for Q when 2a is an integer.
            const int64_t m = int64_t(a); // floor(a)
            double sum, t, c;
            int64_t n;
            if (a == double(m)) {
                sum = std::exp(-x);
                t = sum;
                n = 1;
                c = 0.0;
            } else {
                const double rtx = std::sqrt(x);
                sum = distErfc(0, rtx);
                t = std::exp(-x) / (RTPI * rtx);
                n = 0;
                c = -0.5;
            }
            for (; n < m; ++n) {
                c += 1.0;
                t = x * t / c;
                sum += t;
            }
            return setPQ(p, q, 0.5 + (0.5 - sum), sum);
        }
        const double r = std::exp(a * std::log(x) - x) / distGamma(a);
        return gammaFromR(a, x, r, p, q);
    }

    const double l = x / a;
    // Also catches an infinite a with a finite x, and keeps a zero out of the logarithm in
    // distRlog.
    if (l == 0.0) return setPQ(p, q, 0.0, 1.0);
    const double s = 0.5 + (0.5 - l);
    double zeta = distRlog(l);
    // The tail carries a factor e^(-a zeta), at most about 1e-304 here, so it is taken as 0.
    if (zeta >= 700.0 / a) {
        if (std::fabs(s) <= 2.0 * MACHINE_EPS) {
            *p = INDETERMINATE;
            return;
        }
        return byPosition(a, x, p, q);
    }
    const double y = a * zeta;
    const double rta = std::sqrt(a);
    double c, w, t;
    // Here y = a zeta is at most about 3.1e-8, so 1 - y replaces e^(-y) with an error near 5e-16,
    // and w needs only two terms of erfc.
    if (std::fabs(s) <= TEMME_E0 / rta) {
        // Temme's expansion at lambda = 1.
        if (a * MACHINE_EPS * MACHINE_EPS > 3.28e-3) {
            *p = INDETERMINATE;
            return;
        }
        c = 0.5 + (0.5 - y);
        w = (0.5 - std::sqrt(y) * (0.5 + (0.5 - y / 3.0)) / RTPI) / c;
        double z = std::sqrt(zeta + zeta);
        // zeta is z^2/2 and has lost the side of x; z must be negative for x < a.
        if (l < 1.0) z = -z;
        t = temmeShort(z, 1.0 / a);
    } else if (std::fabs(s) <= 0.4) {
        // General Temme expansion.
        if (std::fabs(s) <= 2.0 * MACHINE_EPS && a * MACHINE_EPS * MACHINE_EPS > 3.28e-3) {
            *p = INDETERMINATE;
            return;
        }
        c = std::exp(-y);
        // Scaled erfc, so that c * w is erfc(sqrt(y))/2, the normal tail which the t term
        // corrects.
        w = 0.5 * distErfc(1, std::sqrt(y));
        double z = std::sqrt(zeta + zeta);
        if (l < 1.0) z = -z;
        t = std::fabs(s) <= 1e-3 ? temmeShort(z, 1.0 / a) : temmeLong(z, 1.0 / a);
    } else {
        const double v = (1.0 / a) * (1.0 / a);
        // Stirling's series for the logarithm of the correction to Gamma(a), less y. It yields r
        // without Gamma(a), which overflows a double beyond a of about 171.
        const double t1 = (((0.75 * v - 1.0) * v + 3.5) * v - 105.0) / (a * 1260.0) - y;
        return gammaFromR(a, x, RT2PIN * rta * std::exp(t1), p, q);
    }
    if (l < 1.0) {
        const double pv = c * (w - RT2PIN * t / rta);
        return setPQ(p, q, pv, 0.5 + (0.5 - pv));
    }
    // For a = x = 25, w is 0.5 and t about -1/3, so Q is about 0.5 - 0.0266 = 0.4734.
    const double qv = c * (w + RT2PIN * t / rta);
    setPQ(p, q, 0.5 + (0.5 - qv), qv);
}

// The caller supplies r = e^(-x) x^a / Gamma(a), read only on the continued fraction path, and eps
// sets the tolerance. Arguments are not checked for sign or NaN here.
void distGammaRatioSmallA(double a, double x, double r, double eps, double* p, double* q) {
    if (a * x == 0.0) return byPosition(a, x, p, q);
    if (a == 0.5) {
        if (x < 0.25) {
            const double pv = distErf(std::sqrt(x));
            return setPQ(p, q, pv, 0.5 + (0.5 - pv));
        }
        const double qv = distErfc(0, std::sqrt(x));
        return setPQ(p, q, 0.5 + (0.5 - qv), qv);
    }
    if (x < 1.1) return gammaTaylorSmallX(a, x, 0.1 * eps / (a + 1.0), p, q);
    const double qv = r * gammaFraction(a, x, eps);
    setPQ(p, q, 0.5 + (0.5 - qv), qv);
}

double gammaCdf(double y, double a) {
    double p = 0.0, q = 0.0;
    distGammaRatio(a, y, &p, &q);
    return p;
}

double chiSquareCdf(double x, double nu, int32_t upper) {
    if (nu <= 0.0 || x < 0.0) return -1.0;
    if (x == 0.0) return upper ? 1.0 : 0.0;
    double result;
    if (nu <= 1000.0) {
        // Chi-square with nu degrees of freedom at x is the gamma ratio of shape nu/2 at x/2: x =
        // 4, nu = 6 asks for shape 3 at 2.
        result = gammaIncomplete(x / 2.0, nu / 2.0, upper);
    } else if (nu > 2e40) {
        // The relative spread sqrt(2/nu) is below 1e-20, finer than doubles resolve, so the
        // distribution is a step at nu.
        if (x > nu) return upper ? 0.0 : 1.0;
        if (x < nu) return upper ? 1.0 : 0.0;
        return 0.5;
    } else {
        if (x < 10.0) return upper ? 1.0 : 0.0;
        // nu is at most 2e40 here, so x is more than twice the mean and the upper tail vanishes.
        // This also keeps an infinite x out of the formula for z.
        if (x > 4e40) return upper ? 0.0 : 1.0;
        // Normal approximation. z is 0 at x = nu - 2/3 + 0.08/nu, close to the chi-square median,
        // rather than at the mean nu.
        const double z = std::sqrt((1.0 + peizerPrattG((nu - 1.0) / x)) / (2.0 * x)) * (x - nu + 2.0 / 3.0 - 0.08 / nu);
        result = normalCdf(z, upper);
    }
    return distClampProbability(result);
}

double chiSquareCdfChecked(double x, double nu, int32_t upper) {
    if (std::isnan(x)) return x;
    if (std::isnan(nu)) return nu;
    return chiSquareCdf(x, nu, upper);
}
