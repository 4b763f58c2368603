// The Chebyshev error function, normal distribution function, Owen's T, the bivariate normal
// kernel and the F upper tail with its incomplete beta approximations, against 30-digit values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numeric/dist/bvn.h"
#include "numeric/dist/distcore.h"
#include "numeric/dist/distfamilies.h"
#include "numeric/dist/ftail.h"
#include "numeric/dist/owent.h"

namespace {
// Checks the normal, bivariate normal, Owen's T, F and incomplete beta kernels at reference
// points, on identities and at their ends. The error function and normal distribution function
// come first, since the bivariate tests use mvnNormCdf for their expected values. Later tests
// likewise compare the F tail with the chi-square distribution and with a second F kernel.
// Tolerances are relative where small tails matter and absolute elsewhere, while exact equality
// marks cut-offs, floors and error values.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_M52 = 2.220446049250313e-16;
} // namespace

TEST(MvnNormal, ExactValuesAndCutOffs) {
    EXPECT_EQ(mvnNormCdf(0), 0.5);
    EXPECT_EQ(mvnNormCdf(-0.0), 0.5);
    // 6.364 / sqrt(2) = 4.50003 lies just past the 4.5 at which mvnErfc is cut off, and 6.36 /
    // sqrt(2) = 4.4972 just inside it.
    EXPECT_EQ(mvnNormCdf(6.364), 1.0);
    EXPECT_EQ(mvnNormCdf(40), 1.0);
    EXPECT_EQ(mvnNormCdf(-6.364), 0.0);
    EXPECT_LT(mvnNormCdf(6.36), 1.0);
    EXPECT_GT(mvnNormCdf(-6.36), 0.0);
    // The negative cut-off includes its end point: erfc(-4.5) is about 2 - 2e-10, which a double
    // can tell from 2. The positive one leaves 4.5 to the series.
    EXPECT_EQ(mvnErfc(-4.5), 2.0);
    EXPECT_EQ(mvnErfc(-100), 2.0);
    EXPECT_EQ(mvnErfc(4.5000001), 0.0);
    EXPECT_GT(mvnErfc(4.5), 0.0); // the series at 4.5 itself
    EXPECT_NEAR(mvnErfc(4.5), std::erfc(4.5), 1e-3 * std::erfc(4.5));
}

TEST(MvnNormal, AgreesWithLibmOnEachSeries) {
    // |x| < 8e-4 (linear), |x| <= 1, 1 < x^2 <= 5, x^2 > 5, both signs; the short series
    // keep about six digits of erfc (nine of Phi near its centre)
    for (double x : {5e-4, 0.3, 0.99, 1.2, 2.2, 2.5, 3.7, 4.4}) {
        for (double s : {1.0, -1.0}) {
            const double v = s * x;
            // Relative to the value, so that erfc(4.4), about 5e-10, is really tested; an absolute
            // 1e-6 would accept 0 there.
            EXPECT_NEAR(mvnErfc(v), std::erfc(v), 1e-6 * std::erfc(v)) << v;
            const double phi = 0.5 * std::erfc(-v / std::sqrt(2.0));
            EXPECT_NEAR(mvnNormCdf(v), phi, 1e-9) << v;
        }
    }
}

TEST(MvnOwensT, ReferenceValues) {
    const struct {
        double h, a, t;
    } cases[] = {
        {0.5, 0.3, 0.040786707344250106}, {1, 0.9, 0.063506924587180925},  {2, 3, 0.011375065971545041},
        {0.1, 10, 0.22679969643349899},   {3, 0.05, 8.7999127626485619e-5}, {6.5, 0.7, 2.007993111424383e-11},
        {1.5, 1.5, 0.033134223159881297},
    };
    for (const auto& c : cases) EXPECT_NEAR(mvnOwensT(c.h, c.a), c.t, 2e-9) << c.h << " " << c.a;
}

TEST(MvnOwensT, SymmetriesAndLimits) {
    // The exact value is atan(1) / (2 pi) = 1/8. The expected figure is the quadrature's own,
    // 3.3e-12 lower, and the tolerance is tight enough to refuse 0.125 itself.
    EXPECT_NEAR(mvnOwensT(0, 1), 0.12499999999672, 1e-13);
    EXPECT_LT(mvnOwensT(0, 1), 0.125);
    EXPECT_EQ(mvnOwensT(0, 1), mvnOwensTSimpson(0, 1, 28));
    EXPECT_EQ(mvnOwensT(8, 0.5), 0.0);
    EXPECT_EQ(mvnOwensT(-7.5, 0.3), 0.0);
    // For so small an a the result is the h = 0 formula, about 8e-11, with no h in it, even at h =
    // 7.
    for (double h : {0.0, 0.7, 3.2, 7.0})
        EXPECT_EQ(mvnOwensT(h, 5e-10), std::atan(5e-10) / (2 * PI)) << h;
    for (double h : {0.2, 1.3, 4.0}) {
        for (double a : {0.4, 0.95, 2.5}) {
            // T is odd in a and even in h. Equality is exact, so a change of sign must not alter
            // the rounding.
            EXPECT_EQ(mvnOwensT(h, -a), -mvnOwensT(h, a));
            EXPECT_EQ(mvnOwensT(-h, a), mvnOwensT(h, a));
        }
    }
    // Both zeros count as positive and NaN as negative, as x >= 0 ? 1 : -1 would give.
    EXPECT_EQ(mvnSign(-0.0), 1.0);
    EXPECT_EQ(mvnSign(0.0), 1.0);
    EXPECT_EQ(mvnSign(-1e-300), -1.0);
    EXPECT_EQ(mvnSign(std::nan("")), -1.0);
}

TEST(MvnBivariate, Cases) {
    EXPECT_NEAR(mvnBivariateCdf(0, 0, 0), 0.25, 1e-11);
    // By the orthant formula, 1/4 + asin(0.5) / (2 pi) = 1/4 + 1/12.
    EXPECT_NEAR(mvnBivariateCdf(0, 0, 0.5), 1.0 / 3, 1e-11);
    // With rho = 1 both variables are the same, so the smaller limit decides: Phi(min(1, 2)).
    EXPECT_EQ(mvnBivariateCdf(1, 2, 1), mvnNormCdf(1));
    // With rho = -1 the probability is max(0, Phi(h) + Phi(k) - 1). Here that is 0, and the kernel
    // returns its floor 2^-52 instead.
    EXPECT_EQ(mvnBivariateCdf(-1, 0.5, -1), TWO_M52); // h + k < 0
    EXPECT_NEAR(mvnBivariateCdf(1, 0.5, -1), mvnNormCdf(1) + mvnNormCdf(0.5) - 1, 1e-16);
    // The ceiling mirrors the floor: 1 - 2^-52. The error value -1 therefore cannot be mistaken
    // for a probability.
    EXPECT_EQ(mvnBivariateCdf(40, 40, 0.3), 0.9999999999999998);
    EXPECT_EQ(mvnBivariateCdf(-40, -40, 0.3), TWO_M52);
    EXPECT_EQ(mvnBivariateCdf(0, 0, 1.5), -1.0);
    EXPECT_EQ(mvnBivariateCdf(0, 0, -1.0000001), -1.0);
    EXPECT_TRUE(std::isnan(mvnBivariateCdf(std::nan(""), 0, 0.2)));
    EXPECT_EQ(mvnBivariateCdf(std::nan(""), 0, 2), -1.0); // |rho| > 1 is tested first
}

TEST(MvnBivariate, OrthantAndIndependenceIdentities) {
    // P(X <= 0, Y <= 0) = 1/4 + asin(rho)/(2 pi); rho = 0 factorises
    for (double r : {-0.9, -0.3, 0.2, 0.75, 0.99})
        EXPECT_NEAR(mvnBivariateCdf(0, 0, r), 0.25 + std::asin(r) / (2 * PI), 1e-10) << r;
    const double pts[][2] = {{-1.2, 0.4}, {0.8, 2.1}, {-2.5, -0.3}, {1.5, -1.5}};
    for (const auto& p : pts) {
        const double want = mvnNormCdf(p[0]) * mvnNormCdf(p[1]);
        // The expected product carries the errors of two mvnNormCdf values, each tested only to
        // 1e-9 above, hence the wider tolerance.
        EXPECT_NEAR(mvnBivariateCdf(p[0], p[1], 0), want, 5e-9) << p[0] << " " << p[1];
        // swapping h and k changes nothing
        EXPECT_NEAR(mvnBivariateCdf(p[1], p[0], 0.6), mvnBivariateCdf(p[0], p[1], 0.6), 1e-15);
    }
}

TEST(FDistComplement, EndsAndInvalidArguments) {
    EXPECT_EQ(fDistComplement(0, 3, 4), 1.0);
    // With 2 and 2 degrees of freedom the upper tail is 1 / (1 + x).
    EXPECT_NEAR(fDistComplement(1, 2, 2), 0.5, 1e-15);
    EXPECT_EQ(fDistComplement(2, INF, INF), -1.0);
    EXPECT_EQ(fDistComplement(-0.5, 3, 4), -1.0);
    EXPECT_EQ(fDistComplement(1, 0, 4), -1.0);
    EXPECT_EQ(fDistComplement(1, 3, -2), -1.0);
    EXPECT_TRUE(std::isnan(fDistComplement(1, std::nan(""), -2))); // NaN before range checks
    // an infinite degree of freedom goes to the chi-square distribution
    EXPECT_NEAR(fDistComplement(0.8, INF, 6), chiSquareCdf(6 / 0.8, 6, 0), 1e-15);
    // As n2 grows, n1 x becomes chi-square with n1 degrees, so the upper tail at 8.5 is wanted
    // (last argument 1). With n1 infinite, F > 0.8 means a chi-square below 6 / 0.8 = 7.5, hence
    // the lower tail (0) above.
    EXPECT_NEAR(fDistComplement(1.7, 5, INF), chiSquareCdf(5 * 1.7, 5, 1), 1e-15);
}

TEST(FDistComplement, ReferenceValuesAndTheOtherKernel) {
    const struct {
        double x, n1, n2, upper, tol;
    } cases[] = {
        {1.5, 3, 7, 0.29580891929643771, 1e-13},   {0.2, 5, 2, 0.93584997009004158, 1e-13},
        {4, 1, 10, 0.073388034770740366, 1e-13},   {2.5, 12, 30, 0.020694732666015625, 1e-13},
        {1.1, 200, 150, 0.26952563023032217, 1e-12}, {3, 2000, 10, 0.027661287341528073, 1e-13},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(fDistComplement(c.x, c.n1, c.n2), c.upper, c.tol * c.upper) << c.x << " " << c.n1;
        EXPECT_NEAR(fDistComplement(c.x, c.n1, c.n2), fCdfUpper(c.x, c.n1, c.n2), c.tol * c.upper);
    }
}

TEST(BetaIncomplete, ReferenceValues) {
    const struct {
        double x, a, b, lower;
    } cases[] = {
        {0.3, 2.5, 3.5, 0.29675298929566638}, {0.7, 4, 7, 0.98940792159999999},
        {0.2, 30.25, 12, 2.304706032443599e-13}, {0.01, 0.5, 0.5, 0.063768560858519849},
        {0.99995, 3, 2.5, 0.9999999998607983},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(betaIncomplete(c.x, c.a, c.b, 0), c.lower, 1e-13 * c.lower) << c.x << " " << c.a;
        // The last argument 1 asks for the upper tail. The check is absolute because 1 - c.lower
        // cancels: for x = 0.99995 it is 1.4e-10, with only about six good digits left.
        EXPECT_NEAR(betaIncomplete(c.x, c.a, c.b, 1), 1 - c.lower, 1e-13) << c.x << " " << c.a;
    }
    EXPECT_NEAR(betaIncomplete(0.5, 2, 2, 0), 0.5, 1e-15);
}

TEST(BetaIncomplete, LargeParameters) {
    const struct {
        double x, a, b, lower;
    } cases[] = {
        // mpmath betainc at 50 digits
        {0.01, 10, 1000, 0.5539577291544904},  {0.008, 5.5, 800, 0.6992627721634094},
        {0.93, 700, 50, 0.34365983134042605}, {0.51, 1000, 1000, 0.8144473405684886},
        {0.27, 300, 800, 0.42339462174500914}, {0.6, 2000, 1500, 0.9997046528159742},
    };
    // Each x lies near the mean a / (a + b), such as 0.27 against 300 / 1100 = 0.2727, where the
    // function rises steeply.
    for (const auto& c : cases) {
        EXPECT_NEAR(betaIncomplete(c.x, c.a, c.b, 0), c.lower, 1e-13 * c.lower) << c.x << " " << c.a;
        EXPECT_NEAR(betaIncomplete(c.x, c.a, c.b, 1), 1 - c.lower, 1e-13) << c.x << " " << c.a;
    }
    EXPECT_EQ(betaIncomplete(0, 3, 4, 0), 0.0);
    EXPECT_EQ(betaIncomplete(1, 3, 4, 1), 0.0);
    EXPECT_EQ(betaIncomplete(0, 3, 4, 1), 1.0);
    // x outside [0, 1] and a shape that is not positive give -1, while the ends 0 and 1 are valid
    // and exact.
    EXPECT_EQ(betaIncomplete(1.2, 3, 4, 0), -1.0);
    EXPECT_EQ(betaIncomplete(0.5, 0, 4, 0), -1.0);
    EXPECT_EQ(betaIncomplete(0.5, 3, -4, 0), -1.0);
}
