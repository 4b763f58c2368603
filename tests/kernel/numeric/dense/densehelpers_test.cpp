// Small dense helpers: transpose in place, identity, sign flips that keep zeros, the safe modulus,
// the polled transpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/mattranspose.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dense/panelfactor.h"

TEST(HypotSafe, Cases) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b, r;
    } cases[] = {{3, 4, 5}, {0, 0, 0}, {-5, 0, 5}, {0, -2, 2}, {inf, 1, inf}};
    for (Case c : cases) EXPECT_EQ(hypotSafe(c.a, c.b), c.r) << c.a << "," << c.b;
    EXPECT_NEAR(hypotSafe(1e300, 1e300) / 1e300, std::sqrt(2.0), 1e-15) << "no overflow";
    EXPECT_NEAR(hypotSafe(1e-300, 1e-300) / 1e-300, std::sqrt(2.0), 1e-15) << "no underflow";
    // Two infinities give NaN here, whereas complexModulus below answers infinity for the same
    // pair, so one can't simply replace the other.
    EXPECT_TRUE(std::isnan(hypotSafe(inf, inf)));
    EXPECT_TRUE(std::isnan(hypotSafe(std::nan(""), 1)));
}

TEST(ComplexModulus, NeitherOverflowsNorUnderflows) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double re, im, r;
    } cases[] = {{3, 4, 5}, {0, 0, 0}, {1e200, 1, 1e200}, {1e-200, 0, 1e-200}, {0, -1e-320, 1e-320},
                 {3e300, 4e300, 5e300}, {inf, inf, inf}, {-inf, std::nan(""), inf}};
    // Exact equality, also for the subnormal 1e-320 and for an infinity beside a NaN, where the
    // infinity wins.
    for (Case c : cases) EXPECT_EQ(complexModulus(c.re, c.im), c.r) << c.re << "," << c.im;
    EXPECT_TRUE(std::isnan(complexModulus(std::nan(""), 1)));
}

TEST(VecNegateNonzero, ZerosKeepTheirSign) {
    std::vector<double> x = {0.0, -0.0, 1.0, std::nan("")};
    vecNegateNonzero(x.data(), 4);
    // Comparing with == can't tell 0.0 from -0.0, so the sign bits are read. NaN is unequal to
    // zero and therefore has its sign flipped.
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

namespace {
// State for the poll, which takes no arguments. A stopAtBand of 0 never matches, since the count
// is already 1 at the first poll.
int bandsAsked = 0, stopAtBand = 0;
bool countBands() { return ++bandsAsked == stopAtBand; }
} // namespace

// By bands on the task pool: the words of the one call, a poll before each band; a stop at a poll
// leaves the bands from there untouched.
TEST(TransposePolled, IsTheOneCallAndStopsBeforeABand) {
    const PanelPoll previous = panelInstallPoll(countBands);
    // The two-band cases hold more than 2^22 = 4194304 words: 3001 x 1500 is 4501500, and the
    // single row and single column go 9 words past that mark. The 35 words of 7 x 5 fit in one
    // band.
    struct Case {
        uint64_t r, c;
        int bands;
    } cases[] = {{3001, 1500, 2}, {7, 5, 1}, {1, (uint64_t(1) << 22) + 9, 2}, {(uint64_t(1) << 22) + 9, 1, 2}};
    for (const Case& k : cases) {
        std::vector<uint64_t> s(k.r * k.c), want(s.size(), 0), got(s.size(), 0);
        // No source word is zero, so a zero left in got means that place was not written.
        for (uint64_t i = 0; i < s.size(); ++i) s[i] = i % 7 == 0 ? 0x7fffffff00000000ull | i : i + 1; // NaN payloads among them
        matTransposeCopy(s.data(), k.r, k.c, want.data());
        bandsAsked = 0, stopAtBand = 0;
        EXPECT_TRUE(matTransposePolled(s.data(), k.r, k.c, got.data())) << k.r << "x" << k.c;
        EXPECT_EQ(bandsAsked, k.bands) << k.r << "x" << k.c;
        EXPECT_TRUE(got == want) << k.r << "x" << k.c;
        if (k.bands < 2) continue;
        std::fill(got.begin(), got.end(), 0);
        // The second poll says stop: the first band is done by then, and the last word belongs to
        // the second, so it must still be zero.
        bandsAsked = 0, stopAtBand = 2;
        EXPECT_FALSE(matTransposePolled(s.data(), k.r, k.c, got.data())) << k.r << "x" << k.c;
        EXPECT_EQ(bandsAsked, 2);
        EXPECT_EQ(got.back(), 0u) << k.r << "x" << k.c << ": the last band was copied after the stop";
    }
    panelInstallPoll(previous);
}
