// Division and linear solves: thresholds, singular systems with and without trap, least squares,
// complex systems, N-d planes and sparse divisors.
#include <random>

#include "opfixture.h"
#include "operators/croutsubst.h"
#include "operators/elementwise.h"
#include "operators/sparsesolve.h"
#include "operators/stackops.h"
#include "sparse/sparseargs.h"

namespace {

class DivisionTest : public OpTest {
protected:
    void SetUp() override {
        st()->linalg.croutTol = 1e-14;
        st()->linalg.cholTol = 1e-14;
        st()->linalg.sparseSolveTol = 1e-14;
    }
};

std::vector<double> wellConditioned(int64_t n, uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> a(size_t(n * n));
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) a[size_t(i * n + j)] = u(g) + (i == j ? double(n) : 0.0);
    return a;
}

std::vector<double> times(const std::vector<double>& a, const std::vector<double>& x, int64_t m, int64_t n,
                          int64_t k) {
    std::vector<double> b(size_t(m * k));
    for (int64_t i = 0; i < m; ++i)
        for (int64_t c = 0; c < k; ++c)
            for (int64_t j = 0; j < n; ++j) b[size_t(i * k + c)] += a[size_t(i * n + j)] * x[size_t(j * k + c)];
    return b;
}

TEST_F(DivisionTest, BothPathsOfTheThresholdsSolve) {
    // n = 25 (Crout) and n = 26 (LAPACK) with one right-hand side; 19x19 (< 400) and 21x21 with several.
    struct Case {
        int64_t n, k;
    } cases[] = {{25, 1}, {26, 1}, {19, 2}, {21, 20}, {3, 1}};
    for (const Case& c : cases) {
        const auto a = wellConditioned(c.n, uint32_t(c.n));
        std::vector<double> x(size_t(c.n * c.k));
        for (size_t i = 0; i < x.size(); ++i) x[i] = double(i % 7) - 3.0;
        const auto b = times(a, x, c.n, c.n, c.k);
        ASSERT_EQ(call2(op_div, matCell(c.n, c.k, b), matCell(c.n, c.n, a)), 1) << c.n;
        ASSERT_EQ(res().rows, c.n);
        ASSERT_EQ(res().cols, c.k);
        const auto got = words(res());
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(got[i], x[i], 1e-12) << c.n << "," << c.k;
        freeCell(res());
    }
}

TEST_F(DivisionTest, DenseSolvePathsAtFourHundredElements) {
    // A 20x20 divisor: with 19 right-hand sides (380 elements) the Crout path tests the tolerance,
    // with 20 (400) dgesv does not; both leave the signed determinant and a constant divisor intact.
    const int64_t n = 20;
    std::vector<double> a(size_t(n * n), 0.0);
    for (int64_t i = 0; i < n; ++i) a[size_t(i * n + i)] = 2.0;
    a[size_t(n * n - 1)] = 1e-4; // a pivot below the tolerance set below
    for (int64_t j = 0; j < n; ++j) std::swap(a[size_t(j)], a[size_t(n + j)]);
    const double det = -std::ldexp(1.0, int(n - 1)) * 1e-4;
    for (int64_t k : {19, 20}) {
        const std::vector<double> b(size_t(n * k), 1.0);
        std::vector<double> divisor = a;
        st()->linalg.croutTol = 1e-14;
        st()->linalg.detReal = 0.0;
        ASSERT_EQ(call2(op_div, matCell(n, k, b), viewCell(n, n, divisor)), 1) << k;
        EXPECT_EQ(divisor, a) << "the constant divisor is unchanged";
        EXPECT_NEAR(st()->linalg.detReal / det, 1.0, 1e-12) << k;
        freeCell(res());
        st()->linalg.croutTol = 1e-3;
        const int32_t r = call2(op_div, matCell(n, k, b), viewCell(n, n, divisor));
        if (k == 19) EXPECT_LT(r, 0) << "Crout: the pivot is below the tolerance";
        else EXPECT_EQ(r, 1) << "dgesv: only an exact zero is singular";
        if (r == 1) freeCell(res());
    }
}

TEST_F(DivisionTest, SingularWithAndWithoutTrap) {
    const std::vector<double> sing = {1, 2, 3, 2, 4, 6, 1, 1, 1};
    EXPECT_EQ(call2(op_div, matCell(3, 1, {1, 2, 3}), matCell(3, 3, sing)), -48);
    st()->trapFlags = 1;
    ASSERT_EQ(call2(op_div, matCell(3, 1, {1, 2, 3}), matCell(3, 3, sing)), 1);
    EXPECT_EQ(valType(&res()), VT_SCALAR);
    EXPECT_EQ(dblHighWord(res().value), NAN_CODE_HIGH);
    EXPECT_EQ(dblLowWord(res().value), 41u);
    // Several right-hand sides, and the LAPACK path, also trap.
    ASSERT_EQ(call2(op_div, matCell(3, 2, {1, 2, 3, 4, 5, 6}), matCell(3, 3, sing)), 1);
    EXPECT_EQ(dblLowWord(res().value), 41u);
    std::vector<double> big(30 * 30, 1.0);
    ASSERT_EQ(call2(op_div, matCell(30, 1, std::vector<double>(30, 1)), matCell(30, 30, big)), 1);
    EXPECT_EQ(dblLowWord(res().value), 41u);
}

TEST_F(DivisionTest, LeastSquaresFiveByTwo) {
    // Fit y = 1 + 2x exactly at x = 0..4.
    const std::vector<double> A = {1, 0, 1, 1, 1, 2, 1, 3, 1, 4};
    ASSERT_EQ(call2(op_div, matCell(5, 1, {1, 3, 5, 7, 9}), matCell(5, 2, A)), 1);
    ASSERT_EQ(res().rows, 2);
    EXPECT_NEAR(words(res())[0], 1.0, 1e-12);
    EXPECT_NEAR(words(res())[1], 2.0, 1e-12);
    freeCell(res());
    // Two identical columns: not positive definite, 121, or the code 40 under trap.
    const std::vector<double> same = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    EXPECT_EQ(call2(op_div, matCell(5, 1, {1, 2, 3, 4, 5}), matCell(5, 2, same)), -121);
    st()->trapFlags = 1;
    ASSERT_EQ(call2(op_div, matCell(5, 1, {1, 2, 3, 4, 5}), matCell(5, 2, same)), 1);
    EXPECT_EQ(dblLowWord(res().value), 40u);
}

TEST_F(DivisionTest, LeastSquaresThroughLapackAboveThirtyFourUnknowns) {
    // 40 x 35 consistent system: the fit reproduces x.
    std::mt19937 g(9);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> A(40 * 35), x(35);
    for (double& v : A) v = u(g);
    for (size_t i = 0; i < x.size(); ++i) x[i] = double(i % 5) - 2.0;
    const auto b = times(A, x, 40, 35, 1);
    ASSERT_EQ(call2(op_div, matCell(40, 1, b), matCell(40, 35, A)), 1);
    ASSERT_EQ(res().rows, 35);
    const auto got = words(res());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(got[i], x[i], 1e-9);
}

TEST_F(DivisionTest, ComplexNdPlanes) {
    // Two planes of a complex 2x2 system, each against its own divisor plane.
    const std::vector<double> A = {2, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0}; // planes: 2I, then I + i*J
    const std::vector<double> b = {2, 4, 1, 1, 2, 0, 0, 0}; // real then imaginary parts of two 2x1 planes
    ASSERT_EQ(call2(op_div, arrayCell({2, 2, 1}, b, true), arrayCell({2, 2, 2}, A, true)), 1);
    const auto e = arrayElems(res());
    ASSERT_EQ(e.size(), 8u);
    EXPECT_NEAR(e[0], 1, 1e-14); // plane 0: (2 + 2i, 4) / 2
    EXPECT_NEAR(e[1], 2, 1e-14);
    EXPECT_NEAR(e[4], 1, 1e-14);
    // plane 1: [[1, i], [i, 1]] x = (1, 1): x = (1, 1) / (1 + i)
    EXPECT_NEAR(e[2], 0.5, 1e-14);
    EXPECT_NEAR(e[6], -0.5, 1e-14);
}

TEST_F(DivisionTest, MissingValuesCountAsZeroUnderTrapTwo) {
    std::vector<double> A = {1, 0, 1, 1, 1, 2, 1, 3, 1, 4};
    std::vector<double> b = {1, 3, missingValue(), 7, 9};
    st()->trapFlags = 2;
    ASSERT_EQ(call2(op_div, matCell(5, 1, b), matCell(5, 2, A)), 1);
    b[2] = 0;
    const auto withMissing = words(res());
    freeCell(res());
    st()->trapFlags = 0;
    ASSERT_EQ(call2(op_div, matCell(5, 1, b), matCell(5, 2, A)), 1);
    EXPECT_EQ(words(res()), withMissing);
}

TEST_F(DivisionTest, ComplexSystems) {
    // A complex 3x3 with one column gives the same solution as with two identical columns.
    const std::vector<double> A = {4, 1, 0, 1, 5, 1, 0, 1, 6, 1, 0, 2, 0, 1, 0, 1, 0, 1};
    const std::vector<double> b1 = {1, 2, 3, 1, 0, -1};
    const std::vector<double> b2 = {1, 1, 2, 2, 3, 3, 1, 1, 0, 0, -1, -1};
    ASSERT_EQ(call2(op_div, matCell(3, 1, b1, true), matCell(3, 3, A, true)), 1);
    const auto one = words(res());
    freeCell(res());
    ASSERT_EQ(call2(op_div, matCell(3, 2, b2, true), matCell(3, 3, A, true)), 1);
    const auto two = words(res());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(two[size_t(2 * i)], one[size_t(i)], 1e-12);
        EXPECT_NEAR(two[size_t(2 * i + 1)], one[size_t(i)], 1e-12);
        EXPECT_NEAR(two[size_t(6 + 2 * i)], one[size_t(3 + i)], 1e-12);
    }
    freeCell(res());
}

TEST_F(DivisionTest, ComplexLeastSquaresHonoursTrap) {
    // 4x2 complex A: (A^H A) x = A^H b; then identical columns are not positive definite.
    const std::vector<double> A = {1, 0, 0, 1, 1, 1, 1, 2, 0, 1, 1, 0, 0, 0, 1, 0};
    ASSERT_EQ(call2(op_div, matCell(4, 1, {1, 2, 3, 4}), matCell(4, 2, A, true)), 1);
    EXPECT_EQ(res().rows, 2);
    EXPECT_TRUE(valIsComplex(&res()));
    freeCell(res());
    const std::vector<double> same = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}; // exactly singular A^H A
    EXPECT_EQ(call2(op_div, matCell(4, 1, {1, 2, 3, 4}), matCell(4, 2, same, true)), -121);
    st()->trapFlags = 1;
    ASSERT_EQ(call2(op_div, matCell(4, 1, {1, 2, 3, 4}), matCell(4, 2, same, true)), 1);
    EXPECT_EQ(dblLowWord(res().value), 40u);
}

TEST_F(DivisionTest, NdPlanesAgainstOneMatrix) {
    const std::vector<double> A = {2, 0, 0, 0, 4, 0, 0, 0, 8};
    ASSERT_EQ(call2(op_div, arrayCell({2, 3, 1}, {2, 4, 8, 4, 8, 16}), matCell(3, 3, A)), 1);
    EXPECT_EQ(arrayOrders(res()), (std::vector<double>{2, 3, 1}));
    EXPECT_EQ(arrayElems(res()), (std::vector<double>{1, 1, 1, 2, 2, 2}));
    freeCell(res());
    EXPECT_EQ(call2(op_div, arrayCell({2, 3, 2}, std::vector<double>(12, 1)), matCell(3, 3, A)), -682);
}

TEST_F(DivisionTest, SparseDivisors) {
    ASSERT_EQ(call2(op_div, matCell(3, 1, {2, 4, 8}), sparseCell(3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 8})), 1);
    EXPECT_EQ(words(res()), (std::vector<double>{1, 1, 1}));
    freeCell(res());
    const std::vector<double> sing = {1, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(call2(op_div, matCell(3, 1, {1, 1, 1}), sparseCell(3, 3, sing)), -48);
    st()->trapFlags = 1;
    ASSERT_EQ(call2(op_div, matCell(3, 1, {1, 1, 1}), sparseCell(3, 3, sing)), 1);
    EXPECT_EQ(dblLowWord(res().value), 50u);
    freeCell(res());
    EXPECT_EQ(call2(op_div, matCell(2, 1, {1, 1}), sparseCell(2, 3, {1, 0, 0, 0, 1, 0})), -520);
}

// Sparse divisors agree with the same systems solved densely.
TEST_F(DivisionTest, SparseSquareSystemsMatchDense) {
    const auto a = wellConditioned(6, 4);
    std::vector<double> sparseA = a;
    for (size_t i = 0; i < sparseA.size(); ++i)
        if (i % 3 == 1 && i % 7 != 0) sparseA[i] = 0; // a sparser pattern, still diagonally dominant
    std::vector<double> b(6 * 3);
    for (size_t i = 0; i < b.size(); ++i) b[i] = double(i % 5) - 1.5;
    struct Case {
        const char* name;
        bool cplxA, cplxB;
    } cases[] = {{"real", false, false}, {"complex both", true, true}, {"complex A", true, false},
                 {"complex b", false, true}};
    for (const Case& c : cases) {
        std::vector<double> av = sparseA, bv = b;
        if (c.cplxA)
            for (size_t i = 0; i < 36; ++i) av.push_back(i % 6 == i / 6 ? 0.5 : (sparseA[i] != 0 ? 0.25 : 0));
        if (c.cplxB)
            for (size_t i = 0; i < b.size(); ++i) bv.push_back(double(i % 3));
        ASSERT_EQ(call2(op_div, matCell(6, 3, bv, c.cplxB), matCell(6, 6, av, c.cplxA)), 1) << c.name;
        const auto dense = words(res());
        freeCell(res());
        ASSERT_EQ(call2(op_div, matCell(6, 3, bv, c.cplxB), sparseCell(6, 6, av, c.cplxA)), 1) << c.name;
        EXPECT_EQ(valType(&res()), VT_MAT);
        EXPECT_EQ(valIsComplex(&res()), c.cplxA || c.cplxB);
        EXPECT_EQ(res().rows, 6);
        EXPECT_EQ(res().cols, 3);
        const auto sparse = words(res());
        ASSERT_EQ(sparse.size(), dense.size()) << c.name;
        for (size_t i = 0; i < dense.size(); ++i) EXPECT_NEAR(sparse[i], dense[i], 1e-12) << c.name << " " << i;
        freeCell(res());
    }
}

TEST_F(DivisionTest, SparseSingularSystemsTrapWithCodeFifty) {
    // A zero row, a zero column, and dependent rows of a full pattern.
    const std::vector<double> zeroRow = {1, 2, 0, 0, 0, 0, 3, 0, 1};
    const std::vector<double> zeroColumn = {1, 0, 2, 0};
    const std::vector<double> dependent = {1, 2, 2, 4};
    for (const auto& [n, a] : {std::pair{3, zeroRow}, std::pair{2, zeroColumn}, std::pair{2, dependent}}) {
        st()->trapFlags = 0;
        EXPECT_EQ(call2(op_div, matCell(n, 1, std::vector<double>(size_t(n), 1)), sparseCell(n, n, a)), -48);
        st()->trapFlags = 1;
        ASSERT_EQ(call2(op_div, matCell(n, 1, std::vector<double>(size_t(n), 1)), sparseCell(n, n, a)), 1);
        EXPECT_EQ(valType(&res()), VT_SCALAR);
        EXPECT_EQ(dblLowWord(res().value), 50u);
    }
    // Complex too.
    st()->trapFlags = 0;
    EXPECT_EQ(call2(op_div, matCell(2, 1, {1, 1}), sparseCell(2, 2, {1, 0, 2, 0, 1, 0, 1, 0}, true)), -48);
}

TEST_F(DivisionTest, SparseLeastSquares) {
    // Fit y = 1 + 2x at x = 0..4, with a second right-hand side y = 3 - x.
    const std::vector<double> A = {1, 0, 1, 1, 1, 2, 1, 3, 1, 4};
    ASSERT_EQ(call2(op_div, matCell(5, 1, {1, 3, 5, 7, 9}), sparseCell(5, 2, A)), 1);
    ASSERT_EQ(res().rows, 2);
    ASSERT_EQ(res().cols, 1);
    EXPECT_NEAR(words(res())[0], 1.0, 1e-10);
    EXPECT_NEAR(words(res())[1], 2.0, 1e-10);
    freeCell(res());
    ASSERT_EQ(call2(op_div, matCell(5, 2, {1, 3, 3, 2, 5, 1, 7, 0, 9, -1}), sparseCell(5, 2, A)), 1);
    ASSERT_EQ(res().rows, 2);
    ASSERT_EQ(res().cols, 2);
    const auto x = words(res());
    EXPECT_NEAR(x[0], 1.0, 1e-10);
    EXPECT_NEAR(x[1], 3.0, 1e-10);
    EXPECT_NEAR(x[2], 2.0, 1e-10);
    EXPECT_NEAR(x[3], -1.0, 1e-10);
    freeCell(res());
    EXPECT_EQ(call2(op_div, matCell(5, 1, {1, 3, 5, 7, 9}, true), sparseCell(5, 2, A)), -518);
    EXPECT_EQ(call2(op_div, matCell(4, 1, {1, 3, 5, 7}), sparseCell(5, 2, A)), -520);
}

// A tall diagonal divisor whose normal equations have 1200 distinct eigenvalues: biconjugate
// gradients cannot reach the tolerance within the iteration limit.
ValueCell tallDiagonal(int64_t n) {
    SparseMatrix* m = sparseNewReal(uint64_t(n + 1), uint64_t(n));
    for (int64_t i = 0; i < n; ++i) sparseSetElement(m, double(i + 1), uint64_t(i), uint64_t(i));
    sparseFinalize(m);
    ValueCell c{};
    c.flags = VT_SPARSEMAT;
    c.data = m;
    c.size = SPARSE_MATRIX_WORDS;
    c.rows = n + 1;
    c.cols = n;
    return c;
}

TEST_F(DivisionTest, SparseLeastSquaresThatDoesNotConvergeIsAConvergenceError) {
    const int64_t n = 1200;
    std::vector<double> b(size_t(n + 1), 1.0);
    EXPECT_EQ(call2(op_div, matCell(n + 1, 1, b), tallDiagonal(n)), -580);
    st()->trapFlags = 1; // under trap the code of the iterative solvers' limit, as spconjgradsol gives
    ASSERT_EQ(call2(op_div, matCell(n + 1, 1, b), tallDiagonal(n)), 1);
    EXPECT_EQ(valType(&res()), VT_SCALAR);
    EXPECT_EQ(dblLowWord(res().value), 60u);
}

TEST(SparseIterStatus, StagnationIsAConvergenceError) {
    EXPECT_EQ(sparseIterStatusToError(477), 580);
    EXPECT_EQ(sparseIterStatusToError(478), 580);
    EXPECT_EQ(sparseIterStatusToError(25), 30);
}

TEST(CroutSubstitute, SolvesLUAndOneByOne) {
    // Column order: L = [[2, 0], [1, 3]] with diagonal, unit U with u01 = 0.5; identity permutation.
    const double F[] = {2, 1, 0.5, 3}; // column 0: L00, L10; column 1: U01, L11
    const int64_t p[] = {0, 1};
    // L U = [[2, 1], [1, 3.5]]; b = L U (1, 2) = (4, 8).
    const double b[] = {4, 8};
    double x[2];
    croutSubstitute(F, b, x, p, 2);
    EXPECT_NEAR(x[0], 1.0, 1e-15);
    EXPECT_NEAR(x[1], 2.0, 1e-15);
    const double f1[] = {4}, b1[] = {2};
    const int64_t p1[] = {0};
    croutSubstitute(f1, b1, x, p1, 1);
    EXPECT_EQ(x[0], 0.5);
    EXPECT_EQ(dotStrided(0, 1, 1, b, b), 0.0);
    const double cols[] = {1, 2, 3, 4, 5, 6}; // 2x3 column order: row 0 is 1, 3, 5
    EXPECT_EQ(dotStrided(3, 2, 2, cols, cols), 1.0 + 9 + 25);
}

} // namespace
