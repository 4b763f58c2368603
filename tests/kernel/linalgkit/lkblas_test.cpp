// The BLAS calls of the layer: forwarding, the 32-bit range check, cblas ordering and dgemmt.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "linalgkit/linalgkit.h"

namespace {

std::vector<double> fill(size_t n, uint32_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<double> v(n);
    for (double& x : v) x = d(g);
    return v;
}

// Column-order op(A) op(B) in long double.
double refEntry(const std::vector<double>& a, lk_int lda, bool ta, const std::vector<double>& b, lk_int ldb, bool tb,
                lk_int k, lk_int i, lk_int j) {
    // Accumulating in long double keeps the rounding of the reference no larger than that of the
    // result under test. In column order op(A)[i,l] is a[i + l*lda], or a[l + i*lda] when
    // transposed.
    long double s = 0;
    for (lk_int l = 0; l < k; ++l) {
        double x = ta ? a[l + i * lda] : a[i + l * lda];
        double y = tb ? b[j + l * ldb] : b[l + j * ldb];
        s += (long double)x * y;
    }
    return double(s);
}

} // namespace

TEST(LkBlas, DgemmForwards) {
    const lk_int m = 5, n = 4, k = 3;
    auto a = fill(m * k, 1), b = fill(k * n, 2);
    // Starting from ones makes the beta term exactly 0.5 in each entry, so a dropped or doubled
    // beta shows up at once.
    std::vector<double> c(m * n, 1.0);
    const double alpha = 2.0, beta = 0.5;
    ASSERT_EQ(dgemm("N", "N", &m, &n, &k, &alpha, a.data(), &m, b.data(), &k, &beta, c.data(), &m), LK_OK);
    for (lk_int i = 0; i < m; ++i)
        for (lk_int j = 0; j < n; ++j)
            EXPECT_NEAR(c[i + j * m], 2.0 * refEntry(a, m, false, b, k, false, k, i, j) + 0.5, 1e-14);
}

TEST(LkBlas, CountsBeyond32BitsAreRefused) {
    // big is 2^31 and neg is -2^31 - 1, the first values outside the 32-bit range on either side.
    // Cut to 32 bits they would turn into -2^31 and 2^31 - 1. The cast to lk_int comes before the
    // arithmetic, which therefore does not overflow.
    const lk_int one = 1, big = lk_int(std::numeric_limits<int32_t>::max()) + 1, neg = lk_int(INT32_MIN) - 1;
    // The arrays hold a single element, so the refusal has to happen before any data is touched;
    // the 9 in c shows whether something was written.
    double a[1] = {1}, c[1] = {9};
    const double alpha = 1, beta = 0;
    struct Case {
        const char* what;
        lk_int m, n, k, lda, ldc;
    } cases[] = {
        {"m", big, one, one, big, big}, {"n", one, big, one, one, one}, {"k", one, one, big, one, one},
        {"lda", one, one, one, big, one}, {"ldc", one, one, one, one, big}, {"below int32", neg, one, one, one, one},
    };
    // The m case raises lda and ldc along with m because a leading dimension may not be smaller
    // than the row count; the other cases change one argument only.
    for (const Case& cs : cases) {
        EXPECT_EQ(dgemm("N", "N", &cs.m, &cs.n, &cs.k, &alpha, a, &cs.lda, a, &one, &beta, c, &cs.ldc),
                  LK_ERR_DIMENSION)
            << cs.what;
    }
    EXPECT_EQ(dgemmt("U", "N", "N", &big, &one, &alpha, a, &big, a, &one, &beta, c, &big), LK_ERR_DIMENSION);
    EXPECT_EQ(dgemmt("U", "N", "N", &one, &big, &alpha, a, &one, a, &big, &beta, c, &one), LK_ERR_DIMENSION);
    EXPECT_EQ(dgemmt("L", "T", "N", &one, &one, &alpha, a, &one, a, &one, &beta, c, &neg), LK_ERR_DIMENSION);
    EXPECT_EQ(dgemv("N", &big, &one, &alpha, a, &big, a, &one, &beta, c, &one), LK_ERR_DIMENSION);
    // Here the increment of x is out of range while both dimensions are 1, so strides are checked
    // as well as counts.
    EXPECT_EQ(dgemv("N", &one, &one, &alpha, a, &one, a, &big, &beta, c, &one), LK_ERR_DIMENSION);
    lk_complex16 z[1] = {{1, 0}}, zc[1] = {{9, 9}}, za{1, 0}, zb{0, 0};
    EXPECT_EQ(zgemm("N", "N", &one, &big, &one, &za, z, &one, z, &one, &zb, zc, &one), LK_ERR_DIMENSION);
    EXPECT_EQ(cblas_dgemm(LK_CBLAS_ROW_MAJOR, LK_CBLAS_NO_TRANS, LK_CBLAS_NO_TRANS, 1, 1, big, 1.0, a, 1, a, 1, 0.0,
                          c, 1),
              LK_ERR_DIMENSION);
    EXPECT_EQ(c[0], 9.0);
    EXPECT_EQ(zc[0].re, 9.0);
}

TEST(LkBlas, CblasRowMajorMatchesColumnMajor) {
    const lk_int m = 4, n = 3, k = 5;
    auto a = fill(m * k, 3), b = fill(k * n, 4); // row order: A m x k, B k x n
    std::vector<double> c(m * n);
    // In row-major order a leading dimension is the length of a row: k for A, n for B and n for C.
    ASSERT_EQ(cblas_dgemm(LK_CBLAS_ROW_MAJOR, LK_CBLAS_NO_TRANS, LK_CBLAS_NO_TRANS, m, n, k, 1.0, a.data(), k,
                          b.data(), n, 0.0, c.data(), n),
              LK_OK);
    for (lk_int i = 0; i < m; ++i)
        for (lk_int j = 0; j < n; ++j) {
            long double s = 0;
            for (lk_int l = 0; l < k; ++l) s += (long double)a[i * k + l] * b[l * n + j];
            EXPECT_NEAR(c[i * n + j], double(s), 1e-14);
        }
    // A' B with A stored k x m in row order.
    auto at = fill(k * m, 5);
    ASSERT_EQ(cblas_dgemm(LK_CBLAS_ROW_MAJOR, LK_CBLAS_TRANS, LK_CBLAS_NO_TRANS, m, n, k, 1.0, at.data(), m,
                          b.data(), n, 0.0, c.data(), n),
              LK_OK);
    // One entry is enough to tell A' from A: element (2, 1) is column 2 of the stored A times
    // column 1 of B.
    long double s = 0;
    for (lk_int l = 0; l < k; ++l) s += (long double)at[l * m + 2] * b[l * n + 1];
    EXPECT_NEAR(c[2 * n + 1], double(s), 1e-14);
}

TEST(LkBlas, DgemmtTouchesOnlyItsTriangle) {
    const double sentinel = 12345.0;
    for (const char* uplo : {"U", "L"})
        for (const char* ta : {"N", "T"})
            for (const char* tb : {"N", "T"})
                for (lk_int n : {1, 63, 64, 150}) {
                    // ldc exceeds n by 3, which leaves three padding rows under each column that
                    // must not be written either.
                    const lk_int k = 37, ldc = n + 3;
                    lk_int lda = (ta[0] == 'N') ? n : k, ldb = (tb[0] == 'N') ? k : n;
                    // The second dimension of the stored A is k, or n when it is transposed; B is
                    // the other way round.
                    auto a = fill(size_t(lda * (ta[0] == 'N' ? k : n)), 6);
                    auto b = fill(size_t(ldb * (tb[0] == 'N' ? n : k)), 7);
                    auto c0 = fill(size_t(ldc * n), 8);
                    // c0 keeps the original values, which the beta term of the expected result
                    // needs after c has been overwritten.
                    auto c = c0;
                    bool upper = uplo[0] == 'U';
                    for (lk_int j = 0; j < n; ++j)
                        for (lk_int i = 0; i < ldc; ++i)
                            if (i >= n || (upper ? i > j : i < j)) c[i + j * ldc] = sentinel;
                    const double alpha = -1.5, beta = 0.25;
                    ASSERT_EQ(dgemmt(uplo, ta, tb, &n, &k, &alpha, a.data(), &lda, b.data(), &ldb, &beta, c.data(),
                                     &ldc),
                              LK_OK);
                    for (lk_int j = 0; j < n; ++j)
                        for (lk_int i = 0; i < ldc; ++i) {
                            double got = c[i + j * ldc];
                            if (i >= n || (upper ? i > j : i < j)) {
                                // Exact equality, because even multiplying the marker by beta
                                // would count as touching it.
                                ASSERT_EQ(got, sentinel) << uplo << ta << tb << " n=" << n;
                            } else {
                                double want = alpha * refEntry(a, lda, ta[0] == 'T', b, ldb, tb[0] == 'T', k, i, j) +
                                              beta * c0[i + j * ldc];
                                ASSERT_NEAR(got, want, 1e-13) << uplo << ta << tb << " n=" << n;
                            }
                        }
                }
}

TEST(LkBlas, DgemmtZeroBetaIgnoresNaNsInC) {
    const lk_int n = 3, k = 2;
    // a is 3 x 2 in column order with rows (1, 4), (2, 5) and (3, 6), and the product is a * a'.
    // Since 0 * NaN is NaN, a zero beta must overwrite c and not scale it.
    std::vector<double> a = {1, 2, 3, 4, 5, 6}, c(9, std::nan(""));
    const double alpha = 1, beta = 0;
    ASSERT_EQ(dgemmt("L", "N", "T", &n, &k, &alpha, a.data(), &n, a.data(), &n, &beta, c.data(), &n), LK_OK);
    // Row 0 times itself gives 1 + 16 = 17, and row 2 times row 0 gives 3 + 24 = 27.
    EXPECT_EQ(c[0], 1.0 * 1 + 4.0 * 4);
    EXPECT_EQ(c[2 + 0 * 3], 3.0 * 1 + 6.0 * 4);
    EXPECT_TRUE(std::isnan(c[0 + 2 * 3])) << "upper part untouched";
    // An unknown triangle letter is reported as a bad argument, a different code from the one for
    // a dimension out of range.
    EXPECT_EQ(dgemmt("X", "N", "T", &n, &k, &alpha, a.data(), &n, a.data(), &n, &beta, c.data(), &n), LK_ERR_ARGUMENT);
}
