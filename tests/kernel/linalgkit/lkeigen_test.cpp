// The eigenvalue and singular-value calls of the layer: results, 64-bit integer work arrays and refused counts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "linalgkit/linalgkit.h"

// Runs dgeev, dsyevr and dgesvd on small matrices whose eigenvalues or singular values are known
// by hand. The three result tests call a routine twice: first with lwork = -1, which computes
// nothing and stores the wanted work size, then with work arrays of that size. info starts at -9
// there, so a call that never wrote it would fail the check. The last test lowers the layer's
// dimension limit, checks which argument gets refused, and puts the old limit back.
TEST(LkEigen, DgeevOfTheRotationGivesPlusAndMinusI) {
    lk_int n = 2, one = 1, lwork = -1, info = -9;
    std::vector<double> a = {0, 1, -1, 0}; // column order of [[0, -1], [1, 0]]
    double wr[2], wi[2], vl = 0, vr = 0, query = 0;
    // No vectors are asked for, so vl and vr can be single doubles, but their leading dimensions
    // must still be at least 1. The query leaves a as it is, which lets the second call use it
    // again.
    dgeev("N", "N", &n, a.data(), &n, wr, wi, &vl, &one, &vr, &n, &query, &lwork, &info);
    ASSERT_EQ(info, 0);
    lwork = lk_int(query);
    std::vector<double> work(lwork);
    dgeev("N", "N", &n, a.data(), &n, wr, wi, &vl, &one, &vr, &n, work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
    EXPECT_NEAR(wr[0], 0, 1e-15);
    // The characteristic polynomial is x^2 + 1. LAPACK stores a conjugate pair with the positive
    // imaginary part first, so the order can be tested.
    EXPECT_NEAR(wi[0], 1, 1e-15);
    EXPECT_NEAR(wi[1], -1, 1e-15);
}

TEST(LkEigen, DsyevrWidensTheIntegerWorkSizeAndTheSupports) {
    const lk_int n = 3, il = 0, iu = 0;
    const double vl = 0, vu = 0, tol = 1e-15;
    std::vector<double> a = {2, -1, 0, -1, 2, -1, 0, -1, 2}, w(3), z(9);
    // Had the call stored just 32 bits per entry, the 0x5a upper halves would remain and the
    // values would be near 6.5e18, far outside the ranges tested below.
    std::vector<lk_int> isuppz(6, lk_int(0x5a5a5a5a5a5a5a5a));
    lk_int m = 0, info = -9, lwork = -1, liwork = -1, iq = lk_int(0x5a5a5a5a5a5a5a5a);
    double q = 0;
    // With range "A" the interval vl..vu and the indices il..iu are not read, so zeros will do.
    dsyevr("V", "A", "U", &n, a.data(), &n, &vl, &vu, &il, &iu, &tol, &m, w.data(), z.data(), &n, isuppz.data(), &q,
           &lwork, &iq, &liwork, &info);
    ASSERT_EQ(info, 0);
    ASSERT_GE(iq, 1);
    ASSERT_LT(iq, 1000) << "the queried LIWORK comes back as a 64-bit value";
    lwork = lk_int(q);
    liwork = iq;
    std::vector<double> work(lwork);
    std::vector<lk_int> iwork(liwork);
    dsyevr("V", "A", "U", &n, a.data(), &n, &vl, &vu, &il, &iu, &tol, &m, w.data(), z.data(), &n, isuppz.data(),
           work.data(), &lwork, iwork.data(), &liwork, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(m, 3);
    const double r2 = std::sqrt(2.0);
    // The matrix with 2 on the diagonal and -1 beside it has the eigenvalues 2 - 2 cos(k pi / 4)
    // for k = 1, 2, 3, returned in ascending order.
    EXPECT_NEAR(w[0], 2 - r2, 1e-14);
    EXPECT_NEAR(w[1], 2, 1e-14);
    EXPECT_NEAR(w[2], 2 + r2, 1e-14);
    // Two 1-based row numbers per eigenvector, the first and last nonzero element: 2 * 3 = 6
    // entries within 1..n.
    for (lk_int v : isuppz) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 3);
    }
}

TEST(LkEigen, DgesvdGivesTheSingularValuesAndVectors) {
    lk_int m = 3, n = 2, lwork = -1, info = -9;
    std::vector<double> a = {3, 0, 0, 0, 4, 0}, s(2), u(9), vt(4); // [[3, 0], [0, 4], [0, 0]]
    double q = 0;
    dgesvd("A", "A", &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, &q, &lwork, &info);
    ASSERT_EQ(info, 0);
    lwork = lk_int(q);
    std::vector<double> work(lwork);
    dgesvd("A", "A", &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
    // Singular values come in descending order, so the 4 of the second column precedes the 3 of
    // the first.
    EXPECT_DOUBLE_EQ(s[0], 4);
    EXPECT_DOUBLE_EQ(s[1], 3);
    // The sign of a singular vector is free, hence fabs. VT is 2 x 2 in column order, so row 1,
    // column 2 is at 0 + 1 * 2.
    EXPECT_DOUBLE_EQ(std::fabs(vt[2]), 1); // first right vector is e2: VT(1, 2)
}

// A count beyond the dimension limit is refused with minus its argument position, before any work.
TEST(LkEigen, CountsBeyondTheLimitAreRefusedByPosition) {
    // The checks below are EXPECT, not ASSERT, so a failure still reaches the line that restores
    // this limit for later tests.
    const lk_int previous = lkSetDimensionLimit(4);
    lk_int big = 5, small = 2, one = 1, lwork = 10, info = 0, m = 0;
    double a[25] = {}, w[10] = {}, z[25] = {}, work[10] = {};
    lk_int iw[10] = {}, isuppz[10] = {};
    const double vl = 0, vu = 0, tol = 0;
    // Both n and lda are 5, over the limit of 4; the lower position, 3, is reported.
    dgeev("N", "N", &big, a, &big, w, w + 5, z, &one, z, &one, work, &lwork, &info);
    EXPECT_EQ(info, -3);
    // LAPACK itself accepts lda = 5 for n = 2, so -5 can come only from the limit.
    dgeev("N", "N", &small, a, &big, w, w + 5, z, &one, z, &one, work, &lwork, &info);
    EXPECT_EQ(info, -5);
    dsyevr("N", "A", "U", &big, a, &big, &vl, &vu, &one, &one, &tol, &m, w, z, &one, isuppz, work, &lwork, iw, &lwork,
           &info);
    EXPECT_EQ(info, -4);
    // Here ldz alone is too large, the fifteenth argument.
    dsyevr("N", "A", "U", &small, a, &small, &vl, &vu, &one, &one, &tol, &m, w, z, &big, isuppz, work, &lwork, iw,
           &lwork, &info);
    EXPECT_EQ(info, -15);
    dgesvd("N", "N", &small, &big, a, &small, w, z, &one, z, &one, work, &lwork, &info);
    EXPECT_EQ(info, -4);
    dgesvd("N", "N", &small, &small, a, &small, w, z, &big, z, &one, work, &lwork, &info);
    EXPECT_EQ(info, -9);
    lkSetDimensionLimit(previous);
}
