// Convolution of columns, row rotation and shift, and the recursive series kernels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numeric/dense/convolve.h"

namespace {

using V = std::vector<double>;

// Runs convRealColumns on matrices stored by rows, taking the row counts from the vector sizes.
// first and last count from 1 and are both included, and the result has as many columns as the
// wider operand.
V convColumns(const V& u, int64_t uc, const V& v, int64_t vc, int64_t first, int64_t last) {
    const int64_t m = uc > vc ? uc : vc;
    V out(size_t((last - first + 1) * m), -1);
    EXPECT_EQ(convRealColumns(u.data(), int64_t(u.size()) / uc, uc, v.data(), int64_t(v.size()) / vc, vc, first,
                              last, out.data()),
              0);
    return out;
}

TEST(ConvolveTest, WindowsOfTheFullConvolution) {
    // The full convolution of (1, 1) and (1, 2, 3) is 1, 3, 5, 3, of length 2 + 3 - 1 = 4. The
    // window 2 to 3 cuts out 3, 5.
    struct Case {
        V u, v;
        int64_t first, last;
        V want;
    } cases[] = {
        {{1, 1}, {1, 2, 3}, 1, 4, {1, 3, 5, 3}},
        {{1, 1}, {1, 2, 3}, 2, 3, {3, 5}},
        {{1, 2}, {1, 1, 1}, 1, 4, {1, 3, 3, 2}},
        {{3}, {1, 2, 3}, 3, 3, {9}},
    };
    for (const Case& c : cases) EXPECT_EQ(convColumns(c.u, 1, c.v, 1, c.first, c.last), c.want);
}

TEST(ConvolveTest, OneColumnAgainstEveryColumnOfTheOther) {
    // v has two columns (1, 1, 1) and (10, 0, 0); u is the single column (1, 2).
    const V v{1, 10, 1, 0, 1, 0};
    // The single column meets both columns of v: (1, 2) with (1, 1, 1) gives 1, 3, 3, 2 and with
    // (10, 0, 0) gives 10, 20, 0, 0. The results interleave because the output is stored by rows.
    EXPECT_EQ(convColumns({1, 2}, 1, v, 2, 1, 4), (V{1, 10, 3, 20, 3, 0, 2, 0}));
    // Column j against column j.
    const V u{1, 0, 0, 1};
    // The columns of u are (1, 0) and (0, 1), so the second result is v's second column delayed by
    // one: 0, 10, 0, 0.
    EXPECT_EQ(convColumns(u, 2, v, 2, 1, 4), (V{1, 0, 1, 10, 1, 0, 0, 0}));
}

// The full result has only 4 elements, so element 9 has no terms and is 0 instead of an invalid
// read.
TEST(ConvolveTest, ElementsBeyondTheEndAreEmptySums) { EXPECT_EQ(convElement(9, V{1, 2}.data(), 2, V{1, 1, 1}.data(), 3), 0); }

// Moves a single real row. The null pointers stand for absent imaginary parts, and count and fill
// are passed by address as one-row operands.
V moveRow(const V& x, double count, RowMoveMode mode, double fill = 0) {
    V out(x.size());
    const double f = fill;
    matRotateShiftRows({x.data(), nullptr, 1}, int64_t(x.size()), {&count, nullptr, 1}, {&f, nullptr, 1}, 1, mode,
                       out.data(), nullptr);
    return out;
}

TEST(ConvolveTest, RotationAndShiftCounts) {
    const V x{1, 2, 3, 4};
    // Positive counts move to the right. Rotation works modulo the length, so 5 acts as 1 and -6
    // as two places left; fractions are cut off and a NaN count leaves the row alone. A shift by
    // the length or more leaves only fill values.
    struct Case {
        double count;
        RowMoveMode mode;
        double fill;
        V want;
    } cases[] = {
        {1, RowMoveMode::Rotate, 0, {4, 1, 2, 3}},
        {-1, RowMoveMode::Rotate, 0, {2, 3, 4, 1}},
        {5, RowMoveMode::Rotate, 0, {4, 1, 2, 3}},
        {-6, RowMoveMode::Rotate, 0, {3, 4, 1, 2}},
        {4, RowMoveMode::Rotate, 0, {1, 2, 3, 4}},
        {-4, RowMoveMode::Rotate, 0, {1, 2, 3, 4}},
        {1.9, RowMoveMode::Rotate, 0, {4, 1, 2, 3}},
        {1e300, RowMoveMode::Rotate, 0, {1, 2, 3, 4}}, // 1e300 is a multiple of 4
        {NAN, RowMoveMode::Rotate, 0, {1, 2, 3, 4}},
        {1, RowMoveMode::Shift, 0, {0, 1, 2, 3}},
        {-2, RowMoveMode::Shift, 9, {3, 4, 9, 9}},
        {10, RowMoveMode::Shift, 0, {0, 0, 0, 0}},
        {-10, RowMoveMode::Shift, 0, {0, 0, 0, 0}},
        {0, RowMoveMode::Shift, 5, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(moveRow(x, c.count, c.mode, c.fill), c.want) << c.count;
}

TEST(ConvolveTest, PerRowCountsFillsAndComplexParts) {
    const V x{1, 2, 3, 4, 5, 6};
    const V counts{1, -1}, fills{7, 8}, fillIm{0.5, -0.5};
    V re(6), im(6);
    // Row (1, 2, 3) moves right and takes 7 in front; row (4, 5, 6) moves left and takes 8 at the
    // end. x has no imaginary part, so im is 0 except where a complex fill value enters.
    matRotateShiftRows({x.data(), nullptr, 2}, 3, {counts.data(), nullptr, 2}, {fills.data(), fillIm.data(), 2}, 2,
                       RowMoveMode::Shift, re.data(), im.data());
    EXPECT_EQ(re, (V{7, 1, 2, 5, 6, 8}));
    EXPECT_EQ(im, (V{0.5, 0, 0, 0, 0, -0.5}));
    // The imaginary parts of x wrap with the real ones.
    const V xi{10, 20, 30};
    const double one = 1;
    matRotateShiftRows({x.data(), xi.data(), 1}, 3, {&one, nullptr, 1}, {nullptr, nullptr, 1}, 1,
                       RowMoveMode::Rotate, re.data(), im.data());
    // re and im still have room for 6 elements, but this call concerns one row of 3, so only those
    // are compared.
    EXPECT_EQ(V(re.begin(), re.begin() + 3), (V{3, 1, 2}));
    EXPECT_EQ(V(im.begin(), im.begin() + 3), (V{30, 10, 20}));
}

TEST(ConvolveTest, RecursiveSeries) {
    V out(3);
    const V x{2, 2, 2}, z{1, 1, 1};
    // The series starts with 2 + 1 = 3, and each later element is x times the one before plus z:
    // 2*3 + 1 = 7, 2*7 + 1 = 15.
    recserCumProdKernel(x.data(), 1, z.data(), 1, 3, 1, out.data());
    EXPECT_EQ(out, (V{3, 7, 15}));
    recserCumProdKernel(x.data(), 1, z.data(), 0, 3, 1, out.data()); // z's first row reused
    EXPECT_EQ(out, (V{3, 7, 15}));

    // y carries its starting value in the first row and is completed in place: 1 + 0.5*1 = 1.5,
    // then 1 + 0.5*1.5 = 1.75.
    V y{1, 0, 0}, work(1);
    const double a = 0.5;
    const V xa{0, 1, 1};
    recserArKernel(1, 3, 1, y.data(), &a, xa.data(), work.data());
    EXPECT_EQ(y, (V{1, 1.5, 1.75}));
    // One lag gives the bits of the general sum x_t + (0 + a y_(t-1)): signed zeros, a = 1 and
    // NaN and infinite operands among them.
    const double inf = 1e308 * 10, nan = inf - inf;
    for (double av : {1.0, -1.0, 0.5, 0.0})
        for (double yv : {0.0, -0.0, 2.0, -inf, nan})
            for (double xv : {0.0, -0.0, -2.0, inf, nan}) {
                V yz{yv, 0}, xz{0, xv};
                recserArKernel(1, 2, 1, yz.data(), &av, xz.data(), work.data());
                // The added 0.0 matters for signed zeros. With xv and av * yv both -0.0, this sum
                // is +0.0, whereas xv + av * yv would be -0.0.
                const double want = xv + (0.0 + av * yv);
                // Bits are compared because == treats the two zeros as equal and a NaN as
                // different from itself.
                EXPECT_EQ(std::bit_cast<uint64_t>(yz[1]), std::bit_cast<uint64_t>(want)) << av << " " << yv << " " << xv;
            }
    // Order 2: y_t = x_t + 0.5 y_(t-1) + 0.25 y_(t-2), two columns side by side.
    V y2{1, 0, 1, 0, 0, 0, 0, 0};
    // One row per lag and one column per series, so the second series uses 1 and 0 and runs 0, 0,
    // 1, 2.
    const V a2{0.5, 1, 0.25, 0};
    // The first two rows belong to the starting values in y2. Their 9s must not reach the result.
    const V x2{9, 9, 9, 9, 1, 1, 1, 1};
    V work2(2);
    recserArKernel(2, 4, 2, y2.data(), a2.data(), x2.data(), work2.data());
    // For the first series, 1 + 0.5*1 + 0.25*1 = 1.75, then 1 + 0.5*1.75 + 0.25*1 = 2.125.
    EXPECT_EQ(y2, (V{1, 0, 1, 0, 1.75, 1, 2.125, 2}));
}

} // namespace
