// Small dense helpers: transpose in place, identity, sign flips that keep zeros, the safe modulus.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/dense/densehelpers.h"

TEST(HypotSafe, Cases) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b, r;
    } cases[] = {{3, 4, 5}, {0, 0, 0}, {-5, 0, 5}, {0, -2, 2}, {inf, 1, inf}};
    for (Case c : cases) EXPECT_EQ(hypotSafe(c.a, c.b), c.r) << c.a << "," << c.b;
    EXPECT_NEAR(hypotSafe(1e300, 1e300) / 1e300, std::sqrt(2.0), 1e-15) << "no overflow";
    EXPECT_NEAR(hypotSafe(1e-300, 1e-300) / 1e-300, std::sqrt(2.0), 1e-15) << "no underflow";
    EXPECT_TRUE(std::isnan(hypotSafe(inf, inf)));
    EXPECT_TRUE(std::isnan(hypotSafe(std::nan(""), 1)));
}

TEST(ComplexModulus, NeitherOverflowsNorUnderflows) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double re, im, r;
    } cases[] = {{3, 4, 5}, {0, 0, 0}, {1e200, 1, 1e200}, {1e-200, 0, 1e-200}, {0, -1e-320, 1e-320},
                 {3e300, 4e300, 5e300}, {inf, inf, inf}, {-inf, std::nan(""), inf}};
    for (Case c : cases) EXPECT_EQ(complexModulus(c.re, c.im), c.r) << c.re << "," << c.im;
    EXPECT_TRUE(std::isnan(complexModulus(std::nan(""), 1)));
}

TEST(VecNegateNonzero, ZerosKeepTheirSign) {
    std::vector<double> x = {0.0, -0.0, 1.0, std::nan("")};
    vecNegateNonzero(x.data(), 4);
    EXPECT_FALSE(std::signbit(x[0]));
    EXPECT_TRUE(std::signbit(x[1]));
    EXPECT_EQ(x[2], -1.0);
    EXPECT_TRUE(std::isnan(x[3]));
    EXPECT_TRUE(std::signbit(x[3]));
}

TEST(SquareHelpers, TransposeAndIdentity) {
    std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    matTransposeSquareInPlace(a.data(), 3);
    EXPECT_EQ(a, (std::vector<double>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
    matSetIdentity(a.data(), 3);
    EXPECT_EQ(a, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}
