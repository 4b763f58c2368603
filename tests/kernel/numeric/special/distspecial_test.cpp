// Special functions of the distribution cores: values on each side of their branch points
// against 40-digit references, their exact ends, and the points that differ from the library.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "numeric/dist/distcore.h"

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

// The case names tell which branch an argument is meant to reach, but only the value is checked.
// If a branch point moves, the test can still pass while a name no longer fits, so names and
// arguments have to be kept in step by hand.
TEST(DistSpecial, ValuesOnEachSideOfTheBranchPoints) {
    // Wrapping each call in a function without arguments lets functions with one and two
    // parameters share one table. The call runs only in the loop below, next to its name for the
    // failure message.
    struct Case {
        const char* name;
        std::function<double()> f;
        double expected;
    } cases[] = {
        {"log1p rational 0.2", [] { return distLog1p(0.2); }, 0.18232155679395465},
        {"log1p rational -0.3", [] { return distLog1p(-0.3); }, -0.35667494393873234},
        {"log1p library 0.5", [] { return distLog1p(0.5); }, 0.4054651081081644},
        {"log1p series 0.005", [] { return distLog1pSeries(0.005); }, 0.004987541511039074},
        {"log1p series -0.009", [] { return distLog1pSeries(-0.009); }, -0.009040744652149062},
        {"log1p library 0.011", [] { return distLog1pSeries(0.011); }, 0.010939940038334364},
        {"expm1 rational 0.1", [] { return distExpm1(0.1); }, 0.10517091807564763},
        {"expm1 rational -0.1", [] { return distExpm1(-0.1); }, -0.09516258196404043},
        {"expm1 direct 1", [] { return distExpm1(1.0); }, 1.7182818284590453},
        {"expm1 direct -1", [] { return distExpm1(-1.0); }, -0.6321205588285577},
        {"rlog direct 0.5", [] { return distRlog(0.5); }, 0.19314718055994531},
        {"rlog shifted 0.7", [] { return distRlog(0.7); }, 0.056674943938732396},
        {"rlog central 1.0001", [] { return distRlog(1.0001); }, 4.999666691663566e-09},
        {"rlog shifted 1.3", [] { return distRlog(1.3); }, 0.03763573553250896},
        {"rlog direct 2", [] { return distRlog(2.0); }, 0.3068528194400547},
        {"rlog1 direct -0.5", [] { return distRlog1(-0.5); }, 0.19314718055994531},
        {"rlog1 shifted -0.3", [] { return distRlog1(-0.3); }, 0.056674943938732375},
        {"rlog1 central 0.001", [] { return distRlog1(0.001); }, 4.996669164668332e-07},
        {"rlog1 shifted 0.3", [] { return distRlog1(0.3); }, 0.03763573553250894},
        {"rlog1 direct 1", [] { return distRlog1(1.0); }, 0.3068528194400547},
        {"erf small 0.3", [] { return distErf(0.3); }, 0.3286267594591274},
        {"erf middle 2", [] { return distErf(2.0); }, 0.9953222650189527},
        {"erf far 4.5", [] { return distErf(4.5); }, 0.9999999998033839},
        {"erf far -4.5", [] { return distErf(-4.5); }, -0.9999999998033839},
        {"erfc small 0.3", [] { return distErfc(0, 0.3); }, 0.6713732405408726},
        {"erfc middle 3", [] { return distErfc(0, 3.0); }, 2.209049699858544e-05},
        {"erfc far 5", [] { return distErfc(0, 5.0); }, 1.537459794428035e-12},
        {"erfc reflected -3", [] { return distErfc(0, -3.0); }, 1.9999779095030015},
        {"erfc scaled 0.2", [] { return distErfc(1, 0.2); }, 0.8090195199015807},
        {"erfc scaled 5", [] { return distErfc(1, 5.0); }, 0.11070463773306863},
        {"erfc scaled -1", [] { return distErfc(1, -1.0); }, 5.008980080762283},
        {"gam1 0.3", [] { return distGam1(0.3); }, 0.11424250854730185},
        {"gam1 1.2", [] { return distGam1(1.2); }, -0.09239631578471984},
        {"gam1 -0.3", [] { return distGam1(-0.3); }, -0.22961681613343404},
        {"lnGamma1p 0.3", [] { return distLnGamma1p(0.3); }, -0.10817480950786047},
        {"lnGamma1p 0.9", [] { return distLnGamma1p(0.9); }, -0.03898427592308336},
        {"lnGamma1p -0.1", [] { return distLnGamma1p(-0.1); }, 0.06637623973474295},
        {"gamma 0.3", [] { return distGamma(0.3); }, 2.991568987687591},
        {"gamma 5.5", [] { return distGamma(5.5); }, 52.34277778455352},
        {"gamma -2.5", [] { return distGamma(-2.5); }, -0.9453087204829419},
        {"gamma 20.5 Stirling", [] { return distGamma(20.5); }, 5.406242982335075e+17},
        {"gamma -20.5 reflected", [] { return distGamma(-20.5); }, -2.834656574391335e-19},
        {"gamma 170.5", [] { return distGamma(170.5); }, 5.56209241456e+305},
        {"gamma 1e-31", [] { return distGamma(1e-31); }, 1e+31},
        {"digamma 1", [] { return distDigamma(1.0); }, -0.5772156649015329},
        {"digamma 2", [] { return distDigamma(2.0); }, 0.42278433509846713},
        {"digamma 0.25 reflected", [] { return distDigamma(0.25); }, -4.2274535333762655},
        {"digamma -0.7 reflected", [] { return distDigamma(-0.7); }, -2.073952793628704},
        {"digamma -2.5 reflected", [] { return distDigamma(-2.5); }, 1.103156640645243},
        {"digamma 1e-10 small", [] { return distDigamma(1e-10); }, -10000000000.577215},
        {"digamma 10 asymptotic", [] { return distDigamma(10.0); }, 2.251752589066721},
        {"digamma 1e10 logarithm", [] { return distDigamma(1e10); }, 23.025850929890456},
        {"lnGammaRatio 0.5, 10", [] { return distLnGammaRatio(0.5, 10.0); }, -1.1387977393222941},
        {"lnGammaRatio 30, 8", [] { return distLnGammaRatio(30.0, 8.0); }, -90.80545109372201},
        {"lnBeta < 1, < 8", [] { return distLnBeta(0.5, 0.5); }, 1.1447298858494002},
        {"lnBeta < 1, >= 8", [] { return distLnBeta(0.3, 50.0); }, -0.07570613638955179},
        {"lnBeta 1..2, 1..2", [] { return distLnBeta(1.5, 1.7); }, -1.10199476219722},
        {"lnBeta 1..2, < 8", [] { return distLnBeta(1.5, 5.5); }, -2.74221948202663},
        {"lnBeta 2..8, < 8", [] { return distLnBeta(3.5, 6.5); }, -5.9382918178772535},
        {"lnBeta 2..8, <= 1000", [] { return distLnBeta(4.5, 300.0); }, -23.239418658124844},
        {"lnBeta 2..8, > 1000", [] { return distLnBeta(4.5, 5000.0); }, -35.875207370695925},
        {"lnBeta both >= 8", [] { return distLnBeta(10.0, 20.0); }, -19.115327299887046},
        {"lnBeta 0.5, 3", [] { return distLnBeta(0.5, 3.0); }, 0.06453852113757118},
    };
    // The tolerance is relative because the expected values run from about 1e-19 to 1e305. It
    // shrinks to nothing for an expected zero, so exact zeros belong in the next test. The
    // absolute value is needed for negative references, which would otherwise give a negative
    // tolerance.
    for (const Case& c : cases) EXPECT_NEAR(c.f(), c.expected, 3e-14 * std::fabs(c.expected)) << c.name;
}

// Most checks here use EXPECT_EQ because these results are set outright at a limit and carry no
// rounding.
TEST(DistSpecial, ExactEnds) {
    // The true distance from 1 is about 2.4e-16 here, still more than the spacing of doubles just
    // below 1. The exact 1 is thus a cutoff and not the effect of rounding.
    EXPECT_EQ(distErf(5.8), 1.0);
    EXPECT_EQ(distErf(-5.8), -1.0);
    EXPECT_EQ(distErfc(0, -5.6), 2.0);
    EXPECT_EQ(distErfc(0, 27.0), 0.0);  // x^2 = 729 > 708
    // The result is about 1.1e-309, a subnormal number. In a build or thread that flushes
    // subnormals to zero this check would fail.
    EXPECT_GT(distErfc(0, 26.6), 0.0);  // x^2 = 707.56
    // A first argument of 1 selects the scaled form e^(x^2) erfc(x). This far left erfc is taken
    // as 2, which leaves 2 e^31.36.
    EXPECT_EQ(distErfc(1, -5.6), 2.0 * std::exp(5.6 * 5.6));
    // The function is 1/Gamma(a + 1) - 1, and Gamma(1) = Gamma(2) = 1 makes it vanish at both 0
    // and 1.
    EXPECT_EQ(distGam1(0.0), 0.0);
    EXPECT_EQ(distGam1(1.0), 0.0);
    // Gamma itself has no zeros, so a zero result signals a special case: a pole at 0 and -3,
    // overflow at 1000, and a magnitude too small for a double at -1000.5. The result alone
    // doesn't tell these apart.
    EXPECT_EQ(distGamma(0.0), 0.0);
    EXPECT_EQ(distGamma(-3.0), 0.0);
    EXPECT_EQ(distGamma(1000.0), 0.0);
    EXPECT_EQ(distGamma(-1000.5), 0.0);
    EXPECT_EQ(distGamma(171.7), 0.0); // its logarithm exceeds 708.99291
    EXPECT_NEAR(distGamma(5.0), 24.0, 24.0 * 1e-14);
    // Zero also marks an argument that digamma cannot handle. Unlike gamma, digamma has real
    // zeros, one of them near 1.46, so a caller can't read each zero as a failure.
    EXPECT_EQ(distDigamma(0.0), 0.0);
    EXPECT_EQ(distDigamma(-3.0), 0.0);     // a pole
    EXPECT_EQ(distDigamma(-3e9), 0.0);     // beyond the largest usable argument
    EXPECT_EQ(distExpSum(0, 0.0), 1.0);
    // The exponents are added first: 708 - 709.5 = -1.5. Taken alone, e^-709.5 is about 7e-309 and
    // already subnormal, so a product of the two powers would start from a factor with fewer
    // digits.
    EXPECT_NEAR(distExpSum(708, -709.5), std::exp(-1.5), 1e-16);
    // e^-800 is zero in double precision, and multiplying by e^100 cannot bring it back, although
    // the sum of the exponents, -700, would give about 1e-304. Changing how the function chooses
    // between sum and product would break this expectation.
    EXPECT_EQ(distExpSum(-800, 100.0), 0.0); // the product e^mu e^x underflows first
}

// Comparisons such as < and > are false for NaN, so a chain of range tests sends it to whichever
// branch remains. This matters most for gamma and digamma, where such a branch could turn it into
// their zero result and hide the bad input. isnan is needed because NaN is not equal even to
// itself.
TEST(DistSpecial, NanPassesThrough) {
    EXPECT_TRUE(std::isnan(distErf(NaN)));
    EXPECT_TRUE(std::isnan(distErfc(0, NaN)));
    EXPECT_TRUE(std::isnan(distGamma(NaN)));
    EXPECT_TRUE(std::isnan(distDigamma(NaN)));
    EXPECT_TRUE(std::isnan(distGam1(NaN)));
    EXPECT_TRUE(std::isnan(distLog1pSeries(NaN)));
    EXPECT_TRUE(std::isnan(distLnGammaCody(NaN)));
}
