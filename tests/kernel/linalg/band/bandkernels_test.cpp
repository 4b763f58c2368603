// Band Cholesky factor and band solves against dense arithmetic on the same matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "linalg/band/bandkernels.h"

namespace {

// A random symmetric positive definite matrix of bandwidth k in compact storage (n x (k+1)) and
// dense form (n x n).
struct Band {
    // Here w is the stored row width k + 1, not the bandwidth k itself.
    int64_t n, w;
    // Row i of compact holds column j at position j - i + k, so the diagonal is in the last slot
    // and the unused leading slots of the first rows stay 0.
    std::vector<double> compact, dense;
};

// The fixed seed makes every run build the same matrix.
Band randomBand(int64_t n, int64_t k, uint32_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Band b{n, k + 1, std::vector<double>(size_t(n * (k + 1)), 0.0), std::vector<double>(size_t(n * n), 0.0)};
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = std::max<int64_t>(0, i - k); j <= i; ++j) {
            // For k = 2 the diagonal lies between 4 and 6, while a row has at most four neighbours
            // of magnitude up to 1.
            const double v = i == j ? 2.0 * double(k) + 1.0 + u(gen) : u(gen); // diagonally dominant
            b.compact[size_t(i * b.w + (j - i + k))] = v;
            b.dense[size_t(i * n + j)] = b.dense[size_t(j * n + i)] = v;
        }
    return b;
}

// Multiplies the pivots of plain elimination on its own copy of the matrix. There is no row
// exchange, so a zero pivot would divide by zero; the dominant diagonals of randomBand avoid that.
double denseDet(std::vector<double> a, int64_t n) {
    double det = 1.0;
    for (int64_t c = 0; c < n; ++c) {
        det *= a[size_t(c * n + c)];
        for (int64_t r = c + 1; r < n; ++r) {
            // The factor must be saved first, since the inner loop starts at column c and
            // overwrites the element it came from.
            const double f = a[size_t(r * n + c)] / a[size_t(c * n + c)];
            for (int64_t j = c; j < n; ++j) a[size_t(r * n + j)] -= f * a[size_t(c * n + j)];
        }
    }
    return det;
}

TEST(BandKernels, FactorReproducesTheMatrixAndItsDeterminant) {
    // The shapes include a single element, a pure diagonal (k = 0) and a full triangle (k = n - 1,
    // as in 7 and 6).
    const int64_t shapes[][2] = {{1, 0}, {5, 0}, {5, 1}, {6, 2}, {7, 6}, {9, 3}};
    for (const auto& s : shapes) {
        const int64_t n = s[0], k = s[1];
        SCOPED_TRACE("n " + std::to_string(n) + " k " + std::to_string(k));
        Band b = randomBand(n, k, uint32_t(n * 31 + k));
        std::vector<double> L(b.compact.size(), 0.0);
        double det = 0.0;
        ASSERT_EQ(bandCholFactor(b.compact.data(), n, b.w, L.data(), &det), BAND_CHOL_OK);
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = std::max<int64_t>(0, i - k); j <= i; ++j) {
                double s = 0.0;
                // Row i's band starts no earlier than row j's because j <= i, so starting at i - k
                // keeps both indices inside stored slots.
                for (int64_t m = std::max<int64_t>(0, i - k); m <= j; ++m)
                    s += L[size_t(i * b.w + (m - i + k))] * L[size_t(j * b.w + (m - j + k))];
                EXPECT_NEAR(s, b.dense[size_t(i * n + j)], 1e-12);
            }
        const double ref = denseDet(b.dense, n);
        // A ratio is checked because the determinant's size varies widely with n and k.
        EXPECT_NEAR(det / ref, 1.0, 1e-12);
    }
}

TEST(BandKernels, FactorReportsZeroAndNegativePivots) {
    struct Case {
        const char* name;
        // Two rows of width 2: an unused slot and the first diagonal, then the off-diagonal and
        // the second diagonal. {0, 1, 2, 1} gives a second pivot of 1 - 2 * 2 = -3.
        std::vector<double> compact;
        int32_t status;
    };
    const Case cases[] = {
        {"zero first pivot", {0, 0, 1, 4}, BAND_CHOL_ZERO_PIVOT},
        {"negative first pivot", {0, -1, 1, 4}, BAND_CHOL_NEGATIVE_PIVOT},
        {"second pivot exactly zero", {0, 1, 1, 1}, BAND_CHOL_ZERO_PIVOT},
        {"second pivot negative", {0, 1, 2, 1}, BAND_CHOL_NEGATIVE_PIVOT},
        {"NaN pivot", {0, NAN, 1, 4}, BAND_CHOL_NEGATIVE_PIVOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> L(4, 0.0);
        // A marker value that shows whether a failed factorization writes to det.
        double det = -5.0;
        EXPECT_EQ(bandCholFactor(c.compact.data(), 2, 2, L.data(), &det), c.status);
        EXPECT_EQ(det, -5.0); // no determinant on failure
    }
}

TEST(BandKernels, DeterminantBeyondTheDoubleRangeOfItsPartialProducts) {
    // With width 1 the matrix is diagonal. The first two entries already multiply to 1e400, beyond
    // a double, though the full product is 1e300; a plain running product would end at infinity.
    const double C[] = {1e200, 1e200, 1e200, 1e-300};
    std::vector<double> L(4);
    double det = 0.0;
    ASSERT_EQ(bandCholFactor(C, 4, 1, L.data(), &det), BAND_CHOL_OK);
    EXPECT_NEAR(det / 1e300, 1.0, 1e-12);
}

TEST(BandKernels, SolvesAgreeWithTheDenseSystem) {
    const int64_t n = 8, k = 2, m = 3;
    Band b = randomBand(n, k, 7);
    std::vector<double> L(b.compact.size(), 0.0);
    double det = 0.0;
    ASSERT_EQ(bandCholFactor(b.compact.data(), n, b.w, L.data(), &det), BAND_CHOL_OK);
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> rhs(static_cast<size_t>(n * m));
    for (double& v : rhs) v = u(gen);

    // L L' x = b for one column, in place.
    std::vector<double> x(static_cast<size_t>(n));
    // The right-hand sides are stored row by row, so column 0 is every m-th value.
    for (int64_t i = 0; i < n; ++i) x[size_t(i)] = rhs[size_t(i * m)];
    bandCholSolve(x.data(), x.data(), L.data(), n, b.w);
    for (int64_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (int64_t j = 0; j < n; ++j) s += b.dense[size_t(i * n + j)] * x[size_t(j)];
        EXPECT_NEAR(s, rhs[size_t(i * m)], 1e-12);
    }

    // A X = B for the lower triangle of the band, all columns at once.
    std::vector<double> X = rhs;
    // This solve takes the band matrix itself, not its factor L, and X enters holding the
    // right-hand sides and leaves holding the solution.
    bandLowerSolve(X.data(), b.compact.data(), n, m, b.w);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t c = 0; c < m; ++c) {
            double s = 0.0;
            // The sum stops at the diagonal, since the mirrored upper half of dense is not part of
            // this triangular system.
            for (int64_t j = std::max<int64_t>(0, i - k); j <= i; ++j)
                s += b.dense[size_t(i * n + j)] * X[size_t(j * m + c)];
            EXPECT_NEAR(s, rhs[size_t(i * m + c)], 1e-12);
        }
}

} // namespace
