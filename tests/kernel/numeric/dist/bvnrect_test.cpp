// Rectangle probabilities with error bounds, Owen's T differences, interval probabilities and the
// saturating arithmetic under them.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

#include "numeric/dist/bvnrect.h"
#include "numeric/dist/distcore.h"
#include "numeric/dist/owent.h"

namespace {

double Phi(double x) { return normalCdf(x, 0); }

// T(h, a) by a fine Simpson rule of its defining integral.
double owensTRef(double h, double a) {
    const int n = 20000;
    const double s = a / n;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        const double t = i * s;
        sum += std::exp(-h * h * (1 + t * t) / 2) / (1 + t * t) * (i == 0 || i == n ? 1 : i % 2 ? 4 : 2);
    }
    return sum * s / 3 / (2 * M_PI);
}

// The rectangle by lower-orthant values, each from two finely integrated Owen's T values.
double rectRef(double h, double dh, double k, double dk, double r) {
    const double s = std::sqrt(1 - r * r);
    auto F = [r, s](double x, double y) {
        const double b = (x >= 0) != (y >= 0) ? 0.5 : 0;
        return Phi(x) / 2 + Phi(y) / 2 - owensTRef(x, (y - r * x) / (x * s)) - owensTRef(y, (x - r * y) / (y * s)) - b;
    };
    return F(h + dh, k + dk) - F(h + dh, k) - F(h, k + dk) + F(h, k);
}

} // namespace

TEST(BvnRectangle, StatedValuesWithinTheirBounds) {
    BvnRectState st;
    double p = bvnRectangle(&st, -0.5, 1, 0.2, 0.7, 0.3);
    EXPECT_NEAR(p, 0.0932844007700550, std::max(st.totalErr, 1e-15));
    EXPECT_GT(st.totalErr, 0);
    EXPECT_LT(st.totalErr, 1e-12);
    p = bvnRectangle(&st, -1, 2, -1, 2, -0.6);
    EXPECT_NEAR(p, 0.513868487544521, std::max(st.totalErr, 1e-15));
}

TEST(BvnRectangle, AgreesWithOrthantDifferences) {
    const double cases[][5] = {{0.1, 0.5, -1, 1.5, 0.8},  {-2, 1, 1, 0.3, -0.9}, {0.5, 3, -0.5, 3, 0.5},
                               {-3, 0.2, -3, 0.2, 0.99}, {1, 1, -2, 4, -0.2},    {-0.2, 0.1, 0.3, 0.1, 0.6}};
    BvnRectState st;
    for (const auto& c : cases)
        EXPECT_NEAR(bvnRectangle(&st, c[0], c[1], c[2], c[3], c[4]), rectRef(c[0], c[1], c[2], c[3], c[4]), 1e-12)
            << c[0] << " " << c[2] << " " << c[4];
}

TEST(BvnRectangle, DegenerateAndReflectedIntervals) {
    BvnRectState st;
    EXPECT_EQ(bvnRectangle(&st, 0.3, 0, -1, 0, 0.5), 0);
    EXPECT_EQ(st.totalErr, 0);
    // r = 0: the product of the interval probabilities
    EXPECT_NEAR(bvnRectangle(&st, -1, 2, 0, 1, 0), (Phi(1) - Phi(-1)) * (Phi(1) - Phi(0)), 1e-15);
    // r = 1: one variable in both intervals; r = -1 reflects the second
    const double overlap = Phi(2) - Phi(1);
    EXPECT_NEAR(bvnRectangle(&st, 0, 2, 1, 2, 1), overlap, 1e-15);
    EXPECT_NEAR(bvnRectangle(&st, 2, -2, 1, 2, 1), -overlap, 1e-15);
    EXPECT_EQ(bvnRectangle(&st, 0, 2, 1, 2, -1), 0);
    // a negative width gives minus the interval from h - 1 to h
    EXPECT_NEAR(bvnRectangle(&st, 0.5, -1, 0, 1, 0.4), -bvnRectangle(&st, -0.5, 1, 0, 1, 0.4), 1e-14);
    EXPECT_EQ(bvnRectangle(&st, 0, 1, 0, 1, 1.5), -1);
    // limits beyond +-50 behave as +-50
    EXPECT_EQ(bvnRectangle(&st, -80, 200, -1, 2, 0.3), bvnRectangle(&st, -50, 100, -1, 2, 0.3));
    EXPECT_EQ(bvnRectangle(&st, 100, 1, -1, 2, 0.3), 0);
}

TEST(BvnIntervalProb, ShortAndLongIntervals) {
    BvnRectState st{};
    for (double a : {-45.0, -1.0, 0.0, 0.3, 7.0}) {
        EXPECT_EQ(bvnIntervalProb(&st, a, 0), 0);
        EXPECT_EQ(st.intervalErr, 0);
    }
    // (-1, 2) is not short: Phi(1) - Phi(-1) with two bounds added
    EXPECT_NEAR(bvnIntervalProb(&st, -1, 2), Phi(1) - Phi(-1), 1e-15);
    EXPECT_NEAR(st.intervalErr, normalCdfErrBound(1, Phi(1)) + normalCdfErrBound(-1, Phi(-1)), 1e-30);
    // Taylor form agrees with the direct difference
    EXPECT_NEAR(bvnIntervalProb(&st, 0.4, 0.7), Phi(1.1) - Phi(0.4), 1e-15);
    EXPECT_NEAR(bvnIntervalProb(&st, -3, -0.3), Phi(-3.3) - Phi(-3), 1e-16);
}

TEST(BvnOwensT, SmallSlopeAndNearOne) {
    BvnRectState st{};
    const double h = 0.8;
    EXPECT_NEAR(bvnOwensTErr(&st, h, 1, Phi(h), 0), Phi(h) * Phi(-h) / 2, 1e-16);
    EXPECT_NEAR(bvnOwensTErr(&st, h, -1, Phi(h), 0), -Phi(h) * Phi(-h) / 2, 1e-16);
    for (double a : {0.05, 0.5, 0.95, 0.999, 2.0, 7.0})
        EXPECT_NEAR(bvnOwensTErr(&st, h, a, Phi(h), 0), owensTRef(h, a), 1e-13) << a;
    EXPECT_EQ(bvnOwensTSmall(&st, 9, 0.5, Phi(9)), 0);
    EXPECT_LE(st.smallTErr, 3e-15 * 0.5);
    EXPECT_EQ(owensTSeries(0, 0.7, 1e-16), 0);
    EXPECT_EQ(owensTNearOne(1, 1.2), -1);
    EXPECT_EQ(owensTNearOne(6, 0.85), 1);
    EXPECT_EQ(owensTNearOne(1, 0.5), 0);
}

TEST(BvnOwensT, DifferencesAgreeWithDirectValues) {
    BvnRectState st{};
    const double cases[][3] = {{0.5, 0.3, 0.01}, {1.2, 0.2, 0.9}, {0.7, 2, 0.5}, {0.3, 3, 4}, {-1.1, 1.5, 0.001}};
    for (const auto& c : cases) {
        const double h = c[0], a1 = c[1], d = c[2];
        EXPECT_NEAR(bvnOwensTDiff(&st, h, a1, d, Phi(h), 0, a1 + d), owensTRef(h, a1 + d) - owensTRef(h, a1), 1e-13)
            << h << " " << a1 << " " << d;
    }
    // difference in h
    EXPECT_NEAR(bvnOwensTDiffH(&st, 0.6, 0.4, 0.05, Phi(0.6), 0, 0.65), owensTRef(0.6, 0.4) - owensTRef(0.65, 0.4),
                1e-13);
    EXPECT_NEAR(bvnOwensTDiffH(&st, 0.6, 0.4, 1.5, Phi(0.6), 0, 2.1), owensTRef(0.6, 0.4) - owensTRef(2.1, 0.4),
                1e-13);
}

TEST(BvnSafeArithmetic, Saturates) {
    EXPECT_EQ(bvnSafeAdd(DBL_MAX, -DBL_MAX), 0);
    EXPECT_EQ(bvnSafeAdd(DBL_MAX / 2, DBL_MAX), DBL_MAX);
    EXPECT_EQ(bvnSafeAdd(-1, -DBL_MAX), -DBL_MAX);
    EXPECT_EQ(bvnSafeDiv(1, 1e-310), DBL_MAX);
    EXPECT_EQ(bvnSafeDiv(-1, 1e-310), -DBL_MAX);
    EXPECT_EQ(bvnSafeDiv(6, 3), 2);
    EXPECT_EQ(bvnSafeMul(1e200, 1e200), DBL_MAX);
    EXPECT_EQ(bvnSafeMul(-1e200, 1e200), -DBL_MAX);
    EXPECT_EQ(bvnSafeMul(3, 0.5), 1.5);
}

namespace {

// Gauss-Legendre nodes and weights on [-1, 1] in long double, by Newton's method on P_n.
constexpr int GL_POINTS = 24;
struct GaussLegendre {
    long double x[GL_POINTS], w[GL_POINTS];
    GaussLegendre() {
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int i = 0; i < GL_POINTS; ++i) {
            long double z = std::cos(pi * (i + 0.75L) / (GL_POINTS + 0.5L)), dp = 0;
            for (int it = 0; it < 100; ++it) {
                long double p0 = 1, p1 = z;
                for (int k = 2; k <= GL_POINTS; ++k) {
                    const long double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                dp = GL_POINTS * (z * p1 - p0) / (z * z - 1);
                const long double dz = p1 / dp;
                z -= dz;
                if (std::fabs(dz) < 1e-19L) break;
            }
            x[i] = z;
            w[i] = 2 / ((1 - z * z) * dp * dp);
        }
    }
};

// Phi(b) - Phi(a) in long double, from the tail where both ends lie.
long double intervalL(long double a, long double b) {
    const long double r2 = 1.41421356237309504880168872420969808L;
    if (a > 0) return (std::erfc(a / r2) - std::erfc(b / r2)) / 2;
    return (std::erfc(-b / r2) - std::erfc(-a / r2)) / 2;
}

// The rectangle as the integral over x of phi(x) times the conditional interval probability of y,
// by a composite Gauss-Legendre rule in long double: about 1e-18.
long double rectQuad(double h, double dh, double k, double dk, double r) {
    static const GaussLegendre gl;
    const long double s = std::sqrt(1.0L - (long double)r * r), lo = h, hi = (long double)h + dh;
    const int pieces = 60;
    const long double step = (hi - lo) / pieces;
    long double sum = 0;
    for (int j = 0; j < pieces; ++j) {
        const long double mid = lo + (j + 0.5L) * step;
        for (int i = 0; i < GL_POINTS; ++i) {
            const long double x = mid + gl.x[i] * step / 2;
            const long double f = std::exp(-x * x / 2) * 0.398942280401432677939946059934381868L;
            sum += gl.w[i] * f * intervalL((k - r * x) / s, (k + (long double)dk - r * x) / s);
        }
    }
    return sum * step / 2;
}

} // namespace

// The stated bound holds: random rectangles, many with a corner slope near +-1 (small r), checked
// against the quadrature; the stated case first.
TEST(BvnRectangle, ErrorWithinStatedBound) {
    BvnRectState st;
    std::vector<std::array<double, 5>> cases = {{-2.1998, 2.6226, -0.4074, -1.1476, 0.0225}};
    uint64_t seed = 12345;
    auto u = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) * 0x1p-53;
    };
    for (int i = 0; i < 400; ++i) {
        const double h = 6 * u() - 3, dh = 6 * u() - 3, k = 6 * u() - 3, dk = 6 * u() - 3;
        const double r = i % 2 ? 0.1 * u() - 0.05 : 1.98 * u() - 0.99;
        cases.push_back({h, dh, k, dk, r});
    }
    int over = 0;
    for (const auto& c : cases) {
        const double p = bvnRectangle(&st, c[0], c[1], c[2], c[3], c[4]);
        const long double ref = rectQuad(c[0], c[1], c[2], c[3], c[4]);
        const double err = double(std::fabs((long double)p - ref));
        if (err > st.totalErr + 1e-17) {
            ++over;
            ADD_FAILURE() << "rectangle " << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4]
                          << ": error " << err << " bound " << st.totalErr;
        }
        EXPECT_LT(st.totalErr, 1e-11);
    }
    EXPECT_EQ(over, 0);
}
