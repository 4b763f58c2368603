// Real LU kernels: Crout, the LINPACK determinant, the own blocked inverse and solve, the LAPACK forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "values/valuecell.h"
#include "state/execstate.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dense/reallu.h"
#include "testmatrices.h"

namespace {

// Checks several ways of factoring a real square matrix against known values and against each
// other: a Crout factorization, a determinant, a blocked inverse and solve, and counterparts built
// on LAPACK. The kernels overwrite their input, so tests keep the original matrix and work on
// copies. Some kernels return the determinant through a pointer, others leave it in the linalg
// part of an ExecState, which newState prepares with recognizable values. Storage order matters
// throughout: croutFactor and the LAPACK solve take columns, the blocked kernels rows.
constexpr double UNSET = -12345.0; // what a caller stores before a determinant

// detComplex starts at 1 so that a test can see a kernel reset it to 0.
std::unique_ptr<ExecState> newState(double croutTol) {
    auto st = std::make_unique<ExecState>();
    st->linalg.croutTol = croutTol;
    st->linalg.detReal = UNSET;
    st->linalg.detComplex = 1;
    return st;
}

// a is taken by value because the kernel works in the array it is given. When a pivot is refused
// the result is UNSET, not 0.
double determinantOf(std::vector<double> a, int64_t n, double tol = 0.0) {
    auto st = newState(tol);
    std::vector<double> work(n);
    std::vector<int64_t> piv(n);
    matLuDeterminant(st.get(), a.data(), work.data(), piv.data(), n);
    return st->linalg.detReal;
}

std::vector<double> diagonal(int64_t n, double d) {
    std::vector<double> a(n * n, 0.0);
    for (int64_t i = 0; i < n; ++i) a[i * n + i] = d;
    return a;
}

// A random matrix made safely nonsingular by its diagonal.
std::vector<double> wellConditioned(int64_t n, uint32_t seed) {
    auto a = randomMatrix(n, n, seed);
    for (int64_t i = 0; i < n; ++i) a[i * n + i] += double(n);
    return a;
}

// Largest absolute entry of A * inv - I, so a limit on it holds for every entry.
double distanceFromIdentity(const std::vector<double>& a, const std::vector<double>& inv, int64_t n) {
    auto p = referenceProduct(a, inv, n, n, n);
    double d = 0;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) d = std::fmax(d, std::fabs(p[i * n + j] - (i == j ? 1.0 : 0.0)));
    return d;
}

} // namespace

TEST(CroutFactor, TwoByTwoWithAndWithoutPivoting) {
    for (int32_t pivoting : {1, 0}) {
        // With pivoting the pivots are 3 and 2 - 4/3 = 2/3, and one exchange makes the determinant
        // -2. Without it they are 1 and 4 - 3 * 2 = -2. Both paths give the same value.
        double a[4] = {1, 3, 2, 4}; // [[1, 2], [3, 4]] in column order
        int64_t perm[2];
        double det = 0;
        int32_t cplx = 7;
        ASSERT_EQ(croutFactor(a, perm, 2, pivoting, &det, &cplx, 1e-14), 0);
        EXPECT_DOUBLE_EQ(det, -2.0);
        EXPECT_EQ(cplx, 0);
        // perm counts from 0 here, unlike the pivots of the LAPACK solve below.
        EXPECT_EQ(perm[0], pivoting ? 1 : 0) << "with pivoting row 2 comes first";
        EXPECT_EQ(perm[1], pivoting ? 0 : 1);
    }
}

TEST(CroutFactor, OrderOne) {
    int64_t perm[1] = {9};
    double det = 1;
    int32_t cplx = 1;
    double zero[1] = {0.0};
    EXPECT_EQ(croutFactor(zero, perm, 1, 1, &det, &cplx, 1e-14), 0) << "no tolerance test at order 1";
    EXPECT_EQ(det, 0.0);
    EXPECT_EQ(perm[0], 0);
    double missing[1] = {missingValue()};
    // The missing value is refused with its own code, while a plain zero or an infinity passes at
    // this order.
    EXPECT_EQ(croutFactor(missing, perm, 1, 1, &det, &cplx, 1e-14), LU_BAD_ELEMENT);
    double inf[1] = {std::numeric_limits<double>::infinity()};
    EXPECT_EQ(croutFactor(inf, perm, 1, 1, &det, &cplx, 1e-14), 0) << "infinity is not a NaN";
}

TEST(CroutFactor, PivotEqualToToleranceWhereDeterminantRefuses) {
    // Pivots 2 and 1 with a tolerance of 1: Crout refuses only below it, the determinant at it.
    std::vector<double> a = {2, 0, 0, 1};
    int64_t perm[2];
    double det;
    int32_t cplx;
    std::vector<double> c = a;
    EXPECT_EQ(croutFactor(c.data(), perm, 2, 1, &det, &cplx, 1.0), 0);
    EXPECT_DOUBLE_EQ(det, 2.0);
    EXPECT_EQ(determinantOf(a, 2, 1.0), UNSET);
    // The first call has overwritten c with its factors, so it is refilled before the second
    // tolerance is tried.
    c = a;
    EXPECT_EQ(croutFactor(c.data(), perm, 2, 1, &det, &cplx, 1.5), LU_SINGULAR);
    // On LU_SINGULAR det does not hold a determinant: it carries the pivot that fell below the
    // tolerance, here 1 against 1.5. Test the return code before using it.
    EXPECT_EQ(det, 1.0) << "the failing pivot's magnitude";
}

TEST(CroutFactor, FactorsReproduceTheMatrix) {
    const int64_t n = 9;
    auto a = wellConditioned(n, 21);
    std::vector<double> c = a;
    matTransposeSquareInPlace(c.data(), n); // column order
    std::vector<int64_t> perm(n);
    double det;
    int32_t cplx;
    ASSERT_EQ(croutFactor(c.data(), perm.data(), n, 1, &det, &cplx, 1e-14), 0);
    // Row perm[k] of the array holds row k of L (columns <= k) and of U (unit diagonal, columns > k).
    for (int64_t k = 0; k < n; ++k)
        for (int64_t j = 0; j < n; ++j) {
            double s = 0;
            // L ends at column k and U starts at its diagonal, so terms with i above min(k, j) are
            // zero. The array holds other data at those places, which must not enter the sum.
            for (int64_t i = 0; i <= std::min(k, j); ++i) {
                double l = c[i * n + perm[k]];
                double u = (i == j) ? 1.0 : c[j * n + perm[i]];
                s += l * u;
            }
            // Row k of L * U equals row perm[k] of the original matrix, not row k.
            EXPECT_NEAR(s, a[perm[k] * n + j], 1e-12);
        }
    EXPECT_NEAR(det, determinantOf(a, n), 1e-9 * std::fabs(det));
}

TEST(MatLuDeterminant, KnownValues) {
    struct Case {
        const char* what;
        std::vector<double> a;
        int64_t n;
        double det;
    } cases[] = {
        {"order 1", {-3.5}, 1, -3.5},
        {"tridiagonal 2,-1", {2, -1, 0, -1, 2, -1, 0, -1, 2}, 3, 4.0},
        {"general 3x3", {6, 1, 1, 4, -2, 5, 2, 8, 7}, 3, -306.0},
        {"row exchange", {0, 1, 1, 0}, 2, -1.0},
        {"-10 on the diagonal", diagonal(3, -10.0), 3, -1000.0},
        {"10 on 400 diagonals overflows", diagonal(400, 10.0), 400, std::numeric_limits<double>::infinity()},
        {"0.1 on 400 diagonals underflows", diagonal(400, 0.1), 400, 0.0},
    };
    for (const Case& c : cases) {
        double d = determinantOf(c.a, c.n, 1e-14);
        // Infinity is compared exactly, because the difference of two infinities is NaN and a
        // tolerance scaled by it would be infinite.
        if (std::isinf(c.det))
            EXPECT_EQ(d, c.det) << c.what;
        else
            EXPECT_NEAR(d, c.det, 1e-12 * std::fmax(1.0, std::fabs(c.det))) << c.what;
    }
    // The second row is twice the first, so the second pivot is 0 and detReal is never written.
    EXPECT_EQ(determinantOf({1, 2, 2, 4}, 2, 1e-14), UNSET) << "singular: the caller's value stays";
}

TEST(MatLuDeterminant, MarksTheDeterminantReal) {
    auto st = newState(1e-14);
    std::vector<double> a = {1, 2, 3, 4}, work(2);
    std::vector<int64_t> piv(2);
    matLuDeterminant(st.get(), a.data(), work.data(), piv.data(), 2);
    EXPECT_DOUBLE_EQ(st->linalg.detReal, -2.0);
    EXPECT_EQ(st->linalg.detComplex, 0);
}

TEST(MatLuInverseBlocked, InvertsAcrossBlockSizes) {
    // Orders around the block size 16: well below it, exactly one block, a last block of one
    // column (17), and 40 = 16 + 16 + 8.
    for (int64_t n : {1, 2, 16, 17, 40}) {
        auto a = wellConditioned(n, uint32_t(30 + n));
        std::vector<double> inv = a;
        std::vector<int64_t> piv(n);
        double det = 0;
        ASSERT_EQ(matLuInverseBlocked(inv.data(), n, piv.data(), 16, &det), 0) << n;
        EXPECT_LT(distanceFromIdentity(a, inv, n), 1e-12) << n;
        EXPECT_NEAR(det, determinantOf(a, n), 1e-10 * std::fabs(det)) << n;
        // The same through the math kit.
        auto st = newState(1e-14);
        std::vector<double> lap = a;
        double* block = lap.data(); // small orders run directly on the caller's block
        // No transpose is needed although LAPACK works on columns: the inverse of A' is the
        // transpose of A's inverse, so the result lands in the same layout. The determinant is the
        // same for both.
        ASSERT_EQ(matInverseLapack(st.get(), &block, n), 0);
        EXPECT_LT(maxAbsDiff(lap, inv), 1e-12) << n;
        EXPECT_NEAR(st->linalg.detReal, det, 1e-10 * std::fabs(det)) << n;
    }
    double one[1] = {4.0};
    int64_t piv[1];
    // The determinant is optional; a null pointer skips it.
    ASSERT_EQ(matLuInverseBlocked(one, 1, piv, 16, nullptr), 0);
    EXPECT_EQ(one[0], 0.25);
}

TEST(MatLuInverseBlocked, ExchangeMatrixSignAgreesWithLapack) {
    std::vector<double> a = {0, 1, 1, 0};
    int64_t piv[2];
    double det = 0;
    ASSERT_EQ(matLuInverseBlocked(a.data(), 2, piv, 16, &det), 0);
    // The single row exchange is the only source of the sign, so a lost exchange count would give
    // +1 here.
    EXPECT_EQ(det, -1.0);
    auto st = newState(1e-14);
    std::vector<double> b = {0, 1, 1, 0};
    double* block = b.data();
    ASSERT_EQ(matInverseLapack(st.get(), &block, 2), 0);
    EXPECT_EQ(st->linalg.detReal, -1.0);
    // The matrix is its own inverse, and with entries of 0 and 1 no rounding occurs, so the
    // results can be compared exactly.
    EXPECT_EQ(a, b);
}

TEST(MatLuInverseBlocked, ExactZeroPivotIsSingular) {
    std::vector<double> a = {1, 2, 2, 4};
    int64_t piv[2];
    double det = 5;
    EXPECT_EQ(matLuInverseBlocked(a.data(), 2, piv, 16, &det), LU_SINGULAR);
    // This kernel sets det to 0 for a singular matrix, whereas matLuDeterminant leaves the
    // caller's value alone.
    EXPECT_EQ(det, 0.0);
    auto st = newState(1e-14);
    std::vector<double> b = {1, 2, 2, 4};
    double* block = b.data();
    // LAPACK reports a zero pivot by a positive number, so any value above 0 counts as singular.
    EXPECT_GT(matInverseLapack(st.get(), &block, 2), 0);
}

TEST(MatLuSolve, BlockedAndLapackSolveTheRowOrderSystem) {
    // A x = b with x = (1, 2, 3).
    std::vector<double> a = {2, 1, 1, 1, 3, 2, 1, 0, 0}, b = {7, 13, 1};
    // Both arguments are overwritten, f by the factors and x by the solution, so each solve starts
    // from fresh copies.
    std::vector<double> f = a, x = b;
    int64_t piv[3];
    ASSERT_EQ(matLuSolveBlocked(f.data(), x.data(), 3, piv, 16), 0);
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], 2.0, 1e-14);
    EXPECT_NEAR(x[2], 3.0, 1e-14);
    f = a;
    // A solve, unlike an inverse, cannot skip this step: A' x = b has a different solution.
    matTransposeSquareInPlace(f.data(), 3); // the LAPACK form takes column order
    x = b;
    ASSERT_EQ(matSolveLapack(f.data(), x.data(), 3, piv), 0);
    EXPECT_NEAR(x[2], 3.0, 1e-14);
    EXPECT_GE(piv[0], 1) << "pivots of the math kit are 1-based";

    // 37 = 16 + 16 + 5 takes the solve through several blocks and a short last one, which order 3
    // cannot do.
    const int64_t n = 37;
    auto m = wellConditioned(n, 40);
    auto xs = randomMatrix(n, 1, 41);
    auto rhs = referenceProduct(m, xs, n, n, 1);
    std::vector<int64_t> p(n);
    f = m;
    x = rhs;
    ASSERT_EQ(matLuSolveBlocked(f.data(), x.data(), n, p.data(), 16), 0);
    EXPECT_LT(maxAbsDiff(x, xs), 1e-13);
}

TEST(MatLuSolve, ZeroPivotLeavesRightHandSide) {
    std::vector<double> a = {1, 1, 1, 1}, b = {3, 4};
    int64_t piv[2];
    EXPECT_EQ(matLuSolveBlocked(a.data(), b.data(), 2, piv, 16), LU_SINGULAR);
    // The second pivot is exactly 1 - 1 = 0. b must come back unchanged, so a caller can still use
    // its right-hand side after the failure.
    EXPECT_EQ(b, (std::vector<double>{3, 4}));
}
