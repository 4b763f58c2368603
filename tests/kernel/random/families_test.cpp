// The MT2203 and Wichmann-Hill families and the Niederreiter sequence: published first points,
// the period properties their parameters were chosen for, skip-ahead against stepping, exact image
// round trips, and the uniformity of their outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "random/rngmt2203.h"
#include "random/rngnieder.h"
#include "random/rngstream.h"
#include "random/rngwh.h"
#include "streamtestutil.h"

namespace {

// Kolmogorov-Smirnov distance of the sample from the uniform distribution.
double ksUniform(std::vector<double> u) {
    std::sort(u.begin(), u.end());
    double d = 0.0;
    const double n = double(u.size());
    for (size_t i = 0; i < u.size(); ++i)
        d = std::max({d, std::fabs(u[i] - double(i) / n), std::fabs(double(i + 1) / n - u[i])});
    return d;
}

const uint32_t FAMILY_MEMBERS[] = {RNG_MT2203 + 1, RNG_MT2203 + 2, RNG_MT2203 + 6023,
                                   RNG_WH + 1,     RNG_WH + 100,   RNG_WH + 271};

TEST(RandomFamilies, NiederreiterGivesThePublishedFirstPoints) {
    // Points 2, 3 and 6 of the base-2 sequence in three dimensions (Bratley, Fox and Niederreiter's
    // construction, Gray-code order), as published with the GNU Scientific Library's tests.
    const double published[][3] = {{0.75, 0.25, 0.3125}, {0.25, 0.75, 0.5625}, {0.625, 0.125, 0.6875}};
    StreamHolder h;
    ASSERT_EQ(rngNewStream(&h.s, RNG_NIEDER, 3u), RNG_OK);
    EXPECT_EQ(rngDimension(h.s), 3u);
    const std::vector<double> u = uniforms(h.s, 18); // points 1..6, the origin left out
    const size_t points[] = {2, 3, 6};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) EXPECT_EQ(u[3 * (points[i] - 1) + j], published[i][j]) << i << " " << j;
    RngStream* s = nullptr;
    EXPECT_EQ(rngNewStream(&s, RNG_NIEDER, 319u), RNG_STATUS_BAD_ARG);
    EXPECT_EQ(rngNewStream(&s, RNG_NIEDER, 0u), RNG_STATUS_BAD_ARG);
}

// Rank over GF(2) of the first k rows of coordinate j's generator matrix, columns 0..c-1.
uint32_t leadingRank(uint32_t j, uint32_t k, uint32_t c) {
    uint64_t m[NIEDER_BITS] = {}; // row i: bit r is entry (i, r)
    for (uint32_t r = 0; r < c; ++r)
        for (uint32_t i = 0; i < k; ++i)
            if ((niederColumn(j, r) >> (NIEDER_BITS - 1 - i)) & 1u) m[i] |= uint64_t(1) << r;
    uint32_t rank = 0;
    for (uint32_t col = 0; col < c && rank < k; ++col) {
        uint32_t piv = rank;
        while (piv < k && !((m[piv] >> col) & 1u)) ++piv;
        if (piv == k) continue;
        std::swap(m[piv], m[rank]);
        for (uint32_t i = 0; i < k; ++i)
            if (i != rank && ((m[i] >> col) & 1u)) m[i] ^= m[rank];
        ++rank;
    }
    return rank;
}

// Points 0 .. 2^m - 1 of the coordinates `dims` put exactly 2^t points in every elementary box
// with d_1 + ... + d_s = m - t (the box [a_i / 2^d_i, (a_i + 1) / 2^d_i) in each coordinate).
bool elementaryBoxesBalanced(const std::vector<uint32_t>& dims, uint32_t m, uint32_t t) {
    const size_t s = dims.size();
    std::vector<uint32_t> d(s, 0);
    const uint32_t total = m - t;
    for (;;) { // every split of `total` into s parts
        uint32_t used = 0;
        for (size_t i = 0; i + 1 < s; ++i) used += d[i];
        if (used <= total) {
            d[s - 1] = total - used;
            std::vector<uint32_t> count(size_t(1) << total, 0);
            for (uint32_t p = 0; p < (1u << m); ++p) {
                uint32_t box = 0;
                for (size_t i = 0; i < s; ++i)
                    box = (box << d[i]) | (d[i] ? niederCoordinate(dims[i], p) >> (32 - d[i]) : 0u);
                ++count[box];
            }
            for (uint32_t c : count)
                if (c != (1u << t)) return false;
        }
        size_t i = 0; // next split: count up in base total + 1 over the first s - 1 parts
        while (i + 1 < s && ++d[i] > total) d[i++] = 0;
        if (i + 1 == s) return true;
    }
}

TEST(RandomFamilies, NiederreiterHasItsTheoreticalQualityParameter) {
    // Coordinate j alone is a (e - 1, 1)-sequence, e the degree of its polynomial: the first k rows
    // of its matrix, limited to the first k + e - 1 columns, are independent.
    for (uint32_t j = 0; j < RNG_NIEDER_MAX_DIM; ++j) {
        const uint32_t e = 31 - uint32_t(__builtin_clz(niederPolynomial(j)));
        for (uint32_t k = 1; k + e - 1 <= NIEDER_BITS; ++k)
            ASSERT_EQ(leadingRank(j, k, k + e - 1), k) << "coordinate " << j << " rows " << k;
    }
    // The polynomials x, x + 1 and x^2 + x + 1 give t = 0 for the first two coordinates together
    // and t = 1 for the first three.
    for (uint32_t m = 1; m <= 10; ++m) {
        EXPECT_TRUE(elementaryBoxesBalanced({0, 1}, m, 0)) << m;
        EXPECT_TRUE(elementaryBoxesBalanced({0, 1, 2}, m, 1)) << m;
    }
    EXPECT_FALSE(elementaryBoxesBalanced({0, 1, 2}, 6, 0)); // and t = 1 is sharp there
    EXPECT_EQ(niederPolynomial(0), 2u);                        // x
    EXPECT_EQ(31 - __builtin_clz(niederPolynomial(317)), 11); // the 318th has degree 11
}

TEST(RandomFamilies, Mt2203HasPeriodTwoToThe2203MinusOne) {
    // The characteristic polynomial found from one bit of one seed's outputs is the recurrence's:
    // the lowest bit of another set's tempered outputs has the same minimal polynomial, and it is
    // irreducible of the Mersenne exponent 2203, hence primitive.
    StreamHolder h;
    ASSERT_EQ(rngNewStream(&h.s, RNG_MT2203 + 17, 12345u), RNG_OK);
    std::vector<uint32_t> w(2 * 2203 + 100);
    ASSERT_EQ(rngBits32(h.s, w.size(), w.data()), RNG_OK);
    std::vector<uint8_t> bits(w.size());
    for (size_t i = 0; i < w.size(); ++i) bits[i] = uint8_t(w[i] & 1u);
    const Gf2Poly p = gf2MinimalPolynomial(bits);
    const Gf2Poly& phi = mt2203CharPoly();
    EXPECT_EQ(phi.deg, 2203);
    EXPECT_EQ(p.deg, phi.deg);
    EXPECT_EQ(p.w, phi.w);
    EXPECT_TRUE(gf2IrreduciblePrimeDegree(phi));
}

TEST(RandomFamilies, WichmannHillComponentsHaveFullPeriod) {
    // Stepping each component of the first and last set from 1 returns to 1 after m - 1 steps and
    // not before: the multipliers are primitive roots of their prime moduli.
    for (uint32_t set : {1u, RNG_WH_SETS}) {
        const WhComponent* c = whComponents(set);
        for (int k = 0; k < WH_COMPONENTS; ++k) {
            EXPECT_LT(c[k].m, uint64_t(1) << 24);
            uint64_t x = 1, steps = 0;
            do {
                x = x * c[k].a % c[k].m;
                ++steps;
            } while (x != 1);
            EXPECT_EQ(steps, c[k].m - 1) << set << " " << k;
        }
    }
    const WhComponent* first = whComponents(1);
    const uint64_t firstModuli[] = {16777213u, 16777199u, 16777183u, 16777153u};
    for (int k = 0; k < WH_COMPONENTS; ++k) EXPECT_EQ(first[k].m, firstModuli[k]);
}

TEST(RandomFamilies, SkipAheadEqualsDrawingAndDiscarding) {
    // Up to 20000 the twister steps; beyond it jumps by x^n modulo its characteristic polynomial.
    for (uint32_t g : FAMILY_MEMBERS)
        for (int64_t n : {int64_t(0), int64_t(1), int64_t(68), int64_t(69), int64_t(1000), int64_t(20001),
                          int64_t(100003)}) {
            StreamHolder a, b;
            ASSERT_EQ(rngNewStream(&a.s, g, 99u), RNG_OK);
            ASSERT_EQ(rngNewStream(&b.s, g, 99u), RNG_OK);
            uniforms(a.s, size_t(n));
            ASSERT_EQ(rngSkipAhead(b.s, n), RNG_OK);
            EXPECT_EQ(image(a.s), image(b.s)) << g << " " << n; // the same future, the same image
            EXPECT_EQ(uniforms(a.s, 5), uniforms(b.s, 5)) << g << " " << n;
        }
    for (uint32_t g : {RNG_MT2203 + 3, RNG_WH + 3}) { // long jumps compose
        StreamHolder a, b;
        ASSERT_EQ(rngNewStream(&a.s, g, 5u), RNG_OK);
        ASSERT_EQ(rngNewStream(&b.s, g, 5u), RNG_OK);
        ASSERT_EQ(rngSkipAhead(a.s, int64_t(1) << 40), RNG_OK);
        ASSERT_EQ(rngSkipAhead(a.s, int64_t(1) << 40), RNG_OK);
        ASSERT_EQ(rngSkipAhead(b.s, int64_t(1) << 41), RNG_OK);
        EXPECT_EQ(uniforms(a.s, 10), uniforms(b.s, 10)) << g;
    }
    StreamHolder q, r;
    ASSERT_EQ(rngNewStream(&q.s, RNG_NIEDER, 318u), RNG_OK);
    ASSERT_EQ(rngNewStream(&r.s, RNG_NIEDER, 318u), RNG_OK);
    const std::vector<double> all = uniforms(q.s, 318 * 40);
    ASSERT_EQ(rngSkipAhead(r.s, 318 * 30 + 7), RNG_OK);
    const std::vector<double> after = uniforms(r.s, 100);
    for (size_t k = 0; k < 100; ++k) EXPECT_EQ(after[k], all[318 * 30 + 7 + k]) << k;
}

TEST(RandomFamilies, ImagesRoundTripAndDamageIsRefused) {
    std::vector<uint32_t> all(FAMILY_MEMBERS, FAMILY_MEMBERS + 6);
    all.push_back(RNG_NIEDER);
    for (uint32_t g : all) {
        StreamHolder a, b;
        ASSERT_EQ(rngNewStream(&a.s, g, g == RNG_NIEDER ? 300u : 7u), RNG_OK);
        uniforms(a.s, 1001);
        std::vector<unsigned char> img = image(a.s);
        ASSERT_EQ(rngLoadStream(&b.s, img.data(), img.size()), RNG_OK);
        EXPECT_EQ(rngGeneratorOf(b.s), g);
        EXPECT_EQ(uniforms(a.s, 3000), uniforms(b.s, 3000)) << g;
        RngStream* s = nullptr;
        EXPECT_EQ(rngLoadStream(&s, img.data(), img.size() - 1), RNG_STATUS_BAD_IMAGE) << g;
        img[20] ^= 4u;
        EXPECT_EQ(rngLoadStream(&s, img.data(), img.size()), RNG_STATUS_BAD_IMAGE) << g;
        EXPECT_EQ(s, nullptr);
    }
    for (uint32_t g : {RNG_MT2203, RNG_MT2203 + 6024, RNG_WH, RNG_WH + 272}) {
        RngStream* s = nullptr;
        EXPECT_EQ(rngNewStream(&s, g, 1u), RNG_STATUS_BAD_GENERATOR) << g;
    }
}

TEST(RandomFamilies, OutputsAreUniformAndSetsDiffer) {
    // 10^5 outputs: mean within five standard errors of 1/2 and the KS distance below the 0.1%
    // critical value 1.95 / sqrt(n).
    const size_t n = 100000;
    std::vector<std::vector<double>> firsts;
    for (uint32_t g : FAMILY_MEMBERS) {
        StreamHolder h;
        ASSERT_EQ(rngNewStream(&h.s, g, 2024u), RNG_OK);
        const std::vector<double> u = uniforms(h.s, n);
        double mean = 0.0;
        for (double x : u) {
            ASSERT_TRUE(x >= 0.0 && x < 1.0) << g;
            mean += x / double(n);
        }
        EXPECT_NEAR(mean, 0.5, 5.0 * std::sqrt(1.0 / 12.0 / double(n))) << g;
        EXPECT_LT(ksUniform(u), 1.95 / std::sqrt(double(n))) << g;
        firsts.emplace_back(u.begin(), u.begin() + 4);
    }
    for (size_t i = 0; i < firsts.size(); ++i)
        for (size_t j = i + 1; j < firsts.size(); ++j) EXPECT_NE(firsts[i], firsts[j]) << i << " " << j;
}

} // namespace
