// The orthogonal Hessenberg reduction and its accumulation, and the QR iteration stopped at the real
// Schur form: exact zeros where the forms have them, Z orthogonal and A = Z H Z' = Z T Z'.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/dense/eispack.h"
#include "testmatrices.h"

namespace {
using Vec = std::vector<double>;

Vec transpose(const Vec& a, int64_t n) {
    Vec t(a.size());
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) t[j * n + i] = a[i * n + j];
    return t;
}

// max |Z' Z - I| and max |Z M Z' - A| relative to max |A|.
void checkSimilarity(const Vec& a, const Vec& m, const Vec& z, int64_t n) {
    const Vec zt = transpose(z, n);
    Vec eye(n * n, 0.0);
    for (int64_t i = 0; i < n; ++i) eye[i * n + i] = 1.0;
    EXPECT_LT(maxAbsDiff(referenceProduct(zt, z, n, n, n), eye), 1e-13);
    const Vec back = referenceProduct(referenceProduct(z, m, n, n, n), zt, n, n, n);
    double scale = 0;
    for (double x : a) scale = std::fmax(scale, std::fabs(x));
    EXPECT_LT(maxAbsDiff(back, a) / scale, 1e-13);
}

TEST(EispOrthes, HessenbergFormAndTransformation) {
    for (int64_t n : {1, 2, 3, 7, 25}) {
        SCOPED_TRACE(n);
        const Vec a = randomMatrix(n, n, uint32_t(40 + n));
        Vec h = a, ort(n), z(n * n);
        eispOrthes(n, n, 1, n, h.data(), ort.data());
        eispOrtran(n, n, 1, n, h.data(), ort.data(), z.data());
        for (int64_t i = 2; i < n; ++i)
            for (int64_t j = 0; j < i - 1; ++j) h[i * n + j] = 0.0; // the reflectors' storage
        checkSimilarity(a, h, z, n);
    }
}

TEST(EispOrthes, ZeroColumnSkipsItsStep) {
    // The first column below the diagonal is zero: no reflector, Z keeps the identity there.
    Vec a = {1, 2, 3, 0, 4, 5, 0, 6, 7}, ort(3), z(9);
    const Vec original = a;
    eispOrthes(3, 3, 1, 3, a.data(), ort.data());
    eispOrtran(3, 3, 1, 3, a.data(), ort.data(), z.data());
    EXPECT_EQ(a, original);
    EXPECT_EQ(z, (Vec{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(EispHqrSchur, QuasiTriangularWithConjugatePairBlocks) {
    for (int64_t n : {3, 8, 30}) {
        SCOPED_TRACE(n);
        const Vec a = randomMatrix(n, n, uint32_t(7 + n));
        Vec t = a, w(2 * n), z(n * n);
        int64_t ierr = -1;
        eispOrthes(n, n, 1, n, t.data(), w.data());
        eispOrtran(n, n, 1, n, t.data(), w.data(), z.data());
        eispHqrSchur(n, n, 1, n, t.data(), w.data(), w.data() + n, z.data(), &ierr);
        ASSERT_EQ(ierr, 0);
        for (int64_t i = 2; i < n; ++i)
            for (int64_t j = 0; j < i - 1; ++j) t[i * n + j] = 0.0;
        checkSimilarity(a, t, z, n);
        // Every subdiagonal element that is not negligible (a split keeps its tiny value) opens a
        // 2x2 block of a complex pair: never two in a row.
        auto big = [&](int64_t i) { return std::fabs(t[i * n + i - 1]) > 1e-12; };
        for (int64_t i = 1; i < n; ++i) {
            if (!big(i)) continue;
            EXPECT_NE(w[n + i], 0.0);
            if (i + 1 < n) {
                EXPECT_FALSE(big(i + 1));
            }
        }
    }
}

} // namespace
