// Tests of the conjugate and biconjugate gradient solvers: convergence, the iteration limit,
// stagnation, breakdowns and the statuses of bad arguments.
#include <gtest/gtest.h>

#include <cmath>

#include "sparselib/sparseiter.h"
#include "sparsetesthelp.h"

namespace {

using Solver = SparseStatus (*)(SparseMatrix*, double*, double, int32_t);

// Fits the complex solver, which takes no iteration limit, to the Solver signature so that
// BadArguments can run it in the same loop as the real solvers; the fourth argument is dropped.
SparseStatus complexAsReal(SparseMatrix* a, double* b, double tol, int32_t) {
    return sparseBiCgSolveComplex(a, b, tol);
}

// Tridiagonal [-1, 4, -1]: symmetric positive definite.
std::vector<Entry> tridiagonal(uint64_t n) {
    std::vector<Entry> e;
    // Gives 3n - 2 entries, 7 for n = 3. The test i + 1 < n keeps the off-diagonal pair of the
    // last row inside the matrix.
    for (uint64_t i = 0; i < n; ++i) {
        e.push_back({i, i, 4});
        if (i + 1 < n) {
            e.push_back({i, i + 1, -1});
            e.push_back({i + 1, i, -1});
        }
    }
    return e;
}

// Forms b = A x from the dense image, so the expected data does not rest on the sparse products
// under test. Both loops run to a->rows, so A has to be square and x has to hold that many values.
std::vector<double> times(SparseMatrix* a, const std::vector<double>& x) {
    const auto d = denseOf(a);
    const uint64_t n = a->rows;
    std::vector<double> b(n, 0.0);
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t j = 0; j < n; ++j) b[i] += d[i * n + j] * x[j];
    return b;
}

TEST(SparseIter, ZeroRightHandSideGivesZeroAtOnce) {
    auto a = makeReal(3, 3, tridiagonal(3));
    for (Solver s : {sparseCgSolve, sparseBiCgSolve}) {
        // The comparison below uses ==, for which -0.0 equals 0, so either sign of zero in the
        // result passes.
        std::vector<double> b = {0, -0.0, 0};
        ASSERT_EQ(s(a.get(), b.data(), 1e-12, 0), 0);
        EXPECT_EQ(b, (std::vector<double>{0, 0, 0}));
    }
    auto c = makeComplex(2, 2, {{0, 0, 1, 1}, {1, 1, 2, 0}});
    // A complex vector of order 2 takes four doubles: the two real parts, then the two imaginary
    // parts.
    std::vector<double> v(4, 0.0);
    EXPECT_EQ(sparseBiCgSolveComplex(c.get(), v.data(), 1e-12), 0);
}

TEST(SparseIter, IdentitySolvesInOneUpdate) {
    auto id = makeReal(3, 3, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}});
    for (Solver s : {sparseCgSolve, sparseBiCgSolve}) {
        std::vector<double> b = {1, -2, 3};
        ASSERT_EQ(s(id.get(), b.data(), 0.0, 0), 0); // maxit 0 still tests the first update
        EXPECT_EQ(b, (std::vector<double>{1, -2, 3}));
    }
}

TEST(SparseIter, ConvergesToTheSolution) {
    const uint64_t n = 20;
    std::vector<double> x(n);
    for (uint64_t i = 0; i < n; ++i) x[i] = double(i % 4) - 1.5;
    auto spd = makeReal(n, n, tridiagonal(n));
    // The same matrix held as its upper half: the products must use the whole matrix.
    std::vector<Entry> upper;
    for (const Entry& e : tridiagonal(n))
        if (e.c >= e.r) upper.push_back(e);
    auto sym = makeReal(n, n, upper, SPARSE_PROP_SYMMETRIC);
    auto nonsym = makeReal(n, n, [&] {
        auto e = tridiagonal(n);
        // The extra diagonal lies on the upper side only, which breaks the symmetry. The 4 on the
        // diagonal still exceeds 1 + 1 + 0.5, so the matrix stays strictly diagonally dominant and
        // therefore nonsingular.
        for (uint64_t i = 0; i + 2 < n; ++i) e.push_back({i, i + 2, 0.5});
        return e;
    }());
    // The matrix pointers are borrowed from spd, sym and nonsym, which own the matrices until the
    // test ends.
    struct Case {
        const char* name;
        Solver solve;
        SparseMatrix* a;
    } cases[] = {{"cg", sparseCgSolve, spd.get()},
                 {"cg symmetric class", sparseCgSolve, sym.get()},
                 {"bicg", sparseBiCgSolve, nonsym.get()},
                 {"bicg symmetric class", sparseBiCgSolve, sym.get()}};
    for (const Case& c : cases) {
        // A successful solve overwrites b with the solution, so each case needs a right-hand side
        // of its own, made from its own matrix.
        auto b = times(c.a, x);
        ASSERT_EQ(c.solve(c.a, b.data(), 1e-12, 100), 0) << c.name;
        for (uint64_t i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-10) << c.name << " " << i;
    }
}

TEST(SparseIter, ComplexBiCgConverges) {
    // Neither symmetric nor Hermitian: 1 at (0, 1) faces i at (1, 0), and 1 - i at (1, 2) has no
    // partner at (2, 1). The products with A and with its transpose therefore differ.
    auto a = makeComplex(3, 3, {{0, 0, 4, 1}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 1, 5, 0}, {1, 2, 1, -1}, {2, 2, 6, 2}});
    const std::vector<double> xr = {1, -1, 2}, xi = {0.5, 0, -1};
    const auto d = denseOf(a.get());
    std::vector<double> v(6, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The dense image holds the nine real parts in row order and then the nine imaginary
            // parts, hence the offset 9.
            const double ar = d[size_t(i * 3 + j)], ai = d[size_t(9 + i * 3 + j)];
            // Row 0 gives (4 + i)(1 + 0.5i) + 1 * (-1) = 2.5 + 3i, so v[0] = 2.5 and v[3] = 3.
            v[size_t(i)] += ar * xr[size_t(j)] - ai * xi[size_t(j)];
            v[size_t(3 + i)] += ar * xi[size_t(j)] + ai * xr[size_t(j)];
        }
    ASSERT_EQ(sparseBiCgSolveComplex(a.get(), v.data(), 1e-12), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[size_t(i)], xr[size_t(i)], 1e-10);
        EXPECT_NEAR(v[size_t(3 + i)], xi[size_t(i)], 1e-10);
    }
}

TEST(SparseIter, IterationLimitLeavesTheRightHandSide) {
    auto a = makeReal(6, 6, tridiagonal(6));
    const std::vector<double> rhs = {1, 2, 3, 4, 5, 6};
    for (Solver s : {sparseCgSolve, sparseBiCgSolve}) {
        auto b = rhs;
        // With maxit 0 conjugate gradients test two updates and biconjugate gradients one, too few
        // for this system of order 6 at 1e-14.
        EXPECT_EQ(s(a.get(), b.data(), 1e-14, 0), SPARSE_ITER_LIMIT);
        // A caller can go on to another solver after a failure, because b still holds the
        // right-hand side and not a partial solution.
        EXPECT_EQ(b, rhs);
    }
}

TEST(SparseIter, StagnationAndBreakdownAreReported) {
    // Singular A: the first update leaves r~ orthogonal to r, so the next step is zero and r stays.
    auto a = makeReal(3, 3, {{0, 0, -1}, {0, 1, -1}, {0, 2, -1}, {1, 0, -1}, {1, 1, 1}, {1, 2, -1},
                             {2, 0, -1}, {2, 1, 2}, {2, 2, -1}});
    // Traced with r = r~ = (1, 1, 0): A p = (-2, 0, 1) and the step is 2 / -2 = -1, which gives r
    // = (-1, 1, 1) and r~ = (-1, 1, -2). Their product is 1 + 1 - 2 = 0.
    std::vector<double> b = {1, 1, 0};
    EXPECT_EQ(sparseBiCgSolve(a.get(), b.data(), 1e-12, 100), SPARSE_ITER_STAGNATED);
    EXPECT_EQ(b, (std::vector<double>{1, 1, 0}));
    // r~ becomes zero: the next quotient is 0/0, which must not pass as a NaN solution.
    auto lower = makeReal(2, 2, {{0, 0, 1}, {1, 0, 1}, {1, 1, 2}});
    // The first step is 1 / 1 = 1 and gives r = (0, -1), while the transposed product (1, 0) takes
    // r~ to (0, 0). The matrix has determinant 2, so the status has to be stagnation and not
    // singularity.
    std::vector<double> c = {1, 0};
    EXPECT_EQ(sparseBiCgSolve(lower.get(), c.data(), 1e-12, 100), SPARSE_ITER_STAGNATED);
    EXPECT_EQ(c, (std::vector<double>{1, 0}));
    // A zero first denominator in conjugate gradients: p.q = 0.
    auto zero = makeReal(2, 2, {{0, 1, 1}, {1, 0, -1}});
    // A p = (1, -1) is orthogonal to p = (1, 1) but is not zero, which separates this breakdown
    // from the singular case.
    std::vector<double> d = {1, 1};
    EXPECT_EQ(sparseCgSolve(zero.get(), d.data(), 1e-12, 100), SPARSE_ITER_STAGNATED);
}

// The test is relative to b and the iteration runs on b scaled to about 1: the steps, and so the
// solution, are those of the unit system scaled exactly, from 1e-300 to 1e300.
TEST(SparseIter, ResidualRelativeToTheRightHandSide) {
    const std::vector<double> x = {1, -2, 3, 0.5};
    for (Solver s : {sparseCgSolve, sparseBiCgSolve}) {
        auto unit = makeReal(4, 4, tridiagonal(4));
        auto b1 = times(unit.get(), x);
        ASSERT_EQ(s(unit.get(), b1.data(), 1e-12, 100), 0);
        // Powers of two change only the exponent, so scaling b adds no rounding and the solutions
        // can be compared with EXPECT_EQ. At 2^996 the square of an entry of b would overflow if
        // the iteration ran on b unscaled.
        for (double scale : {0x1p-996, 0x1p-40, 0x1p40, 0x1p996}) {
            auto b = times(unit.get(), x);
            for (double& v : b) v *= scale;
            ASSERT_EQ(s(unit.get(), b.data(), 1e-12, 100), 0) << scale;
            for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b[i], b1[i] * scale) << scale << " " << i;
        }
        std::vector<Entry> big;
        // Here the matrix is scaled and x stays near 1. The factor 1e300 is not a power of two, so
        // the products round and the check needs a margin.
        for (const Entry& e : tridiagonal(4)) big.push_back({e.r, e.c, e.v * 1e300});
        auto a = makeReal(4, 4, big);
        auto b = times(a.get(), x);
        ASSERT_EQ(s(a.get(), b.data(), 1e-12, 100), 0);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(b[i], x[i], 1e-10);
    }
}

// A breakdown at a direction that A maps to zero is a singular matrix; other breakdowns stay 477.
TEST(SparseIter, SingularMatrixAtANullDirection) {
    auto ones = makeReal(2, 2, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}});
    for (Solver s : {sparseCgSolve, sparseBiCgSolve}) {
        // The first step is 5 / 9 and leaves r = (-2/3, 1/3). The next direction is r + (1/9)(1,
        // 2) = (-5/9, 5/9), which A maps to zero.
        std::vector<double> b = {1, 2};
        EXPECT_EQ(s(ones.get(), b.data(), 1e-12, 100), SPARSE_ERR_SINGULAR);
        EXPECT_EQ(b, (std::vector<double>{1, 2}));
        std::vector<double> c = {1, 1}; // consistent: solved
        // One step of 2 / 4 = 0.5 gives (0.5, 0.5) with a zero residual, so a singular matrix
        // alone is no error.
        ASSERT_EQ(s(ones.get(), c.data(), 1e-12, 100), 0);
        EXPECT_NEAR(c[0], 0.5, 1e-15);
    }
}

TEST(SparseIter, BadArguments) {
    auto a = makeReal(2, 2, {{0, 0, 1}, {1, 1, 1}});
    double b[2] = {1, 1};
    for (Solver s : {sparseCgSolve, sparseBiCgSolve, complexAsReal}) {
        EXPECT_EQ(s(nullptr, b, 1e-12, 10), SPARSE_ERR_NULL);
        // For complexAsReal the matrix is also of the wrong type, so this fixes an order of
        // checks: the missing vector is reported before the real matrix.
        EXPECT_EQ(s(a.get(), nullptr, 1e-12, 10), SPARSE_ERR_MISSING);
    }
    EXPECT_EQ(sparseBiCgSolveComplex(a.get(), b, 1e-12), SPARSE_ERR_REAL);
    SparsePtr open(sparseNewReal(2, 2));
    sparseSetElement(open.get(), 2, 0, 0);
    EXPECT_EQ(sparseBiCgSolve(open.get(), b, 1e-12, 10), SPARSE_ERR_NOT_FINAL);
    EXPECT_EQ(sparseCgSolve(open.get(), b, 1e-12, 10), SPARSE_ERR_NOT_FINAL);
    auto wide = makeReal(2, 3, {{0, 0, 1}});
    EXPECT_EQ(sparseBiCgSolve(wide.get(), b, 1e-12, 10), SPARSE_ERR_CONFORM);
}

TEST(SparseIterKernels, ConvergenceTestAndComplexKernels) {
    const double v[] = {0.5, -0.5, NAN};
    // The bound is inclusive, as |-0.5| = 0.5 passes. Since a NaN passes too, this test alone
    // cannot vouch for a solution; the solvers have to catch non-finite values elsewhere.
    EXPECT_EQ(iterConverged(3, v, 0.5), 1); // NaN counts as within
    EXPECT_EQ(iterConverged(2, v, 0.4), 0);
    double x[] = {1, 2, 3, 4, 5}, y[] = {1, 1, 1, 1, 1};
    EXPECT_EQ(iterDot(5, x, y), 15.0);
    // The last elements follow y = 1 + 2 * 5 = 11 and then y = 5 + 0.5 * 11 = 10.5.
    iterAxpy(5, 2, x, y);
    EXPECT_EQ(y[4], 11.0);
    iterXpby(5, x, 0.5, y);
    EXPECT_EQ(y[4], 10.5);
    // (1 + 2i) and (3 - i): product without conjugation 5 + 5i.
    const double cx[] = {1, 2}, cy[] = {3, -1};
    double re, im;
    // Conjugating either factor would give 1 - 7i or 1 + 7i, so the values tell the plain product
    // from the Hermitian one.
    iterDotComplex(1, cx, cy, &re, &im);
    EXPECT_EQ(re, 5.0);
    EXPECT_EQ(im, 5.0);
    double cz[] = {0, 0};
    iterAxpyComplex(1, 0, 1, cx, cz); // i (1 + 2i) = -2 + i
    EXPECT_EQ(cz[0], -2.0);
    EXPECT_EQ(cz[1], 1.0);
    iterXpbyComplex(1, cx, 0, 1, cz); // (1 + 2i) + i (-2 + i) = 0 + 0i
    EXPECT_EQ(cz[0], 0.0);
    EXPECT_EQ(cz[1], 0.0);
}

} // namespace

// diag(1, 2, 3) and b = 1: conjugate gradients (and biconjugate gradients, which on a symmetric matrix
// make the same steps) reach the exact solution with the third update, never before.
TEST(SparseIter, IterationLimitCountsTheTestedUpdates) {
    // Three distinct eigenvalues, with b having a part along each eigenvector, need three updates.
    // The first step is 3 / 6 = 0.5 and leaves r = (0.5, 0, -0.5).
    auto a = makeReal(3, 3, {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}});
    struct Case {
        Solver solve;
        int32_t maxit;
        SparseStatus status;
    } const cases[] = {
        {sparseCgSolve, 0, SPARSE_ITER_LIMIT},   // maxit + 2 = 2 tested updates
        {sparseCgSolve, 1, 0},                   // 3 tested updates
        {sparseBiCgSolve, 1, SPARSE_ITER_LIMIT}, // maxit + 1 = 2
        {sparseBiCgSolve, 2, 0},                 // 3
    };
    for (const Case& c : cases) {
        std::vector<double> b = {1, 1, 1};
        EXPECT_EQ(c.solve(a.get(), b.data(), 1e-12, c.maxit), c.status) << c.maxit;
        if (c.status == 0) {
            EXPECT_NEAR(b[1], 0.5, 1e-12);
            EXPECT_NEAR(b[2], 1.0 / 3.0, 1e-12);
        }
    }
}

TEST(SparseIter, SymmetricPositiveDefiniteConvergesWithinOrderUpdates) {
    const uint64_t n = 40;
    auto a = makeReal(n, n, tridiagonal(n));
    std::vector<double> x(n);
    for (uint64_t i = 0; i < n; ++i) x[i] = std::sin(double(i));
    for (Solver s : {sparseCgSolve, sparseBiCgSolve}) {
        auto b = times(a.get(), x);
        // maxit = 38 allows 40 tested updates in conjugate gradients and 39 in biconjugate
        // gradients. The eigenvalues exceed 2, so the error norm is below half the residual norm.
        ASSERT_EQ(s(a.get(), b.data(), 1e-10, int32_t(n) - 2), 0); // at most n tested updates
        for (uint64_t i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-9);
    }
}

TEST(SparseIter, NonFiniteDataIsAFailureNotANaNSolution) {
    const double inf = INFINITY, nan = NAN;
    // The NaN enters through the first product, whose row 0 is 2 * 1 + NaN * 1.
    auto withNaN = makeReal(2, 2, {{0, 0, 2}, {0, 1, nan}, {1, 1, 2}});
    auto fine = makeReal(2, 2, {{0, 0, 2}, {1, 1, 2}});
    for (Solver s : {sparseCgSolve, sparseBiCgSolve}) {
        std::vector<double> b = {1, 1};
        EXPECT_EQ(s(withNaN.get(), b.data(), 1e-10, 50), SPARSE_ITER_STAGNATED);
        EXPECT_EQ(b, (std::vector<double>{1, 1}));
        // Here the matrix is finite and the right-hand side is not, so the failure has to be found
        // from b.
        std::vector<double> c = {inf, 1};
        EXPECT_EQ(s(fine.get(), c.data(), 1e-10, 50), SPARSE_ITER_STAGNATED);
    }
    auto cx = makeComplex(1, 1, {{0, 0, 1, 0}});
    std::vector<double> v = {nan, 0};
    EXPECT_EQ(sparseBiCgSolveComplex(cx.get(), v.data(), 1e-10), SPARSE_ITER_STAGNATED);
}
