// The LU, inverse, determinant and Cholesky built-ins through their handlers: residuals on random
// matrices, the kernel each size takes, trap codes and the determinant left for detl.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cells.h"
#include "handlerfixture.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "linalg/solve/lahandlers.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

constexpr int32_t STACK_CELLS = 16;
const double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> randomValues(int64_t count, uint32_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(static_cast<size_t>(count));
    for (double& x : v) x = dist(gen);
    return v;
}

std::vector<double> product(const std::vector<double>& a, const std::vector<double>& b, int64_t m, int64_t k,
                            int64_t n) {
    // Row-order storage throughout: a is m x k, b is k x n and the result is m x n. Entries
    // accumulate, hence the zero start.
    std::vector<double> c(size_t(m * n), 0.0);
    for (int64_t i = 0; i < m; ++i)
        for (int64_t l = 0; l < k; ++l)
            for (int64_t j = 0; j < n; ++j) c[size_t(i * n + j)] += a[size_t(i * k + l)] * b[size_t(l * n + j)];
    return c;
}

std::vector<double> transposed(const std::vector<double>& a, int64_t m, int64_t n) {
    std::vector<double> t(size_t(m * n));
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < n; ++j) t[size_t(j * m + i)] = a[size_t(i * n + j)];
    return t;
}

// x' x + n I: symmetric positive definite.
std::vector<double> spd(int64_t n, uint32_t seed) {
    std::vector<double> x = randomValues(n * n, seed);
    // x'x has no negative eigenvalue, so adding n to the diagonal keeps every eigenvalue at n or
    // above. The trace of x'x is at most n*n, which bounds the condition number by n + 1 and makes
    // the 1e-12 tolerances reachable.
    std::vector<double> s = product(transposed(x, n, n), x, n, n, n);
    for (int64_t i = 0; i < n; ++i) s[size_t(i * n + i)] += double(n);
    return s;
}

double maxAbs(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

double relDiff(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> d(a.size());
    for (size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
    // The largest difference relative to the largest entry of b, so b is the reference and must
    // not be all zero.
    return maxAbs(d) / maxAbs(b);
}

std::vector<double> identity(int64_t n) {
    std::vector<double> e(size_t(n * n), 0.0);
    for (int64_t i = 0; i < n; ++i) e[size_t(i * n + i)] = 1.0;
    return e;
}

struct Linalg : HandlerFixture {
    // With the trap on, a numerical failure comes back as a coded NaN in the result cell; with it
    // off, the handler returns the negated error number.
    void trap(bool on) { st->trapFlags = on ? 1 : 0; }
    // The error code sits in the low word of a coded NaN. The all-ones value for an ordinary
    // number matches none of the codes expected below, so a missing code fails the comparison.
    uint32_t codeOf(int32_t r) { return isNanCoded(stack[r].value) ? dblLowWord(stack[r].value) : 0xffffffffu; }
};

TEST_F(Linalg, LuReproducesTheMatrix) {
    for (int64_t n : {1, 4, 17}) {
        const std::vector<double> x = randomValues(n * n, uint32_t(n));
        const int32_t r = call(intr_lu, {matCell(n, n, x)});
        // The handler returns the index of the last result. Results start at cell 2, so 3 means
        // that both L and U were left.
        ASSERT_EQ(r, 3) << n;
        const std::vector<double> L = words(2), U = words(3);
        // L comes back with its rows already permuted, so L * U gives x directly and no separate
        // permutation is applied.
        EXPECT_LT(relDiff(product(L, U, n, n, n), x), 1e-12) << n;
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < i; ++j) EXPECT_EQ(U[size_t(i * n + j)], 0.0);
    }
    // The zero in the first pivot position forces a row exchange. The exchange shows up in L as {0
    // 1, 1 0}, while U is the identity.
    ASSERT_EQ(call(intr_lu, {matCell(2, 2, {0, 1, 1, 0})}), 3);
    EXPECT_EQ(words(2), (std::vector<double>{0, 1, 1, 0}));
    EXPECT_EQ(words(3), (std::vector<double>{1, 0, 0, 1}));
}

TEST_F(Linalg, LuOfSingularMatrices) {
    // Elimination with 2 as the pivot leaves 2 - 0.5 * 4 = 0, an exact zero, so the real path must
    // refuse the matrix.
    EXPECT_EQ(call(intr_lu, {matCell(2, 2, {1, 2, 2, 4})}), -ERR_SINGULAR);
    ASSERT_EQ(call(intr_lu, {complexCell(2, 2, {1, 2, 2, 4}, {1, 2, 2, 4})}), 3) << "complex: INFO ignored";
    EXPECT_TRUE(valIsComplex(&stack[2]));
    EXPECT_EQ(call(intr_lu, {scalarCell(2)}), -ERR_INCORRECT_INPUT_INPUT_MUST);
    EXPECT_EQ(call(intr_lu, {matCell(1, 2, {1, 2})}), -ERR_MATRIX_NOT_SQUARE);
}

TEST_F(Linalg, InverseOnBothKernelsWithTheDeterminantSign) {
    for (int64_t n : {10, 11, 30}) {
        std::vector<double> x = randomValues(n * n, uint32_t(100 + n));
        // Swapping the first two rows of a matrix with a known determinant gives a negative one.
        std::vector<double> tri(size_t(n * n), 0.0);
        // An upper triangle with 2 along the diagonal has determinant 2^n whatever the random
        // entries above it are.
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = i; j < n; ++j) tri[size_t(i * n + j)] = i == j ? 2.0 : x[size_t(i * n + j)];
        for (int64_t j = 0; j < n; ++j) std::swap(tri[size_t(j)], tri[size_t(n + j)]);
        const int32_t r = call(intr_inv, {matCell(n, n, tri)});
        ASSERT_EQ(r, 2) << n;
        EXPECT_LT(relDiff(product(tri, words(r), n, n, n), identity(n)), 1e-12) << n;
        // One row exchange makes the determinant -2^n, for example -1024 at n = 10. Dividing by
        // the exact power of two turns the tolerance into a relative one, which matters at n = 30
        // where the value is about -1e9.
        EXPECT_NEAR(st->linalg.detReal / -std::ldexp(1.0, int(n)), 1.0, 1e-12) << n;
        EXPECT_EQ(st->linalg.detComplex, 0);
    }
}

TEST_F(Linalg, InverseOfSingularMatricesUnderTrap) {
    for (int64_t n : {2, 11}) {
        // All ones has rank 1, and elimination computes 1 - 1 = 0 without rounding, so the
        // singularity is detected exactly and not hidden by a tiny pivot.
        std::vector<double> x(size_t(n * n), 1.0);
        trap(false);
        EXPECT_EQ(call(intr_inv, {matCell(n, n, x)}), -ERR_SINGULAR) << n;
        trap(true);
        const int32_t r = call(intr_inv, {matCell(n, n, x)});
        ASSERT_EQ(r, 2);
        EXPECT_EQ(codeOf(r), 50u) << n;
    }
    trap(true);
    ASSERT_EQ(call(intr_inv, {complexCell(2, 2, {1, 1, 1, 1}, {0, 0, 0, 0})}), 2);
    EXPECT_EQ(codeOf(2), 50u);
}

TEST_F(Linalg, InverseOfAnArrayWithOneSingularPlane) {
    trap(true);
    // The result holds three dimension words followed by the data: the first plane {2 0, 0 4}
    // occupies w[3] to w[6] and the singular plane of ones starts at w[7].
    const int32_t r = call(intr_inv, {arrayCell({2, 2, 2}, {2, 0, 0, 4, 1, 1, 1, 1})});
    ASSERT_EQ(r, 2);
    const std::vector<double> w = words(r);
    EXPECT_EQ(w[3], 0.5);
    EXPECT_EQ(w[6], 0.25);
    // Only the first element of the failed plane carries the code; the good plane before it keeps
    // its inverse.
    EXPECT_EQ(dblLowWord(w[7]), 50u);
    EXPECT_TRUE(isNanCoded(w[7]));
    EXPECT_EQ(w[8], 1.0) << "the rest of the singular plane is left";
    // Without the trap one singular plane fails the whole call, even though the other could be
    // inverted.
    trap(false);
    EXPECT_EQ(call(intr_inv, {arrayCell({2, 2, 2}, {2, 0, 0, 4, 1, 1, 1, 1})}), -ERR_SINGULAR);
    EXPECT_EQ(call(intr_inv, {arrayCell({2, 2, 3}, std::vector<double>(12, 1.0))}),
              -ERR_TWO_TRAILING_DIMENSIONS_ARGUMENT);
}

TEST_F(Linalg, CholeskyFactorsReproduceTheMatrix) {
    for (int64_t n : {1, 5, 13, 40}) {
        const std::vector<double> a = spd(n, uint32_t(n));
        ASSERT_EQ(call(intr_chol, {matCell(n, n, a)}), 2) << n;
        const std::vector<double> R = words(2);
        EXPECT_LT(relDiff(product(transposed(R, n, n), R, n, n, n), a), 1e-12) << n;
        ASSERT_EQ(call(intr_invpd, {matCell(n, n, a)}), 2) << n;
        const std::vector<double> inv = n == 1 ? std::vector<double>{stack[2].value} : words(2);
        EXPECT_LT(relDiff(product(a, inv, n, n, n), identity(n)), 1e-12) << n;
        // Building the right-hand side as a * x makes x the known answer. solpd gets the matrix a
        // itself, whereas cholsol gets the factor R computed above, and both must return the same
        // x.
        const std::vector<double> x = randomValues(n * 3, 7);
        ASSERT_EQ(call(intr_solpd, {matCell(n, 3, product(a, x, n, n, 3)), matCell(n, n, a)}), 2) << n;
        EXPECT_LT(relDiff(words(2), x), 1e-12) << n;
        ASSERT_EQ(call(intr_cholsol, {matCell(n, 3, product(a, x, n, n, 3)), matCell(n, n, R)}), 2) << n;
        EXPECT_LT(relDiff(words(2), x), 1e-12) << n;
    }
}

TEST_F(Linalg, CholeskyFailuresAndTrapCodes) {
    // err is stored positive and negated in the comparison; code is the low word expected with the
    // trap on. The same numerical failure gives a different code for each built-in: 10 for chol,
    // 20 for invpd and 30 for solpd.
    struct Case {
        const char* name;
        MatBuiltin h;
        std::vector<double> a;
        int32_t err;
        uint32_t code;
    } cases[] = {
        {"chol second pivot", intr_chol, {1, 2, 2, 1}, ERR_NOT_PD, 10},
        {"chol NaN pivot", intr_chol, {1, 0, 0, NaN}, ERR_NOT_PD, 10},
        {"invpd own kernel, zero pivot", intr_invpd, {1, 1, 1, 1}, ERR_NOT_PD, 20},
        {"invpd NaN pivot", intr_invpd, {1, 0, 0, NaN}, ERR_NOT_PD, 20},
        {"invpd order 1, zero", intr_invpd, {0}, ERR_NOT_PD, 20},
        {"invpd order 1, NaN", intr_invpd, {NaN}, ERR_NOT_PD, 20},
    };
    for (const Case& c : cases) {
        // One value means order 1, four values mean order 2. For {1 2, 2 1} the second pivot is 1
        // - 2*2 = -3; for {1 1, 1 1} it is exactly 0.
        const int64_t n = c.a.size() == 1 ? 1 : 2;
        trap(false);
        EXPECT_EQ(call(c.h, {matCell(n, n, c.a)}), -c.err) << c.name;
        trap(true);
        ASSERT_EQ(call(c.h, {matCell(n, n, c.a)}), 2) << c.name;
        EXPECT_EQ(codeOf(2), c.code) << c.name;
    }
    // A 13x13 zero pivot fails through LAPACK's own test.
    std::vector<double> z = identity(13);
    z[0] = 0.0;
    trap(false);
    EXPECT_EQ(call(intr_invpd, {matCell(13, 13, z)}), -ERR_NOT_PD);
    trap(true);
    ASSERT_EQ(call(intr_solpd, {matCell(2, 1, {1, 1}), matCell(2, 2, {1, 2, 2, 1})}), 2);
    EXPECT_EQ(codeOf(2), 30u);
}

TEST_F(Linalg, SolpdReadsOnlyTheUpperTriangle) {
    // Upper triangle of {4 2, 99 3} defines {4 2, 2 3}.
    std::vector<double> a = {4, 2, 99, 3};
    for (bool owned : {true, false}) {
        ValueCell ac = owned ? matCell(2, 2, a) : viewCell(2, 2, a);
        // With the mirrored 2 the system is 4x + 2y = 8 and 2x + 3y = 7, so x = (24 - 14)/8 = 1.25
        // and y = (28 - 16)/8 = 1.5. Using the 99 would give other values.
        ASSERT_EQ(call(intr_solpd, {matCell(2, 1, {8, 7}), ac}), 2);
        const std::vector<double> x = words(2);
        EXPECT_NEAR(x[0], 1.25, 1e-15) << owned;
        EXPECT_NEAR(x[1], 1.5, 1e-15) << owned;
        EXPECT_EQ(a[2], 99.0);
    }
}

TEST_F(Linalg, ComplexCholeskyLeavesAComplexDeterminant) {
    // The matrix is {2 i, -i 2}, passed as four real parts and then four imaginary parts. The
    // result has the same layout, so w[4] and w[5] are the imaginary parts of the first row: 0 and
    // 1/sqrt(2).
    ASSERT_EQ(call(intr_chol, {complexCell(2, 2, {2, 0, 0, 2}, {0, 1, -1, 0})}), 2);
    const std::vector<double> w = words(2);
    EXPECT_NEAR(w[0], std::sqrt(2.0), 1e-15);
    EXPECT_EQ(w[2], 0.0);
    EXPECT_EQ(w[4], 0.0) << "zero imaginary part on the diagonal";
    EXPECT_NEAR(w[5], std::sqrt(0.5), 1e-15);
    EXPECT_EQ(st->linalg.detComplex, 1);
    // The determinant is 2*2 - i*(-i) = 3, which is real although the complex flag is set.
    EXPECT_NEAR(st->linalg.detReal, 3.0, 1e-14);
}

TEST_F(Linalg, DeterminantOfAnArrayLeavesTheState) {
    // 42 is a marker: the determinants of the planes go into the result only, and the stored value
    // must survive the call.
    st->linalg.detReal = 42.0;
    st->linalg.detComplex = 0;
    ASSERT_EQ(call(intr_det, {arrayCell({2, 2, 2}, {2, 0, 0, 4, 0, 1, 1, 0})}), 2);
    EXPECT_EQ(stack[2].rows, 1);
    // The leading 2 is the length of the one remaining dimension; then come the determinants 2*4 =
    // 8 and 0*0 - 1*1 = -1.
    EXPECT_EQ(words(2), (std::vector<double>{2, 8, -1}));
    EXPECT_EQ(st->linalg.detReal, 42.0);
}

} // namespace
