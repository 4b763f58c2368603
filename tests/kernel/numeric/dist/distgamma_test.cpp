// Log-gamma and incomplete gamma helpers, the TOMS 654 ratio and the chi-square kernels: branch
// ends, exact results, invalid-argument codes, NaN pass-through and P + Q = 1 across switch points.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "values/valuecell.h"
#include "numeric/dist/distcore.h"

namespace {
// Calls the gamma-family kernels directly with literal arguments and judges each result on its
// own, so the tests share no state. Results that must come out exact are compared with EXPECT_EQ,
// computed ones within a tolerance fitted to the method. The kernels report bad arguments inside
// the result, as -1 or 2, values no probability can take. A NaN argument comes back with its
// payload, and those checks compare bit patterns because a NaN is never equal to itself.
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
} // namespace

// The code -1 for a negative argument cannot be mistaken for a result: for positive arguments
// log-gamma never falls below about -0.1215.
TEST(LnGammaStirling, KnownValuesAndInvalidArguments) {
    EXPECT_NEAR(lnGammaStirling(1.0), 0.0, 1e-15);
    EXPECT_NEAR(lnGammaStirling(2.0), 0.0, 1e-15);
    EXPECT_NEAR(lnGammaStirling(5.0), std::log(24.0), 1e-15);
    EXPECT_NEAR(lnGammaStirling(0.5), 0.5723649429247001, 1e-15);
    EXPECT_EQ(lnGammaStirling(-0.5), -1.0);
    EXPECT_EQ(lnGammaStirling(0.0), Inf);
    // ln Gamma(x) is about x (ln x - 1), here 3e305 * 702.4 = 2.1e308, which is above the largest
    // double, 1.8e308.
    EXPECT_EQ(lnGammaStirling(3e305), Inf);
    EXPECT_TRUE(std::isnan(lnGammaStirling(NaN)));
}

TEST(PeizerPrattG, EndsAndAgreementOfClosedFormAndSeries) {
    EXPECT_EQ(peizerPrattG(0.0), 1.0);
    // The closed form is 0/0 here; the limit is 0, since g(x) is close to (1 - x)/3 near 1.
    EXPECT_EQ(peizerPrattG(1.0), 0.0);
    EXPECT_EQ(peizerPrattG(Inf), -1.0);
    EXPECT_TRUE(std::isnan(peizerPrattG(NaN)));
    // The closed form (at and below 0.75) and the series meet without a step; g(1/x) = -g(x).
    EXPECT_NEAR(peizerPrattG(0.75), peizerPrattG(0.7500000001), 1e-9);
    EXPECT_NEAR(peizerPrattG(1.333), peizerPrattG(1.3330000001), 1e-9);
    // Series value against the closed form in long double away from the cancellation.
    for (double x : {0.8, 0.9, 0.99, 1.01, 1.2, 1.33}) {
        // At x = 0.99 the division by (1 - x)^2 = 1e-4 would turn a double's rounding of 1e-16
        // into 1e-12, more than the 1e-13 allowed below, hence the wider type.
        const long double lx = x;
        const long double closed = (1.0L - lx * lx + 2.0L * lx * std::log(lx)) / ((1.0L - lx) * (1.0L - lx));
        EXPECT_NEAR(peizerPrattG(x), double(closed), 1e-13) << x;
    }
    EXPECT_NEAR(peizerPrattG(2.0), -peizerPrattG(0.5), 1e-16);
}

TEST(GammaIncomplete, ExactValuesAndCodes) {
    struct Case {
        // x comes before the shape p, the reverse of distGammaRatio(a, x). The huge pairs are
        // settled by which of the two is larger, with 0.5 at x = p.
        double x, p;
        int32_t upper;
        double expected;
    } cases[] = {
        {0.0, 3.0, 1, 1.0},    {0.0, 3.0, 0, 0.0},    {2.0, 0.0, 0, -1.0},   {2.0, 0.0, 1, -1.0},
        {-1.0, 2.0, 0, -1.0},  {2.0, -3.0, 1, -1.0},  {1e41, 2e41, 0, 0.0},  {1e41, 2e41, 1, 1.0},
        {3e41, 2e41, 0, 1.0},  {2e41, 2e41, 1, 0.5},  {999.0, 2e4, 0, 0.0},  {999.0, 2e4, 1, 1.0},
        {3e40, 2e4, 0, 1.0},   {3e40, 2e4, 1, 0.0},   {200001.0, 50.0, 0, 1.0}, {200001.0, 50.0, 1, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gammaIncomplete(c.x, c.p, c.upper), c.expected) << c.x << ", " << c.p << " upper " << c.upper;
    EXPECT_NEAR(gammaIncomplete(1.0, 1.0, 0), 1.0 - std::exp(-1.0), 1e-15);
    EXPECT_NEAR(gammaIncomplete(1.0, 1.0, 1), std::exp(-1.0), 1e-15);
    // The true value is about 0.5 + 1/(3 sqrt(2 pi p)) = 0.50094, so the tolerance has to leave
    // room for that offset from one half.
    EXPECT_NEAR(gammaIncomplete(20000.0, 20000.0, 0), 0.5, 3e-3); // the normal approximation
}

TEST(GammaIncomplete, TailsAddToOneOnBothSidesOfXEqualsP) {
    // x > 1 and x >= p: continued fraction; otherwise the series.
    for (double p : {0.5, 2.0, 5.0, 60.0, 9000.0}) {
        for (double f : {0.999, 1.0, 1.001}) {
            // The floor keeps x above 1. For p = 0.5 it replaces all three products, so x > p
            // there; for p = 2 the values 1.998, 2 and 2.002 straddle the switch.
            const double x = std::fmax(p * f, 1.0000001);
            EXPECT_NEAR(gammaIncomplete(x, p, 0) + gammaIncomplete(x, p, 1), 1.0, 1e-13) << x << ", " << p;
        }
    }
    // Step across x = p: continuous to the method's accuracy.
    EXPECT_NEAR(gammaIncomplete(5.0, 5.0, 0), gammaIncomplete(4.9999999999, 5.0, 0), 1e-10);
}

TEST(GammaIncompleteChecked, NanArgumentsPassThroughXFirst) {
    const double missing = missingValue();
    // A payload different from the missing value's shows which of two NaN arguments was returned.
    const double other = nanCode(7);
    EXPECT_EQ(bits(gammaIncompleteChecked(missing, other, 0)), bits(missing));
    EXPECT_EQ(bits(gammaIncompleteChecked(2.0, other, 1)), bits(other));
    EXPECT_EQ(gammaIncompleteChecked(0.0, 3.0, 1), 1.0);
    EXPECT_TRUE(std::isnan(gammaIncomplete(NaN, 2.0, 0))); // ends without a check as well
}

TEST(DistGammaRatio, InvalidArgumentsGiveTwoAndLeaveQ) {
    struct Case {
        double a, x;
    } cases[] = {{-1.0, 2.0}, {2.0, -1.0}, {0.0, 0.0}, {1e30, 1e30}, {INFINITY, INFINITY}};
    for (const Case& c : cases) {
        // q starts at a value the kernel would not produce, so finding it unchanged proves that
        // the error path writes p alone.
        double p = 0.0, q = -7.0;
        distGammaRatio(c.a, c.x, &p, &q);
        EXPECT_EQ(p, 2.0) << c.a << ", " << c.x;
        EXPECT_EQ(q, -7.0);
    }
}

TEST(DistGammaRatio, ExactEndsAndNan) {
    struct Case {
        // The gamma distribution has standard deviation sqrt(a), so for a = 1e6 the points 2e6 and
        // 5e5 lie 1000 above and 500 below the mean, where the tails round to exactly 0 and 1.
        double a, x, p, q;
    } cases[] = {
        {0.0, 3.0, 1.0, 0.0},     {3.0, 0.0, 0.0, 1.0},   {1e6, 2e6, 1.0, 0.0},
        {1e6, 5e5, 0.0, 1.0},     {25.0, 1e-320, 0.0, 1.0}, {0.3, INFINITY, 1.0, 0.0},
        {3.0, INFINITY, 1.0, 0.0}, {40.0, INFINITY, 1.0, 0.0}, {INFINITY, 5.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        double p = -1.0, q = -1.0;
        distGammaRatio(c.a, c.x, &p, &q);
        EXPECT_EQ(p, c.p) << c.a << ", " << c.x;
        EXPECT_EQ(q, c.q) << c.a << ", " << c.x;
    }
    double p = 0.0, q = 0.0;
    const double missing = missingValue();
    distGammaRatio(2.0, missing, &p, &q);
    EXPECT_EQ(bits(p), bits(missing));
    EXPECT_EQ(bits(q), bits(missing));
}

TEST(DistGammaRatio, PAndQAddToOneInEveryBranch) {
    struct Case {
        double a, x;
        // The label is printed on failure; a and x alone select the branch. If a switch point in
        // the kernel moves, these arguments must be chosen again.
        const char* branch;
    } cases[] = {
        {0.5, 0.2, "erf"},           {0.5, 0.3, "erfc"},            {0.3, 0.2, "Taylor, P form"},
        {0.3, 0.9, "Taylor, Q form"}, {0.3, 1.1, "fraction, a < 1"}, {3.0, 5.0, "finite sum"},
        {2.5, 2.7, "half-integer sum"}, {3.0, 31.0, "asymptotic at 31"}, {3.5, 40.0, "asymptotic"},
        {1.7, 1.0, "series"},         {1.7, 10.0, "fraction"},       {25.0, 25.0, "Temme at lambda 1"},
        {25.0, 25.05, "short Temme"}, {30.0, 28.0, "long Temme"},    {50.0, 10.0, "scaled series"},
        {21.0, 50.0, "scaled fraction"}, {500.0, 300.0, "scaled series, far"},
    };
    for (const Case& c : cases) {
        double p = 0.0, q = 0.0;
        distGammaRatio(c.a, c.x, &p, &q);
        // Without the two checks for positive values, a branch that collapsed to 0 and 1 would
        // still pass the sum below.
        EXPECT_GT(p, 0.0) << c.branch;
        EXPECT_GT(q, 0.0) << c.branch;
        EXPECT_NEAR(p + q, 1.0, 2.3e-16) << c.branch;
    }
}

TEST(DistGammaRatioSmallA, AgreesWithTheFullRatio) {
    for (double a : {0.05, 0.3, 0.5, 0.9}) {
        for (double x : {0.1, 0.5, 1.0, 1.2, 4.0}) {
            // The small-a kernel takes the factor e^-x x^a / Gamma(a) from its caller, so it is
            // built here first.
            const double r = std::exp(-x + a * std::log(x)) / std::tgamma(a);
            double p = 0.0, q = 0.0, p0 = 0.0, q0 = 0.0;
            distGammaRatioSmallA(a, x, r, 1e-15, &p, &q);
            distGammaRatio(a, x, &p0, &q0);
            // For a = 0.05 and x = 4, q is about 2e-4 and the relative part shrinks to 2e-18; the
            // absolute 1e-16 then sets the limit.
            EXPECT_NEAR(q, q0, 1e-14 * q0 + 1e-16) << a << ", " << x;
            EXPECT_NEAR(p + q, 1.0, 2.3e-16);
        }
    }
}

TEST(GammaCdf, ShapeSecondAndTheCodeTwo) {
    // Here x comes first and the shape second; invalid pairs give the same 2 that distGammaRatio
    // puts in p.
    EXPECT_EQ(gammaCdf(-1.0, 2.0), 2.0);
    EXPECT_EQ(gammaCdf(1.0, -2.0), 2.0);
    EXPECT_EQ(gammaCdf(0.0, 0.0), 2.0);
    EXPECT_EQ(gammaCdf(0.0, 1.0), 0.0);
    EXPECT_NEAR(gammaCdf(1.0, 1.0), 1.0 - std::exp(-1.0), 1e-16);
}

TEST(ChiSquareCdf, ExactEndsCodesAndApproximation) {
    struct Case {
        double x, nu;
        int32_t upper;
        double expected;
    } cases[] = {
        {0.0, 5.0, 1, 1.0},    {0.0, 5.0, 0, 0.0},   {1.0, 0.0, 0, -1.0},  {-1.0, 5.0, 1, -1.0},
        {9.0, 1001.0, 1, 1.0}, {9.0, 1001.0, 0, 0.0}, {3e40, 3e40, 0, 0.5}, {4e40, 3e40, 1, 0.0},
        {2e40, 3e40, 1, 1.0},  {5e40, 2000.0, 1, 0.0}, {5e40, 2000.0, 0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chiSquareCdf(c.x, c.nu, c.upper), c.expected) << c.x << ", " << c.nu << " upper " << c.upper;
    // Either side of 1000 degrees of freedom the two methods agree to the approximation's accuracy.
    EXPECT_NEAR(chiSquareCdf(1000.0, 1000.0, 1), chiSquareCdf(1000.0, 1000.001, 1), 1e-5);
    // The two values fall on either side of the change of method at 1000 degrees of freedom.
    for (double nu : {999.0, 1001.0})
        EXPECT_NEAR(chiSquareCdf(nu * 1.05, nu, 0) + chiSquareCdf(nu * 1.05, nu, 1), 1.0, 1e-13) << nu;
}

TEST(ChiSquareCdfChecked, NanArgumentsPassThroughXFirst) {
    const double missing = missingValue();
    const double other = nanCode(9);
    EXPECT_EQ(bits(chiSquareCdfChecked(missing, 5.0, 1)), bits(missing));
    EXPECT_EQ(bits(chiSquareCdfChecked(missing, other, 1)), bits(missing));
    EXPECT_EQ(bits(chiSquareCdfChecked(3.0, other, 0)), bits(other));
    EXPECT_EQ(chiSquareCdfChecked(3.0, 0.0, 0), -1.0);
}
