// Student's t, the non-central t and the non-central chi-square kernels: method switches, exact
// ends, error values, missing values, tails adding to 1, quantiles inverting their functions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "values/valuecell.h"
#include "numeric/dist/distcore.h"
#include "numeric/dist/distfamilies.h"

namespace {

uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
bool isCode(double v, uint32_t code) { return bits(v) == bits(nanCode(code)); }

} // namespace

TEST(StudentT, MethodsOnEachSideOfTheirSwitches) {
    // P(T > t) at 50 digits; the comment names the method the arguments select
    const struct {
        double t, nu, value;
        const char* method;
    } cases[] = {
        {3, 30, 0.002694982032825973, "normal expansion: t^2 = 0.3 nu"},
        {3.0495901363953815, 30, 0.0023779769868667675, "exact sum: t^2 just above 0.3 nu"},
        {3.1622776601683795, 30, 0.001784261654408841, "exact sum"},
        {3.1622776601683795, 30.5, 0.0017642693644152852, "incomplete beta: fractional nu"},
        {5, 99, 1.240698006520474e-06, "normal expansion: integer nu below 100, t^2 <= 0.3 nu"},
        {12, 99, 2.5653148439487427e-21, "exact sum: integer nu below 100, far tail"},
        {12, 100, 2.197543857802189e-21, "incomplete beta: integer nu from 100, far tail"},
        {5, 100, 1.2250867067519001e-06, "normal expansion: nu = 100"},
        {12, 200, 1.2110680026233156e-25, "normal expansion: nu = 200"},
        {5, 200, 6.250990638857697e-07, "normal expansion"},
        {2, 1e34, 0.02275013194817921, "normal distribution: nu beyond 1e33"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(tCdfUpper(c.t, c.nu), c.value, 5e-14 * c.value) << c.method;
        EXPECT_NEAR(tCdfUpper(-c.t, c.nu) + tCdfUpper(c.t, c.nu), 1, 2e-16) << c.method;
    }
}

TEST(StudentT, ExactEndsAndErrorValues) {
    EXPECT_EQ(tCdfUpper(0, 7), 0.5);
    EXPECT_DOUBLE_EQ(tCdfUpper(0, 7.5), 0.5); // through the beta ratio
    EXPECT_DOUBLE_EQ(tCdfUpper(1, 1), 0.25); // Cauchy
    EXPECT_EQ(tCdfUpper(1, 0), T_CDF_FAILED);
    EXPECT_EQ(tCdfUpper(1, -3), T_CDF_FAILED);
    EXPECT_EQ(tCdfUpper(2e154, 5), 0);
    EXPECT_EQ(tCdfUpper(-2e154, 5), 1);
    const double m = missingValue();
    EXPECT_EQ(bits(tCdfUpper(m, 5)), bits(m));
    EXPECT_EQ(bits(tCdfUpper(1, m)), bits(m));
    EXPECT_EQ(bits(tCdfUpper(m, 0)), bits(m)); // the NaN test comes before the degrees of freedom
    EXPECT_EQ(bits(tCdfUpperInv(m, 5)), bits(m));
    EXPECT_EQ(bits(tCdfUpperInv(0.2, m)), bits(m));
}

TEST(StudentT, QuantileClosedFormsAndEnds) {
    for (double nu : {2.0, 3.0, 7.5, 40.0}) EXPECT_EQ(tCdfUpperInv(0.5, nu), 0) << nu;
    EXPECT_DOUBLE_EQ(tCdfUpperInv(0.25, 2), std::sqrt(2.0 / 3));
    EXPECT_DOUBLE_EQ(tCdfUpperInv(0.25, 1), 1); // Cauchy: 1/tan(pi/4)
    const double atOne = tCdfUpperInv(1, 5); // d = 1e-16 on the lower side
    EXPECT_LT(atOne, -100);
    EXPECT_NEAR(tCdfUpper(-atOne, 5), 1e-16, 1e-28);
}

TEST(StudentT, QuantileInvertsTheUpperTail) {
    for (double nu : {1.5, 3.0, 4.2, 9.0, 27.0, 30.0, 150.0, 700.0, 2e7}) {
        for (double p : {1e-100, 1e-12, 1e-4, 0.02, 0.2, 0.45, 0.55, 0.9, 0.999}) {
            const double t = tCdfUpperInv(p, nu);
            const double back = p > 0.5 ? 1 - tCdfUpper(t, nu) : tCdfUpper(t, nu);
            const double want = p > 0.5 ? 1 - p : p;
            EXPECT_NEAR(back, want, 1e-13 * want) << "p " << p << " nu " << nu;
        }
    }
}

TEST(NonCentralT, EndsApproximationAndCentralCase) {
    for (double delta : {-2.0, 0.0, 1.5}) EXPECT_EQ(tncCdf(0, 6, delta), normalCdfClamped(-delta, 0));
    EXPECT_EQ(tncCdf(-1, 6, 41), 0);
    EXPECT_NEAR(tncCdf(40, 50, 38), 0.6644435542573243, 5e-3); // normal approximation beyond |delta| 37.6
    EXPECT_TRUE(isCode(tncCdf(1, -1, 0.5), 2));
    for (double t : {-3.0, -0.4, 0.7, 2.5}) {
        for (double nu : {1.0, 4.0, 17.5}) EXPECT_NEAR(tncCdf(t, nu, 0), 1 - tCdfUpper(t, nu), 2e-15) << t << " " << nu;
    }
    const double m = missingValue();
    EXPECT_EQ(bits(tncCdf(m, 4, 1)), bits(m));
    EXPECT_EQ(bits(tncCdf(1, 4, m)), bits(m));
}

TEST(NonCentralChiSquare, EndsCodesAndCentralCase) {
    EXPECT_EQ(chincCdf(0, 3, 1), 0);
    EXPECT_TRUE(isCode(chincCdf(-1, 3, 1), 1));
    EXPECT_TRUE(isCode(chincCdf(1, 0, 1), 2));
    EXPECT_TRUE(isCode(chincCdf(1, 3, -1), 3));
    EXPECT_TRUE(isCode(chincCdfInv(1, 3, 1), 1));
    EXPECT_TRUE(isCode(chincCdfInv(-0.1, 3, 1), 1));
    EXPECT_TRUE(isCode(chincCdfInv(0.5, -3, 1), 2));
    EXPECT_TRUE(isCode(chincCdfInv(0.5, 3, -1), 3));
    const double m = missingValue();
    EXPECT_EQ(bits(chincCdf(m, 3, 1)), bits(m));
    EXPECT_EQ(bits(chincCdfInv(0.5, 3, m)), bits(m));
    // d = 0 is the central chi-square, through Ding's series and through the Poisson mixture
    for (double x : {0.5, 4.0, 30.0, 1401.0, 1600.0}) {
        const double nu = x > 1400 ? 1500 : 6;
        double p, q;
        distGammaRatio(nu / 2, x / 2, &p, &q);
        EXPECT_NEAR(chincCdf(x, nu, 0), p, 1e-13) << x;
    }
}

TEST(NonCentralChiSquare, SeriesAndMixtureMeetAtTheSwitch) {
    // the last point of Ding's series and the first of the Poisson mixture, in x and in d
    const double xSeries = chincCdf(1400, 1300, 5);
    const double xMixture = chincCdf(std::nextafter(1400.0, 2000.0), 1300, 5);
    EXPECT_NEAR(xSeries, xMixture, 1e-12);
    const double dSeries = chincCdf(1300, 40, 35);
    const double dMixture = chincCdf(1300, 40, std::nextafter(35.0, 40.0));
    EXPECT_NEAR(dSeries, dMixture, 1e-12);
    EXPECT_GT(dSeries, 0.1);
    EXPECT_LT(dSeries, 0.9);
}

TEST(NonCentralChiSquare, QuantileInvertsTheDistributionFunction) {
    for (double p : {1e-6, 0.05, 0.5, 0.95, 0.999999}) {
        for (double nu : {1.0, 5.0, 60.0}) {
            for (double d : {0.0, 1.5, 6.0}) {
                const double x = chincCdfInv(p, nu, d);
                ASSERT_GT(x, 0) << p << " " << nu << " " << d;
                // Ding's series stops on a bound of 1e-15 and rounds in each of its terms: the residual
                // cannot be smaller
                EXPECT_NEAR(chincCdf(x, nu, d), p, 1e-14) << p << " " << nu << " " << d;
            }
        }
    }
}

// Arguments beyond the published methods' reach: infinite degrees of freedom, very large degrees
// of freedom for the non-central t, non-centralities the chi-square mixture cannot finish.
TEST(StudentT, LimitsOfTheMethods) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NEAR(tCdfUpperInv(0.3, inf), 0.5244005127080407, 1e-15); // the normal quantile
    EXPECT_NEAR(tCdfUpperInv(0.7, inf), -0.5244005127080407, 1e-15);
    EXPECT_TRUE(isCode(tncCdf(1, inf, 2), 2));
    // P(T <= 1) for nu = 1e4 and 1e6, delta = 2, at 30 digits: the series below the switch to the
    // normal approximation, the approximation above it
    EXPECT_NEAR(tncCdf(1, 1e4, 2), 0.15865525378023669, 2e-13);
    EXPECT_NEAR(tncCdf(1, 1e6, 2), 0.15865525393144193, 2e-13);
    EXPECT_NEAR(tncCdf(1, 1e300, 2), normalCdf(-1, 0), 1e-16);
    EXPECT_TRUE(isCode(chincCdf(5, inf, 1), 2));
    EXPECT_TRUE(isCode(chincCdf(5, 2, inf), 3));
    // a large non-centrality: the mixture's weights far below the mean add nothing (value at 40
    // digits; above shape 10000 the incomplete gamma function is a normal approximation)
    EXPECT_NEAR(chincCdf(90000, 40, 300), 0.4740869522589299, 1e-10);
    EXPECT_TRUE(isCode(chincCdf(5, 2, 1e5), 99)); // d^2/2 beyond 1e8
    EXPECT_EQ(chincCdfInv(0.5, 2, 1e5), CHINC_INV_NO_ROOT);
    EXPECT_TRUE(isCode(chincCdfInv(0.5, inf, 1), 2));
}
