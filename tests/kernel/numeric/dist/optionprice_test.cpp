// Option-pricing kernels: parity, trees against the closed form, early exercise.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/dist/optionprice.h"

namespace {

// Prices single options through the closed form and through a binomial tree, and holds the two to
// put-call parity, immediate payoffs and each other. Both wrappers hand a kernel one option's
// scalars together with scratch memory, and return the price it writes. In the call flag 1 means a
// call and 0 a put. The last test rebuilds the critical-price function from the closed-form price.
double bs(double S, double K, double r, double q, double tau, double sigma, int32_t call) {
    const OptionBsInputs in{&S, 0, &K, 0, &r, 0, &q, 0, &tau, 0, &sigma, 0};
    double price, work[2];
    optionBlackScholes(1, in, call, &price, work);
    return price;
}

double tree(double S, double K, double r, double q, double tau, double sigma, int64_t n, int32_t call,
            int32_t american) {
    // Three doubles per node of the last level; n = 0 still gets three.
    std::vector<double> work(size_t(3 * (n + 1)));
    double price;
    optionBinomial(S, &K, 1, r, q, tau, sigma, n, call, american, &price, work.data());
    return price;
}

} // namespace

TEST(OptionPrice, BlackScholesKnownValueAndParity) {
    // S = 100, K = 100, r = 5%, tau = 1, sigma = 20%: the textbook call 10.4506
    EXPECT_NEAR(bs(100, 100, 0.05, 0, 1, 0.2, 1), 10.450583572185565, 1e-9);
    const double cases[][6] = {{100, 90, 0.03, 0, 0.5, 0.3}, {42, 40, 0.1, 0, 0.5, 0.2}, {10, 15, 0.0, 0, 2, 0.5}};
    for (const auto& c : cases) {
        const double call = bs(c[0], c[1], c[2], c[3], c[4], c[5], 1), put = bs(c[0], c[1], c[2], c[3], c[4], c[5], 0);
        // Parity without a dividend factor on S holds because q is 0 in each row. The third row
        // has r = 0 as well, so the difference is 10 - 15 = -5.
        EXPECT_NEAR(call - put, c[0] - c[1] * std::exp(-c[2] * c[4]), 1e-10);
    }
}

TEST(OptionPrice, BinomialApproachesBlackScholesWithAndWithoutDividends) {
    for (double q : {0.0, 0.04}) {
        const double ref = bs(100, 95, 0.05, q, 1, 0.25, 1);
        EXPECT_NEAR(tree(100, 95, 0.05, q, 1, 0.25, 2000, 1, 0), ref, 5e-3) << q;
        EXPECT_NEAR(tree(100, 95, 0.05, q, 1, 0.25, 2000, 0, 0), bs(100, 95, 0.05, q, 1, 0.25, 0), 5e-3) << q;
    }
}

TEST(OptionPrice, NoStepsGiveTheImmediatePayoff) {
    // Exact equality: with no steps the payoff max(100 - 90, 0) is neither discounted nor rounded,
    // although tau is 1.
    EXPECT_EQ(tree(100, 90, 0.05, 0, 1, 0.2, 0, 1, 0), 10);
    EXPECT_EQ(tree(100, 90, 0.05, 0, 1, 0.2, 0, 0, 1), 0);
    EXPECT_EQ(tree(80, 90, 0.05, 0, 1, 0.2, 0, 0, 0), 10);
}

TEST(OptionPrice, AmericanAgainstEuropean) {
    // No dividends: early exercise of a call never pays
    EXPECT_NEAR(tree(100, 100, 0.05, 0, 1, 0.2, 200, 1, 1), tree(100, 100, 0.05, 0, 1, 0.2, 200, 1, 0), 1e-9);
    // The American put is worth more than the European one
    const double am = tree(100, 110, 0.08, 0, 1, 0.2, 200, 0, 1), eu = tree(100, 110, 0.08, 0, 1, 0.2, 200, 0, 0);
    EXPECT_GT(am, eu + 0.1);
    EXPECT_GE(am, 10.0); // never below immediate exercise
}

TEST(OptionPrice, CriticalPriceFunction) {
    // call: C(S) + (1 - e^{-q tau} N(d1)) S / c - S + K
    const double S = 120, K = 100, r = 0.05, q = 0.03, tau = 0.5, sigma = 0.3, c = 2.5;
    const double vol = sigma * std::sqrt(tau);
    // Here (0.1823 + 0.01) / 0.2121 + 0.1061 = 1.0127.
    const double d1 = (std::log(S / K) + (r - q) * tau) / vol + vol / 2;
    const double n1 = 0.5 * std::erfc(-d1 / std::sqrt(2.0));
    EXPECT_NEAR(optionCriticalPrice(S, K, r, q, tau, sigma, c, 1),
                bs(S, K, r, q, tau, sigma, 1) + (1 - std::exp(-q * tau) * n1) * S / c - S + K, 1e-12);
    // The put flips the sign of the S / c term and takes N(-d1) = 1 - n1.
    EXPECT_NEAR(optionCriticalPrice(S, K, r, q, tau, sigma, c, 0),
                bs(S, K, r, q, tau, sigma, 0) - (1 - std::exp(-q * tau) * (1 - n1)) * S / c - K + S, 1e-12);
}
