// Cholesky kernels: the own factorisation and inverse, the LAPACK pair, the solve from a factor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "values/valuecell.h"
#include "numeric/dense/cholesky.h"
#include "state/execstate.h"
#include "testmatrices.h"

namespace {

// Marks a determinant that no kernel has written. The value is exactly representable, so comparing
// with == is reliable.
constexpr double UNSET = -12345.0;

// Both determinant fields start at values a successful factorisation must replace: detReal at
// UNSET and detComplex at 1, which has to become 0. cholTol is the smallest pivot the
// factorisation accepts.
std::unique_ptr<ExecState> newState(double cholTol = 0.0) {
    auto st = std::make_unique<ExecState>();
    st->linalg.cholTol = cholTol;
    st->linalg.detReal = UNSET;
    st->linalg.detComplex = 1;
    return st;
}

// A' A + n I: symmetric positive definite.
std::vector<double> spdMatrix(int64_t n, uint32_t seed) {
    const std::vector<double> a = randomMatrix(n, n, seed);
    std::vector<double> s(n * n, 0.0);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            // A'A alone is only semidefinite if the random matrix is singular. Adding n to the
            // diagonal lifts every eigenvalue to at least n.
            double t = i == j ? double(n) : 0.0;
            for (int64_t k = 0; k < n; ++k) t += a[k * n + i] * a[k * n + j];
            s[i * n + j] = t;
        }
    return s;
}

TEST(CholFactorInPlace, TwoByTwoFactorAndInverse) {
    auto st = newState();
    // Stored by rows, so a[2] is the element below the diagonal. The factor is 2, then 2/2 = 1,
    // then sqrt(3 - 1*1), and the determinant is the product of the squared diagonal, 4 * 2 = 8.
    std::vector<double> a = {4, 2, 2, 3};
    ASSERT_EQ(cholFactorInPlace(st.get(), a.data(), 2), 0);
    EXPECT_DOUBLE_EQ(a[0], 2.0);
    EXPECT_DOUBLE_EQ(a[2], 1.0);
    EXPECT_DOUBLE_EQ(a[3], std::sqrt(2.0));
    EXPECT_EQ(a[1], 2.0) << "the strict upper triangle is kept";
    EXPECT_DOUBLE_EQ(st->linalg.detReal, 8.0);
    EXPECT_EQ(st->linalg.detComplex, 0);
    // Needs the factor, not the original matrix, and overwrites its lower triangle with that of
    // the inverse, here (1/8) * {3, -2; -2, 4}. The upper element is checked only after
    // matCopyLowerToUpper has mirrored it.
    cholInverseFromFactor(a.data(), 2);
    EXPECT_DOUBLE_EQ(a[0], 0.375);
    EXPECT_DOUBLE_EQ(a[2], -0.25);
    EXPECT_DOUBLE_EQ(a[3], 0.5);
    matCopyLowerToUpper(a.data(), 2);
    EXPECT_DOUBLE_EQ(a[1], -0.25);
}

TEST(CholFactorInPlace, FailuresLeaveTheDeterminant) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The determinant depends on the order. At order 1 it is stored even when the pivot is
    // rejected, as with -4 and 0, while a rejected pivot at order 2 leaves it unwritten. The last
    // two cases show that the tolerance applies to the pivot before its square root: the second
    // pivot is 3 - 1 = 2, which passes at 2.0 although sqrt(2) would not, and fails at 2.5.
    struct Case {
        const char* name;
        std::vector<double> a;
        double tol;
        int32_t result;
        double det; // UNSET: not written
    } cases[] = {
        {"second pivot -3", {1, 2, 2, 1}, 0.0, 1, UNSET},
        {"order 1", {9}, 0.0, 0, 9.0},
        {"order 1 negative", {-4}, 0.0, 1, -4.0},
        {"order 1 zero, tolerance 0", {0}, 0.0, 1, 0.0},
        {"zero pivot, tolerance 0", {1, 1, 1, 1}, 0.0, 1, UNSET},
        {"NaN pivot", {1, 0, 0, nan}, 0.0, 1, UNSET},
        {"pivot equal to the tolerance passes", {4, 2, 2, 3}, 2.0, 0, 8.0},
        {"pivot below the tolerance", {4, 2, 2, 3}, 2.5, 1, UNSET},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh state, since a determinant left by an earlier success would hide
        // whether this call wrote one.
        auto st = newState(c.tol);
        std::vector<double> a = c.a;
        const int64_t n = c.a.size() == 1 ? 1 : 2;
        EXPECT_EQ(cholFactorInPlace(st.get(), a.data(), n), c.result) << c.name;
        if (c.det == UNSET) EXPECT_EQ(st->linalg.detReal, UNSET) << c.name;
        else EXPECT_DOUBLE_EQ(st->linalg.detReal, c.det) << c.name;
    }
    auto st = newState();
    // A NaN never compares equal, so the determinant check of the table cannot be used here and
    // only the status is tested.
    double nanOnly[1] = {nan};
    EXPECT_EQ(cholFactorInPlace(st.get(), nanOnly, 1), 1);
}

TEST(CholFactorLapack, StatusAndDeterminantAlsoOnFailure) {
    auto st = newState();
    // The matrix is indefinite, with second pivot 1 - 4 = -3. Unlike cholFactorInPlace, this
    // kernel still writes the determinant and clears detComplex when it reports failure.
    std::vector<double> a = {1, 2, 2, 1};
    EXPECT_GT(cholFactorLapack(st.get(), a.data(), 2), 0);
    EXPECT_NE(st->linalg.detReal, UNSET);
    EXPECT_EQ(st->linalg.detComplex, 0);
}

TEST(CholKernels, RandomResidualsBothPaths) {
    for (int64_t n : {5, 12, 40}) {
        const std::vector<double> A = spdMatrix(n, uint32_t(n));
        std::vector<double> own = A, lap = A;
        auto st = newState();
        ASSERT_EQ(cholFactorInPlace(st.get(), own.data(), n), 0);
        // Saved now because the LAPACK call below writes its determinant to the same field. The
        // two are compared as a quotient, since their size grows quickly with n.
        const double detOwn = st->linalg.detReal;
        ASSERT_EQ(cholFactorLapack(st.get(), lap.data(), n), 0);
        EXPECT_NEAR(st->linalg.detReal / detOwn, 1.0, 1e-11) << n;
        // L L' = A from the lower triangle.
        double worst = 0.0, scale = 0.0;
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j <= i; ++j) {
                double s = 0;
                // The sum stops at k = j because L has zeros to the right of its diagonal. The
                // array does not: its upper triangle still holds elements of A, which must not
                // enter the product.
                for (int64_t k = 0; k <= j; ++k) s += own[i * n + k] * own[j * n + k];
                worst = std::max(worst, std::fabs(s - A[i * n + j]));
                scale = std::max(scale, std::fabs(A[i * n + j]));
                // The tolerance is relative to the largest element of A met so far, so scale has
                // to be updated before this comparison.
                EXPECT_NEAR(own[i * n + j], lap[i * n + j], 1e-12 * scale) << n;
            }
        EXPECT_LT(worst, 1e-12 * scale) << n;
        // Both inverses: A * inv = I.
        cholInverseFromFactor(own.data(), n);
        // The product with A below reads the full matrix, so the lower triangle must be mirrored
        // first. The same holds for the LAPACK inverse.
        matCopyLowerToUpper(own.data(), n);
        cholInverseLapack(lap.data(), n);
        matCopyLowerToUpper(lap.data(), n);
        const std::vector<double> I1 = referenceProduct(A, own, n, n, n), I2 = referenceProduct(A, lap, n, n, n);
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j) {
                EXPECT_NEAR(I1[i * n + j], i == j ? 1.0 : 0.0, 1e-12) << n;
                EXPECT_NEAR(I2[i * n + j], i == j ? 1.0 : 0.0, 1e-12) << n;
            }
    }
}

TEST(CholSolveFactored, OneAndManyRightHandSides) {
    auto st = newState();
    // The matrix is 4 and its factor 2, so each right-hand side is simply divided by 4: 8, 2, -4
    // become 2, 0.5, -1. Order 1 is solved without a work array.
    double a1[1] = {4}, b1[3] = {8, 2, -4};
    ASSERT_EQ(cholFactorInPlace(st.get(), a1, 1), 0);
    cholSolveFactored(a1, 1, b1, 3, nullptr);
    EXPECT_EQ(b1[0], 2.0);
    EXPECT_EQ(b1[2], -1.0);
    cholSolveFactored(a1, 1, b1, 0, nullptr); // nothing
    EXPECT_EQ(b1[0], 2.0);

    const int64_t n = 30, k = 3;
    const std::vector<double> A = spdMatrix(n, 7), X = randomMatrix(n, k, 8);
    // B holds the k right-hand sides as columns, stored by rows, and is overwritten with the
    // solution. Several right-hand sides are given a work array of n elements, while the single
    // one further down passes null.
    std::vector<double> B = referenceProduct(A, X, n, n, k), F = A, work(n);
    ASSERT_EQ(cholFactorInPlace(st.get(), F.data(), n), 0);
    cholSolveFactored(F.data(), n, B.data(), k, work.data());
    EXPECT_LT(maxAbsDiff(B, X), 1e-12);
    std::vector<double> x1(n);
    // Gathers the first column of X, whose elements lie k apart.
    for (int64_t i = 0; i < n; ++i) x1[i] = X[i * k];
    std::vector<double> b = referenceProduct(A, x1, n, n, 1);
    cholSolveFactored(F.data(), n, b.data(), 1, nullptr);
    EXPECT_LT(maxAbsDiff(b, x1), 1e-12);
}

} // namespace

namespace {

// Orders on both sides of the blocked path and of its block edges: the factor agrees with the
// dot-product loop's (the same matrix through LAPACK's dpotrf) to rounding, the strict upper
// triangle and the determinant as before, and a failing pivot inside a later block is found.
TEST(CholFactorInPlace, BlockedOrdersAgreeWithLapack) {
    for (int64_t n : {191, 192, 193, 256, 300}) {
        std::vector<double> s = spdMatrix(n, uint32_t(n));
        // Without the division every eigenvalue would be at least n, and for n = 300 the
        // determinant would exceed 300^300, about 1e743. The division brings the lower bound down
        // to 1.
        for (double& v : s) v /= double(n); // a determinant within the double range
        std::vector<double> own = s, lapack = s;
        auto st = newState();
        ASSERT_EQ(cholFactorInPlace(st.get(), own.data(), n), 0) << n;
        const double det = st->linalg.detReal;
        ASSERT_EQ(cholFactorLapack(st.get(), lapack.data(), n), 0) << n;
        double worst = 0.0;
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j) {
                if (j > i) {
                    ASSERT_EQ(own[i * n + j], s[i * n + j]) << "upper kept at n " << n;
                    continue;
                }
                worst = std::max(worst, std::fabs(own[i * n + j] - lapack[i * n + j]) / std::sqrt(double(n)));
            }
        EXPECT_LT(worst, 1e-12) << n;
        // A difference of logarithms measures the relative error of the determinant, whatever its
        // size.
        EXPECT_NEAR(std::log(det), std::log(st->linalg.detReal), 1e-9) << n;
    }
    const int64_t n = 300;
    std::vector<double> s = spdMatrix(n, 7);
    // Row and column 250 are written together, so the matrix stays symmetric while it becomes
    // singular.
    for (int64_t j = 0; j < n; ++j) s[250 * n + j] = s[j * n + 250] = s[249 * n + j]; // rows 249, 250 equal
    s[250 * n + 250] = s[249 * n + 249];
    // In exact arithmetic the pivot of row 250 is 0, but rounding can leave a tiny positive
    // remainder. A tolerance of 0 could let that through, so a small positive one is set.
    auto st = newState(1e-10);
    EXPECT_EQ(cholFactorInPlace(st.get(), s.data(), n), 1);
    EXPECT_EQ(st->linalg.detReal, UNSET);
}

} // namespace
