// The frame's missing tests, the common shape of several operands and the result placement.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "mathfn/ewframe.h"

namespace {

// Checks the helpers that element-wise functions share: two missing-value tests, the common shape
// of several operands, and making a cell's data writable. The cells are built by hand, and those
// with VF_STATIC borrow arrays on the test's stack, so the helpers must replace the block and
// leave the original alone.
double bits(uint64_t b) { return std::bit_cast<double>(b); }

TEST(EwFrame, MissingTestsOnTheUpperBits) {
    struct Case {
        double x;
        bool a, b;
        const char* what;
    } cases[] = {
        {missingValue(), true, true, "missing value"},
        {std::numeric_limits<double>::quiet_NaN(), true, true, "default quiet NaN"},
        {-std::numeric_limits<double>::quiet_NaN(), true, true, "negative quiet NaN"},
        {nanCode(99), true, true, "error code 99"},
        {std::numeric_limits<double>::infinity(), false, false, "+inf"},
        {-std::numeric_limits<double>::infinity(), false, false, "-inf"},
        {bits(0x7ff1000000000000ull), true, false, "signalling NaN above 0x7ff0"},
        {bits(0x7ff0000000000001ull), false, false, "NaN below the top-16-bit threshold"},
        {1.5, false, false, "number"},
    };
    // Neither test equals isnan: 0x7ff0000000000001 is a NaN that both let through, and
    // 0x7ff1000000000000 passes A but not B.
    for (const Case& c : cases) {
        EXPECT_EQ(ewMissingA(c.x), c.a) << c.what;
        EXPECT_EQ(ewMissingB(c.x), c.b) << c.what;
    }
}

// A matrix cell with a shape but no data, enough for shape tests; data is added where a test needs
// it.
ValueCell shaped(int64_t r, int64_t c) {
    ValueCell v{};
    v.flags = VT_MAT;
    v.rows = r;
    v.cols = c;
    return v;
}

TEST(EwFrame, CommonShapeOfSeveralOperands) {
    ValueCell a = shaped(3, 1), b = shaped(1, 4), c = shaped(1, 1), d = shaped(2, 4);
    ValueCell* abc[] = {&a, &b, &c};
    int64_t r = 0, cl = 0;
    // A dimension of 1 stretches to the others: 3x1, 1x4 and 1x1 give 3x4.
    ASSERT_EQ(ewCommonShape(abc, 3, &r, &cl), 0);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(cl, 4);
    ValueCell* abd[] = {&a, &b, &d};
    // 3 rows against 2, and neither is 1.
    EXPECT_EQ(ewCommonShape(abd, 3, &r, &cl), ERR_NOT_CONFORMABLE);
}

// A borrowed block is never written or freed: the cell gets a block of its own.
TEST(EwFrame, WritableCopiesBorrowedData) {
    double borrowed[3] = {1, 2, 3};
    ValueCell c = shaped(1, 3);
    c.flags |= VF_STATIC;
    c.data = borrowed;
    c.size = 3;
    ASSERT_EQ(ewMakeWritable(&c), 0);
    EXPECT_NE(c.data, static_cast<void*>(borrowed));
    EXPECT_TRUE(valOwnsBlock(&c));
    EXPECT_EQ(static_cast<double*>(c.data)[2], 3.0);
    // The cell now owns a heap block that no one else frees.
    std::free(c.data);

    ValueCell arr{};
    double orders[4] = {2, 1, 5}; // two orders, then elements
    arr.flags = VT_ARRAY | VF_STATIC;
    // For an array, rows is the number of orders. The block holds 2 orders and 2 * 1 elements,
    // hence size 4.
    arr.rows = 2;
    arr.data = orders;
    arr.size = 4;
    // The target arrives with the orders already copied. The elements are the caller's to write,
    // and the cell takes the block at ewCommitBlock.
    double* target = ewUnaryTarget(&arr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target[0], 2.0);
    EXPECT_EQ(target[1], 1.0);
    target[2] = 7;
    target[3] = 8;
    ewCommitBlock(&arr, target);
    EXPECT_TRUE(valOwnsBlock(&arr));
    EXPECT_EQ(orders[2], 5.0);
    std::free(arr.data);
}

} // namespace
