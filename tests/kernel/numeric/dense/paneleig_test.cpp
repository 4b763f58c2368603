// The SVD and the general eigenproblem by steps against the math kit's one driver calls (same
// matrices, results equal up to rounding, vectors compared up to sign). A stop between their steps:
// panelfactor_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "linalgkit/linalgkit.h"
#include "numeric/dense/paneleig.h"

namespace {

// Largest difference relative to the largest magnitude of the one call's result. The steps reorder
// sums only: singular values agree within 1e-13 (measured: below 7e-15, equal where no QR comes
// first). Vectors, whose rounding grows as the gaps between singular values shrink, within 1e-10
// (measured: 2.2e-12 at 700 x 200).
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

double relativeDifference(const Matrix& got, const Matrix& want) {
    double scale = 0.0, diff = 0.0;
    for (size_t i = 0; i < want.size(); ++i) {
        scale = std::max(scale, std::fabs(want[i]));
        diff = std::max(diff, std::fabs(got[i] - want[i]));
    }
    return diff / scale;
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
                             {120, 120, D::DivideAndConquer, 120, 1}, {500, 500, D::DivideAndConquer, 0, 1},
                             {500, 500, D::DivideAndConquer, 500, 1}, {400, 300, D::DivideAndConquer, 400, 1e-300},
                             {700, 200, D::DivideAndConquer, 0, 1},   {700, 200, D::DivideAndConquer, 700, 1e300},
                             {500, 500, D::QrIteration, 0, 1},        {500, 500, D::QrIteration, 500, 1},
                             {400, 300, D::QrIteration, 300, 1},      {700, 200, D::QrIteration, 200, 1},
                             {700, 200, D::QrIteration, 700, 1}};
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

} // namespace
