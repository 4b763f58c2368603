// The eigenvalue and singular-value built-ins through their handlers: residuals of random real,
// symmetric, complex and Hermitian matrices on the own kernels and on the LAPACK paths, the triangle
// that eigh reads, and the diagnostics of refused LAPACK calls.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "cells.h"
#include "handlerfixture.h"
#include "base/errortable.h"
#include "linalg/eig/eighandlers.h"
#include "linalgkit/linalgkit.h"

namespace {

using cplx = std::complex<double>;
using CMat = std::vector<cplx>; // row order

// A random matrix, its lower triangle mirrored (conjugated) into the upper one when hermitian.
CMat randomMatrix(int64_t m, int64_t n, bool complex, bool hermitian, uint32_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    CMat a(size_t(m * n));
    for (cplx& z : a) {
        const double re = dist(gen);
        z = cplx(re, complex ? dist(gen) : 0.0);
    }
    if (hermitian)
        for (int64_t i = 0; i < n; ++i) {
            a[size_t(i * n + i)] = a[size_t(i * n + i)].real();
            for (int64_t j = i + 1; j < n; ++j) a[size_t(i * n + j)] = std::conj(a[size_t(j * n + i)]);
        }
    return a;
}

ValueCell cellOf(const CMat& a, int64_t m, int64_t n, bool complex) {
    std::vector<double> re(a.size()), im(a.size());
    for (size_t k = 0; k < a.size(); ++k) re[k] = a[k].real(), im[k] = a[k].imag();
    return complex ? complexCell(m, n, re, im) : matCell(m, n, re);
}

CMat mul(const CMat& a, const CMat& b, int64_t m, int64_t k, int64_t n) {
    CMat c(size_t(m * n));
    for (int64_t i = 0; i < m; ++i)
        for (int64_t l = 0; l < k; ++l)
            for (int64_t j = 0; j < n; ++j) c[size_t(i * n + j)] += a[size_t(i * k + l)] * b[size_t(l * n + j)];
    return c;
}

CMat adjoint(const CMat& a, int64_t m, int64_t n) {
    CMat t(size_t(m * n));
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < n; ++j) t[size_t(j * m + i)] = std::conj(a[size_t(i * n + j)]);
    return t;
}

double maxAbs(const CMat& a) {
    double m = 0;
    for (const cplx& z : a) m = std::max(m, std::abs(z));
    return m;
}

double relDiff(const CMat& a, const CMat& b) {
    CMat d(a.size());
    for (size_t k = 0; k < a.size(); ++k) d[k] = a[k] - b[k];
    return maxAbs(d) / std::max(maxAbs(b), 1e-300);
}

CMat eye(int64_t n) {
    CMat e(size_t(n * n));
    for (int64_t i = 0; i < n; ++i) e[size_t(i * n + i)] = 1.0;
    return e;
}

struct Eig : HandlerFixture {
    // A result cell as a complex matrix (a real one with zero imaginary parts).
    CMat matrixOf(int32_t r) const {
        const ValueCell& c = stack[r];
        const uint64_t n = uint64_t(c.rows) * uint64_t(c.cols);
        auto* d = static_cast<const double*>(c.data);
        CMat a(n);
        for (uint64_t k = 0; k < n; ++k) a[k] = cplx(d[k], valIsComplex(&c) ? d[n + k] : 0.0);
        return a;
    }
    // ||A V - V diag(w)|| relative to ||A||, and ||V^H V - I|| when orthonormal.
    void expectEigenpairs(const CMat& a, int64_t n, const CMat& w, const CMat& v, bool orthonormal,
                          const std::string& what) {
        CMat vw(v);
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j) vw[size_t(i * n + j)] *= w[size_t(j)];
        CMat av = mul(a, v, n, n, n);
        CMat d(av.size());
        for (size_t k = 0; k < d.size(); ++k) d[k] = av[k] - vw[k];
        EXPECT_LT(maxAbs(d) / (maxAbs(a) * std::max(maxAbs(v), 1.0)), 1e-12) << what;
        if (orthonormal) {
            EXPECT_LT(relDiff(mul(adjoint(v, n, n), v, n, n, n), eye(n)), 1e-12) << what;
        }
    }
    void expectAscending(const CMat& w, const std::string& what) {
        for (size_t k = 1; k < w.size(); ++k) EXPECT_LE(w[k - 1].real(), w[k].real()) << what;
    }
};

// eighv below and above its 210-row threshold, real and complex (the complex one always on the own kernels).
TEST_F(Eig, SymmetricAndHermitianEigenpairs) {
    struct Case { int64_t n; bool complex; const char* what; };
    for (const Case& c : {Case{7, false, "own kernels"}, Case{230, false, "dsyevr"}, Case{7, true, "hermitian"},
                          Case{40, true, "hermitian 40"}}) {
        const CMat a = randomMatrix(c.n, c.n, c.complex, true, uint32_t(c.n));
        ASSERT_EQ(call(intr_eighv, {cellOf(a, c.n, c.n, c.complex)}), 3) << c.what << err;
        EXPECT_FALSE(valIsComplex(&stack[2])) << c.what;
        EXPECT_EQ(valIsComplex(&stack[3]), c.complex) << c.what;
        const CMat w = matrixOf(2), v = matrixOf(3);
        expectAscending(w, c.what);
        expectEigenpairs(a, c.n, w, v, true, c.what);
        ASSERT_EQ(call(intr_eigh, {cellOf(a, c.n, c.n, c.complex)}), 2) << c.what;
        EXPECT_LT(relDiff(matrixOf(2), w), 1e-12) << c.what;
    }
}

// Only the lower triangle is read, by the own kernels and by dsyevr alike.
TEST_F(Eig, EighReadsTheLowerTriangleOnBothSidesOfTheThreshold) {
    for (int64_t n : {6, 440}) {
        const CMat s = randomMatrix(n, n, false, true, uint32_t(n));
        CMat a = s;
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = i + 1; j < n; ++j) a[size_t(i * n + j)] = 5.0 + double(i);
        ASSERT_EQ(call(intr_eigh, {cellOf(s, n, n, false)}), 2);
        const CMat ws_ = matrixOf(2);
        ASSERT_EQ(call(intr_eigh, {cellOf(a, n, n, false)}), 2);
        EXPECT_LT(relDiff(matrixOf(2), ws_), 1e-12) << n;
    }
    const int64_t n = 220; // eighv above its threshold
    const CMat s = randomMatrix(n, n, false, true, 5);
    CMat a = s;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) a[size_t(i * n + j)] = -3.0;
    ASSERT_EQ(call(intr_eighv, {cellOf(a, n, n, false)}), 3);
    expectEigenpairs(s, n, matrixOf(2), matrixOf(3), true, "eighv 220, upper triangle ignored");
}

// General matrices: eigv on the own kernels (real and complex), eig of a real matrix by dgeev
// agreeing with eigv's eigenvalues as a set.
TEST_F(Eig, GeneralEigenpairs) {
    for (bool complex : {false, true}) {
        const int64_t n = 9;
        const CMat a = randomMatrix(n, n, complex, false, complex ? 21 : 22);
        ASSERT_EQ(call(intr_eigv, {cellOf(a, n, n, complex)}), 3) << complex << err;
        const CMat w = matrixOf(2), v = matrixOf(3);
        expectEigenpairs(a, n, w, v, false, complex ? "complex" : "real");
        ASSERT_EQ(call(intr_eig, {cellOf(a, n, n, complex)}), 2);
        EXPECT_TRUE(valIsComplex(&stack[2]));
        const CMat e = matrixOf(2);
        for (const cplx& z : e) {
            double best = 1e300;
            for (const cplx& y : w) best = std::min(best, std::abs(z - y));
            EXPECT_LT(best, 1e-10) << complex;
        }
    }
}

// The two LAPACK paths of eig's real values: trace and trace of the square are kept.
TEST_F(Eig, DgeevValuesKeepTheTraces) {
    const int64_t n = 30;
    const CMat a = randomMatrix(n, n, false, false, 3);
    ASSERT_EQ(call(intr_eig, {cellOf(a, n, n, false)}), 2);
    const CMat w = matrixOf(2);
    const CMat a2 = mul(a, a, n, n, n);
    cplx t1 = 0, t2 = 0, s1 = 0, s2 = 0;
    for (int64_t i = 0; i < n; ++i) t1 += a[size_t(i * n + i)], t2 += a2[size_t(i * n + i)];
    for (const cplx& z : w) s1 += z, s2 += z * z;
    EXPECT_LT(std::abs(s1 - t1), 1e-12 * n);
    EXPECT_LT(std::abs(s2 - t2), 1e-11 * n);
}

// U S V' reproduces x with orthonormal U and V, for tall and wide, real (LAPACK) and complex (own kernel).
TEST_F(Eig, SingularValueDecompositions) {
    struct Case { int64_t m, n; bool complex; };
    for (const Case& c : {Case{7, 4, false}, Case{4, 7, false}, Case{6, 3, true}, Case{3, 6, true}}) {
        const CMat x = randomMatrix(c.m, c.n, c.complex, false, uint32_t(c.m * 10 + c.n));
        const int64_t k = std::min(c.m, c.n);
        const std::string what = std::to_string(c.m) + "x" + std::to_string(c.n) + (c.complex ? " complex" : "");
        ASSERT_EQ(call(intr_svds, {cellOf(x, c.m, c.n, c.complex)}), 2) << what << err;
        const CMat s = matrixOf(2);
        ASSERT_EQ(int64_t(s.size()), k) << what;
        for (int64_t i = 1; i < k; ++i) EXPECT_GE(s[size_t(i - 1)].real(), s[size_t(i)].real()) << what;
        for (auto job : {intr_svdusv, intr_svdcusv}) {
            ASSERT_EQ(call(job, {cellOf(x, c.m, c.n, c.complex)}), 4) << what << err;
            const int64_t uc = stack[2].cols;
            ASSERT_EQ(stack[3].rows, uc);
            ASSERT_EQ(stack[2].rows, c.m);
            ASSERT_EQ(stack[3].cols, c.n);
            ASSERT_EQ(stack[4].rows, c.n);
            EXPECT_FALSE(valIsComplex(&stack[3]));
            const CMat U = matrixOf(2), S = matrixOf(3), V = matrixOf(4);
            EXPECT_LT(relDiff(mul(mul(U, S, c.m, uc, c.n), adjoint(V, c.n, c.n), c.m, c.n, c.n), x),
                      1e-12)
                << what;
            EXPECT_LT(relDiff(mul(adjoint(U, c.m, uc), U, uc, c.m, uc), eye(uc)), 1e-12) << what;
            EXPECT_LT(relDiff(mul(adjoint(V, c.n, c.n), V, c.n, c.n, c.n), eye(c.n)), 1e-12) << what;
            for (int64_t i = 0; i < k; ++i) EXPECT_NEAR(S[size_t(i * c.n + i)].real(), s[size_t(i)].real(), 1e-12);
        }
    }
}

// The planes of a complex array give what each plane gives as a matrix (real parts of all planes,
// then the imaginary parts).
TEST_F(Eig, ComplexArrayPlanesMatchTheirMatrices) {
    const int64_t n = 3, planes = 2;
    std::vector<CMat> plane;
    std::vector<double> re, im;
    for (int64_t p = 0; p < planes; ++p) {
        plane.push_back(randomMatrix(n, n, true, true, uint32_t(40 + p)));
        for (const cplx& z : plane.back()) re.push_back(z.real());
    }
    for (const CMat& a : plane)
        for (const cplx& z : a) im.push_back(z.imag());
    std::vector<double> values = re;
    values.insert(values.end(), im.begin(), im.end());
    for (auto h : {intr_eig, intr_eigh, intr_svds}) {
        ASSERT_EQ(call(h, {arrayCell({double(planes), double(n), double(n)}, values, true)}), 2) << err;
        const ValueCell& c = stack[2];
        ASSERT_EQ(valType(&c), uint32_t(VT_ARRAY));
        auto* d = static_cast<const double*>(c.data);
        ASSERT_EQ(d[2], 1.0);
        const bool complexOut = valIsComplex(&c);
        std::vector<CMat> got(planes, CMat(size_t(n)));
        for (int64_t p = 0; p < planes; ++p)
            for (int64_t i = 0; i < n; ++i)
                got[size_t(p)][size_t(i)] =
                    cplx(d[3 + p * n + i], complexOut ? d[3 + planes * n + p * n + i] : 0.0);
        for (int64_t p = 0; p < planes; ++p) {
            ASSERT_EQ(call(h, {cellOf(plane[size_t(p)], n, n, true)}), 2);
            EXPECT_LT(relDiff(got[size_t(p)], matrixOf(2)), 1e-12) << p;
        }
    }
}

// A LAPACK call refused before any work (here: a dimension above the layer's limit) gives error 76
// after a diagnostic that names the routine and its values, never an address.
TEST_F(Eig, RefusedLapackCallsPrintValuesNotAddresses) {
    struct Case { decltype(&intr_eig) h; int64_t n; const char* routine; };
    for (const Case& c : {Case{intr_eig, 3, "(dgeev, N, N, 3, 3,"}, Case{intr_eigh, 431, "(dsyevr, N, A, U, 431,"},
                          Case{intr_svds, 3, "Input 2 to internal 'dsvdc' case 0R is invalid, 3 : 3 : -2"},
                          Case{intr_svdusv, 3, "case 11R is invalid, 3 : 3 : 3 : 3 : -2"}}) {
        err.clear();
        const lk_int previous = lkSetDimensionLimit(2);
        const int32_t r = call(c.h, {cellOf(randomMatrix(c.n, c.n, false, true, 1), c.n, c.n, false)});
        lkSetDimensionLimit(previous);
        EXPECT_EQ(r, -ERR_INTERNAL_CALL_SUPPORT) << c.routine;
        EXPECT_NE(err.find(c.routine), std::string::npos) << err;
        EXPECT_EQ(err.find("0x"), std::string::npos) << err;
        EXPECT_EQ(err.find("(nil)"), std::string::npos) << err;
    }
}

} // namespace
