// The basic generators against published reference outputs, skip-ahead against stepping, and the
// state image: exact round trips and refusal of damaged or foreign images.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "random/rngstream.h"
#include "streamtestutil.h"

namespace {

TEST(RandomGenerators, Mt19937MatchesTheStandardLibrarysReferenceSequence) {
    StreamHolder h;
    ASSERT_EQ(rngNewStream(&h.s, RNG_MT19937, 5489u), RNG_OK);
    std::mt19937 ref(5489u); // the standard fixes its 10000th output of seed 5489 at 4123659995
    const std::vector<uint32_t> out = bits(h.s, 10000);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], ref()) << i;
    EXPECT_EQ(out.back(), 4123659995u);
}

TEST(RandomGenerators, Sfmt19937MatchesThePublishedSixtyFourBitOutputs) {
    // SFMT.19937.64.out.txt, init_gen_rand(4321): each 64-bit output is two 32-bit outputs, low first.
    const uint64_t published[] = {16924766246869039260ull, 8201438687333352714ull, 2265290287015001750ull,
                                  18397264611805473832ull, 3375255223302384358ull, 6345559975416828796ull};
    StreamHolder h;
    ASSERT_EQ(rngNewStream(&h.s, RNG_SFMT19937, 4321u), RNG_OK);
    const std::vector<uint32_t> out = bits(h.s, 12);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ((uint64_t(out[2 * i + 1]) << 32) | out[2 * i], published[i]) << i;
}

TEST(RandomGenerators, SkipAheadEqualsDrawingAndDiscarding) {
    for (uint32_t g : {RNG_MT19937, RNG_SFMT19937, RNG_MRG32K3A})
        for (int64_t n : {int64_t(0), int64_t(1), int64_t(623), int64_t(624), int64_t(1000), int64_t(100003)}) {
            StreamHolder a, b;
            ASSERT_EQ(rngNewStream(&a.s, g, 99u), RNG_OK);
            ASSERT_EQ(rngNewStream(&b.s, g, 99u), RNG_OK);
            std::vector<double> skipped(size_t(n) + 5), after(5);
            rngUniform01(a.s, uint64_t(n) + 5, skipped.data());
            ASSERT_EQ(rngSkipAhead(b.s, n), RNG_OK);
            rngUniform01(b.s, 5, after.data());
            for (int k = 0; k < 5; ++k) EXPECT_EQ(after[size_t(k)], skipped[size_t(n) + size_t(k)]) << g << " " << n;
        }
}

TEST(RandomGenerators, ImageRoundTripContinuesTheSequence) {
    for (uint32_t g : {RNG_MT19937, RNG_SFMT19937, RNG_MRG32K3A}) {
        StreamHolder a, b;
        ASSERT_EQ(rngNewStream(&a.s, g, 7u), RNG_OK);
        bits(a.s, 700); // inside the second block of the twisters
        std::vector<unsigned char> img = image(a.s);
        ASSERT_EQ(rngLoadStream(&b.s, img.data(), img.size()), RNG_OK);
        EXPECT_EQ(rngGeneratorOf(b.s), g);
        EXPECT_EQ(bits(a.s, 2000), bits(b.s, 2000));
    }
}

TEST(RandomGenerators, DamagedShortAndForeignImagesAreRefused) {
    StreamHolder a;
    ASSERT_EQ(rngNewStream(&a.s, RNG_MT19937, 1u), RNG_OK);
    const std::vector<unsigned char> good = image(a.s);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        uint64_t length;
    };
    std::vector<unsigned char> flipped = good, badIndex = good, zeros(good.size(), 0);
    flipped[100] ^= 1u;
    const uint32_t idx = 625;
    std::memcpy(badIndex.data() + good.size() - 4, &idx, 4);
    const Case cases[] = {{"a state bit flipped", flipped, good.size()},
                          {"shorter than its own length", good, good.size() - 1},
                          {"no header", good, 8},
                          {"all zeros", zeros, zeros.size()},
                          {"index beyond the block", badIndex, good.size()}};
    for (const Case& c : cases) {
        RngStream* s = nullptr;
        EXPECT_EQ(rngLoadStream(&s, c.bytes.data(), c.length), RNG_STATUS_BAD_IMAGE) << c.what;
        EXPECT_EQ(s, nullptr) << c.what;
    }
}

TEST(RandomGenerators, UniformsLieInTheHalfOpenInterval) {
    for (uint32_t g : {RNG_MT19937, RNG_SFMT19937, RNG_MRG32K3A}) {
        StreamHolder a;
        ASSERT_EQ(rngNewStream(&a.s, g, 3u), RNG_OK);
        std::vector<double> u(100000);
        rngUniform01(a.s, u.size(), u.data());
        for (double x : u) ASSERT_TRUE(x >= 0.0 && x < 1.0) << g;
    }
}

TEST(RandomGenerators, UnknownGeneratorsAndLongTwisterSkipsReportTheirStatus) {
    RngStream* s = nullptr;
    EXPECT_EQ(rngNewStream(&s, 0x100000u, 1u), RNG_STATUS_BAD_GENERATOR);
    StreamHolder a;
    ASSERT_EQ(rngNewStream(&a.s, RNG_MT19937, 1u), RNG_OK);
    EXPECT_EQ(rngSkipAhead(a.s, int64_t(1) << 40), RNG_STATUS_NO_SKIP);
    EXPECT_EQ(rngSkipAhead(a.s, -1), RNG_STATUS_BAD_ARG);
    StreamHolder m;
    ASSERT_EQ(rngNewStream(&m.s, RNG_MRG32K3A, 1u), RNG_OK);
    EXPECT_EQ(rngSkipAhead(m.s, int64_t(1) << 60), RNG_OK); // by matrix powers: any distance
}

} // namespace

namespace {

TEST(RandomGenerators, SobolGivesThePublishedFirstPointsAndSkipsExactly) {
    // Joe and Kuo's first points in three dimensions, the origin left out.
    const double points[][3] = {{0.5, 0.5, 0.5}, {0.75, 0.25, 0.25}, {0.25, 0.75, 0.75}, {0.375, 0.375, 0.625},
                                {0.875, 0.875, 0.125}, {0.625, 0.125, 0.875}, {0.125, 0.625, 0.375}};
    StreamHolder h;
    ASSERT_EQ(rngNewStream(&h.s, RNG_SOBOL, 3u), RNG_OK);
    EXPECT_EQ(rngDimension(h.s), 3u);
    std::vector<double> u(21);
    ASSERT_EQ(rngUniform01(h.s, u.size(), u.data()), RNG_OK);
    for (size_t i = 0; i < 7; ++i)
        for (size_t j = 0; j < 3; ++j) EXPECT_EQ(u[3 * i + j], points[i][j]) << i << " " << j;
    for (int64_t n : {int64_t(0), int64_t(1), int64_t(2), int64_t(3), int64_t(1000), int64_t(99999)}) {
        StreamHolder a, b;
        ASSERT_EQ(rngNewStream(&a.s, RNG_SOBOL, 40u), RNG_OK);
        ASSERT_EQ(rngNewStream(&b.s, RNG_SOBOL, 40u), RNG_OK);
        std::vector<double> all(size_t(n) + 50), after(50);
        rngUniform01(a.s, all.size(), all.data());
        ASSERT_EQ(rngSkipAhead(b.s, n), RNG_OK);
        std::vector<unsigned char> img = image(b.s); // an image taken mid-point reloads exactly
        StreamHolder c;
        ASSERT_EQ(rngLoadStream(&c.s, img.data(), img.size()), RNG_OK);
        rngUniform01(c.s, 50, after.data());
        for (size_t k = 0; k < 50; ++k) EXPECT_EQ(after[k], all[size_t(n) + k]) << n;
    }
    RngStream* s = nullptr;
    EXPECT_EQ(rngNewStream(&s, RNG_SOBOL, 41u), RNG_STATUS_BAD_ARG);
}

} // namespace
