// The Cholesky update, downdate and solve kernels and the sweep of invswp.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "linalg/solve/lakernels.h"

namespace {

// R'R of an n x n row-order upper factor.
std::vector<double> gram(const std::vector<double>& R, int64_t n) {
    // The sum needs zeroed storage. Entry (i, j) adds R[k,i] * R[k,j] over the rows k, the dot
    // product of columns i and j, so flipping the sign of a whole row of R changes nothing.
    std::vector<double> g(size_t(n * n), 0.0);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j)
            for (int64_t k = 0; k < n; ++k) g[size_t(i * n + j)] += R[size_t(k * n + i)] * R[size_t(k * n + j)];
    return g;
}

TEST(CholUpdate, UpdateThenDowndateRestoresTheGram) {
    const int64_t n = 6, k = 3;
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> R(size_t(n * n), 0.0), x(size_t(k * n));
    // The diagonal lies between 1 and 3, which keeps R nonsingular; the lower triangle stays zero
    // because gram reads the full square.
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i; j < n; ++j) R[size_t(i * n + j)] = i == j ? 2.0 + dist(gen) : dist(gen);
    for (double& v : x) v = dist(gen);
    // Taken before the update, since the kernel overwrites R in place.
    const std::vector<double> before = gram(R, n);
    std::vector<double> w1(n), w2(n);
    cholUpdateKernel(R.data(), x.data(), w1.data(), w2.data(), n, k);
    // The target is R'R + x'x, one rank-one term for each of the k rows. x is read here after the
    // update and again by the downdate, so the kernel must leave it intact.
    std::vector<double> expect = before;
    for (int64_t r = 0; r < k; ++r)
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j) expect[size_t(i * n + j)] += x[size_t(r * n + i)] * x[size_t(r * n + j)];
    const std::vector<double> after = gram(R, n);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], expect[i], 1e-12);
    ASSERT_EQ(cholDowndateKernel(R.data(), x.data(), w1.data(), w2.data(), n, k), 1);
    const std::vector<double> back = gram(R, n);
    for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], before[i], 1e-12);
}

TEST(CholUpdate, UpdateFromZeroAndImpossibleDowndate) {
    // From a zero factor the result is x'x alone: 3*3 = 9, 3*4 = 12, 4*4 = 16.
    std::vector<double> R(4, 0.0), x = {3, 4};
    double c[2], s[2];
    cholUpdateKernel(R.data(), x.data(), c, s, 2, 1);
    const std::vector<double> g = gram(R, 2);
    EXPECT_NEAR(g[0], 9.0, 1e-14);
    EXPECT_NEAR(g[1], 12.0, 1e-14);
    EXPECT_NEAR(g[3], 16.0, 1e-14);
    // I - x'x is {0 -1, -1 0} with determinant -1, so no real factor exists and the kernel has to
    // report -1.
    std::vector<double> I = {1, 0, 0, 1}, never = {1, 1};
    EXPECT_EQ(cholDowndateKernel(I.data(), never.data(), c, s, 2, 1), -1);
}

TEST(CholSolveKernel, IgnoresNothingButSolvesTheGram) {
    // C = {2 1, 1 3} with its lower triangle mirroring the upper: (C'C) x = b.
    const std::vector<double> C = {2, 1, 1, 3};
    std::vector<double> b = {4 * 1 + 2 * 2, 2 * 1 + 10 * 2}; // C'C = {4 2, 2 10}, x = (1, 2)
    // Forward with C': y = (8/2, (22 - 4)/3) = (4, 6); back with C: x = (1, 2), left in b.
    cholSolveKernel(b.data(), C.data(), 2);
    EXPECT_NEAR(b[0], 1.0, 1e-15);
    EXPECT_NEAR(b[1], 2.0, 1e-15);
}

TEST(Sweep, InverseAndDroppedPivots) {
    std::vector<double> a = {4, 2, 2, 3};
    // The determinant is 4*3 - 2*2 = 8, so the inverse is {3 -2, -2 4} / 8.
    sweepInPlace(a.data(), 2, 0.0);
    EXPECT_DOUBLE_EQ(a[0], 0.375);
    EXPECT_DOUBLE_EQ(a[1], -0.25);
    EXPECT_DOUBLE_EQ(a[3], 0.5);
    for (double tol : {0.0, 0.5}) {
        std::vector<double> z = {1, 0, 0, 0};
        sweepInPlace(z.data(), 2, tol);
        EXPECT_EQ(z, (std::vector<double>{1, 0, 0, 0})) << "an exact zero pivot is dropped at tolerance " << tol;
    }
}

} // namespace
