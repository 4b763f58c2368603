// Complex LU kernels on the split layout: factor, condition estimate, determinant and inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "numeric/dense/cplxlu.h"

namespace {

using cd = std::complex<double>;

// Split layout of an n x n complex matrix given in row order.
std::vector<double> split(const std::vector<cd>& a) {
    size_t nn = a.size();
    std::vector<double> s(2 * nn);
    for (size_t i = 0; i < nn; ++i) {
        s[i] = a[i].real();
        s[nn + i] = a[i].imag();
    }
    return s;
}

cd at(const std::vector<double>& s, int64_t n, int64_t i, int64_t j) { return {s[i * n + j], s[n * n + i * n + j]}; }

// What a factorization leaves for later calls: the factors, written over the split matrix, and the
// pivots that the determinant and inverse need with them. The -1 marks an estimate not yet
// written, as a reciprocal condition is never negative.
struct Factored {
    std::vector<double> a;
    std::vector<int64_t> piv;
    double rcond = -1;
};

// Factors a split copy, so the caller's matrix stays intact for residual checks. z is scratch of
// 2n doubles, dropped on return.
Factored factorCond(const std::vector<cd>& m, int64_t n) {
    Factored f{split(m), std::vector<int64_t>(n)};
    std::vector<double> z(2 * n);
    cplxLuFactorCond(f.a.data(), n, f.piv.data(), &f.rcond, z.data());
    return f;
}

// Rebuilds the plain value from the scaled form: det[0] and det[2] are the real and imaginary
// mantissa, det[1] their shared power of ten. It also checks that det[3] is zero and that the
// exponent is a whole number.
cd determinant(Factored& f, int64_t n) {
    double det[4];
    std::vector<double> work(2 * n);
    cplxLuDetInverse(f.a.data(), n, f.piv.data(), det, work.data(), CPLX_JOB_DET);
    EXPECT_EQ(det[3], 0.0);
    EXPECT_EQ(det[1], std::floor(det[1]));
    return cd(det[0], det[2]) * std::pow(10.0, det[1]);
}

std::vector<cd> identity(int64_t n, cd d = 1.0) {
    std::vector<cd> m(n * n, 0.0);
    for (int64_t i = 0; i < n; ++i) m[i * n + i] = d;
    return m;
}

} // namespace

TEST(CplxLu, DeterminantMantissaAndExponent) {
    // (1 + i) times 2 is 2 + 2i; |2| + |2| = 4 is below 10, so the exponent stays 0. The second
    // matrix gives 20 cubed = 8000, returned as 8 with exponent 3.
    Factored f = factorCond({cd(1, 1), 0, 0, 2}, 2);
    double det[4];
    std::vector<double> work(4);
    cplxLuDetInverse(f.a.data(), 2, f.piv.data(), det, work.data(), CPLX_JOB_DET);
    EXPECT_DOUBLE_EQ(det[0], 2.0);
    EXPECT_DOUBLE_EQ(det[2], 2.0);
    EXPECT_EQ(det[1], 0.0);

    Factored g = factorCond(identity(3, 20.0), 3);
    std::vector<double> work3(6);
    cplxLuDetInverse(g.a.data(), 3, g.piv.data(), det, work3.data(), CPLX_JOB_DET);
    EXPECT_DOUBLE_EQ(det[0], 8.0);
    EXPECT_EQ(det[1], 3.0);
    EXPECT_EQ(det[2], 0.0);
}

TEST(CplxLu, KnownDeterminants) {
    struct Case {
        std::vector<cd> m;
        int64_t n;
        cd det;
    } cases[] = {
        {{1, cd(0, 1), cd(0, 1), 1}, 2, 2.0},
        {{cd(2, 1), 1, 3, cd(1, -1)}, 2, cd(0, -1)},
        {{0, 1, 1, 0}, 2, -1.0},
        {{1, 2, 3, cd(0, 1), 5, 6, 7, 8, cd(10, -2)}, 3, cd(-23, -6)},
    };
    // Worked for the second case: (2 + i)(1 - i) - 3 = (3 - i) - 3 = -i. The third has a zero in
    // the first pivot position, so its -1 comes out only if the row exchange flips the sign.
    for (Case& c : cases) {
        Factored f = factorCond(c.m, c.n);
        EXPECT_LT(std::abs(determinant(f, c.n) - c.det), 1e-12) << c.det;
    }
}

TEST(CplxLu, SingularZeroAndIdentityConditions) {
    // Both rows are (1, 0), so elimination leaves a zero second pivot; info reports it counted
    // from 1, and the condition kernel gives rcond as exactly 0.
    std::vector<double> a = split({1, 0, 1, 0});
    int64_t piv[2], info = -1;
    cplxLuFactor(a.data(), 2, piv, &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(factorCond({1, 0, 1, 0}, 2).rcond, 0.0);
    EXPECT_EQ(factorCond(std::vector<cd>(9, 0.0), 3).rcond, 0.0);
    for (int64_t n : {1, 2, 5, 8}) EXPECT_DOUBLE_EQ(factorCond(identity(n), n).rcond, 1.0) << n;
    // A diagonal matrix's 1-norm condition is the ratio of its largest to smallest modulus; the
    // estimate comes within a fraction of a percent.
    EXPECT_NEAR(factorCond({cd(0, 1), 0, 0, cd(0.0006, 0.0008)}, 2).rcond, 1e-3, 1e-5);
}

TEST(CplxLu, OrderOne) {
    Factored f = factorCond({cd(3, -4)}, 1);
    EXPECT_DOUBLE_EQ(f.rcond, 1.0);
    double det[4], work[2];
    // The job flags add up to ask for both results in one call. 1 / (3 - 4i) = (3 + 4i) / 25, with
    // the real part in a[0] and the imaginary part in a[1].
    cplxLuDetInverse(f.a.data(), 1, f.piv.data(), det, work, CPLX_JOB_DET + CPLX_JOB_INVERSE);
    EXPECT_NEAR(f.a[0], 3.0 / 25, 1e-16);
    EXPECT_NEAR(f.a[1], 4.0 / 25, 1e-16);
    EXPECT_DOUBLE_EQ(det[0], 3.0); // |3| + |-4| < 10: no scaling
    EXPECT_DOUBLE_EQ(det[2], -4.0);
    EXPECT_EQ(det[1], 0.0);
}

TEST(CplxLu, InverseOfRandomMatrix) {
    const int64_t n = 7;
    std::mt19937 gen(50);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<cd> m(n * n);
    for (auto& z : m) z = cd(d(gen), d(gen));
    Factored f = factorCond(m, n);
    EXPECT_GT(f.rcond, 0.0);
    EXPECT_LE(f.rcond, 1.0);
    double det[4];
    std::vector<double> work(2 * n);
    // The inverse replaces the factors in f.a, so the product below needs the untouched m.
    cplxLuDetInverse(f.a.data(), n, f.piv.data(), det, work.data(), CPLX_JOB_INVERSE);
    double worst = 0;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            cd s = 0;
            for (int64_t l = 0; l < n; ++l) s += m[i * n + l] * at(f.a, n, l, j);
            worst = std::fmax(worst, std::abs(s - (i == j ? 1.0 : 0.0)));
        }
    EXPECT_LT(worst, 1e-12);
}

TEST(CplxLu, ConditionEstimateBoundsTheTrueCondition) {
    // rcond = ynorm / anorm with ynorm <= 1 / norm(inverse): never below the true reciprocal
    // condition, and for these matrices within a small factor of it.
    auto norm1 = [](const std::vector<cd>& m, int64_t n) {
        double best = 0;
        for (int64_t j = 0; j < n; ++j) {
            double s = 0;
            for (int64_t i = 0; i < n; ++i) s += std::abs(m[i * n + j]);
            best = std::fmax(best, s);
        }
        return best;
    };
    std::mt19937 gen(51);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int64_t n : {3, 6, 12}) {
        std::vector<cd> m(n * n);
        for (auto& z : m) z = cd(d(gen), d(gen));
        Factored f = factorCond(m, n);
        double det[4];
        std::vector<double> work(2 * n);
        cplxLuDetInverse(f.a.data(), n, f.piv.data(), det, work.data(), CPLX_JOB_INVERSE);
        std::vector<cd> inv(n * n);
        for (int64_t i = 0; i < n * n; ++i) inv[i] = cd(f.a[i], f.a[n * n + i]);
        // The reciprocal condition from the inverse itself. The slack in the lower bound allows
        // for rounding, the factor 10 in the upper one for how far the estimate may overshoot.
        double truth = 1.0 / (norm1(m, n) * norm1(inv, n));
        EXPECT_GE(f.rcond, truth * (1 - 1e-12)) << n;
        EXPECT_LE(f.rcond, truth * 10) << n;
    }
}

TEST(CplxLu, InfiniteEntryDoesNotHangTheDeterminant) {
    Factored f = factorCond({cd(INFINITY, 0), 0, 0, 1}, 2);
    double det[4];
    std::vector<double> work(4);
    // Infinity divided by ten is still infinity, so no scaling brings this mantissa below ten; the
    // call must return all the same, with at least one part not finite.
    cplxLuDetInverse(f.a.data(), 2, f.piv.data(), det, work.data(), CPLX_JOB_DET);
    EXPECT_FALSE(std::isfinite(det[0]) && std::isfinite(det[2]));
}
