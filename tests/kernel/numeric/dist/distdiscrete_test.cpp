// Discrete probabilities, closed-form distributions, the Lanczos gamma function, the factorial and
// the rounded remainder: their edge cases, error codes and branch switches.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "values/valuecell.h"
#include "numeric/dist/distfamilies.h"
#include "numeric/special/gamma.h"

namespace {

uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
bool isCode(double v, uint32_t code) { return bits(v) == bits(nanCode(code)); }

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

struct CodeCase {
    const char* name;
    double value;
    uint32_t code;
};

} // namespace

TEST(DiscreteKernels, ErrorCodesByArgumentPosition) {
    const CodeCase cases[] = {
        {"binomialPmf x below 0 before rounding", binomialPmf(-0.3, 5, 0.5), 1},
        {"binomialPmf x not finite", binomialPmf(kInf, 5, 0.5), 1},
        {"binomialPmf NaN x", binomialPmf(kNaN, 5, 0.5), 1},
        {"binomialPmf n negative", binomialPmf(1, -1, 0.5), 2},
        {"binomialPmf p above 1", binomialPmf(1, 5, 1.1), 3},
        {"binomialPmf p NaN", binomialPmf(1, 5, kNaN), 3},
        {"hypergeoPmf x negative", hypergeoPmf(-1, 10, 3, 4), 1},
        {"hypergeoPmf N below K", hypergeoPmf(1, 5, 6, 2), 2},
        {"hypergeoPmf N below n", hypergeoPmf(1, 5, 2, 6), 2},
        {"hypergeoPmf K negative", hypergeoPmf(1, 5, -1, 2), 3},
        {"hypergeoPmf n negative", hypergeoPmf(0, 5, 2, -1), 4},
        {"hypergeoCdf x negative", hypergeoCdf(-1, 10, 3, 4), 1},
        {"hypergeoCdf n above N", hypergeoCdf(1, 5, 2, 6), 2},
        {"hypergeoCdf N infinite", hypergeoCdf(1, kInf, 2, 6), 2},
        {"hypergeoCdf K negative", hypergeoCdf(1, 5, -1, 2), 3},
        {"hypergeoCdf n negative", hypergeoCdf(0, 5, 2, -1), 4},
        {"hypergeoCdf sum over counts beyond 2^53", hypergeoCdf(1e17, 4e17, 2e17, 2e17), 99},
        {"genParetoCdf at x = mu", genParetoCdf(2, 2, 1, 0.5), 2},
        {"genParetoCdf sigma 0", genParetoCdf(3, 2, 0, 0.5), 3},
        {"genParetoCdf sigma negative", genParetoCdf(3, 2, -1, 0.5), 3},
    };
    for (const CodeCase& c : cases) EXPECT_TRUE(isCode(c.value, c.code)) << c.name;
}

TEST(DiscreteKernels, BinomialPmfRoundingAndExactEnds) {
    EXPECT_NEAR(binomialPmf(2.5, 5, 0.5), 10.0 / 32, 1e-15); // evaluates x = 3
    EXPECT_EQ(binomialPmf(0, 5, 0), 1);
    EXPECT_EQ(binomialPmf(1, 5, 0), 0);
    EXPECT_EQ(binomialPmf(5, 5, 1), 1);
    EXPECT_EQ(binomialPmf(4, 5, 1), 0);
    EXPECT_EQ(binomialPmf(6, 5, 0.5), 0);
    EXPECT_DOUBLE_EQ(binomialPmf(0, 7, 0.25), std::pow(0.75, 7));
    EXPECT_DOUBLE_EQ(binomialPmf(7, 7, 0.25), std::pow(0.25, 7));
    // x lost beside n: n - x == n
    const double n = 1e17, p = 1e-17;
    EXPECT_NEAR(binomialPmf(1, n, p), std::exp(-1.0), 1e-9);
}

TEST(DiscreteKernels, PoissonPmfEnds) {
    EXPECT_DOUBLE_EQ(poissonPmf(0, 2), std::exp(-2.0));
    EXPECT_EQ(poissonPmf(0, 0), 1);
    EXPECT_EQ(poissonPmf(1, 0), 0);
    EXPECT_EQ(poissonPmf(-1, 2), 0);
    EXPECT_EQ(poissonPmf(-0.4, 2), poissonPmf(0, 2)); // rounds to 0
    EXPECT_NEAR(poissonPmf(2.6, 2), 8 * std::exp(-2.0) / 6, 1e-15);
    const double missing = missingValue();
    EXPECT_EQ(bits(poissonPmf(missing, 2)), bits(missing));
    EXPECT_EQ(bits(poissonPmf(3, missing)), bits(missing));
}

TEST(DiscreteKernels, StirlingErrorAcrossItsForms) {
    // delta(n) = ln n! - ((n + 1/2) ln n - n + ln(2 pi)/2), at the table end and each series switch
    const struct {
        double n, value;
    } cases[] = {
        {0, 0},
        {1, 0.08106146679532725822},
        {15, 0.005554733551962801371},
        {16, 0.0052076559196096404},
        {35, 0.002380887608234112},
        {36, 0.002314755290514684},
        {80, 0.0010416612415616192},
        {81, 0.0010288013577107774},
        {500, 0.00016666664444446984},
        {501, 0.0001663339765799327},
    };
    for (const auto& c : cases) EXPECT_NEAR(stirlingError(c.n), c.value, 2e-13 * c.value) << c.n;
}

TEST(DiscreteKernels, DevianceTermDirectAndSeries) {
    // x ln(x/m) + m - x: the direct form far from m, the series near it (values at 50 digits)
    const struct {
        double x, m, value;
    } cases[] = {
        {10, 3, 5.03972804325936},
        {3, 10, 3.388081587022192},
        {10, 9.5, 0.012932943875505334},
        {1000, 1000.5, 0.00012495834895208594},
        {7, 7, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(devianceTerm(c.x, c.m), c.value, 4e-16 * c.value) << c.x << " " << c.m;
    EXPECT_TRUE(std::isnan(devianceTerm(kNaN, 3)));
}

TEST(DiscreteKernels, HypergeometricTailsAndDegenerateCases) {
    EXPECT_EQ(hypergeoPmf(4, 10, 3, 5), 0); // x > K
    EXPECT_EQ(hypergeoPmf(0, 10, 0, 5), 1); // K = 0
    EXPECT_EQ(hypergeoPmf(1, 10, 3, 0), 0); // n = 0
    EXPECT_EQ(hypergeoCdf(3, 10, 3, 5), 1); // x >= min(K, n)
    EXPECT_EQ(hypergeoCdf(4, 10, 3, 5), 1); // x > K
    // lower-tail sum (x below the mode) and upper-tail complement (x at or above it) against the
    // direct sum of probabilities; their sum with the next upper tail is 1
    const double N = 40, K = 15, n = 12;
    double direct = 0;
    for (int x = 0; x <= 12; ++x) {
        direct += hypergeoPmf(x, N, K, n);
        EXPECT_NEAR(hypergeoCdf(x, N, K, n), direct, 1e-14) << x;
    }
}

TEST(ClosedForms, GeneralisedParetoSupport) {
    EXPECT_DOUBLE_EQ(genParetoCdf(3, 1, 2, 0), 1 - std::exp(-1.0)); // exponential
    EXPECT_EQ(genParetoCdf(0.5, 1, 2, 0.3), 0);                     // below mu
    EXPECT_EQ(genParetoCdf(-5, 1, 2, -0.5), 0);
    EXPECT_EQ(genParetoCdf(5, 1, 2, -0.5), 1);  // upper end mu - sigma/xi = 5
    EXPECT_EQ(genParetoCdf(50, 1, 2, -0.5), 1); // past it: not NaN
    EXPECT_DOUBLE_EQ(genParetoCdf(3, 1, 2, -0.5), 1 - std::pow(0.5, 2));
}

TEST(ClosedForms, Laplace) {
    EXPECT_EQ(laplaceCdfInv(0.5, 3, 2), 3);
    EXPECT_DOUBLE_EQ(laplaceCdf(3, 3, 2), 0.5);
    for (double p : {0.01, 0.3, 0.7, 0.99}) EXPECT_NEAR(laplaceCdf(laplaceCdfInv(p, 1, 0.5), 1, 0.5), p, 1e-15);
}

TEST(GammaLanczos, EdgesAndOverflowPoint) {
    int32_t err = 0;
    EXPECT_EQ(gammaLanczos(1, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(gammaLanczos(0, &err), 0);
    EXPECT_EQ(err, 1);
    err = 0;
    EXPECT_EQ(gammaLanczos(-2.5, &err), -2.5);
    EXPECT_EQ(err, 1);
    err = 0;
    // finite values up to the overflow point, both sides of the split of the exponential factor
    // (the six-term series carries about ten digits)
    EXPECT_NEAR(gammaLanczos(169, &err) / std::tgamma(169.0), 1, 2e-10);
    EXPECT_NEAR(gammaLanczos(169.5, &err) / std::tgamma(169.5), 1, 2e-10);
    EXPECT_NEAR(gammaLanczos(171.6, &err) / std::tgamma(171.6), 1, 2e-10);
    EXPECT_EQ(gammaLanczos(171.7, &err), std::numeric_limits<double>::max());
    EXPECT_EQ(gammaLanczos(1e300, &err), std::numeric_limits<double>::max());
    EXPECT_EQ(gammaLanczos(kInf, &err), std::numeric_limits<double>::max());
    EXPECT_EQ(err, 0);
}

TEST(Factorial, TableProductAndLimits) {
    std::vector<double> x = {0, -0.0, 0.4, 2.5, 2.4, 19.4, 19.6, 20, 170, 170.4, 170.5, 171, kInf};
    ASSERT_EQ(factorialInPlace(x.data(), int64_t(x.size())), 0);
    const double f19 = 121645100408832000.0;
    double f170 = f19;
    for (int j = 20; j <= 170; ++j) f170 *= j;
    const std::vector<double> want = {1, 1, 1, 6, 2, f19, f19 * 20, f19 * 20, f170, f170, kInf, kInf, kInf};
    EXPECT_EQ(x, want);
}

TEST(Factorial, NegativeStopsTheWalkAndNaNsStay) {
    double neg[] = {3, -1, 4};
    EXPECT_EQ(factorialInPlace(neg, 3), 1);
    EXPECT_EQ(neg[0], 6);
    EXPECT_EQ(neg[1], -1);
    EXPECT_EQ(neg[2], 4);
    double ninf[] = {-kInf};
    EXPECT_EQ(factorialInPlace(ninf, 1), 1);
    // missing values and quiet NaNs of either sign stay; a negative NaN that is not quiet stops
    const double missing = missingValue();
    const double negQuiet = -std::nan("");
    double nans[] = {missing, negQuiet, 3};
    EXPECT_EQ(factorialInPlace(nans, 3), 0);
    EXPECT_EQ(bits(nans[0]), bits(missing));
    EXPECT_EQ(bits(nans[1]), bits(negQuiet));
    EXPECT_EQ(nans[2], 6);
    double signalling[] = {std::bit_cast<double>(0xfff0000000000001ull)};
    EXPECT_EQ(factorialInPlace(signalling, 1), 1);
}

TEST(RoundedMod, RoundsOperandsFirst) {
    EXPECT_EQ(roundedMod(7.4, 2.6), 1);
    EXPECT_EQ(roundedMod(-7, 3), -1);
    EXPECT_EQ(roundedMod(7, -3), 1);
    EXPECT_EQ(roundedMod(6.5, 3), 1); // 7 mod 3
    EXPECT_TRUE(std::isnan(roundedMod(5, 0.4)));
}
