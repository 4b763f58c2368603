/*
 * Checks small building blocks for matrices and C strings: transposition, classification of
 * doubles, overlapping moves, integer widening and in-place string changes. The transposition
 * tests compare bit patterns, since their data holds NaNs that would not compare equal as doubles.
 * The remaining tests compare against short tables or literal results worked out by hand.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/cstrops.h"
#include "values/dblarray.h"
#include "values/dblclassify.h"
#include "core/mattranspose.h"
#include "values/valuecell.h"

namespace {

// A row-ordered matrix of distinct bit patterns, NaN payloads among them.
std::vector<uint64_t> patterned(uint64_t r, uint64_t c) {
    // Every seventh word is a NaN with k in its low bits and the others are k + 0.25, so no two
    // words are alike and any misplaced element shows.
    std::vector<uint64_t> m(r * c);
    for (uint64_t k = 0; k < m.size(); k++)
        m[k] = (k % 7 == 0) ? (0x7fffffff00000000ull | k) : std::bit_cast<uint64_t>(double(k) + 0.25);
    return m;
}

} // namespace

TEST(MatTranspose, ExactOnBothSidesOfTheTileThreshold) {
    // 400 x 400 has 160000 elements and 399 x 401 has 159999, one fewer. The small and the long,
    // flat shapes cover sides of unequal length.
    struct Case {
        uint64_t r, c;
    } cases[] = {{400, 400}, {399, 401}, {2, 3}, {5, 4}, {3, 7}, {120, 1400}};
    for (const Case& k : cases) {
        auto s = patterned(k.r, k.c);
        std::vector<uint64_t> d(s.size(), 0);
        matTransposeCopy(s.data(), k.r, k.c, d.data());
        // The loops stop at the first mismatch, so a broken transpose gives one failure per shape
        // and not thousands.
        bool ok = true;
        for (uint64_t i = 0; i < k.r && ok; i++)
            for (uint64_t j = 0; j < k.c && ok; j++) ok = d[j * k.r + i] == s[i * k.c + j];
        EXPECT_TRUE(ok) << k.r << "x" << k.c;
    }
}

TEST(MatTranspose, OneRowOrColumnIsTheSameWords) {
    for (auto [r, c] : {std::pair<uint64_t, uint64_t>{1, 9}, {9, 1}, {1, 1}}) {
        auto s = patterned(r, c);
        std::vector<uint64_t> d(s.size(), 0);
        matTransposeCopy(s.data(), r, c, d.data());
        EXPECT_EQ(d, s);
        // A complex element takes two words, hence twice the length for the same r and c.
        std::vector<uint64_t> pairs(2 * s.size());
        for (size_t k = 0; k < pairs.size(); k++) pairs[k] = k * 3;
        std::vector<uint64_t> dp(pairs.size(), 0);
        matTransposeCopyComplex(pairs.data(), r, c, dp.data());
        EXPECT_EQ(dp, pairs);
    }
}

TEST(MatTranspose, SixteenByteElementsMoveAsUnits) {
    const uint64_t r = 2, c = 3;
    uint64_t s[r * c * 2], d[r * c * 2];
    for (uint64_t k = 0; k < r * c; k++) {
        // Both halves carry the element's number. Element (1, 0) has k = 3, so the pair 3, 103
        // must land in d[2] and d[3]; swapped or separated halves would show.
        s[2 * k] = k;
        s[2 * k + 1] = 100 + k;
    }
    matTransposeCopyComplex(s, r, c, d);
    for (uint64_t i = 0; i < r; i++)
        for (uint64_t j = 0; j < c; j++) {
            EXPECT_EQ(d[2 * (j * r + i)], i * c + j);
            EXPECT_EQ(d[2 * (j * r + i) + 1], 100 + i * c + j);
        }
}

TEST(MatTranspose, ScaledMultipliesEveryElement) {
    const double s[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; // 2 x 5
    double d[10];
    matTransposeScaled(s, 2, 5, d, -2.0);
    // The rows 1 to 5 and 6 to 10 are read column by column, 1 6 2 7 and so on, each times -2.
    const double expect[] = {-2, -12, -4, -14, -6, -16, -8, -18, -10, -20};
    for (int k = 0; k < 10; k++) EXPECT_EQ(d[k], expect[k]) << k;
    matTransposeScaled(s, 1, 3, d, 0.5);
    EXPECT_EQ(d[2], 1.5);
}

TEST(DblClassify, Table) {
    // The sign of the class follows the sign bit for normals (2), subnormals (9), infinities (7)
    // and NaNs whose top four mantissa bits are clear (5). Both zeros give 0. A NaN with one of
    // those four bits set gives -1 whatever its sign, so -1 is not the negative of some other
    // class.
    struct Case {
        const char* name;
        uint64_t bits;
        int32_t cls;
    } cases[] = {
        {"1.0", 0x3ff0000000000000ull, 2},
        {"-1.0", 0xbff0000000000000ull, -2},
        {"smallest subnormal", 0x0000000000000001ull, 9},
        {"negative subnormal", 0x800fffffffffffffull, -9},
        {"subnormal in high word", 0x0008000000000000ull, 9},
        {"+0", 0x0000000000000000ull, 0},
        {"-0", 0x8000000000000000ull, 0},
        {"+infinity", 0x7ff0000000000000ull, 7},
        {"-infinity", 0xfff0000000000000ull, -7},
        {"low mantissa NaN", 0x7ff0000000000001ull, 5},
        {"negative low mantissa NaN", 0xfff0000000000001ull, -5},
        {"mantissa bit below the top four", 0x7ff0800000000000ull, 5},
        {"quiet NaN", 0x7ff8000000000000ull, -1},
        {"negative quiet NaN", 0xfff8000000000000ull, -1},
        {"top mantissa bit four", 0x7ff1000000000000ull, -1},
        {"missing value", 0x7fffffff00000000ull, -1},
        {"error code 37", 0x7fffffff00000025ull, -1},
        {"largest normal", 0x7fefffffffffffffull, 2},
    };
    for (const Case& c : cases) {
        double x = std::bit_cast<double>(c.bits);
        EXPECT_EQ(dblClassify(&x), c.cls) << c.name;
    }
}

TEST(DblArray, MoveAllowsOverlap) {
    double a[] = {1, 2, 3, 4, 5};
    // The target starts inside the source. A plain copy from the front would spread the first 1
    // over the whole array, and the move back needs the opposite direction.
    dblMove(a + 1, a, 4);
    EXPECT_EQ(std::vector<double>(a, a + 5), (std::vector<double>{1, 1, 2, 3, 4}));
    dblMove(a, a + 1, 4);
    EXPECT_EQ(std::vector<double>(a, a + 5), (std::vector<double>{1, 2, 3, 4, 4}));
}

TEST(DblArray, WidenSixteenAndThirtyTwoBitIntegers) {
    const int16_t s16[] = {-32768, -1, 0, 32767};
    double d[4] = {9, 9, 9, 9};
    intWidenToDouble(s16, d, 4, 2);
    EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{-32768, -1, 0, 32767}));
    const int32_t s32[] = {INT32_MIN, INT32_MAX, 7};
    intWidenToDouble(s32, d, 3, 4);
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{-2147483648.0, 2147483647.0, 7}));
    double untouched[2] = {5, 6};
    // Only widths 2 and 4 are converted in these checks; width 8 leaves the target as it was.
    intWidenToDouble(s32, untouched, 2, 8);
    EXPECT_EQ(untouched[0], 5);
    EXPECT_EQ(untouched[1], 6);
}

TEST(CStrOps, ReverseUpperIndex) {
    struct Case {
        const char* in;
        const char* reversed;
    } cases[] = {{"abc", "cba"}, {"a", "a"}, {"", ""}, {"ab", "ba"}, {"abcd", "dcba"}};
    for (const Case& c : cases) {
        std::string s = c.in;
        EXPECT_STREQ(strReverse(s.data()), c.reversed) << c.in;
    }
    // The last byte lies outside ASCII and must come through unchanged.
    std::string u = "mixed Case 9\xe9";
    EXPECT_STREQ(strUpper(u.data()), "MIXED CASE 9\xe9");
    EXPECT_EQ(strIndexOfChar("a=b", '='), 1);
    // A character that isn't found gives the string's length, here 3, so an empty string gives 0.
    EXPECT_EQ(strIndexOfChar("a=b", '#'), 3);
    EXPECT_EQ(strIndexOfChar("", '#'), 0);
}
