// Products handed to BLAS: the wrappers' argument conventions, their switch to the own kernels, and
// the refusal of sizes beyond the 32-bit BLAS.
#include <gtest/gtest.h>

#include <complex>

#include "values/valuecell.h"
#include "numeric/dense/matblas.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"
#include "testmatrices.h"

namespace {

// The cell borrows the vector's storage, so the vector must outlive the cell and must not be
// resized while the cell is in use. The size counts elements, not bytes: a 40 x 3 matrix gives
// 120.
ValueCell matrixCell(std::vector<double>& data, int64_t rows, int64_t cols) {
    ValueCell c{};
    c.flags = VT_MAT | VF_STATIC;
    c.data = data.data();
    c.size = uint64_t(rows * cols);
    c.rows = rows;
    c.cols = cols;
    return c;
}

// Row order in, row order out: for a 2 x 3 input, element (0, 2) moves from index 2 to index 2 * 2
// + 0 = 4.
std::vector<double> transposeOf(const std::vector<double>& a, uint64_t rows, uint64_t cols) {
    std::vector<double> t(rows * cols);
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t j = 0; j < cols; ++j) t[j * rows + i] = a[i * cols + j];
    return t;
}

} // namespace

TEST(MomentCrossProduct, BlasFromHundredElementsOwnKernelBelow) {
    struct Case {
        int64_t r, c;
    } cases[] = {{10, 10}, {9, 11}, {40, 3}, {7, 1}};
    // The four shapes hold 100, 99, 120 and 7 elements, so the boundary itself, its lower
    // neighbour and sizes to either side are held to the same reference.
    for (Case cs : cases) {
        auto x = randomMatrix(cs.r, cs.c, 11);
        ValueCell X = matrixCell(x, cs.r, cs.c);
        auto ref = referenceProduct(transposeOf(x, cs.r, cs.c), x, cs.c, cs.r, cs.c);
        std::vector<double> out(cs.c * cs.c);
        ASSERT_EQ(momentCrossProduct(&X, out.data()), 0);
        EXPECT_LT(maxAbsDiff(out, ref), 1e-13) << cs.r << "x" << cs.c;
    }
}

bool neverStop() { return false; }
// Counts the polls of stopAtTheSecondSlice, which never resets it, so it must be set to zero
// before each product that is to be stopped.
int slicePolls = 0;
// True on the second poll alone: the first lets the work go on, and a third would return false
// again and leave the count at 3.
bool stopAtTheSecondSlice() { return ++slicePolls == 2; }

// A big X'X goes by slices of rows with a poll between them, with the bits of the one call; a stop
// between slices returns LU_STOPPED.
TEST(MomentCrossProduct, SlicesOfRowsGiveTheOneCallsBitsAndStop) {
    struct Case {
        int64_t r, c;
    } cases[] = {{1300, 200}, {1100, 37}, {2000, 64}};
    for (Case cs : cases) {
        auto x = randomMatrix(cs.r, cs.c, 21);
        ValueCell X = matrixCell(x, cs.r, cs.c);
        // The -1 fill makes an element that the sliced run fails to write show up against the
        // whole run's.
        std::vector<double> whole(cs.c * cs.c), sliced(cs.c * cs.c, -1.0);
        ASSERT_EQ(momentCrossProduct(&X, whole.data()), 0);
        // The step work and the poll outlive this test, so both previous values are kept and put
        // back at the end of each pass. The whole product is taken before this change. Only EXPECT
        // is used until the restore, because a failing ASSERT would return at once and leave the
        // test's settings in place for later tests.
        const double previousWork = panelInstallStepWork(1.0);
        const PanelPoll previous = panelInstallPoll(neverStop);
        EXPECT_EQ(momentCrossProduct(&X, sliced.data()), 0);
        EXPECT_EQ(sliced, whole) << cs.r << "x" << cs.c;
        panelInstallPoll(stopAtTheSecondSlice);
        slicePolls = 0;
        EXPECT_EQ(momentCrossProduct(&X, sliced.data()), LU_STOPPED) << cs.r << "x" << cs.c;
        // Exactly two polls: the product returns at the poll that asks for the stop and does not
        // ask again.
        EXPECT_EQ(slicePolls, 2);
        panelInstallPoll(previous);
        panelInstallStepWork(previousWork);
    }
}

TEST(MatTransposeProduct, EveryPathGivesAtB) {
    struct Case {
        int64_t r, m, n;
    } cases[] = {{30, 5, 1}, {30, 1, 6}, {25, 4, 7}, {12, 3, 2}};
    // B with a single column, A with a single column, then two general pairs, the last with only
    // 36 and 24 elements.
    for (Case cs : cases) {
        auto a = randomMatrix(cs.r, cs.m, 12), b = randomMatrix(cs.r, cs.n, 13);
        ValueCell A = matrixCell(a, cs.r, cs.m), B = matrixCell(b, cs.r, cs.n);
        auto ref = referenceProduct(transposeOf(a, cs.r, cs.m), b, cs.m, cs.r, cs.n);
        std::vector<double> out(cs.m * cs.n);
        ASSERT_EQ(matTransposeProduct(&A, &B, out.data()), 0);
        EXPECT_LT(maxAbsDiff(out, ref), 1e-13) << cs.r << " " << cs.m << " " << cs.n;
    }
}

TEST(BlasWrappers, RealConventions) {
    const uint64_t p = 6;
    auto A = randomMatrix(p, p, 14), B = randomMatrix(p, p, 15);
    // Row-order arrays read in column order are the transposes: At = A' as a row-order matrix.
    auto At = transposeOf(A, p, p), Bt = transposeOf(B, p, p);
    std::vector<double> C(p * p);

    ASSERT_EQ(matGemmNN(A.data(), B.data(), p, p, p, C.data()), 0); // column order: C' = A'B'
    EXPECT_LT(maxAbsDiff(C, transposeOf(referenceProduct(At, Bt, p, p, p), p, p)), 1e-13);
    // Read in column order A is At, so its transpose is A itself and the product is A * Bt. The
    // outer transposeOf turns that row-order reference into the column order of C.
    ASSERT_EQ(matGemmTN(A.data(), B.data(), p, p, p, C.data()), 0);
    EXPECT_LT(maxAbsDiff(C, transposeOf(referenceProduct(A, Bt, p, p, p), p, p)), 1e-13);
    ASSERT_EQ(matGemmNTScaled(A.data(), B.data(), p, p, p, -2.0, C.data()), 0);
    auto ref = transposeOf(referenceProduct(At, B, p, p, p), p, p);
    // Doubling and changing the sign are exact in binary floating point here, so scaling the
    // reference afterwards adds no rounding.
    for (double& v : ref) v *= -2.0;
    EXPECT_LT(maxAbsDiff(C, ref), 1e-13);
    // matTransMulBlasSquare: C = A'B in row order for square operands.
    ASSERT_EQ(matTransMulBlasSquare(A.data(), B.data(), p, p, p, C.data()), 0);
    // No outer transposeOf, since this wrapper leaves C in row order.
    EXPECT_LT(maxAbsDiff(C, referenceProduct(At, B, p, p, p)), 1e-13);

    auto M = randomMatrix(5, 4, 16), x = randomMatrix(4, 1, 17);
    std::vector<double> y(5);
    ASSERT_EQ(matVecBlas(M.data(), 5, 4, x.data(), y.data()), 0);
    EXPECT_LT(maxAbsDiff(y, referenceProduct(M, x, 5, 4, 1)), 1e-14);
}

TEST(BlasWrappers, ComplexConventions) {
    using cd = std::complex<double>;
    const uint64_t m = 3, k = 4, n = 2;
    std::mt19937 gen(18);
    std::uniform_real_distribution<double> d(-1, 1);
    auto fill = [&](size_t count) {
        std::vector<lk_complex16> v(count);
        // Braces evaluate from left to right, so the real part takes the first draw and the
        // imaginary part the second.
        for (auto& z : v) z = {d(gen), d(gen)};
        return v;
    };
    auto at = [](const std::vector<lk_complex16>& v, size_t i) { return cd(v[i].re, v[i].im); };
    // X is k x m and Y is k x n in column order: C = X^T Y and C = X^H Y.
    auto X = fill(k * m), Y = fill(k * n);
    std::vector<lk_complex16> C(m * n);
    for (bool conj : {false, true}) {
        ASSERT_EQ((conj ? cplxCrossProductH : cplxCrossProductT)(X.data(), m, k, Y.data(), n, C.data()), 0);
        for (uint64_t i = 0; i < m; ++i)
            for (uint64_t j = 0; j < n; ++j) {
                cd s = 0;
                // Column i of X starts at i * k, and only X is ever conjugated. With m = 3 and k =
                // 4, element (2, 1) of C sits at 1 * 3 + 2 = 5 and sums X[8..11] times Y[4..7].
                for (uint64_t l = 0; l < k; ++l) s += (conj ? std::conj(at(X, i * k + l)) : at(X, i * k + l)) * at(Y, j * k + l);
                EXPECT_NEAR(std::abs(at(C, j * m + i) - s), 0.0, 1e-14);
            }
    }
    // Square operands for the Sylvester forms.
    const uint64_t p = 3;
    auto A = fill(p * p), B = fill(p * p);
    std::vector<lk_complex16> R(p * p);
    lk_complex16 alpha{0.5, -1.0};
    ASSERT_EQ(cplxGemmNN(A.data(), B.data(), p, p, p, R.data()), 0);
    for (uint64_t i = 0; i < p; ++i)
        for (uint64_t j = 0; j < p; ++j) {
            cd nn = 0, cn = 0, nc = 0;
            // In column order l * p + i walks along row i of A and i * p + l walks down its column
            // i. So nn takes both operands as they are, cn the conjugate transpose of A, and nc
            // the conjugate transpose of B.
            for (uint64_t l = 0; l < p; ++l) {
                nn += at(A, l * p + i) * at(B, j * p + l);
                cn += std::conj(at(A, i * p + l)) * at(B, j * p + l);
                nc += at(A, l * p + i) * std::conj(at(B, l * p + j));
            }
            EXPECT_NEAR(std::abs(at(R, j * p + i) - nn), 0.0, 1e-14);
            std::vector<lk_complex16> R2(p * p), R3(p * p);
            ASSERT_EQ(cplxGemmCN(A.data(), B.data(), p, p, p, R2.data()), 0);
            ASSERT_EQ(cplxGemmNCScaled(A.data(), B.data(), p, p, p, alpha, R3.data()), 0);
            EXPECT_NEAR(std::abs(at(R2, j * p + i) - cn), 0.0, 1e-14);
            // The factor multiplies the finished product and is not conjugated along with B.
            EXPECT_NEAR(std::abs(at(R3, j * p + i) - cd(0.5, -1.0) * nc), 0.0, 1e-14);
        }
}

TEST(BlasWrappers, SizesBeyond32BitsAreRefusedUntouched) {
    const uint64_t huge = uint64_t(1) << 31; // one past the largest 32-bit signed count
    double sentinel[4] = {7, 7, 7, 7};
    double a[4] = {1, 2, 3, 4};
    // The first three calls put the oversized count in first, second and third place in turn. The
    // arrays hold four doubles, so a call that went ahead would run far past them: the refusal has
    // to come before any element is touched.
    EXPECT_EQ(matGemmNN(a, a, huge, 1, 1, sentinel), LK_ERR_DIMENSION);
    EXPECT_EQ(matGemmTN(a, a, 1, huge, 1, sentinel), LK_ERR_DIMENSION);
    EXPECT_EQ(matGemmNTScaled(a, a, 1, 1, uint64_t(1) << 40, 2.0, sentinel), LK_ERR_DIMENSION);
    EXPECT_EQ(matVecBlas(a, 1, huge, a, sentinel), LK_ERR_DIMENSION);
    EXPECT_EQ(matGemmNN(a, a, ~uint64_t(0), 1, 1, sentinel), LK_ERR_DIMENSION); // would wrap negative
    lk_complex16 z[2] = {{1, 0}, {0, 1}};
    EXPECT_EQ(cplxGemmNN(z, z, 1, huge, 1, z), LK_ERR_DIMENSION);
    // One check covers the five real calls, which share the sentinel as their output.
    for (double v : sentinel) EXPECT_EQ(v, 7.0);
}
