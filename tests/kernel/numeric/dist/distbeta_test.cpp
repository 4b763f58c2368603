// Incomplete beta ratio and the beta kernel: exact ends, error numbers per argument, every branch
// with w + w1 = 1 and the swap symmetry, the companion members, and the large-a expansion failure.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "values/valuecell.h"
#include "numeric/dist/distcore.h"

namespace {
// Doubles are compared as bit patterns where a NaN is expected: a NaN is unequal even to itself,
// and the bits also show that its payload survived.
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

// One call's results together: w is I_x(a, b) and w1 its complement 1 - I_x(a, b).
struct Ratio {
    int32_t err;
    double w, w1;
};
Ratio ratio(double a, double b, double x, double y) {
    // Both outputs start at 0, so the zero checks after an error hold whether the kernel writes 0
    // or leaves them alone.
    Ratio r{};
    r.err = distBetaRatio(a, b, x, y, &r.w, &r.w1);
    return r;
}
} // namespace

TEST(BetaCdf, ExactEndsAndErrors) {
    struct Case {
        // With a = 0 all the mass sits at 0, so x = 0.4 gives 1; with b = 0 it sits at 1, so x =
        // 0.4 gives 0. An expected -1 marks rejected arguments.
        double x, a, b, expected;
    } cases[] = {
        {0.0, 2.0, 3.0, 0.0},  {1.0, 2.0, 3.0, 1.0},  {1.5, 2.0, 3.0, -1.0}, {-0.1, 2.0, 3.0, -1.0},
        {0.0, 0.0, 2.0, 1.0},  {0.4, 0.0, 2.0, 1.0},  {1.0, 0.0, 2.0, 1.0},  {0.4, 2.0, 0.0, 0.0},
        {0.4, -1.0, 2.0, -1.0}, {0.4, 2.0, -1.0, -1.0}, {0.4, 0.0, 0.0, -1.0},
    };
    for (const Case& c : cases) EXPECT_EQ(betaCdf(c.x, c.a, c.b), c.expected) << c.x << ", " << c.a << ", " << c.b;
}

TEST(DistBetaRatio, ErrorNumbersByArgument) {
    struct Case {
        double a, b, x;
        int32_t err;
    } cases[] = {
        {-1.0, 2.0, 0.5, DIST_BETA_NEGATIVE_PARAMETER}, {2.0, -1.0, 0.5, DIST_BETA_NEGATIVE_PARAMETER},
        {0.0, 0.0, 0.5, DIST_BETA_BOTH_PARAMETERS_ZERO}, {2.0, 3.0, 1.5, DIST_BETA_X_OUT_OF_RANGE},
        {-1.0, 2.0, -0.5, DIST_BETA_X_OUT_OF_RANGE}, // x is tested first
    };
    for (const Case& c : cases) {
        const Ratio r = ratio(c.a, c.b, c.x, 1.0 - c.x);
        EXPECT_EQ(r.err, c.err) << c.a << ", " << c.b << ", " << c.x;
        EXPECT_EQ(r.w, 0.0);
        EXPECT_EQ(r.w1, 0.0);
    }
}

TEST(DistBetaRatio, TinyParametersAndNan) {
    // The two parameters are equal, so the mass splits evenly between the ends 0 and 1, and any x
    // strictly between them gives 0.5.
    const Ratio r = ratio(1e-19, 1e-19, 0.3, 0.7);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.w, 0.5);
    EXPECT_EQ(r.w1, 0.5);
    const double missing = missingValue();
    EXPECT_EQ(bits(betaCdf(missing, 2.0, 3.0)), bits(missing));
    EXPECT_EQ(bits(betaCdf(0.5, missing, 3.0)), bits(missing));
}

TEST(DistBetaRatio, EveryBranchSumsToOneAndSwapsSymmetrically) {
    struct Case {
        double x, a, b;
        // Printed when a check fails. The path taken is not observed, so a moved switch point in
        // the kernel calls for new arguments here.
        const char* branch;
    } cases[] = {
        {0.3, 0.5, 0.5, "power series, both <= 1"},  {0.9, 0.5, 0.5, "swapped power series"},
        {0.4, 0.05, 0.8, "complement series, both <= 1"}, {0.2, 0.05, 0.8, "shift and large-a, both <= 1"},
        {0.3, 2.0, 1e-16, "very small b"},           {0.4, 1e-16, 2.0, "very small a"},
        {0.05, 0.5, 5.0, "power series, b > 1"},     {0.35, 0.3, 30.0, "complement series, b > 1"},
        {0.2, 0.5, 5.0, "shift and large-a, b <= 15"}, {0.2, 0.5, 30.0, "large-a, b > 15"},
        {0.1, 2.0, 3.0, "power series, both > 1"},   {0.3, 2.0, 3.0, "shift and power series"},
        {0.6, 2.0, 3.0, "swapped shift and power series"}, {0.8, 30.0, 5.0, "shift and large-a"},
        {0.8, 12.0, 1.5, "shift twice and large-a"}, {0.45, 50.0, 60.0, "continued fraction"},
        {0.454, 500.0, 600.0, "asymptotic expansion"}, {0.6, 2000.0, 1500.0, "asymptotic, swapped"},
        {0.3, 100.0, 200.0, "fraction, lambda large"},
    };
    for (const Case& c : cases) {
        const Ratio r = ratio(c.a, c.b, c.x, 1.0 - c.x);
        ASSERT_EQ(r.err, 0) << c.branch;
        // Doubles are spaced 2.2e-16 just above 1 and 1.1e-16 just below, so the sum may be one
        // step high or three steps low.
        EXPECT_NEAR(r.w + r.w1, 1.0, 3.4e-16) << c.branch;
        EXPECT_GE(r.w, 0.0) << c.branch;
        EXPECT_GE(r.w1, 0.0) << c.branch;
        // I_x(a, b) = 1 - I_(1-x)(b, a): for x = 0.3, a = 2, b = 3 this calls ratio(3, 2, 0.7,
        // 0.3), whose w1 must match the first w.
        const Ratio s = ratio(c.b, c.a, 1.0 - c.x, c.x);
        EXPECT_NEAR(s.w1, r.w, 3e-14 * r.w) << c.branch;
    }
}

TEST(DistBetaRatio, UnderflowingExpansionLeavesTheSumAsItWas) {
    // The large-a expansion's part lies below the smallest double: 1 - I is 0 to double precision.
    const Ratio r = ratio(0.5, 1e6, 0.2, 0.8);
    // The complement is of the order of 0.8^1e6, about e^-223000, so losing it is a correct result
    // and not an error.
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.w, 1.0);
    EXPECT_EQ(r.w1, 0.0);
}

TEST(DistBetaRatio, LargeAExpansionThatCannotBeFormedIsAnError) {
    // x = 1e-320: the expansion's argument b z underflows to 0, so the shifted sum alone would be
    // returned far from the true 0.99267; the ratio reports the failure instead.
    const Ratio r = ratio(1e-5, 2.0, 1e-320, 1.0);
    EXPECT_EQ(r.err, DIST_BETA_LARGE_A_FAILED);
    EXPECT_EQ(r.w, 0.0);
    EXPECT_EQ(r.w1, 0.0);
    // betaCdf has no error output; the failure reaches its caller as -1.
    EXPECT_EQ(betaCdf(1e-320, 1e-5, 2.0), -1.0);

    // A nonzero start shows that a failed expansion adds nothing to the sum passed in.
    double w = 0.25;
    int32_t ierr = 0;
    distBetaLargeA(22.0, 1e-5, 1.0, 1e-320, &w, 1.5e-14, &ierr);
    EXPECT_EQ(ierr, 2);
    EXPECT_EQ(w, 0.25);
}

TEST(DistBetaMembers, AgainstDirectReferences) {
    EXPECT_EQ(distBetaPowerSeries(2.0, 3.0, 0.0, 1e-15), 0.0);
    // The factor is x^a y^b / B(a, b), which vanishes at both ends.
    EXPECT_EQ(distBetaFactor(2.0, 3.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(distBetaFactor(2.0, 3.0, 1.0, 0.0), 0.0);
    EXPECT_NEAR(distBetaFactor(2.5, 3.5, 0.4, 0.6), 0.4598838860908518, 1e-15);
    EXPECT_NEAR(distBetaFactor(20.0, 30.0, 0.3, 0.7), 0.44446515759954597, 1e-14);
    // The first argument is an exponent: the result carries e^708, close to the largest double,
    // and e^-708 takes it off again.
    EXPECT_NEAR(distBetaFactorScaled(708, 20.0, 30.0, 0.3, 0.7) * std::exp(-708.0), 0.44446515759954597, 1e-14);
    EXPECT_NEAR(distBetaFactorScaled(-3, 2.5, 3.5, 0.4, 0.6), 0.4598838860908518 * std::exp(-3.0), 1e-15);
    // I_x(a, b) - I_x(a + n, b), with and without the e^(-708) scaling.
    EXPECT_NEAR(distBetaUpShift(2.5, 3.5, 0.4, 0.6, 5, 1e-15), 0.45953648768994626, 1e-15);
    // For a = b = 1/2 the ratio has the closed form (2/pi) asin(sqrt(x)), here 0.36901 at x = 0.3.
    EXPECT_NEAR(distBetaPowerSeries(0.5, 0.5, 0.3, 1e-15), 0.36901011956554536, 1e-15);
}
