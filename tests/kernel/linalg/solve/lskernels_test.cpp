// Kernels of the solve, least-squares and product built-ins: Smith division, triangular and LU
// solves with a permuted lower factor, the Kronecker and horizontal direct products, the check
// of a stored LDL' pivot row and the QR triangular factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "values/valuecell.h"
#include "linalg/solve/ldlpivots.h"
#include "linalg/solve/qr.h"
#include "linalg/solve/trisolve.h"
#include "operators/kronecker.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> randomMatrix(int64_t r, int64_t c, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> m(size_t(r * c));
    for (double& v : m) v = u(gen);
    return m;
}

double maxAbs(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

TEST(SmithDivision, Table) {
    struct Case {
        double a, b, c, d, re, im;
    } cases[] = {
        {1, 1, 0, 2, 0.5, -0.5}, // |d| > |c|
        {4, 2, 2, 0, 2, 1},      // real divisor
        {1, 0, 1, 1, 0.5, -0.5},
        {3e300, 4e300, 1e300, 1e300, 3.5, 0.5}, // no overflow in c*c + d*d
    };
    for (const Case& k : cases) {
        double re = 0, im = 0;
        complexDivSmith(&re, &im, k.a, k.b, k.c, k.d);
        EXPECT_DOUBLE_EQ(re, k.re) << k.a << "," << k.b;
        EXPECT_DOUBLE_EQ(im, k.im) << k.a << "," << k.b;
    }
}

TEST(TriangularSolve, SmallCasesAndTriangleOnly) {
    // The unused triangle holds values that must not be read.
    double l[] = {2, 99, 1, 3};
    double b[] = {2, 5};
    triSolveLower(b, l, 2, 1, false, false);
    EXPECT_DOUBLE_EQ(b[0], 1.0);
    EXPECT_DOUBLE_EQ(b[1], 4.0 / 3.0);
    double u[] = {1, 2, 99, 3};
    double c[] = {5, 6};
    triSolveUpper(c, u, 2, 1, false, false);
    EXPECT_DOUBLE_EQ(c[0], 1.0);
    EXPECT_DOUBLE_EQ(c[1], 2.0);
}

TEST(TriangularSolve, ComplexRightHandSideWithRealMatrixSolvesBothParts) {
    double l[] = {2, 0, 1, 3};
    double b[] = {2, 5, 4, 10}; // real parts, then imaginary parts = 2 * real
    triSolveLower(b, l, 2, 1, true, false);
    EXPECT_DOUBLE_EQ(b[0], 1.0);
    EXPECT_DOUBLE_EQ(b[1], 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(b[2], 2.0);
    EXPECT_DOUBLE_EQ(b[3], 8.0 / 3.0);
}

TEST(TriangularSolve, ComplexMatrixReproducesRightHandSide) {
    // l = [[1+i, 0], [2, 1-i]], x = [1; i]: b = l x = [1+i; 2 + (1-i)i] = [1+i; 3+i].
    double l[] = {1, 0, 2, 1, 1, 0, 0, -1};
    double b[] = {1, 3, 1, 1};
    triSolveLower(b, l, 2, 1, true, true);
    EXPECT_NEAR(b[0], 1.0, 1e-15);
    EXPECT_NEAR(b[1], 0.0, 1e-15);
    EXPECT_NEAR(b[2], 0.0, 1e-15);
    EXPECT_NEAR(b[3], 1.0, 1e-15);
}

TEST(TriangularSolve, ZeroDiagonalGivesNonFiniteValues) {
    double l[] = {0, 0, 1, 1};
    double b[] = {1, 1};
    triSolveLower(b, l, 2, 1, false, false);
    EXPECT_FALSE(std::isfinite(b[0]));
    EXPECT_FALSE(std::isfinite(b[1]));
}

TEST(LusolRowOrder, PermutedLowerFactor) {
    // [[0,1],[1,0]] * [[2,0],[1,3]]: the row whose last nonzero is in column 0 comes first.
    double l[] = {1, 3, 2, 0};
    int64_t pairs[4];
    ASSERT_EQ(lusolRowOrder(pairs, l, 2), LUSOL_ORDER_OK);
    EXPECT_EQ(pairs[0], 1);
    EXPECT_EQ(pairs[1], 0);
}

TEST(LusolRowOrder, NaNCountsAsNonzeroAndZeroRowIsRefused) {
    double withNaN[] = {1, NaN, 2, 0};
    int64_t pairs[4];
    ASSERT_EQ(lusolRowOrder(pairs, withNaN, 2), LUSOL_ORDER_OK);
    EXPECT_EQ(pairs[0], 1);
    EXPECT_EQ(pairs[1], 0);
    double zeroRow[] = {1, 0, 0, 0};
    EXPECT_EQ(lusolRowOrder(pairs, zeroRow, 2), LUSOL_ZERO_ROW);
}

// P A = L U with L unit lower and U upper built from random numbers; the solve with the rows of
// the permuted L = P' L and b reordered must give x with A x = b.
TEST(LusolSolve, RandomPermutedFactorsSolveEveryColumn) {
    const int64_t n = 7, k = 3;
    std::vector<double> L = randomMatrix(n, n, 1), U = randomMatrix(n, n, 2), X = randomMatrix(n, k, 3);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            if (j > i) L[size_t(i * n + j)] = 0;
            if (j == i) L[size_t(i * n + j)] = 1;
            if (j < i) U[size_t(i * n + j)] = 0;
            if (j == i) U[size_t(i * n + j)] += 3; // well conditioned
        }
    const int64_t perm[n] = {3, 0, 6, 1, 5, 2, 4}; // row i of the permuted factor is row perm[i] of L
    std::vector<double> Lp(size_t(n * n));
    for (int64_t i = 0; i < n; ++i)
        std::memcpy(&Lp[size_t(i * n)], &L[size_t(perm[i] * n)], size_t(n) * sizeof(double));
    // b = (P' L) U x
    std::vector<double> UX(size_t(n * k), 0.0), B(size_t(n * k), 0.0);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < k; ++j)
            for (int64_t m = 0; m < n; ++m) UX[size_t(i * k + j)] += U[size_t(i * n + m)] * X[size_t(m * k + j)];
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < k; ++j)
            for (int64_t m = 0; m < n; ++m) B[size_t(i * k + j)] += Lp[size_t(i * n + m)] * UX[size_t(m * k + j)];
    std::vector<int64_t> pairs(size_t(2 * n));
    ASSERT_EQ(lusolRowOrder(pairs.data(), Lp.data(), n), LUSOL_ORDER_OK);
    std::vector<double> Bo(size_t(n * k));
    for (int64_t i = 0; i < n; ++i)
        std::memcpy(&Bo[size_t(i * k)], &B[size_t(pairs[size_t(i)] * k)], size_t(k) * sizeof(double));
    lusolSolve(Bo.data(), Lp.data(), U.data(), n, k, false, false, false, pairs.data());
    for (size_t i = 0; i < Bo.size(); ++i) EXPECT_NEAR(Bo[i], X[i], 1e-12) << i;
}

TEST(Products, KroneckerShapes) {
    struct Case {
        int64_t rx, cx, ry, cy;
    } cases[] = {{1, 2, 2, 1}, {2, 1, 1, 2}, {3, 1, 2, 3}, {2, 3, 4, 1}, {3, 2, 2, 4}, {1, 1, 2, 2}, {2, 2, 1, 1}};
    for (const Case& k : cases) {
        std::vector<double> X = randomMatrix(k.rx, k.cx, 4), Y = randomMatrix(k.ry, k.cy, 5);
        ValueCell x{}, y{};
        valSetMatrix(&x, X.data(), k.rx, k.cx);
        valSetMatrix(&y, Y.data(), k.ry, k.cy);
        std::vector<double> out(size_t(k.rx * k.ry * k.cx * k.cy), NaN);
        kronKernel(&x, &y, out.data());
        const int64_t w = k.cx * k.cy;
        for (int64_t r = 0; r < k.rx; ++r)
            for (int64_t j = 0; j < k.ry; ++j)
                for (int64_t c = 0; c < k.cx; ++c)
                    for (int64_t l = 0; l < k.cy; ++l)
                        ASSERT_EQ(out[size_t((r * k.ry + j) * w + c * k.cy + l)],
                                  X[size_t(r * k.cx + c)] * Y[size_t(j * k.cy + l)])
                            << k.rx << "x" << k.cx << " kron " << k.ry << "x" << k.cy;
    }
    double a[] = {1, 2}, b[] = {1, 10}, out[4];
    ValueCell x{}, y{};
    valSetMatrix(&x, a, 1, 2);
    valSetMatrix(&y, b, 2, 1);
    kronKernel(&x, &y, out);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{1, 2, 10, 20}));
}

TEST(Products, HorizontalDirect) {
    double x[] = {1, 2}, y[] = {3, 4, 5, 6}, out[4];
    hdpKernel(x, 2, 1, y, 2, out); // [[1], [2]] *~ [[3, 4], [5, 6]]
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{3, 4, 10, 12}));
    double r1[] = {1, 2}, r2[] = {3, 4};
    hdpKernel(r1, 1, 2, r2, 2, out);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{3, 4, 6, 8}));
}

TEST(LdlPivots, StoredRowChecks) {
    struct Case {
        std::vector<double> row;
        bool ok;
    } cases[] = {
        {{1, 2, 3}, true},
        {{3, 2, 3}, true},
        {{-2, -2, 3}, true},   // a 2x2 block on rows 1 and 2
        {{1, -3, -3}, true},
        {{0, 2, 3}, false},    // below 1
        {{4, 2, 3}, false},    // beyond n
        {{-2, 2, 3}, false},   // a pair whose second entry differs
        {{1, 2, -3}, false},   // a pair that runs past the last row
        {{-1, -1, -1}, false}, // the third entry opens a pair of its own
        {{NaN, 2, 3}, false},
        {{1e300, 2, 3}, false},
        {{1.5, 2, 3}, true}, // truncated, as a double-to-integer conversion does
    };
    for (const Case& k : cases) {
        lk_int ipiv[3];
        EXPECT_EQ(ldlPivotsFromRow(k.row.data(), 3, ipiv), k.ok) << k.row[0] << " " << k.row[1] << " " << k.row[2];
    }
}

TEST(LdlPivots, PairEnds) {
    const lk_int ipiv[] = {-2, -2, 3, -5, -5, -5, -5};
    lk_int closes[7];
    ldlPairEnds(ipiv, 7, closes);
    EXPECT_EQ(std::vector<lk_int>(closes, closes + 7), (std::vector<lk_int>{0, 1, 0, 0, 1, 0, 1}));
}

// R'R = A'A for A = Q R with orthogonal Q, at about 1e-12 relative; zeros below the diagonal.
TEST(QrFactor, TriangularFactorOfRandomMatrices) {
    struct Case {
        int64_t r, c;
    } cases[] = {{8, 5}, {5, 5}, {3, 6}};
    for (const Case& k : cases) {
        std::vector<double> A = randomMatrix(k.r, k.c, 6), R = A;
        ASSERT_EQ(qrFactorUpper(k.r, k.c, R.data()), 0);
        const int64_t m = std::min(k.r, k.c);
        for (int64_t i = 0; i < m; ++i)
            for (int64_t j = 0; j < std::min(i, k.c); ++j) EXPECT_EQ(R[size_t(i * k.c + j)], 0.0);
        std::vector<double> diff(size_t(k.c * k.c));
        for (int64_t i = 0; i < k.c; ++i)
            for (int64_t j = 0; j < k.c; ++j) {
                double ata = 0, rtr = 0;
                for (int64_t t = 0; t < k.r; ++t) ata += A[size_t(t * k.c + i)] * A[size_t(t * k.c + j)];
                for (int64_t t = 0; t < m; ++t) rtr += R[size_t(t * k.c + i)] * R[size_t(t * k.c + j)];
                diff[size_t(i * k.c + j)] = ata - rtr;
            }
        EXPECT_LT(maxAbs(diff), 1e-12 * double(k.r)) << k.r << "x" << k.c;
    }
}

} // namespace
