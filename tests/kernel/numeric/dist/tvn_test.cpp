// Trivariate normal probabilities by Owen's T terms and by the product rule, against an
// independent value: the bivariate normal of the conditional pair integrated over X1.
#include <gtest/gtest.h>

#include <cmath>

#include "values/valuecell.h"
#include "numeric/dist/bvn.h"
#include "numeric/dist/distcore.h"
#include "numeric/dist/tvn.h"
#include "numeric/dist/tvnproduct.h"

namespace {

double Phi(double x) { return normalCdf(x, 0); }

// P(X1 <= h1, X2 <= h2, X3 <= h3) = int phi(x) P(X2 <= h2, X3 <= h3 | X1 = x) dx by composite
// Simpson over [-9, h1].
double tvnReference(double h1, double h2, double h3, double r12, double r23, double r13) {
    const double s2 = std::sqrt(1 - r12 * r12), s3 = std::sqrt(1 - r13 * r13);
    const double rc = (r23 - r12 * r13) / (s2 * s3);
    const double lo = -9, hi = std::min(h1, 9.0);
    const int n = 4000;
    const double step = (hi - lo) / n;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        const double x = lo + i * step;
        const double f = std::exp(-x * x / 2) / std::sqrt(2 * M_PI) *
                         mvnBivariateCdf((h2 - r12 * x) / s2, (h3 - r13 * x) / s3, rc);
        sum += f * (i == 0 || i == n ? 1 : i % 2 ? 4 : 2);
    }
    return sum * step / 3;
}

struct TvnCase {
    const char* name;
    double h1, h2, h3, r12, r23, r13;
};
const TvnCase CASES[] = {
    {"all negative", -1, -0.5, -0.2, 0.3, 0.2, 0.1},
    {"all positive", 1, 0.5, 2, 0.5, -0.3, 0.2},
    {"mixed signs", 0.7, -0.4, 1.1, -0.4, 0.3, 0.6},
    {"first negative", -0.3, 1.2, 0.4, 0.6, 0.5, 0.4},
    {"strong correlations", 0.2, 0.1, -0.3, 0.9, 0.9, 0.9},
    {"negative correlations", 0.5, 0.5, 0.5, -0.4, -0.4, -0.2},
    {"far tail", -3, -2.5, -2, 0.5, 0.5, 0.5},
};

} // namespace

TEST(TvnCdf, AgreesWithConditionalIntegration) {
    for (const TvnCase& c : CASES) {
        const double ref = tvnReference(c.h1, c.h2, c.h3, c.r12, c.r23, c.r13);
        EXPECT_NEAR(tvnCdf(c.h1, c.h2, c.h3, c.r12, c.r23, c.r13), ref, 2e-6 + 1e-4 * ref) << c.name;
    }
}

TEST(TvnCdf, ZeroCorrelationsGivePhiProducts) {
    const double h[][3] = {{-1, -0.5, 0.3}, {0.4, 1.5, -2}, {2, 2, 2}};
    for (const auto& v : h)
        EXPECT_NEAR(tvnCdf(v[0], v[1], v[2], 0, 0, 0), Phi(v[0]) * Phi(v[1]) * Phi(v[2]), 1e-7);
}

TEST(TvnCdf, ZeroLimitIsTheFloorAndSpecialValues) {
    EXPECT_EQ(tvnCdf(0, 0.5, -0.3, 0.2, 0.1, 0.3), tvnCdf(1.7718548704178432e-93, 0.5, -0.3, 0.2, 0.1, 0.3));
    EXPECT_EQ(tvnCdf(0.1, 0.2, 0.3, 1, 0, 0), -1);                // |r| = 1
    EXPECT_EQ(tvnCdf(0.1, 0.2, 0.3, 0.9, -0.9, 0.9), -1);         // determinant negative
    EXPECT_GT(tvnCdf(0.1, 0.2, 0.3, 0.9, 0.9, 0.9), 0);           // determinant 0.028
    const double miss = missingValue();
    EXPECT_TRUE(isNanCoded(tvnCdf(0.1, miss, 0.3, 0, 0, 0)));
    EXPECT_EQ(tvnCdf(40, 40, 40, 0.1, 0.1, 0.1), 0.9999999999999998);
    EXPECT_EQ(tvnCdf(-40, -40, -40, 0.1, 0.1, 0.1), 2.220446049250313e-16);
}

namespace {
double productRule(const TvnCase& c, int32_t* ordersUsed) {
    const double h[3] = {c.h1, c.h2, c.h3};
    const double R[9] = {1, c.r12, c.r13, c.r12, 1, c.r23, c.r13, c.r23, 1};
    MvnProductWork work;
    double previous = -1;
    for (int32_t q = 2; q <= 10; ++q) {
        int32_t fault = 0;
        const double r = mvnInclusionExclusion(3, q, h, R, &fault, &work);
        *ordersUsed = q - 1;
        if (fault || std::fabs(r - previous) <= 1e-7) return r;
        previous = r;
    }
    return missingValue();
}
} // namespace

TEST(TvnProductRule, AgreesWithOwensTMethodWhereItSettles) {
    for (const TvnCase& c : CASES) {
        int32_t orders = 0;
        const double r = productRule(c, &orders);
        if (isNanCoded(r)) continue; // did not settle by order 10
        EXPECT_NEAR(r, tvnCdf(c.h1, c.h2, c.h3, c.r12, c.r23, c.r13), 2e-5) << c.name;
    }
}

TEST(TvnProductRule, ZeroCorrelationsSettleNearThePhiProduct) {
    int32_t orders = 0;
    const double r = productRule({"", -1, -0.5, 0.3, 0, 0, 0}, &orders);
    EXPECT_NEAR(r, Phi(-1) * Phi(-0.5) * Phi(0.3), 1e-6);
    EXPECT_LE(orders, 9);
}

TEST(TvnProductRule, TermsAndFaults) {
    MvnProductWork work;
    int32_t fault = 0;
    const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // One variable: the rule is Phi(s) for limits <= 0.
    const double s = -0.7;
    EXPECT_NEAR(mvnProductRule(1, 10, &s, I, &fault, &work), Phi(s), 1e-9);
    EXPECT_EQ(mvnProductRule(0, 2, &s, I, &fault, &work), 1);
    // Singular correlation matrix: fault 99 and the missing value.
    const double h[3] = {0.1, 0.2, 0.3};
    const double S[9] = {1, 1, 0, 1, 1, 0, 0, 0, 1};
    EXPECT_TRUE(isNanCoded(mvnInclusionExclusion(3, 4, h, S, &fault, &work)));
    EXPECT_EQ(fault, MVN_FAULT_SINGULAR);
    double big[21] = {};
    EXPECT_TRUE(isNanCoded(mvnInclusionExclusion(21, 4, big, I, &fault, &work)));
    EXPECT_EQ(fault, MVN_FAULT_DIMENSION);
    // All limits positive: the last of the eight terms drops every variable and adds exactly 1,
    // so with independent variables the sum is still the Phi product.
    const double pos[3] = {0.5, 1, 1.5};
    EXPECT_NEAR(mvnInclusionExclusion(3, 10, pos, I, &fault, &work), Phi(0.5) * Phi(1) * Phi(1.5), 1e-6);
    // Limits all <= 0: one term, the rule itself.
    const double neg[3] = {-0.5, 0, -1.5};
    const double C[9] = {1, 0.3, 0.2, 0.3, 1, 0.4, 0.2, 0.4, 1};
    const double whole = mvnProductRule(3, 6, neg, C, &fault, &work);
    EXPECT_EQ(mvnInclusionExclusion(3, 6, neg, C, &fault, &work), whole);
    // A NaN limit is passed through.
    const double nanh[3] = {-0.5, std::nan(""), -1};
    EXPECT_TRUE(std::isnan(mvnInclusionExclusion(3, 4, nanh, I, &fault, &work)));
}

TEST(TvnProductRule, InverseAndDeterminantOfTheFactor) {
    // R = [[4, 2], [2, 3]]: factor [[2, 1], [0, sqrt 2]], det 8, inverse [[3, -2], [-2, 4]] / 8.
    double a[4] = {2, 1, 0, std::sqrt(2.0)};
    double mant, pow10;
    cholInverseDet(a, 2, &mant, &pow10);
    EXPECT_NEAR(mant, 8, 1e-12);
    EXPECT_EQ(pow10, 0);
    EXPECT_NEAR(a[0], 3.0 / 8, 1e-15);
    EXPECT_NEAR(a[1], -2.0 / 8, 1e-15);
    EXPECT_NEAR(a[3], 4.0 / 8, 1e-15);
}
