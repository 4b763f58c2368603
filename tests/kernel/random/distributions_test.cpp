// Every distribution of the draw built-ins at a fixed seed: the mean and variance of 10^6 draws
// within a few standard errors of the exact values, and a Kolmogorov-Smirnov (continuous) or
// chi-square (discrete) test of the whole law.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "random/rngdist.h"
#include "random/rngstream.h"

namespace {

constexpr uint64_t N = 1000000;
constexpr double PI = 3.14159265358979323846;
constexpr double EULER = 0.57721566490153286061;
constexpr double KS_LIMIT = 1.95;   // sqrt(n) D at the 0.001 level
constexpr double Z_LIMIT = 5.0;     // standard errors allowed for the moments

struct Continuous {
    std::string name;
    std::function<int32_t(RngStream*, uint64_t, double*)> draw;
    double mean, var;
    std::function<double(double)> cdf; // null: no KS test
};

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Regularised lower incomplete gamma by its series (shape a, x > 0), for the gamma and chi-square KS.
double gammaP(double a, double x) {
    if (x <= 0.0) return 0.0;
    if (x > a + 1.0) { // continued fraction for Q
        double b = x + 1.0 - a, c = 1e300, d = 1.0 / b, h = d;
        for (int i = 1; i < 500; ++i) {
            const double an = -i * (i - a);
            b += 2.0;
            d = an * d + b;
            c = b + an / c;
            d = 1.0 / d;
            const double del = d * c;
            h *= del;
            if (std::fabs(del - 1.0) < 1e-15) break;
        }
        return 1.0 - std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
    }
    double sum = 1.0 / a, term = sum;
    for (int n = 1; n < 500; ++n) {
        term *= x / (a + n);
        sum += term;
        if (term < sum * 1e-16) break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

struct Stream {
    RngStream* s = nullptr;
    explicit Stream(uint32_t seed) { rngNewStream(&s, RNG_SFMT19937, seed); }
    ~Stream() { rngDeleteStream(s); }
};

void checkMoments(const std::string& name, const std::vector<double>& x, double mean, double var) {
    double m = 0.0;
    for (double v : x) m += v;
    m /= double(x.size());
    double s2 = 0.0, m4 = 0.0;
    for (double v : x) {
        const double d = v - m;
        s2 += d * d;
        m4 += d * d * d * d;
    }
    s2 /= double(x.size() - 1);
    m4 /= double(x.size());
    EXPECT_LT(std::fabs(m - mean), Z_LIMIT * std::sqrt(var / double(x.size()))) << name << " mean " << m;
    const double seVar = std::sqrt(std::max(m4 - s2 * s2, 1e-300) / double(x.size()));
    EXPECT_LT(std::fabs(s2 - var), Z_LIMIT * seVar) << name << " variance " << s2;
}

TEST(RandomDistributions, ContinuousMomentsAndKolmogorovSmirnov) {
    const double a = 2.5, b = 1.5;
    const std::vector<Continuous> table = {
        {"uniform", [](RngStream* s, uint64_t n, double* o) { return rngdUniform(s, n, o, -1.0, 3.0); }, 1.0, 16.0 / 12.0,
         [](double x) { return std::clamp((x + 1.0) / 4.0, 0.0, 1.0); }},
        {"normal", [](RngStream* s, uint64_t n, double* o) { return rngdGaussian(s, n, o, 1.0, 2.0); }, 1.0, 4.0,
         [](double x) { return normalCdf((x - 1.0) / 2.0); }},
        {"exponential", [=](RngStream* s, uint64_t n, double* o) { return rngdExponential(s, n, o, 0.0, b); }, b, b * b,
         [=](double x) { return x <= 0 ? 0.0 : 1.0 - std::exp(-x / b); }},
        {"rayleigh", [=](RngStream* s, uint64_t n, double* o) { return rngdRayleigh(s, n, o, 0.0, b); },
         b * std::sqrt(PI) / 2.0, b * b * (1.0 - PI / 4.0), [=](double x) { return x <= 0 ? 0.0 : 1.0 - std::exp(-x * x / (b * b)); }},
        {"gamma shape 2.5", [=](RngStream* s, uint64_t n, double* o) { return rngdGamma(s, n, o, a, 0.0, b); }, a * b,
         a * b * b, [=](double x) { return gammaP(a, x / b); }},
        {"gamma shape 0.3", [=](RngStream* s, uint64_t n, double* o) { return rngdGamma(s, n, o, 0.3, 0.0, b); }, 0.3 * b,
         0.3 * b * b, [=](double x) { return gammaP(0.3, x / b); }},
        {"beta", [=](RngStream* s, uint64_t n, double* o) { return rngdBeta(s, n, o, a, b, 0.0, 1.0); }, a / (a + b),
         a * b / ((a + b) * (a + b) * (a + b + 1.0)), nullptr},
        {"gumbel", [=](RngStream* s, uint64_t n, double* o) { return rngdGumbel(s, n, o, 1.0, b); }, 1.0 - EULER * b,
         PI * PI * b * b / 6.0, [=](double x) { return 1.0 - std::exp(-std::exp((x - 1.0) / b)); }},
        {"laplace", [=](RngStream* s, uint64_t n, double* o) { return rngdLaplace(s, n, o, 1.0, b); }, 1.0, 2.0 * b * b,
         [=](double x) { return x < 1.0 ? 0.5 * std::exp((x - 1.0) / b) : 1.0 - 0.5 * std::exp(-(x - 1.0) / b); }},
        {"lognormal", [](RngStream* s, uint64_t n, double* o) { return rngdLognormal(s, n, o, 0.2, 0.5, 0.0, 1.0); },
         std::exp(0.2 + 0.125), (std::exp(0.25) - 1.0) * std::exp(0.4 + 0.25),
         [](double x) { return x <= 0 ? 0.0 : normalCdf((std::log(x) - 0.2) / 0.5); }},
        {"weibull", [=](RngStream* s, uint64_t n, double* o) { return rngdWeibull(s, n, o, a, 0.0, b); },
         b * std::tgamma(1.0 + 1.0 / a), b * b * (std::tgamma(1.0 + 2.0 / a) - std::pow(std::tgamma(1.0 + 1.0 / a), 2)),
         [=](double x) { return x <= 0 ? 0.0 : 1.0 - std::exp(-std::pow(x / b, a)); }},
    };
    uint32_t seed = 11;
    for (const Continuous& c : table) {
        Stream st(seed++);
        std::vector<double> x(N);
        ASSERT_EQ(c.draw(st.s, N, x.data()), RNG_OK) << c.name;
        checkMoments(c.name, x, c.mean, c.var);
        if (!c.cdf) continue;
        std::sort(x.begin(), x.end());
        double d = 0.0;
        for (uint64_t i = 0; i < N; ++i) {
            const double f = c.cdf(x[i]);
            d = std::max({d, f - double(i) / N, double(i + 1) / N - f});
        }
        EXPECT_LT(std::sqrt(double(N)) * d, KS_LIMIT) << c.name;
    }
}

TEST(RandomDistributions, CauchyQuartilesAreLocationPlusMinusScale) {
    Stream st(5);
    std::vector<double> x(N);
    ASSERT_EQ(rngdCauchy(st.s, N, x.data(), 2.0, 3.0), RNG_OK);
    std::sort(x.begin(), x.end());
    EXPECT_NEAR(x[N / 4], -1.0, 0.05);
    EXPECT_NEAR(x[N / 2], 2.0, 0.03);
    EXPECT_NEAR(x[3 * N / 4], 5.0, 0.05);
}

struct Discrete {
    std::string name;
    std::function<int32_t(RngStream*, uint64_t, int32_t*)> draw;
    std::function<double(int64_t)> pmf;
    double mean, var;
};

double logChoose(double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); }

TEST(RandomDistributions, DiscreteMomentsAndChiSquare) {
    const std::vector<Discrete> table = {
        {"bernoulli", [](RngStream* s, uint64_t n, int32_t* o) { return rngiBernoulli(s, n, o, 0.3); },
         [](int64_t k) { return k == 1 ? 0.3 : k == 0 ? 0.7 : 0.0; }, 0.3, 0.21},
        {"geometric", [](RngStream* s, uint64_t n, int32_t* o) { return rngiGeometric(s, n, o, 0.2); },
         [](int64_t k) { return 0.2 * std::pow(0.8, double(k)); }, 4.0, 20.0},
        {"poisson 3.5", [](RngStream* s, uint64_t n, int32_t* o) { return rngiPoisson(s, n, o, 3.5); },
         [](int64_t k) { return std::exp(k * std::log(3.5) - 3.5 - std::lgamma(k + 1.0)); }, 3.5, 3.5},
        {"poisson 40", [](RngStream* s, uint64_t n, int32_t* o) { return rngiPoisson(s, n, o, 40.0); },
         [](int64_t k) { return std::exp(k * std::log(40.0) - 40.0 - std::lgamma(k + 1.0)); }, 40.0, 40.0},
        {"binomial small", [](RngStream* s, uint64_t n, int32_t* o) { return rngiBinomial(s, n, o, 12, 0.3); },
         [](int64_t k) { return k > 12 ? 0.0 : std::exp(logChoose(12, k) + k * std::log(0.3) + (12 - k) * std::log(0.7)); },
         3.6, 2.52},
        {"binomial large", [](RngStream* s, uint64_t n, int32_t* o) { return rngiBinomial(s, n, o, 1000, 0.6); },
         [](int64_t k) { return k > 1000 ? 0.0 : std::exp(logChoose(1000, k) + k * std::log(0.6) + (1000 - k) * std::log(0.4)); },
         600.0, 240.0},
        {"negative binomial", [](RngStream* s, uint64_t n, int32_t* o) { return rngiNegBinomial(s, n, o, 2.5, 0.4); },
         [](int64_t k) { return std::exp(std::lgamma(k + 2.5) - std::lgamma(2.5) - std::lgamma(k + 1.0) + 2.5 * std::log(0.4) + k * std::log(0.6)); },
         2.5 * 0.6 / 0.4, 2.5 * 0.6 / 0.16},
        {"hypergeometric", [](RngStream* s, uint64_t n, int32_t* o) { return rngiHypergeometric(s, n, o, 50, 20, 15); },
         [](int64_t k) { return k > 15 ? 0.0 : std::exp(logChoose(15, k) + logChoose(35, 20 - k) - logChoose(50, 20)); },
         20.0 * 15.0 / 50.0, 20.0 * 0.3 * 0.7 * 30.0 / 49.0},
    };
    uint32_t seed = 40;
    for (const Discrete& d : table) {
        Stream st(seed++);
        std::vector<int32_t> k(N);
        ASSERT_EQ(d.draw(st.s, N, k.data()), RNG_OK) << d.name;
        std::vector<double> x(k.begin(), k.end());
        checkMoments(d.name, x, d.mean, d.var);
        // Chi-square over the values with an expected count of at least 20, the rest pooled.
        const int32_t maxK = *std::max_element(k.begin(), k.end());
        std::vector<double> observed(size_t(maxK) + 1, 0.0);
        for (int32_t v : k) observed[size_t(v)] += 1.0;
        double chi = 0.0, pooledObs = 0.0, pooledExp = 0.0, cells = 0.0, mass = 0.0;
        for (int64_t v = 0; v <= maxK; ++v) {
            const double e = d.pmf(v) * N;
            mass += d.pmf(v);
            if (e >= 20.0) {
                chi += (observed[size_t(v)] - e) * (observed[size_t(v)] - e) / e;
                cells += 1.0;
            } else {
                pooledObs += observed[size_t(v)];
                pooledExp += e;
            }
        }
        pooledExp += (1.0 - mass) * N;
        if (pooledExp >= 20.0) {
            chi += (pooledObs - pooledExp) * (pooledObs - pooledExp) / pooledExp;
            cells += 1.0;
        }
        const double df = cells - 1.0;
        // Wilson-Hilferty: the chi-square quantile of the 0.999 level.
        const double z = 3.09, q = df * std::pow(1.0 - 2.0 / (9.0 * df) + z * std::sqrt(2.0 / (9.0 * df)), 3);
        EXPECT_LT(chi, q) << d.name << " chi-square " << chi << " on " << df;
    }
}

TEST(RandomDistributions, MultivariateNormalCovarianceIsTheFactorsProduct) {
    Stream st(9);
    const double lower[4] = {2.0, 0.0, 0.5, 1.0}; // covariance {{4, 1}, {1, 1.25}}
    const double mean[2] = {1.0, -1.0};
    const uint64_t n = 400000;
    std::vector<double> x(2 * n);
    ASSERT_EQ(rngdGaussianMV(st.s, n, x.data(), 2, mean, lower), RNG_OK);
    double m0 = 0, m1 = 0, c00 = 0, c01 = 0, c11 = 0;
    for (uint64_t i = 0; i < n; ++i) m0 += x[2 * i], m1 += x[2 * i + 1];
    m0 /= n, m1 /= n;
    for (uint64_t i = 0; i < n; ++i) {
        const double a = x[2 * i] - m0, b = x[2 * i + 1] - m1;
        c00 += a * a, c01 += a * b, c11 += b * b;
    }
    EXPECT_NEAR(m0, 1.0, 0.02);
    EXPECT_NEAR(m1, -1.0, 0.01);
    EXPECT_NEAR(c00 / n, 4.0, 0.05);
    EXPECT_NEAR(c01 / n, 1.0, 0.02);
    EXPECT_NEAR(c11 / n, 1.25, 0.02);
}

TEST(RandomDistributions, RefusedParametersGiveTheBadArgumentStatus) {
    Stream st(1);
    double d[2];
    int32_t i[2];
    EXPECT_EQ(rngdGamma(st.s, 2, d, -1.0, 0.0, 1.0), RNG_STATUS_BAD_ARG);
    EXPECT_EQ(rngdGaussian(st.s, 2, d, 0.0, 0.0), RNG_STATUS_BAD_ARG);
    EXPECT_EQ(rngiPoisson(st.s, 2, i, std::nan("")), RNG_STATUS_BAD_ARG);
    EXPECT_EQ(rngiHypergeometric(st.s, 2, i, 10, 11, 3), RNG_STATUS_BAD_ARG);
    EXPECT_EQ(rngiUniform(st.s, 2, i, 4, 4), RNG_STATUS_BAD_ARG);
}

} // namespace
