// The column kernels of the reductions and the moment matrix's missing-value helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "values/valuecell.h"
#include "numeric/dense/colreduce.h"

namespace {

const double M = missingValue();
const double INF = std::numeric_limits<double>::infinity();

// Compares representations, because == is false for two missing values, which are NaNs, and cannot
// tell 0.0 from -0.0.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ColReduce, MissingTestTakesCodesAndNaNsButNotInfinities) {
    EXPECT_TRUE(colIsMissing(M));
    // A NaN with another code counts as missing too, and so does a plain NaN of either sign.
    EXPECT_TRUE(colIsMissing(nanCode(17)));
    EXPECT_TRUE(colIsMissing(std::nan("")));
    EXPECT_TRUE(colIsMissing(-std::nan("")));
    EXPECT_FALSE(colIsMissing(INF));
    EXPECT_FALSE(colIsMissing(-INF));
    EXPECT_FALSE(colIsMissing(0.0));
}

TEST(ColReduce, StdDevDivisorsAndSingleRows) {
    const double col[] = {1, 2, 3, 4};
    double out[4];
    // The last argument picks the divisor: 1 divides by rows - 1, 0 by rows. The mean is 2.5 and
    // the squared deviations add up to 5, hence 5/3 and 5/4.
    colStdDev(col, 4, 1, out, 1);
    EXPECT_DOUBLE_EQ(out[0], std::sqrt(5.0 / 3.0));
    colStdDev(col, 4, 1, out, 0);
    EXPECT_DOUBLE_EQ(out[0], std::sqrt(5.0 / 4.0));
    const double row[] = {1, 2};
    // One row with divisor rows - 1 yields NaN in every column, yet the single element further
    // down yields 0 with the same flag.
    colStdDev(row, 1, 2, out, 1);
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]));
    colStdDev(row, 1, 2, out, 0);
    EXPECT_EQ(out[0], 0.0);
    colStdDev(col, 1, 1, out, 1);
    EXPECT_EQ(out[0], 0.0);
}

// x is stored by rows and holds rows * cols elements; max and min have one entry per column. In
// the first case below the columns are (M, 2, 1) and (1, M, 5), giving maxima 2, 5 and minima 1,
// 1.
struct ExtremeCase {
    const char* name;
    std::vector<double> x;
    int64_t rows, cols;
    std::vector<double> max, min;
};

TEST(ColReduce, ExtremesSkipMissingValues) {
    const ExtremeCase cases[] = {
        {"missing in first row", {M, 1, 2, M, 1, 5}, 3, 2, {2, 5}, {1, 1}},
        {"all missing", {M, M}, 2, 1, {M}, {M}},
        {"ties", {3, 3}, 2, 1, {3}, {3}},
        {"infinities", {-INF, 1}, 2, 1, {1}, {-INF}},
        {"missing later", {4, 1, M, 7}, 2, 2, {4, 7}, {4, 1}},
        {"rows past a block of four", {1, 2, M, 5, 9, M, 3, 7, 0, 10, 4, -1}, 6, 2, {9, 10}, {0, -1}},
    };
    for (const auto& c : cases) {
        std::vector<double> out(size_t(c.cols));
        ASSERT_EQ(colMax(c.x.data(), c.rows, c.cols, out.data()), 0);
        // The bit comparison is needed for the column without any value, whose result must be the
        // missing value itself.
        for (size_t j = 0; j < out.size(); ++j) EXPECT_TRUE(sameBits(out[j], c.max[j])) << c.name << " max " << j;
        ASSERT_EQ(colMin(c.x.data(), c.rows, c.cols, out.data()), 0);
        for (size_t j = 0; j < out.size(); ++j) EXPECT_TRUE(sameBits(out[j], c.min[j])) << c.name << " min " << j;
    }
}

TEST(ColReduce, ExtremeIndicesFirstOfEqualAndNeverMissing) {
    // Three rows of two columns: (1, 5, 5) and (7, 7, 2). Indices count from 1 and are returned as
    // doubles, and the first of equal values wins, so the maxima are at 2 and 1.
    const double x[] = {1, 7, 5, 7, 5, 2};
    double out[2];
    ASSERT_EQ(colMaxIndex(x, 3, 2, out, -INF), 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 1);
    ASSERT_EQ(colMinIndex(x, 3, 2, out, INF), 0);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 3);
    // A column with nothing better than the start value passed last still reports index 1, whether
    // all its elements are missing or all equal that start value.
    const double miss[] = {M, M};
    ASSERT_EQ(colMaxIndex(miss, 2, 1, out, -INF), 0);
    EXPECT_EQ(out[0], 1);
    const double inf[] = {INF, INF};
    ASSERT_EQ(colMinIndex(inf, 2, 1, out, INF), 0);
    EXPECT_EQ(out[0], 1);
}

TEST(ColReduce, DropMissingRowsRealAndComplexInPlace) {
    double x[] = {1, 2, M, 4, 5, 6};
    double dst[6];
    // The return value is the number of rows kept. One missing element drops its whole row, here
    // (M, 4), and the rest move up without gaps.
    ASSERT_EQ(momentDropMissingRows(x, 3, 2, false, dst), 2);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[1], 2);
    EXPECT_EQ(dst[2], 5);
    EXPECT_EQ(dst[3], 6);
    double all[] = {M, 1, 2, M};
    EXPECT_EQ(momentDropMissingRows(all, 2, 2, false, dst), 0);
    // Complex 3x1: the middle row's imaginary part is missing; done in place.
    double c[] = {1, 2, 3, 10, M, 30};
    // Real parts come first, then imaginary parts. With two rows left the imaginary block starts
    // at index 2 instead of 3, so 10 moves from c[3] to c[2].
    ASSERT_EQ(momentDropMissingRows(c, 3, 1, true, c), 2);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 3);
    EXPECT_EQ(c[2], 10);
    EXPECT_EQ(c[3], 30);
}

TEST(ColReduce, ZeroMissingClearsBothPartsOfAComplexElement) {
    // The elements are 3 + Mi and 1 + 2i. The missing imaginary part also clears the valid real
    // part 3.
    double c[] = {3, 1, M, 2};
    momentZeroMissing(c, c, 2, true);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[1], 1);
    EXPECT_EQ(c[3], 2);
    double r[] = {M, 5, nanCode(3)};
    double out[3];
    momentZeroMissing(r, out, 3, false);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 0);
}

TEST(ColReduce, SumsAndProductsRunInOrder) {
    const double x[] = {1, 2, 3, 4, 5, 6};
    double out[3];
    const double tall[] = {1e16, 1, -1e16, 1, 1, 1}; // top-down order: ((1e16 + 1) - 1e16) + 1 + 1 + 1
    // The first 1 is lost in 1e16 + 1, so the ordered sum is 3 where the exact one is 4.
    colSum(tall, 6, 1, out);
    EXPECT_EQ(out[0], 3);
    colSum(x, 3, 2, out);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 12);
    colProd(x, 3, 2, out);
    EXPECT_EQ(out[0], 15);
    EXPECT_EQ(out[1], 48);
    rowSum(x, 3, 2, out);
    EXPECT_EQ(out[2], 11);
    const double re[] = {1, 1}, im[] = {1, -1};
    double pr, pi;
    // Along the row and down the column alike, (1 + i)(1 - i) = 2.
    rowProdComplex(re, im, 1, 2, &pr, &pi);
    EXPECT_EQ(pr, 2);
    EXPECT_EQ(pi, 0);
    colProdComplex(re, im, 2, 1, &pr, &pi);
    EXPECT_EQ(pr, 2);
    EXPECT_EQ(pi, 0);
}

} // namespace
