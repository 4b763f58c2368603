// The SVD and the general eigenproblem by steps against the math kit's one driver calls (same
// matrices, results equal up to rounding, vectors compared up to sign). A stop between their steps:
// panelfactor_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "linalgkit/linalgkit.h"
#include "panelcompare.h"
#include "numeric/dense/paneleig.h"
#include "numeric/dense/panelwork.h"

namespace {

// Largest difference relative to the largest magnitude of the one call's result. The steps reorder
// sums only: singular values agree within 1e-13 (measured: below 7e-15, equal where no QR comes
// first). Vectors, whose rounding grows as the gaps between singular values shrink, within 1e-10
// (measured: 2.2e-12 at 700 x 200 with a QR first).
constexpr double MAX_VALUE_DIFFERENCE = 1e-13;
constexpr double MAX_VECTOR_DIFFERENCE = 1e-10;

using Matrix = std::vector<double>;

Matrix randomMatrix(lk_int rows, lk_int cols, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix a(static_cast<size_t>(rows * cols));
    for (double& v : a) v = u(gen);
    return a;
}

// Each of the cols columns (stride ld, rows elements, step between elements inc) turned so that
// its largest magnitude is positive.
Matrix signFixed(Matrix z, lk_int rows, lk_int cols, lk_int ld, lk_int inc = 1) {
    for (lk_int j = 0; j < cols; ++j) {
        double* c = z.data() + (inc == 1 ? j * ld : j);
        const lk_int step = inc == 1 ? 1 : ld;
        lk_int big = 0;
        for (lk_int i = 1; i < rows; ++i)
            if (std::fabs(c[i * step]) > std::fabs(c[big * step])) big = i;
        if (c[big * step] < 0)
            for (lk_int i = 0; i < rows; ++i) c[i * step] = -c[i * step];
    }
    return z;
}

struct SvdCase {
    lk_int m, n;
    SvdDriver driver;
    lk_int ucols; // 0: values alone
    double scale;
};

// dgesdd "N" / "A" or dgesvd "N","N" / "O" or "A","A" on a copy of a.
void oneCallSvd(const SvdCase& c, Matrix a, Matrix& s, Matrix& u, Matrix& vt) {
    lk_int m = c.m, n = c.n, info = 0, lwork = -1;
    double q = 0.0;
    std::vector<lk_int> iwork(static_cast<size_t>(8 * n));
    if (c.driver == SvdDriver::DivideAndConquer) {
        const char* job = c.ucols ? "A" : "N";
        dgesdd(job, &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, &q, &lwork, iwork.data(), &info);
        lwork = lk_int(q);
        Matrix work(static_cast<size_t>(lwork));
        dgesdd(job, &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, work.data(), &lwork, iwork.data(),
               &info);
    } else {
        const char* ju = c.ucols == 0 ? "N" : c.ucols == m ? "A" : "S";
        const char* jv = c.ucols ? "A" : "N";
        dgesvd(ju, jv, &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, &q, &lwork, &info);
        lwork = lk_int(q);
        Matrix work(static_cast<size_t>(lwork));
        dgesvd(ju, jv, &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, work.data(), &lwork, &info);
    }
    ASSERT_EQ(info, 0);
}

TEST(PanelEigen, SvdMatchesTheOneCall) {
    using D = SvdDriver;
    // Below and above the reduction's crossover, square, tall without and with a QR first, both
    // drivers, values alone, the first n left vectors and all m, and the drivers' scaling.
    const SvdCase cases[] = {{1, 1, D::DivideAndConquer, 0, 1},       {5, 3, D::DivideAndConquer, 5, 1},
                             {120, 120, D::DivideAndConquer, 120, 1}, {300, 300, D::DivideAndConquer, 0, 1},
                             {300, 300, D::DivideAndConquer, 300, 1}, {320, 250, D::DivideAndConquer, 320, 1e-300},
                             {500, 150, D::DivideAndConquer, 0, 1},   {500, 150, D::DivideAndConquer, 500, 1e300},
                             {300, 300, D::QrIteration, 0, 1},        {300, 300, D::QrIteration, 300, 1},
                             {320, 250, D::QrIteration, 250, 1},      {500, 150, D::QrIteration, 150, 1},
                             {500, 150, D::QrIteration, 500, 1}};
    for (const SvdCase& c : cases) {
        const std::string name = std::to_string(c.m) + " x " + std::to_string(c.n) +
                                 (c.driver == D::DivideAndConquer ? " dc" : " qr") + " u " + std::to_string(c.ucols);
        Matrix a = randomMatrix(c.m, c.n, unsigned(c.m * 7 + c.n));
        for (double& v : a) v *= c.scale;
        Matrix sw(size_t(c.n)), uw(size_t(c.m * c.m)), vw(size_t(c.n * c.n));
        oneCallSvd(c, a, sw, uw, vw);
        Matrix sg(size_t(c.n)), ug(size_t(c.m * c.m)), vg(size_t(c.n * c.n));
        lk_int info = -7;
        ASSERT_EQ(panelSvd(c.driver, c.m, c.n, a.data(), c.m, sg.data(), c.ucols ? ug.data() : nullptr, c.m, c.ucols,
                           vg.data(), c.n, &info),
                  0)
            << name;
        EXPECT_EQ(info, 0) << name;
        EXPECT_LE(relativeDifference(sg, sw), MAX_VALUE_DIFFERENCE) << name;
        if (!c.ucols) continue;
        uw.resize(size_t(c.m * c.ucols));
        ug.resize(size_t(c.m * c.ucols));
        EXPECT_LE(relativeDifference(signFixed(ug, c.m, c.ucols, c.m), signFixed(uw, c.m, c.ucols, c.m)),
                  MAX_VECTOR_DIFFERENCE)
            << name << " U";
        EXPECT_LE(relativeDifference(signFixed(vg, c.n, c.n, c.n, 0), signFixed(vw, c.n, c.n, c.n, 0)),
                  MAX_VECTOR_DIFFERENCE)
            << name << " V'";
    }
}

// Q from reflectors in columns and the rows of Q' from reflectors in rows, by blocks with polls:
// bit for bit dorgbr's (which runs dorgqr and dorglq), with blocks and an unblocked rest.
TEST(PanelEigen, OrthogonalFactorsByBlocksAreTheOneCalls) {
    const lk_int m = 300, n = 250, k = 250;
    Matrix a = randomMatrix(m, m, 11), tau = randomMatrix(k, 1, 12);
    for (double& t : tau) t = 1.0 + 0.5 * t;
    lk_int lwork = 64 * m, info = 0, M = m, N = n, K = k;
    Matrix work(static_cast<size_t>(lwork));
    Matrix qw = a, qg = a, pw = a, pg = a;
    dorgbr("Q", &M, &N, &K, qw.data(), &M, tau.data(), work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(panelwork::orgqrBlocks(m, n, k, qg.data(), m, tau.data()), 0);
    dorgbr("P", &N, &M, &K, pw.data(), &M, tau.data(), work.data(), &lwork, &info); // k < its columns
    ASSERT_EQ(info, 0);
    ASSERT_EQ(panelwork::orglqBlocks(n, m, k, pg.data(), m, tau.data()), 0);
    EXPECT_TRUE(std::memcmp(qg.data(), qw.data(), sizeof(double) * qw.size()) == 0);
    EXPECT_TRUE(std::memcmp(pg.data(), pw.data(), sizeof(double) * pw.size()) == 0);
}

// The Hessenberg form and its Q, the eigenvalues and the sorted and unsorted Schur forms: the
// reduction runs dgehrd's panels, so H, Q and the values equal the one calls' up to rounding
// (measured: equal); the Schur vectors, compared up to sign, within the vectors' bound.
lk_logical leftHalfPlane(const double* wr, const double*) { return *wr < 0.0; }

TEST(PanelEigen, HessenbergEigenvaluesAndSchurMatchTheOneCalls) {
    for (lk_int n : {1, 2, 100, 300}) {
        const Matrix a = randomMatrix(n, n, unsigned(n + 5));
        lk_int info = 0, one = 1, lwork = 64 * n + 4160;
        Matrix work(static_cast<size_t>(lwork)), tw(static_cast<size_t>(n)), tg(tw);
        Matrix hw = a, hg = a;
        dgehrd(&n, &one, &n, hw.data(), &n, tw.data(), work.data(), &lwork, &info);
        ASSERT_EQ(panelHessenberg(n, 1, n, hg.data(), n, tg.data()), 0);
        EXPECT_LE(relativeDifference(hg, hw), MAX_VALUE_DIFFERENCE) << "H " << n;
        dorghr(&n, &one, &n, hw.data(), &n, tw.data(), work.data(), &lwork, &info);
        ASSERT_EQ(panelHessenbergQ(n, 1, n, hg.data(), n, tg.data()), 0);
        EXPECT_LE(relativeDifference(hg, hw), MAX_VALUE_DIFFERENCE) << "Q " << n;

        Matrix aw = a, ag = a, ww(static_cast<size_t>(2 * n)), wg(ww);
        double none = 0.0;
        dgeev("N", "N", &n, aw.data(), &n, ww.data(), ww.data() + n, &none, &one, &none, &one, work.data(), &lwork,
              &info);
        ASSERT_EQ(info, 0);
        ASSERT_EQ(panelEigenvalues(n, ag.data(), n, wg.data(), wg.data() + n, &info), 0);
        EXPECT_EQ(info, 0);
        EXPECT_LE(relativeDifference(wg, ww), MAX_VALUE_DIFFERENCE) << "eigenvalues " << n;

        for (lk_select_d2 select : {lk_select_d2(nullptr), &leftHalfPlane}) {
            Matrix tw2 = a, tg2 = a, vw(static_cast<size_t>(n * n)), vg(vw);
            std::vector<lk_logical> bwork(static_cast<size_t>(n));
            lk_int sw = 0, sg = 0, ig = 0;
            dgees("V", select ? "S" : "N", select, &n, tw2.data(), &n, &sw, ww.data(), ww.data() + n, vw.data(), &n,
                  work.data(), &lwork, bwork.data(), &info);
            ASSERT_EQ(panelSchur(select, n, tg2.data(), n, &sg, wg.data(), wg.data() + n, vg.data(), n, &ig), 0);
            EXPECT_EQ(ig, info) << n;
            EXPECT_EQ(sg, sw) << n;
            EXPECT_LE(relativeDifference(wg, ww), MAX_VALUE_DIFFERENCE) << "Schur values " << n;
            EXPECT_LE(relativeDifference(signFixed(vg, n, n, n), signFixed(vw, n, n, n)), MAX_VECTOR_DIFFERENCE)
                << "Schur vectors " << n << (select ? " sorted" : "");
        }
    }
}

// Matrices that the drivers scale go to the one calls whole.
TEST(PanelEigen, ScaledMatricesGoToTheOneCall) {
    const lk_int n = 50;
    lk_int one = 1, info = 0, lwork = 64 * n, sdim = 0;
    for (double scale : {1e-300, 1e300}) {
        Matrix a = randomMatrix(n, n, 8);
        for (double& v : a) v *= scale;
        Matrix aw = a, ww(static_cast<size_t>(2 * n)), wg(ww), work(static_cast<size_t>(lwork));
        double none = 0.0;
        dgeev("N", "N", &n, aw.data(), &n, ww.data(), ww.data() + n, &none, &one, &none, &one, work.data(), &lwork,
              &info);
        ASSERT_EQ(panelEigenvalues(n, a.data(), n, wg.data(), wg.data() + n, &info), 0);
        EXPECT_EQ(wg, ww) << scale;
        Matrix t = randomMatrix(n, n, 9), vs(static_cast<size_t>(n * n));
        for (double& v : t) v *= scale;
        ASSERT_EQ(panelSchur(nullptr, n, t.data(), n, &sdim, wg.data(), wg.data() + n, vs.data(), n, &info), 0);
        EXPECT_EQ(info, 0);
    }
}

// The symmetric-definite pair by dsygv's steps: its values (by dsyevr's method where dsygv uses
// dsyev's) within the values' bound, its vectors within the vectors' bound up to sign, and a B that
// is not positive definite reported at the same minor.
TEST(PanelEigen, SymmetricDefinitePairsMatchTheOneCall) {
    for (lk_int n : {1, 40, 300}) {
        Matrix a = randomMatrix(n, n, unsigned(n + 1)), b = randomMatrix(n, n, unsigned(n + 2));
        Matrix bb(static_cast<size_t>(n * n));
        for (lk_int j = 0; j < n; ++j)
            for (lk_int i = 0; i < n; ++i) {
                a[size_t(j * n + i)] = a[size_t(i * n + j)];
                double s = i == j ? double(n) : 0.0;
                for (lk_int k = 0; k < n; ++k) s += b[size_t(k * n + i)] * b[size_t(k * n + j)];
                bb[size_t(j * n + i)] = s;
            }
        for (bool vectors : {false, true}) {
            lk_int one = 1, info = 0, lwork = 64 * n + 64;
            Matrix aw = a, bw = bb, ag = a, bg = bb, ww(static_cast<size_t>(n)), wg(ww), z(aw.size()),
                work(static_cast<size_t>(lwork));
            dsygv(&one, vectors ? "V" : "N", "U", &n, aw.data(), &n, bw.data(), &n, ww.data(), work.data(), &lwork,
                  &info);
            ASSERT_EQ(info, 0);
            ASSERT_EQ(panelSymmetricDefinite(n, ag.data(), n, bg.data(), n, wg.data(), vectors ? z.data() : nullptr,
                                             n, &info),
                      0);
            EXPECT_EQ(info, 0);
            EXPECT_LE(relativeDifference(wg, ww), MAX_VALUE_DIFFERENCE) << n;
            if (vectors) {
                EXPECT_LE(relativeDifference(signFixed(z, n, n, n), signFixed(aw, n, n, n)), MAX_VECTOR_DIFFERENCE)
                    << n;
            }
        }
        bb[size_t(n * n / 2 + n / 2)] = -1.0; // not positive definite
        lk_int one = 1, iw = 0, ig = 0, lwork = 64 * n + 64;
        Matrix aw = a, bw = bb, ww(static_cast<size_t>(n)), work(static_cast<size_t>(lwork));
        dsygv(&one, "N", "U", &n, aw.data(), &n, bw.data(), &n, ww.data(), work.data(), &lwork, &iw);
        ASSERT_EQ(panelSymmetricDefinite(n, a.data(), n, bb.data(), n, ww.data(), nullptr, n, &ig), 0);
        EXPECT_EQ(ig, iw) << n;
        EXPECT_GT(ig, n) << n;
    }
}

} // namespace
