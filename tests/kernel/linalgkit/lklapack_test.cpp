// The LAPACK calls of the layer: 64-bit pivots, solves, inverses and refused counts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "linalgkit/linalgkit.h"

// Factors, solves and inverts small systems through the 64-bit-integer LAPACK calls, then feeds
// them counts that 32 bits can't hold. The solve test builds right sides from a known x, so
// solutions can be compared with it, and one dgetrf factor serves dgetrs and then dgetri. That
// order matters, because dgetri overwrites the factor with the inverse. The refusal tests expect
// info to be minus the argument's position and the data to stay unchanged.
TEST(LkLapack, PivotsComeBackAs64BitValues) {
    // [[0, 1], [1, 0]] needs an exchange at the first step; 0x5a... marks the untouched upper halves.
    lk_int n = 2, info = -7;
    std::vector<double> a = {0, 1, 1, 0};
    std::vector<lk_int> piv(2, lk_int(0x5a5a5a5a5a5a5a5a));
    dgetrf(&n, &n, a.data(), &n, piv.data(), &info);
    EXPECT_EQ(info, 0);
    // Pivots are 1-based: step 1 exchanged rows 1 and 2, and step 2 kept row 2 in place.
    EXPECT_EQ(piv[0], 2);
    EXPECT_EQ(piv[1], 2);
}

TEST(LkLapack, SolveAndInverseOfRandomSystem) {
    const lk_int n = 60;
    // The fixed seed repeats the same system from run to run, so the 1e-10 tolerances don't meet a
    // new, worse conditioned matrix each time.
    std::mt19937_64 g(9);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<double> a(n * n), x(n);
    for (double& v : a) v = d(g);
    for (double& v : x) v = d(g);
    std::vector<double> b(n, 0.0);
    for (lk_int j = 0; j < n; ++j)
        for (lk_int i = 0; i < n; ++i) b[i] += a[i + j * n] * x[j];

    // dgesv overwrites the matrix with its factors and the right side with the solution; a and b
    // are needed again below.
    std::vector<double> f = a, sol = b;
    std::vector<lk_int> piv(n);
    lk_int nrhs = 1, info = -1;
    dgesv(&n, &nrhs, f.data(), &n, piv.data(), sol.data(), &n, &info);
    ASSERT_EQ(info, 0);
    for (lk_int i = 0; i < n; ++i) {
        EXPECT_NEAR(sol[i], x[i], 1e-10);
        EXPECT_GE(piv[i], 1);
        EXPECT_LE(piv[i], n);
    }

    f = a;
    dgetrf(&n, &n, f.data(), &n, piv.data(), &info);
    ASSERT_EQ(info, 0);
    // A copy of the pivots as dgetrf left them, to show that dgetrs and dgetri hand back the same
    // values.
    std::vector<lk_int> kept = piv;
    // dgetrs by the factor: A x = b, and A' y = c for c = A' x.
    std::vector<double> c(n, 0.0);
    // Column j of a times x gives element j of A' x, so the index that is summed is i.
    for (lk_int j = 0; j < n; ++j)
        for (lk_int i = 0; i < n; ++i) c[j] += a[i + j * n] * x[i];
    for (const char* trans : {"N", "T"}) {
        std::vector<double> y = *trans == 'N' ? b : c;
        dgetrs(trans, &n, &nrhs, f.data(), &n, piv.data(), y.data(), &n, &info);
        ASSERT_EQ(info, 0);
        for (lk_int i = 0; i < n; ++i) EXPECT_NEAR(y[i], x[i], 1e-10) << trans;
        EXPECT_EQ(piv, kept) << "dgetrs " << trans << " restores the caller's pivots";
    }
    lk_int lwork = -1;
    double query = 0;
    // The size query leaves f and piv alone, so the real call below still finds the factor.
    dgetri(&n, f.data(), &n, piv.data(), &query, &lwork, &info);
    ASSERT_EQ(info, 0);
    lwork = lk_int(query);
    // dgetri needs at least n work elements.
    ASSERT_GE(lwork, n);
    std::vector<double> work(lwork);
    dgetri(&n, f.data(), &n, piv.data(), work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(piv, kept) << "the caller's pivots are restored";
    double worst = 0;
    // f now holds the inverse. The product of a and f is compared with the identity, and worst
    // keeps the largest deviation.
    for (lk_int i = 0; i < n; ++i)
        for (lk_int j = 0; j < n; ++j) {
            double s = 0;
            for (lk_int l = 0; l < n; ++l) s += a[i + l * n] * f[l + j * n];
            worst = std::fmax(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
        }
    EXPECT_LT(worst, 1e-10);
}

TEST(LkLapack, CountsBeyond32BitsGiveArgumentInfo) {
    // The low 32 bits of 2^33 are zero. A count cut to 32 bits would read as 0, which LAPACK takes
    // as an empty problem, so the test on the full value has to come first.
    const lk_int one = 1, big = lk_int(1) << 33;
    // One element each: the calls must refuse before they read or write by the huge counts.
    double a[1] = {2}, b[1] = {4};
    lk_int piv[2] = {0, 0}, info = 0;
    dgetrf(&big, &one, a, &big, piv, &info);
    EXPECT_EQ(info, -1);
    dgetrf(&one, &big, a, &one, piv, &info);
    EXPECT_EQ(info, -2);
    dgetrf(&one, &one, a, &big, piv, &info);
    EXPECT_EQ(info, -4);
    // Count and leading dimension are both too large, and the earlier argument is the one named.
    dgetri(&big, a, &big, piv, b, &one, &info);
    EXPECT_EQ(info, -1);
    dgesv(&one, &big, a, &one, piv, b, &one, &info);
    EXPECT_EQ(info, -2);
    dgesv(&one, &one, a, &one, piv, b, &big, &info);
    EXPECT_EQ(info, -7);
    dgetrs("N", &big, &one, a, &big, piv, b, &big, &info);
    EXPECT_EQ(info, -2);
    dgetrs("N", &one, &big, a, &one, piv, b, &one, &info);
    EXPECT_EQ(info, -3);
    dgetrs("T", &one, &one, a, &big, piv, b, &one, &info);
    EXPECT_EQ(info, -5);
    dgetrs("T", &one, &one, a, &one, piv, b, &big, &info);
    EXPECT_EQ(info, -8);
    EXPECT_EQ(a[0], 2.0);
    EXPECT_EQ(b[0], 4.0);
}

TEST(LkLapack, CholeskyAndComplexLuRangesAndNaNPivots) {
    const lk_int one = 1, two = 2, big = lk_int(1) << 33;
    double a[1] = {2};
    lk_complex16 z[1] = {{2, 0}};
    lk_int piv[2] = {0, 0}, info = 0;
    dpotrf("U", &big, a, &one, &info);
    EXPECT_EQ(info, -2);
    dpotri("U", &one, a, &big, &info);
    EXPECT_EQ(info, -4);
    zpotrf("L", &one, z, &big, &info);
    EXPECT_EQ(info, -4);
    zgetrf(&big, &one, z, &one, piv, &info);
    EXPECT_EQ(info, -1);
    zgetrs("N", &one, &big, z, &one, piv, z, &one, &info);
    EXPECT_EQ(info, -3);
    EXPECT_EQ(a[0], 2.0);
    // A NaN pivot is no success, whatever the library's own test lets through.
    double n2[4] = {1, 0, 0, std::nan("")};
    dpotrf("U", &two, n2, &two, &info);
    // A positive info is the 1-based order of the leading minor that is not positive definite,
    // here the second, where the NaN sits.
    EXPECT_EQ(info, 2);
    lk_complex16 zn[4] = {{1, 0}, {0, 0}, {0, 0}, {std::nan(""), 0}};
    zpotrf("U", &two, zn, &two, &info);
    EXPECT_EQ(info, 2);
    lk_complex16 zs[4] = {{0, 1}, {3, 0}, {0, 0}, {2, 0}}; // column order: rows (i 0), (3 2)
    zgetrf(&two, &two, zs, &two, piv, &info);
    EXPECT_EQ(info, 0);
    // In the first column 3 is larger than i in size, so rows 1 and 2 are exchanged.
    EXPECT_EQ(piv[0], 2) << "the 64-bit pivots are 1-based";
    // zgetrs by that factor: (i 0; 3 2) x = (i, 3 + 2i) and its transpose's (4i, 2i) for x = (1, i).
    const lk_complex16 want[2] = {{1, 0}, {0, 1}};
    const lk_complex16 rhs[2][2] = {{{0, 1}, {3, 2}}, {{0, 4}, {0, 2}}};
    // "T" is the plain transpose. A conjugate transpose would give 2i instead of 4i as the first
    // element.
    const char* trans[2] = {"N", "T"};
    for (int t = 0; t < 2; ++t) {
        lk_complex16 x[2] = {rhs[t][0], rhs[t][1]};
        zgetrs(trans[t], &two, &one, zs, &two, piv, x, &two, &info);
        EXPECT_EQ(info, 0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(x[i].re, want[i].re, 1e-14) << trans[t];
            EXPECT_NEAR(x[i].im, want[i].im, 1e-14) << trans[t];
        }
    }
    EXPECT_EQ(piv[0], 2) << "zgetrs restores the caller's pivots";
}
