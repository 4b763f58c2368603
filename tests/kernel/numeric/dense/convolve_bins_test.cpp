// Counting values into bins: the sorted scan, the linear scan and the halving search.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "values/valuecell.h"
#include "numeric/dense/bincount.h"

namespace {

using V = std::vector<double>;

V count(const V& values, const V& limits, bool sorted, int32_t threshold) {
    // Starts at -1, a count that cannot occur, so a bin the kernel fails to write is noticed even
    // when its expected count is 0.
    V out(limits.size(), -1);
    countsIntoBins(values.data(), int64_t(values.size()), limits.data(), int64_t(limits.size()), out.data(), sorted,
                   threshold);
    return out;
}

constexpr int32_t LINEAR = 1000; // every list below it
// Low enough for the limit lists used below to take the halving search.
constexpr int32_t HALVING = 1;

TEST(BinCountTest, InclusiveLimitsOnEveryPath) {
    // A value belongs to the first limit that is not below it: 0.5 and 1 go to bin 1, 1.5 to bin 2
    // and 3 to bin 3. 3.5 lies above the last limit and is not counted.
    const V values{0.5, 1, 1.5, 3, 3.5};
    const V limits{1, 2, 3};
    for (int32_t threshold : {LINEAR, HALVING}) EXPECT_EQ(count(values, limits, false, threshold), (V{2, 1, 1}));
    EXPECT_EQ(count(values, limits, true, LINEAR), (V{2, 1, 1}));
    EXPECT_EQ(count({1, 1, 2, 9}, limits, true, LINEAR), (V{2, 1, 0}));
}

TEST(BinCountTest, MissingValuesCountOnlyUnderAMissingFirstLimit) {
    const double m = missingValue();
    // With a missing first limit, m and the plain NaN both land in its bin, giving 2. With
    // ordinary limits both are dropped, as 7 is in either case.
    const V values{m, 1, std::nan(""), 2.5, 7};
    for (int32_t threshold : {LINEAR, HALVING}) {
        EXPECT_EQ(count(values, {m, 1, 3}, false, threshold), (V{2, 1, 1})) << threshold;
        EXPECT_EQ(count(values, {1, 3, 5}, false, threshold), (V{1, 1, 0})) << threshold;
    }
    EXPECT_EQ(count(values, {m, 1, 3}, true, LINEAR), (V{2, 1, 1}));
}

TEST(BinCountTest, HalvingAgreesWithTheScanOnAscendingLimits) {
    V limits, values;
    // The limits run from 1.5 to 60 and the values from -2.7 to 63, so both ends are passed.
    for (int i = 1; i <= 40; i++) limits.push_back(i * 1.5);
    for (int i = -3; i <= 70; i++) values.push_back(i * 0.9);
    EXPECT_EQ(count(values, limits, false, LINEAR), count(values, limits, false, HALVING));
    EXPECT_EQ(count(values, limits, false, LINEAR), count(values, limits, true, LINEAR));
    // The default threshold: 14 limits scan, 15 halve; both agree here.
    V l14(limits.begin(), limits.begin() + 14), l15(limits.begin(), limits.begin() + 15);
    EXPECT_EQ(count(values, l14, false, BIN_SEARCH_THRESHOLD_DEFAULT), count(values, l14, false, LINEAR));
    EXPECT_EQ(count(values, l15, false, BIN_SEARCH_THRESHOLD_DEFAULT), count(values, l15, false, LINEAR));
}

TEST(BinCountTest, RepeatedLimitsDependOnThePath) {
    // The scan stops at the first of the equal limits, while the halving search starts in the
    // middle of the five, at index 2.
    const V limits{2, 2, 2, 2, 5};
    EXPECT_EQ(count({2}, limits, false, LINEAR), (V{1, 0, 0, 0, 0}));
    EXPECT_EQ(count({2}, limits, false, HALVING), (V{0, 0, 1, 0, 0})); // the first probe is equal
}

TEST(BinCountTest, NoLimitsWriteNothing) {
    double untouched = 42;
    // With a count of 0 the limits pointer may be null, and the output keeps its 42.
    countsIntoBins(V{1, 2}.data(), 2, nullptr, 0, &untouched, false, LINEAR);
    EXPECT_EQ(untouched, 42);
}

} // namespace
