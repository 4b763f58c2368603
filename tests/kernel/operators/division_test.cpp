// Division and linear solves: thresholds, singular systems with and without trap, least squares,
// complex systems, N-d planes and sparse divisors.
#include <random>

#include "opfixture.h"
#include "operators/croutsubst.h"
#include "operators/elementwise.h"
#include "operators/sparsesolve.h"
#include "operators/stackops.h"

namespace {

class DivisionTest : public OpTest {
protected:
    void SetUp() override {
        st()->linalg.croutTol = 1e-14;
        st()->linalg.cholTol = 1e-14;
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
