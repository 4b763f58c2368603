// Normal kernels: exact tail results, both methods at their switch points, the clamped form,
// the quantile and its array walk, and the density loops' skips and floors.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "values/valuecell.h"
#include "numeric/dist/distcore.h"

namespace {
// Tests the normal distribution function, its clamped form, the quantile and the in-place array
// loops, each on literal input. Tail results are compared exactly wherever the correctly rounded
// answer is 0, 0.5 or 1, and the interior is checked through symmetry, through tails that add to
// one and by feeding quantiles back into normalCdf. The array loops overwrite their input, so a
// test builds a fresh vector for each call and reads back both the elements and the return code.
constexpr double INV_SQRT_2PI = 0.3989422804014327;
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
} // namespace

TEST(NormalCdf, ExactResultsAtCentreAndTails) {
    struct Case {
        // At 8.31 the other tail is about 4.8e-17, less than half the spacing of doubles just
        // below 1 (5.6e-17), so the result rounds to 1. At 1e-21 the shift from one half is 4e-22,
        // also lost to rounding.
        double x;
        int32_t upper;
        double expected;
    } cases[] = {
        {0.0, 0, 0.5},    {1e-21, 1, 0.5},  {-1e-21, 0, 0.5}, {8.31, 0, 1.0},  {-8.31, 1, 1.0},
        {-40.5, 0, 0.0},  {40.5, 1, 0.0},   {1e300, 0, 1.0},  {-1e300, 0, 0.0}, {INFINITY, 1, 0.0},
        {-INFINITY, 1, 1.0},
    };
    for (const Case& c : cases) EXPECT_EQ(normalCdf(c.x, c.upper), c.expected) << c.x << " upper " << c.upper;
}

TEST(NormalCdf, FarTailFromTheContinuedFractionIsPositive) {
    // Phi(-38) = 2.885e-316 (a subnormal); at -39 the density itself is below the smallest double.
    EXPECT_NEAR(normalCdf(-38.0, 0), 2.88542835e-316, 1e-323);
    EXPECT_EQ(normalCdf(-38.0, 0), normalCdf(38.0, 1));
    EXPECT_EQ(normalCdf(-39.0, 0), 0.0);
}

TEST(NormalCdf, TailsAddToOneOnBothSidesOfTheSwitchPoints) {
    // 1.8 splits series and fraction on the small side, 2.8 on the large side.
    for (double x : {1.79, 1.8, 1.81, 2.79, 2.8, 2.81, 5.0, 8.0}) {
        for (double v : {x, -x}) {
            // 2.3e-16 admits one spacing of doubles above 1 (2.2e-16) and no more.
            EXPECT_NEAR(normalCdf(v, 0) + normalCdf(v, 1), 1.0, 2.3e-16) << v;
        }
        EXPECT_EQ(normalCdf(x, 1), normalCdf(-x, 0)) << x; // the same small-side computation
    }
}

TEST(NormalCdf, NanReturnsAtOnceUnchanged) {
    const double missing = missingValue();
    EXPECT_EQ(bits(normalCdf(missing, 0)), bits(missing));
    EXPECT_EQ(bits(normalCdf(missing, 1)), bits(missing));
    EXPECT_TRUE(std::isnan(normalCdf(std::numeric_limits<double>::quiet_NaN(), 1)));
}

TEST(NormalCdfClamped, NeverReachesZeroOrOne) {
    EXPECT_EQ(normalCdfClamped(50.0, 1), 2.2250738585072014e-308);
    // The upper clamp is 1 - 2^-52, two spacings below 1; the lower clamp is the smallest normal
    // double.
    EXPECT_EQ(normalCdfClamped(-50.0, 1), 0.9999999999999998);
    EXPECT_EQ(normalCdfClamped(-38.0, 0), 2.2250738585072014e-308); // a subnormal result is raised too
    EXPECT_EQ(normalCdfClamped(1.0, 0), normalCdf(1.0, 0));
    const double missing = missingValue();
    EXPECT_EQ(bits(normalCdfClamped(missing, 1)), bits(missing));
}

TEST(NormalQuantile, LimitsAndCentre) {
    EXPECT_EQ(normalQuantile(0.0), -37.5);
    // Phi(-37.5) is about 4.6e-308, so the floor on z takes over where p reaches that size.
    EXPECT_EQ(normalQuantile(4.6e-308), -37.5);
    EXPECT_EQ(normalQuantile(1.0), 8.125890664701906);
    EXPECT_EQ(normalQuantile(0.9999999999999998), 8.125890664701906);
    // Comparing bits demands +0.0; EXPECT_EQ would accept -0.0 as well.
    EXPECT_EQ(bits(normalQuantile(0.5)), bits(0.0));
}

TEST(NormalQuantile, InvertsTheDistributionFunction) {
    for (double p : {1e-300, 1e-100, 1e-10, 0.001, 0.025, 0.3, 0.4999, 0.5001, 0.7, 0.975, 0.999, 1 - 1e-10}) {
        const double z = normalQuantile(p);
        // The tolerance is relative to p. Near z = -37 doubles are 7e-15 apart, so rounding z
        // alone can shift p by about 37 * 3.6e-15 = 1.3e-13 of itself.
        EXPECT_NEAR(normalCdf(z, 0), p, 1e-12 * p) << p;
    }
    EXPECT_NEAR(normalQuantile(0.975), 1.9599639845400538, 1e-14);
    // The last digits differ from the line above because the doubles 0.975 and 0.025 do not add to
    // exactly 1 before rounding.
    EXPECT_NEAR(normalQuantile(0.025), -1.9599639845400543, 1e-14);
}

TEST(NormalQuantileInPlace, StopsAtTheFirstOutOfRangeElement) {
    std::vector<double> v = {0.5, 1.5, 0.5};
    // A return of 0 means the walk met a value outside 0 to 1. Elements before it are already
    // converted, while it and those after it keep their input: the last 0.5 has not become 0.
    EXPECT_EQ(normalQuantileInPlace(v.data(), 3), 0);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 1.5);
    EXPECT_EQ(v[2], 0.5);

    std::vector<double> neg = {-INFINITY};
    EXPECT_EQ(normalQuantileInPlace(neg.data(), 1), 0);

    const double missing = missingValue();
    std::vector<double> w = {missing, 0.975, 0.0};
    // A missing element is stepped over and does not count as out of range, so the walk reaches
    // the end and returns 1.
    EXPECT_EQ(normalQuantileInPlace(w.data(), 3), 1);
    EXPECT_EQ(bits(w[0]), bits(missing));
    EXPECT_EQ(w[1], normalQuantile(0.975));
    EXPECT_EQ(w[2], -37.5);
}

TEST(NormalPdfInPlace, SymmetricTailsAndGeneralForm) {
    const double missing = missingValue();
    std::vector<double> v = {0.0, 38.0, -38.0, 1.0, missing, INFINITY, 40.0};
    EXPECT_EQ(normalPdfInPlace(v.data(), 0.0, 1.0, int64_t(v.size())), 1);
    EXPECT_EQ(v[0], INV_SQRT_2PI);
    EXPECT_EQ(v[1], std::exp(-722.0) * INV_SQRT_2PI); // the true density on both sides, no floor
    EXPECT_EQ(v[2], v[1]);
    EXPECT_EQ(v[3], std::exp(-0.5) * INV_SQRT_2PI);
    EXPECT_EQ(bits(v[4]), bits(missing));
    EXPECT_EQ(v[5], 0.0);
    EXPECT_EQ(v[6], 0.0); // below the smallest double

    std::vector<double> g = {3.0, 100.0};
    // With mean 1 and deviation 2, the value 3 standardises to (3 - 1)/2 = 1, and the density is
    // divided by the deviation.
    normalPdfInPlace(g.data(), 1.0, 2.0, 2);
    EXPECT_DOUBLE_EQ(g[0], std::exp(-0.5) * INV_SQRT_2PI / 2.0);
    EXPECT_EQ(g[1], 0.0); // no floor outside the standard form
}

TEST(LognormalPdfInPlace, NonPositiveGivesZeroAndMissingStays) {
    const double missing = missingValue();
    std::vector<double> v = {0.0, -1.0, 1.0, std::exp(1.0), missing};
    EXPECT_EQ(lognormalPdfInPlace(v.data(), 0.0, 1.0, int64_t(v.size())), 1);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], INV_SQRT_2PI);
    EXPECT_DOUBLE_EQ(v[3], std::exp(-0.5) * INV_SQRT_2PI / std::exp(1.0));
    EXPECT_EQ(bits(v[4]), bits(missing));

    std::vector<double> g = {std::exp(2.0)};
    // ln x = 2 standardises to (2 - 1)/2 = 0.5, giving exp(-0.125); the divisor is x times the
    // deviation.
    lognormalPdfInPlace(g.data(), 1.0, 2.0, 1);
    EXPECT_DOUBLE_EQ(g[0], std::exp(-0.125) * INV_SQRT_2PI / (std::exp(2.0) * 2.0));
}
