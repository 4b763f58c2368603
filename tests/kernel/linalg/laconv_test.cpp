// The layout converters every complex LAPACK call goes through, and the INFO mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/errortable.h"
#include "linalg/laconv.h"

namespace {

// Checks the conversion between split complex storage, with all real parts in row order followed
// by the imaginary parts, and the interleaved column order that LAPACK takes, then the mapping of
// INFO values and workspace sizes. 'T' reorders, 'H' also negates the imaginary parts, and 'N'
// keeps the order.
TEST(CplxLayout, ConjugateTransposeSignsOfZeroImaginaryParts) {
    const double re[4] = {1, 2, 3, 4}, zeros[4] = {0, 0, 0, 0};
    lk_complex16 out[4];
    cplxSplitToInterleaved('H', re, nullptr, out, 2, 2);
    for (const lk_complex16& z : out) EXPECT_FALSE(std::signbit(z.im)) << "a null block gives +0";
    EXPECT_EQ(out[1].re, 3.0) << "column order";
    cplxSplitToInterleaved('H', re, zeros, out, 2, 2);
    for (const lk_complex16& z : out) EXPECT_TRUE(std::signbit(z.im)) << "negated zeros are -0";
}

TEST(CplxLayout, TransposedRoundTripNeedsColumnsFirst) {
    // 2x3: re = 1..6, im = 10..60 in row order.
    const double re[6] = {1, 2, 3, 4, 5, 6}, im[6] = {10, 20, 30, 40, 50, 60};
    lk_complex16 col[6];
    cplxSplitToInterleaved('T', re, im, col, 2, 3);
    EXPECT_EQ(col[1].re, 4.0);
    EXPECT_EQ(col[1].im, 40.0);
    // Six real parts, then six imaginary parts.
    std::vector<double> back(12);
    // The way back takes the column count first: 3, 2 for a 2x3 matrix.
    cplxInterleavedToSplit('T', back.data(), col, 3, 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(back[size_t(i)], re[i]);
        EXPECT_EQ(back[size_t(6 + i)], im[i]);
    }
    cplxInterleavedToSplit('T', back.data(), col, 2, 3); // the counts swapped read other elements
    EXPECT_NE(back[1], re[1]);
}

TEST(CplxLayout, TransposeOfAVectorKeepsItsOrder) {
    const double re[3] = {1, 2, 3}, im[3] = {4, 5, 6};
    lk_complex16 t[3], n[3];
    for (auto shape : {std::pair<uint64_t, uint64_t>{1, 3}, {3, 1}}) {
        cplxSplitToInterleaved('T', re, im, t, shape.first, shape.second);
        cplxSplitToInterleaved('N', re, im, n, shape.first, shape.second);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t[i].re, n[i].re);
            EXPECT_EQ(t[i].im, n[i].im);
        }
    }
}

TEST(LaInfo, IllegalArgumentsAndOwnFailures) {
    EXPECT_EQ(laInfoError(0, ERR_SINGULAR), 0);
    // A positive INFO yields the caller's own error, a negative one the internal-call error.
    EXPECT_EQ(laInfoError(3, ERR_NOT_PD), ERR_NOT_PD);
    EXPECT_EQ(laInfoError(-5, ERR_SINGULAR), ERR_INTERNAL_CALL_SUPPORT);
    // The 64-bit form keeps 1e10, while a size that does not fit or is NaN falls back to the given
    // minimum.
    EXPECT_EQ(laWorkSize(1e10, 4), 10000000000);
    EXPECT_EQ(laWorkSize32(3e9, 7), 7) << "beyond 32 bits: the minimum";
    EXPECT_EQ(laWorkSize(std::nan(""), 5), 5);
}

} // namespace
