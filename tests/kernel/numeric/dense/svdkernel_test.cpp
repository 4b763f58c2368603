// The LINPACK-type SVD kernels: documented shapes (wide, tall with job 21, vectors, zero), the
// agreement of the real and complex kernels, the refusal of NaN input, and residuals
// |U S V' - X| and orthonormality on seeded random matrices.
#include "numeric/dense/svdkernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "testmatrices.h"

namespace {
using Vec = std::vector<double>;
using cd = std::complex<double>;
// Runs a real and a complex singular value decomposition through wrappers that hide their
// different storage, and judges the factors by multiplying them back together. realSvd and
// complexSvd take the matrix row by row and return an Svd; check reads either layout and yields
// the relative residual and how far U and V are from orthonormal columns. The tests sweep a list
// of shapes with fixed seeds, then look at special matrices and at input that must be refused.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double RELATIVE_TOL = 1e-12;

// s has min(n + 1, p) entries, one more than there are singular values when the matrix is wide.
// ncu is the number of columns of U and is needed to index u in the complex layout.
struct Svd {
    int64_t info = 0;
    int64_t ncu = 0;
    Vec s, u, v;      // real kernel: column order; complex kernel: row order, real block then imaginary
    Vec si;           // complex kernel: imaginary parts of s as returned
};

// x is n x p in row order; the real kernel gets it in column order.
Svd realSvd(const Vec& x, int64_t n, int64_t p, int32_t job) {
    Svd r;
    Vec xc(n * p);
    // Besides changing the order, the copy protects the caller's x, since the kernel uses its
    // input as working storage.
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < p; ++j) xc[j * n + i] = x[i * p + j];
    // The tens digit of job selects U: 2 asks for the first min(n, p) columns, otherwise room for
    // all n is provided. The units digit asks for V.
    r.ncu = job / 10 == 2 ? std::min(n, p) : n;
    r.s.assign(std::min(n + 1, p), 0.0);
    Vec e(p), work(n);
    r.u.assign(n * r.ncu, 0.0);
    r.v.assign(p * p, 0.0);
    linpackSvdReal(xc.data(), n, n, p, r.s.data(), e.data(), r.u.data(), n, r.v.data(), p, work.data(), job, &r.info);
    return r;
}

Svd complexSvd(const Vec& xr, const Vec& xi, int64_t n, int64_t p, int32_t job) {
    Svd r;
    Vec x = xr;
    // The complex kernel expects all real parts first and then all imaginary parts, not
    // interleaved pairs.
    x.insert(x.end(), xi.begin(), xi.end());
    r.ncu = job / 10 == 2 ? std::min(n, p) : n;
    const int64_t ms = std::min(n + 1, p);
    // Each of the three parts needs twice its length for real and imaginary values: s at 0, e at 2
    // * ms, work at 2 * (ms + p). For n = 2, p = 5, ms is 3 and they start at 0, 6 and 16.
    Vec block(2 * (ms + p + n), 0.0); // s, e and work one after another, as the drivers place them
    r.u.assign(2 * n * r.ncu, 0.0);
    r.v.assign(2 * p * p, 0.0);
    linpackSvdComplex(x.data(), n, p, block.data(), block.data() + 2 * ms, r.u.data(), r.v.data(),
                      block.data() + 2 * (ms + p), job, &r.info);
    r.s.assign(block.begin(), block.begin() + ms);
    r.si.assign(block.begin() + ms, block.begin() + 2 * ms);
    return r;
}

// Relative |U S V^H - X| and the orthonormality defects of U's and V's columns.
struct Check {
    double residual, uDefect, vDefect;
};

Check check(const Vec& xr, const Vec& xi, int64_t n, int64_t p, const Svd& r, bool complexLayout) {
    // Real U is addressed column by column with n rows. Complex U is addressed row by row with ncu
    // columns, and its imaginary block starts after n * ncu values.
    auto U = [&](int64_t i, int64_t j) {
        if (!complexLayout) return cd(r.u[j * n + i], 0);
        return cd(r.u[i * r.ncu + j], r.u[n * r.ncu + i * r.ncu + j]);
    };
    auto V = [&](int64_t i, int64_t j) {
        if (!complexLayout) return cd(r.v[j * p + i], 0);
        return cd(r.v[i * p + j], r.v[p * p + i * p + j]);
    };
    const int64_t k = std::min(n, p);
    double res = 0, nx = 0;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < p; ++j) {
            cd s = 0;
            // The sum stops at min(n, p), because a wide matrix's extra entry of s has no column
            // of U to go with it. V is conjugated since the product is U S V^H.
            for (int64_t l = 0; l < std::min(k, r.ncu); ++l) s += U(i, l) * r.s[l] * std::conj(V(j, l));
            const cd x(xr[i * p + j], xi.empty() ? 0 : xi[i * p + j]);
            // std::norm is the squared modulus, so both sums hold squares and the roots are taken
            // once at the end.
            res += std::norm(s - x);
            nx += std::norm(x);
        }
    auto defect = [](auto M, int64_t rows, int64_t cols) {
        double d = 0;
        for (int64_t a = 0; a < cols; ++a)
            for (int64_t b = 0; b < cols; ++b) {
                cd s = 0;
                for (int64_t i = 0; i < rows; ++i) s += std::conj(M(i, a)) * M(i, b);
                // Columns are orthonormal when their inner products form the identity; d keeps the
                // largest deviation of any entry.
                d = std::fmax(d, std::abs(s - (a == b ? 1.0 : 0.0)));
            }
        return d;
    };
    // The tiny addend keeps the zero matrix from dividing 0 by 0 and is lost in rounding for
    // ordinary norms.
    return {std::sqrt(res) / (std::sqrt(nx) + 1e-300), defect(U, n, r.ncu), defect(V, p, p)};
}

struct Shape {
    int64_t n, p;
};
// Single rows and columns, square, tall and wide shapes. 4 x 5 is the case where n + 1 equals p,
// so s has as many entries as there are columns.
const Shape SHAPES[] = {{1, 1}, {1, 4}, {4, 1}, {2, 2}, {5, 5}, {7, 3}, {3, 7}, {4, 5}, {20, 20}, {31, 12}, {12, 31}};

TEST(LinpackSvd, RealResidualsForJobs11And21) {
    for (const Shape& sh : SHAPES)
        for (int32_t job : {11, 21}) {
            SCOPED_TRACE(testing::Message() << sh.n << "x" << sh.p << " job " << job);
            Vec x = randomMatrix(sh.n, sh.p, uint32_t(sh.n * 100 + sh.p));
            Svd r = realSvd(x, sh.n, sh.p, job);
            ASSERT_EQ(r.info, 0);
            // The kernel must return the values sorted from largest to smallest; callers need not
            // sort them.
            for (size_t i = 1; i < r.s.size(); ++i) EXPECT_GE(r.s[i - 1], r.s[i]);
            for (double s : r.s) EXPECT_GE(s, 0.0);
            Check c = check(x, {}, sh.n, sh.p, r, false);
            EXPECT_LT(c.residual, RELATIVE_TOL);
            EXPECT_LT(c.uDefect, RELATIVE_TOL);
            EXPECT_LT(c.vDefect, RELATIVE_TOL);
            // Job 0 computes no vectors, yet must give the same values as the run with them.
            Svd values = realSvd(x, sh.n, sh.p, 0);
            ASSERT_EQ(values.info, 0);
            for (size_t i = 0; i < r.s.size(); ++i) EXPECT_NEAR(values.s[i], r.s[i], 1e-13);
        }
}

TEST(LinpackSvd, ComplexResidualsAndRealAgreement) {
    for (const Shape& sh : SHAPES)
        for (int32_t job : {11, 21}) {
            SCOPED_TRACE(testing::Message() << sh.n << "x" << sh.p << " job " << job);
            Vec xr = randomMatrix(sh.n, sh.p, uint32_t(sh.n * 100 + sh.p)), xi = randomMatrix(sh.n, sh.p, 77);
            Svd r = complexSvd(xr, xi, sh.n, sh.p, job);
            ASSERT_EQ(r.info, 0);
            // The values are real by definition, and the imaginary parts must be exactly 0, not
            // just small.
            EXPECT_EQ(r.si, Vec(r.si.size(), 0.0));
            for (size_t i = 1; i < r.s.size(); ++i) EXPECT_GE(r.s[i - 1], r.s[i]);
            Check c = check(xr, xi, sh.n, sh.p, r, true);
            EXPECT_LT(c.residual, RELATIVE_TOL);
            EXPECT_LT(c.uDefect, RELATIVE_TOL);
            EXPECT_LT(c.vDefect, RELATIVE_TOL);
            // Real entries in complex form give the real kernel's values.
            Svd asComplex = complexSvd(xr, Vec(xr.size(), 0.0), sh.n, sh.p, job), asReal = realSvd(xr, sh.n, sh.p, job);
            for (size_t i = 0; i < asReal.s.size(); ++i) EXPECT_NEAR(asComplex.s[i], asReal.s[i], 1e-13);
        }
}

TEST(LinpackSvd, DocumentedShapes) {
    {
        SCOPED_TRACE("vector: the norm");
        // A single row or column has one singular value, its length: sqrt(9 + 16) = 5.
        Vec x = {3, 0, -4};
        EXPECT_NEAR(realSvd(x, 1, 3, 0).s[0], 5.0, 1e-15);
        EXPECT_NEAR(realSvd(x, 3, 1, 11).s[0], 5.0, 1e-15);
        EXPECT_NEAR(complexSvd(x, {0, 0, 0}, 3, 1, 0).s[0], 5.0, 1e-15);
    }
    {
        SCOPED_TRACE("wide: s(n+1) deflated to 0 and last");
        Vec x = randomMatrix(2, 5, 9);
        for (Svd r : {realSvd(x, 2, 5, 11), complexSvd(x, Vec(10, 0.5), 2, 5, 11)}) {
            ASSERT_EQ(r.info, 0);
            ASSERT_EQ(r.s.size(), 3u);
            // For 2 x 5, s has min(3, 5) = 3 entries but the rank is at most 2. The last must be
            // an exact 0 and come after the two real values.
            EXPECT_EQ(r.s[2], 0.0);
            EXPECT_GT(r.s[1], 0.0);
        }
    }
    {
        SCOPED_TRACE("zero matrix: unit vectors");
        Svd r = realSvd(Vec(6, 0.0), 3, 2, 11);
        ASSERT_EQ(r.info, 0);
        EXPECT_EQ(r.s, (Vec{0, 0}));
        for (int64_t j = 0; j < 3; ++j)
            for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(std::fabs(r.u[j * 3 + i]), i == j ? 1.0 : 0.0);
        for (int64_t j = 0; j < 2; ++j)
            for (int64_t i = 0; i < 2; ++i) EXPECT_EQ(std::fabs(r.v[j * 2 + i]), i == j ? 1.0 : 0.0);
    }
    {
        SCOPED_TRACE("equal singular values");
        Svd r = realSvd({2, 0, 0, 0, 2, 0, 0, 0, 2}, 3, 3, 11);
        EXPECT_EQ(r.s, (Vec{2, 2, 2}));
    }
    {
        SCOPED_TRACE("job 21, tall: U has p columns");
        Vec x = randomMatrix(6, 2, 4);
        Svd r = realSvd(x, 6, 2, 21);
        // U is 6 x 2 here instead of 6 x 6, and two columns are enough to rebuild the matrix.
        EXPECT_EQ(r.ncu, 2);
        EXPECT_LT(check(x, {}, 6, 2, r, false).residual, RELATIVE_TOL);
    }
}

// Without the screen the deflation of the wide matrix's zero s(n+1) next to a NaN repeats for ever.
TEST(LinpackSvd, NonFiniteInputRefused) {
    for (int32_t job : {0, 11, 21}) {
        Vec x = randomMatrix(2, 3, 1);
        x[4] = NaN;
        // The two kernels report different info for the same NaN, 3 from the real one and 2 from
        // the complex one, so callers should test for nonzero and not for one number.
        EXPECT_EQ(realSvd(x, 2, 3, job).info, 3);
        EXPECT_EQ(complexSvd(x, Vec(6, 0.0), 2, 3, job).info, 2);
        Vec xi(6, 0.0);
        // An infinity in the imaginary part alone must be noticed too; here only a positive info
        // is required.
        xi[0] = std::numeric_limits<double>::infinity();
        EXPECT_GT(complexSvd(randomMatrix(2, 3, 1), xi, 2, 3, job).info, 0);
        EXPECT_EQ(complexSvd({NaN}, {0}, 1, 1, job).info, 1);
    }
}
} // namespace
