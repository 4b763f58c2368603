// Split-complex level-1 kernels: the scaled norm, quotient, axpy, conjugated dot, rotation, search.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/dense/cplxvec.h"

TEST(CplxVecNorm2, ScalesAwayUnderflowAndOverflow) {
    const int64_t n = 5;
    for (double m : {1e-200, 1e200, 0.5}) {
        std::vector<double> x(2 * n, m); // stride 1, offset n
        EXPECT_NEAR(cplxVecNorm2(n, x.data(), 1, n) / (m * std::sqrt(2.0 * n)), 1.0, 1e-14) << m;
    }
    // Walked as 0, 0, 3e-150, 3e153, 1e-150, 4e153: zeros, a small sum, then past hitest.
    std::vector<double> mixed = {0, 3e-150, 1e-150, 0, 3e153, 4e153};
    EXPECT_NEAR(cplxVecNorm2(3, mixed.data(), 1, 3) / 5e153, 1.0, 1e-14);
    std::vector<double> z = {3, 0, 4, 0}; // (3 + 4i, 0 + 0i)
    EXPECT_DOUBLE_EQ(cplxVecNorm2(2, z.data(), 1, 2), 5.0);
    EXPECT_EQ(cplxVecNorm2(0, z.data(), 1, 2), 0.0);
}

TEST(CplxVec, DivideAxpyDotRotate) {
    double qr, qi;
    cplxDivide(&qr, &qi, 1, 2, 3, 4); // (1 + 2i) / (3 + 4i) = (11 + 2i) / 25
    EXPECT_DOUBLE_EQ(qr, 11.0 / 25);
    EXPECT_DOUBLE_EQ(qi, 2.0 / 25);

    // x = (1 + 2i, 3 - i) as a strided column: stride 2, offset 1 (interleaved).
    std::vector<double> x = {1, 2, 3, -1}, y = {0.5, 0, -1, 1};
    cplxVecAxpy(2, 0, 1, x.data(), 2, 1, y.data(), 2, 1); // y += i x
    EXPECT_EQ(y, (std::vector<double>{-1.5, 1, 0, 4}));
    double rr, ri;
    cplxVecDotConj(&rr, &ri, 2, x.data(), 2, 1, y.data(), 2, 1);
    // conj(1+2i)(-1.5+i) + conj(3-i)(4i) = (0.5 + 4i) + (-4 + 12i)
    EXPECT_DOUBLE_EQ(rr, -3.5);
    EXPECT_DOUBLE_EQ(ri, 16.0);

    std::vector<double> a = {1, 0}, b = {0, 1}; // a = 1, b = i (stride 1, offset 1)
    cplxVecRotate(1, a.data(), 1, 1, b.data(), 1, 1, 0.6, 0.8);
    EXPECT_DOUBLE_EQ(a[0], 0.6);
    EXPECT_DOUBLE_EQ(a[1], 0.8);
    EXPECT_DOUBLE_EQ(b[0], -0.8);
    EXPECT_DOUBLE_EQ(b[1], 0.6);
}

TEST(CplxVec, ZeroMultiplierIgnoresNaNs) {
    std::vector<double> x = {std::nan(""), std::nan("")}, y = {1, 2};
    cplxVecAxpy(1, 0, 0, x.data(), 1, 1, y.data(), 1, 1);
    EXPECT_EQ(y, (std::vector<double>{1, 2}));
}

TEST(CplxVec, MaxIndexKeepsTheFirstOfEqualMagnitudes) {
    std::vector<double> v = {1, 0, -2, 1, 2, 0}; // 1+1i, 0+2i, -2+0i
    EXPECT_EQ(cplxVecMaxIndex(3, v.data(), 1, 3), 0);
    std::vector<double> w = {1, 0, 3, 0, 0, -3.5}; // (1 + 0i), (0 + 0i), (3 - 3.5i)
    EXPECT_EQ(cplxVecMaxIndex(3, w.data(), 1, 3), 2);
    std::vector<double> nanFirst = {std::nan(""), 5, 0, 0};
    EXPECT_EQ(cplxVecMaxIndex(2, nanFirst.data(), 1, 2), 0) << "a NaN first is never replaced";
    EXPECT_EQ(cplxVecMaxIndex(1, w.data(), 1, 3), 0);
}

TEST(CplxVec, ScaleAndSwap) {
    std::vector<double> x = {1, 2, 3, 4}; // (1 + 3i, 2 + 4i)
    cplxVecScale(2, 0, 2, x.data(), 1, 2); // times 2i
    EXPECT_EQ(x, (std::vector<double>{-6, -8, 2, 4}));
    cplxVecScaleReal(2, 0.5, x.data(), 2);
    EXPECT_EQ(x, (std::vector<double>{-3, -4, 1, 2}));
    std::vector<double> y = {9, 8, 7, 6};
    cplxVecSwap(2, x.data(), 1, 2, y.data(), 1, 2);
    EXPECT_EQ(x, (std::vector<double>{9, 8, 7, 6}));
    EXPECT_EQ(y, (std::vector<double>{-3, -4, 1, 2}));
}
