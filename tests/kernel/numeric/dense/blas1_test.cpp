// Level-1 BLAS and EISPACK support routines against their reference definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "values/valuecell.h"
#include "numeric/dense/blas1.h"
#include "numeric/special/boxcox.h"
#include "numeric/dense/croutsteps.h"

namespace {

TEST(BlasDot, EmptyAndOrderOfAdditions) {
    // Near 1e16 neighbouring doubles lie 2 apart, so 1e16 + 1 rounds back to 1e16. Added left to
    // right the sum is 6.5, while the exact sum is 7.5. Any regrouping of the additions can
    // therefore show up in the exact comparison below.
    const double x[7] = {1e16, 1, -1e16, 1, 2, 3, 0.5}, y[7] = {1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(blasDot(0, x, 1, y, 1), 0.0);
    double plain = 0.0;
    for (int i = 0; i < 7; ++i) plain += x[i] * y[i];
    EXPECT_EQ(blasDot(7, x, 1, y, 1), plain) << "the unrolled loop keeps the left-to-right order";
}

TEST(BlasNrm2, NoOverflowNoUnderflow) {
    // The plain sum of squares breaks at both ends: 3e200 squared overflows to infinity and 3e-200
    // squared underflows to 0. The mixed cases change magnitude in the middle of the vector, so
    // the scale must adapt as elements arrive.
    struct Case {
        const char* name;
        std::vector<double> x;
        double expect;
    } cases[] = {
        {"large", {3e200, 4e200}, 5e200},
        {"small", {3e-200, 4e-200}, 5e-200},
        {"leading zero then small", {0, 3e-200, 4e-200}, 5e-200},
        {"small then ordinary", {3e-200, 3, 4}, 5.0},
        {"ordinary then large", {1, 3e200, 4e200}, 5e200},
        {"ordinary", {1, 2, 2}, 3.0},
    };
    // The quotient is compared, not the difference, because an absolute tolerance means nothing
    // for results from 5e-200 to 5e200.
    for (const Case& c : cases)
        EXPECT_NEAR(blasNrm2(int64_t(c.x.size()), c.x.data(), 1) / c.expect, 1.0, 1e-15) << c.name;
    const double z[2] = {0, 0};
    EXPECT_EQ(blasNrm2(2, z, 1), 0.0);
    EXPECT_EQ(blasNrm2(0, z, 1), 0.0);
}

TEST(BlasAxpy, ZeroFactorLeavesYOverNaNs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0 * NaN is NaN, so y can keep its values only if a zero factor skips the arithmetic
    // altogether.
    double x[5] = {nan, nan, nan, nan, nan}, y[5] = {1, 2, 3, 4, 5};
    blasAxpy(5, 0.0, x, 1, y, 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(y[i], i + 1);
    const double x2[5] = {1, 1, 1, 1, 1};
    blasAxpy(5, 2.0, x2, 1, y, 1);
    EXPECT_EQ(y[4], 7.0);
}

TEST(BlasRotg, ZerosAndSignRule) {
    // c and s start at -1 so that the identity rotation (1, 0) must really be written. b goes in
    // as 0 and comes back as 1.
    double a = 0, b = 0, c = -1, s = -1;
    blasRotg(&a, &b, &c, &s);
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 1.0);
    a = -3, b = 4; // |b| wins: r takes b's sign
    // a returns r = 5, c = -3/5 and s = 4/5. b is overwritten too, with 1/c, so neither input
    // survives the call.
    blasRotg(&a, &b, &c, &s);
    EXPECT_DOUBLE_EQ(a, 5.0);
    EXPECT_DOUBLE_EQ(c, -0.6);
    EXPECT_DOUBLE_EQ(s, 0.8);
    EXPECT_DOUBLE_EQ(b, 1.0 / c);
}

TEST(BlasRotSwapScal, Effects) {
    double x[4] = {1, 2, 3, 4}, y[4] = {5, 6, 7, 8};
    blasSwap(4, x, 1, y, 1);
    EXPECT_EQ(x[3], 8.0);
    EXPECT_EQ(y[0], 1.0);
    // Only one element is rotated. After the swap x[0] is 5 and y[0] is 1, which gives 0*5 + 1*1 =
    // 1 and 0*1 - 1*5 = -5.
    blasRot(1, x, 1, y, 1, 0.0, 1.0); // x' = y, y' = -x
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(y[0], -5.0);
    blasScal(4, 2.0, x, 1);
    EXPECT_EQ(x[3], 16.0);
}

TEST(EispComplex, SquareRootsAndDivision) {
    // The expected roots have a real part that is never negative, and the imaginary part takes the
    // sign of xi: (2 - 2i) squared is -8i.
    struct Case {
        double xr, xi, yr, yi;
    } roots[] = {{-4, 0, 0, 2}, {3, 4, 2, 1}, {0, -8, 2, -2}, {4, 0, 2, 0}};
    for (const Case& c : roots) {
        double yr, yi;
        eispComplexSqrt(c.xr, c.xi, &yr, &yi);
        EXPECT_DOUBLE_EQ(yr, c.yr) << c.xr << "," << c.xi;
        EXPECT_DOUBLE_EQ(yi, c.yi) << c.xr << "," << c.xi;
    }
    double cr, ci;
    // (1 + i) / (1 - i) is i. Squaring the divisor's parts directly would give 1e600, beyond the
    // double range.
    eispComplexDiv(1e300, 1e300, 1e300, -1e300, &cr, &ci); // the scaling keeps it finite
    EXPECT_DOUBLE_EQ(cr, 0.0);
    EXPECT_DOUBLE_EQ(ci, 1.0);
    EXPECT_EQ(eispEpsilon(-2.0), 2.0 * 2.220446049250313e-16);
}

TEST(MachIntConstant, Table) {
    // Entries 5 to 7 equal digits, min_exponent and max_exponent of float in std::numeric_limits,
    // and entries 8 to 10 those of double. The index is zero-based and passed by address.
    const int32_t expect[11] = {0, 2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(machIntConstant(&i), expect[i]) << i;
}

TEST(CroutPivot, FirstOfEqualMagnitudesAndParity) {
    // -5 and 5 tie in magnitude, so the earlier row 1 is chosen. It trades places with row 0 in
    // perm, and that single exchange takes parity from 0 to 1.
    const double column[3] = {2, -5, 5};
    int64_t perm[3] = {0, 1, 2};
    int32_t parity = 0;
    croutPivot(3, 0, perm, column, &parity);
    EXPECT_EQ(perm[0], 1);
    EXPECT_EQ(perm[1], 0);
    EXPECT_EQ(parity, 1);
}

} // namespace

namespace {

TEST(BoxcoxValue, ClosedFormsSeriesAndMissingValues) {
    for (double l : {-2.0, -0.5, 0.0, 0.3, 1.0, 3.0}) EXPECT_EQ(boxcoxValue(1.0, l), 0.0) << l;
    EXPECT_NEAR(boxcoxValue(std::exp(1.0), 0.5), 2.0 * (std::sqrt(std::exp(1.0)) - 1.0), 1e-15);
    EXPECT_NEAR(boxcoxValue(4.0, -0.5), (std::pow(4.0, -0.5) - 1.0) / -0.5, 1e-15);
    // (3^2 - 1) / 2 = 4 and (3 - 1) / 1 = 2. At exponent 0 the quotient is 0/0, so its limit
    // log(x) is expected.
    EXPECT_DOUBLE_EQ(boxcoxValue(3.0, 2.0), 4.0);
    EXPECT_DOUBLE_EQ(boxcoxValue(3.0, 1.0), 2.0);
    EXPECT_DOUBLE_EQ(boxcoxValue(3.0, 0.0), std::log(3.0));
    // std::isnan alone would accept any NaN. The low word is tested as well, so the result must be
    // the coded missing value even when an argument was itself a NaN.
    for (double bad : {boxcoxValue(-1.0, 2.0), boxcoxValue(0.0, 2.0), boxcoxValue(std::nan(""), 2.0),
                       boxcoxValue(2.0, std::nan(""))})
        EXPECT_TRUE(isNanCoded(bad) && dblLowWord(bad) == 0) << "the missing value";
}

} // namespace
