// Digamma and trigamma at their poles, small arguments and known values; the vector maths
// layer against the scalar functions bit for bit, short and long blocks.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "values/valuecell.h"
#include "mathfn/gammafamily.h"
#include "numeric/special/vml.h"

namespace {

bool isMissing(double x) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(missingValue()); }

TEST(GammaFamily, PolesGiveTheMissingValue) {
    for (double x : {0.0, -0.0, -1.0, -3.0, -2.5}) {
        EXPECT_TRUE(isMissing(mathDigamma(x))) << x;
        EXPECT_TRUE(isMissing(mathTrigamma(x))) << x;
    }
    EXPECT_TRUE(std::isnan(mathDigamma(std::nan(""))));
}

TEST(GammaFamily, KnownValues) {
    const double euler = 0.5772156649015329;
    // The asymptotic series stops after three terms: about ten significant digits.
    EXPECT_NEAR(mathDigamma(1), -euler, 1e-9);
    EXPECT_EQ(mathDigamma(1e-6), -euler - 1e6);
    EXPECT_NEAR(mathDigamma(0.5), -euler - 2 * std::numbers::ln2, 1e-9);
    EXPECT_NEAR(mathDigamma(100), 4.600161852738087, 1e-12);
    EXPECT_NEAR(mathTrigamma(1), std::numbers::pi * std::numbers::pi / 6, 1e-12);
    EXPECT_NEAR(mathTrigamma(0.5), std::numbers::pi * std::numbers::pi / 2, 1e-11);
    // The recurrence psi(x + 1) = psi(x) + 1/x across the switch at 8.5.
    EXPECT_NEAR(mathDigamma(9.0) - mathDigamma(8.0), 1.0 / 8, 1e-14);
    EXPECT_NEAR(mathTrigamma(30.5) - mathTrigamma(31.5), 1 / (30.5 * 30.5), 1e-15);
}

void sameAsScalar(void (*v)(int64_t, const double*, double*), double (*f)(double), int64_t n) {
    std::vector<double> a(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) a[size_t(i)] = -5.0 + 13.0 * std::fmod(double(i) * 0.6180339887498949, 1.0);
    if (n > 3) a[3] = missingValue();
    v(n, a.data(), y.data());
    for (int64_t i = 0; i < n; ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(y[size_t(i)]), std::bit_cast<uint64_t>(f(a[size_t(i)]))) << i;
    v(n, a.data(), a.data()); // in place
    for (int64_t i = 0; i < n; ++i) ASSERT_EQ(std::bit_cast<uint64_t>(a[size_t(i)]), std::bit_cast<uint64_t>(y[size_t(i)]));
}

double cexp(double x) { return std::exp(x); }
double clog(double x) { return std::log(x); }
double clog10(double x) { return std::log10(x); }

TEST(VectorMaths, EqualsTheScalarFunctions) {
    for (int64_t n : {int64_t(0), int64_t(1), int64_t(34), int64_t(35), int64_t(300000)}) {
        sameAsScalar(vdExp, cexp, n);
        sameAsScalar(vdLn, clog, n);
        sameAsScalar(vdLog10, clog10, n);
    }
}

} // namespace
