// Helpers and driver of the multivariate normal and t integration: the published values of the
// helpers, the generator table's telling row and column, and the driver's closed forms, status
// codes, reordering and reproducibility.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "numeric/integration/mvtdist.h"
#include "numeric/integration/mvtintegrate.h"

namespace {

// `correl` packs the correlations below the diagonal row by row, so four variables give r21, r31,
// r32, r41, r42, r43. `infin` selects the limits that count for a variable: -1 none, 0 the upper,
// 1 the lower, 2 both. A limit that its code leaves out is mere filler, which is why many problems
// below carry zeros there.
struct Problem {
    int32_t nu = 0;
    std::vector<double> lower, upper;
    std::vector<int32_t> infin;
    std::vector<double> correl, delta;
    int32_t maxpts = 25000;
    double abseps = 1e-6, releps = 0;
};

// The -1 start values lie outside what a finished run reports in these tests, so an output the
// integrator leaves unwritten shows up in the checks.
struct Result {
    double error = -1, value = -1;
    int32_t inform = -1;
};

// For n entries in `infin`, `correl` needs n(n-1)/2 entries: none for one variable, one for two,
// three for three, six for four. Nothing here checks the sizes.
Problem make(int32_t nu, std::vector<double> lower, std::vector<double> upper, std::vector<int32_t> infin,
             std::vector<double> correl, std::vector<double> delta = {}, int32_t maxpts = 25000, double abseps = 1e-6,
             double releps = 0) {
    Problem p;
    p.nu = nu;
    p.lower = std::move(lower);
    p.upper = std::move(upper);
    p.infin = std::move(infin);
    p.correl = std::move(correl);
    p.delta = std::move(delta);
    p.maxpts = maxpts;
    p.abseps = abseps;
    p.releps = releps;
    return p;
}

// The generator state belongs to the caller and advances through the pointer, so a second call
// with the same state draws other numbers.
Result integrate(const Problem& p, MvtRngState* rng) {
    // The dimension comes from `infin` alone. The other vectors go down as bare pointers, so a
    // shorter one would be read past its end.
    const int32_t n = int32_t(p.infin.size());
    std::vector<double> work(3 * n + 5);
    // An empty `delta` stands for a shift of zero in each variable; a given one must hold n
    // entries.
    std::vector<double> delta = p.delta.empty() ? std::vector<double>(n) : p.delta;
    Result r;
    mvtIntegrate(n, p.nu, p.lower.data(), p.upper.data(), p.infin.data(), p.correl.data(), delta.data(), p.maxpts,
                 p.abseps, p.releps, &r.error, &r.value, &r.inform, work.data(), rng);
    return r;
}

// Each call starts from a fresh copy of the fixed state, so equal problems give equal bits and
// tests may compare two runs with EXPECT_EQ.
Result integrate(const Problem& p) {
    MvtRngState rng = MVT_RNG_START;
    return integrate(p, &rng);
}

} // namespace

TEST(MvtHelpers, NormalCdfAndInverse) {
    EXPECT_EQ(mvtPhi(0), 0.5);
    EXPECT_EQ(mvtPhi(37.5), 1.0);
    EXPECT_EQ(mvtPhi(-37.5), 0.0);
    EXPECT_NEAR(mvtPhi(-1), 0.15865525393145458, 1e-16);
    // The quotient turns the check into a relative one. The value is about 6e-16, so an absolute
    // tolerance of 1e-13 would accept even zero.
    EXPECT_NEAR(mvtPhi(-8) / 6.22096052014278e-16, 1.0, 1e-13); // continued fraction
    // The inverse answers with -9 and 9 where the true quantile is infinite, and an argument below
    // zero is treated like zero.
    EXPECT_EQ(mvtPhiInv(0), -9.0);
    EXPECT_EQ(mvtPhiInv(1), 9.0);
    EXPECT_EQ(mvtPhiInv(-0.5), -9.0);
    EXPECT_NEAR(mvtPhiInv(0.975), 1.959963984540054, 1e-15);
    EXPECT_NEAR(mvtPhiInv(1e-10), -6.361340902404056, 1e-12); // tail branch
    EXPECT_NEAR(mvtPhiInv(0.2), -0.8416212335729143, 1e-15);  // middle branch
}

TEST(MvtHelpers, StudentAndChi) {
    EXPECT_NEAR(mvtStudentCdf(4, 1), 0.8130495168499705, 1e-15);
    // The reference has only five digits, hence the wide tolerance.
    EXPECT_NEAR(mvtStudentCdf(6, -0.5), 0.31744, 1e-5);
    EXPECT_NEAR(mvtStudentCdf(3, 1), 0.8044988905221148, 1e-15);
    EXPECT_EQ(mvtStudentCdf(0, 0), 0.5);
    // With one degree of freedom the distribution is Cauchy: 1/2 + atan(1)/pi = 0.75.
    EXPECT_NEAR(mvtStudentCdf(1, 1), 0.75, 1e-15);
    // The calls below share these two variables. The stored nu tells which degrees of freedom the
    // stored logarithm belongs to, so going from 3 to 4 has to replace both.
    int32_t cacheNu = 0;
    double cacheLog = 0;
    // Chi with one degree is |Z|, so an upper tail of 0.05 leaves 0.025 on each side and gives the
    // normal 0.975 quantile.
    EXPECT_NEAR(mvtChiInv(1, 0.05, &cacheNu, &cacheLog), 1.959963984540054, 1e-15);
    // With two degrees P(chi > r) = exp(-r^2/2), and p = exp(-2) gives r = 2.
    EXPECT_NEAR(mvtChiInv(2, std::exp(-2.0), &cacheNu, &cacheLog), 2.0, 1e-15);
    EXPECT_EQ(mvtChiInv(5, 1.0, &cacheNu, &cacheLog), 0.0);
    // chi with 3 and 4 degrees of freedom: P(chi > r) = p at the chi-square quantiles' roots.
    EXPECT_NEAR(mvtChiInv(3, 0.05, &cacheNu, &cacheLog), std::sqrt(7.814727903251178), 1e-9);
    EXPECT_EQ(cacheNu, 3);
    EXPECT_NEAR(mvtChiInv(4, 0.5, &cacheNu, &cacheLog), std::sqrt(3.356693980033322), 1e-9);
    EXPECT_EQ(cacheNu, 4);
}

TEST(MvtHelpers, BivariateNormalAndT) {
    // At the origin the quadrant probability is 1/4 + asin(r)/(2 pi). For r = 0.5 this is 1/4 +
    // 1/12 = 1/3, for r = -0.5 it is 1/4 - 1/12 = 1/6.
    EXPECT_NEAR(mvtBvnUpper(0, 0, 0.5), 1.0 / 3, 1e-15);
    EXPECT_NEAR(mvtBvnUpper(0, 0, 0.95), 0.4494586879, 1e-10);
    EXPECT_NEAR(mvtBvnUpper(0, 0, -0.5), 1.0 / 6, 1e-15);
    EXPECT_NEAR(mvtBvnUpper(0, 0, 0), 0.25, 1e-16);
    // With correlation 1 both variables are the same X, and X > 0.3 already implies X > -0.2.
    EXPECT_NEAR(mvtBvnUpper(0.3, -0.2, 1), mvtPhi(-0.3), 1e-16);
    EXPECT_EQ(mvtBvnUpper(0.3, -0.2, -1), 0.0);                               // 0.3 < X < 0.2
    EXPECT_NEAR(mvtBvnUpper(-0.3, -0.2, -1), mvtPhi(0.2) - mvtPhi(-0.3), 1e-16); // -0.3 < X < 0.2
    const double lo[2] = {-1, -0.5}, up[2] = {0.7, 1.2};
    const int32_t f00[2] = {0, 0}, fNeg[2] = {-1, 2};
    // Two upper limits become an upper tail by changing the sign of both variables, which keeps
    // their correlation. Exact equality requires the pair function to use this very call.
    EXPECT_EQ(mvtBvt(0, lo, up, f00, 0.3), mvtBvnUpper(-0.7, -1.2, 0.3));
    EXPECT_EQ(mvtBvt(0, lo, up, fNeg, 0.3), 1.0);
    EXPECT_EQ(mvtBvt(3, lo, up, fNeg, 0.3), 1.0);
    // Independent t pair of one degree of freedom: the product of the margins.
    EXPECT_NEAR(mvtBvtLower(1, 0, 0, 0), 0.25, 1e-15);
    EXPECT_NEAR(mvtBvtLower(2, 0, 0, 0.5), 1.0 / 3, 1e-15); // orthant probabilities hold for t too
    EXPECT_NEAR(mvtBvtLower(3, 0, 0, 0.5), 1.0 / 3, 1e-15);
    // A large nu approaches the normal.
    EXPECT_NEAR(mvtBvtLower(2000, 0.5, -0.3, 0.4), mvtBvnUpper(-0.5, 0.3, 0.4), 2e-4);
    const int32_t f22[2] = {2, 2};
    // The box is the upper tail at the low corner, less the two mixed corners, plus the high
    // corner. The tolerance of zero also fixes the order of the terms, since another order may
    // round differently.
    EXPECT_NEAR(mvtBvt(0, lo, up, f22, 0.3),
                mvtBvnUpper(-1, -0.5, 0.3) - mvtBvnUpper(0.7, -0.5, 0.3) - mvtBvnUpper(-1, 1.2, 0.3) +
                    mvtBvnUpper(0.7, 1.2, 0.3),
                0);
}

TEST(MvtHelpers, UniformFromFixedStart) {
    // The three draws share one state, so each expected value holds only at its place in the
    // sequence.
    MvtRngState s = MVT_RNG_START;
    EXPECT_NEAR(mvtUniform(&s), 0.12221139762550592, 1e-17);
    EXPECT_NEAR(mvtUniform(&s), 0.00010635284706950188, 1e-19);
    EXPECT_NEAR(mvtUniform(&s), 0.41031154710799456, 1e-17);
}

TEST(MvtTable, TellingRowAndColumn) {
    const int32_t row2[28] = {12,    13,    27,    35,    64,    111,   163,    246,    347,    505,
                              794,   1189,  1763,  2872,  4309,  6610,  9861,   10327,  19540,  34566,
                              31929, 40701, 103650, 165843, 130365, 333459, 500884, 858339};
    // Row d of the table serves dimension d + 2, so row 0 is dimension 2.
    for (int32_t j = 0; j < 28; ++j) EXPECT_EQ(MVT_KOROBOV[0][j], row2[j]) << "size index " << j;
    const int32_t col31[12] = {12, 9, 9, 13, 12, 12, 12, 12, 12, 12, 12, 12};
    for (int32_t d = 0; d < 12; ++d) EXPECT_EQ(MVT_KOROBOV[d][0], col31[d]) << "dimension " << d + 2;
    EXPECT_EQ(MVT_LATTICE_P[0], 31);
    EXPECT_EQ(MVT_LATTICE_P[24], 601942);
    EXPECT_EQ(MVT_LATTICE_P[27], 2031713);
    // A generator must lie in 1..P-1 for its lattice size P: zero would put all points on one
    // coordinate, and a value of P or more only repeats a smaller residue.
    for (int32_t d = 0; d < MVT_MAX_VARIABLES - 1; ++d)
        for (int32_t j = 0; j < 28; ++j) {
            EXPECT_GT(MVT_KOROBOV[d][j], 0);
            EXPECT_LT(MVT_KOROBOV[d][j], MVT_LATTICE_P[j]);
        }
}

TEST(MvtIntegrate, DimensionOutOfRange) {
    MvtRngState rng = MVT_RNG_START;
    // Eight doubles are 3n + 5 for n = 1; both calls below are refused for their dimension.
    double err = -1, val = -1, work[8];
    int32_t inform = -1;
    // With null for all input arrays, the dimension must be rejected before a limit or correlation
    // is read. The refusal still fills the outputs: value 0 with error 1.
    mvtIntegrate(0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 1000, 1e-6, 0, &err, &val, &inform, work, &rng);
    EXPECT_EQ(inform, MVT_BAD_DIMENSION);
    EXPECT_EQ(val, 0.0);
    EXPECT_EQ(err, 1.0);
    mvtIntegrate(101, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 1000, 1e-6, 0, &err, &val, &inform, work, &rng);
    EXPECT_EQ(inform, MVT_BAD_DIMENSION);
}

TEST(MvtIntegrate, ClosedForms) {
    Problem allFree = make(0, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {0.2, 0.1, 0.3});
    Result r = integrate(allFree);
    EXPECT_EQ(r.value, 1.0);
    EXPECT_EQ(r.error, 0.0);
    EXPECT_EQ(r.inform, 0);

    Problem one = make(0, {0}, {0}, {0}, {});
    r = integrate(one);
    EXPECT_EQ(r.value, 0.5);
    EXPECT_EQ(r.error, 2e-16);

    // The plain difference would be Phi(-1) - Phi(1), about -0.68, so the result has to be held at
    // zero.
    Problem crossed = make(0, {1}, {-1}, {2}, {}); // lower above upper
    EXPECT_EQ(integrate(crossed).value, 0.0);

    // By symmetry F(1) - F(-1) = 2F(1) - 1.
    Problem oneT = make(3, {-1}, {1}, {2}, {});
    EXPECT_NEAR(integrate(oneT).value, 2 * mvtStudentCdf(3, 1) - 1, 1e-15);

    Problem pair = make(0, {0, 0}, {0, 0}, {0, 0}, {0.5});
    r = integrate(pair);
    EXPECT_NEAR(r.value, 1.0 / 3, 1e-15);
    EXPECT_EQ(r.error, 1e-15);
    EXPECT_EQ(r.inform, 0);

    // Correlation 1 reduces the pair to X <= 0 and X <= 1, hence X <= 0. The error of 2e-16 is
    // that of the one-variable form, while a regular pair reports 1e-15.
    Problem singular = make(0, {0, 0}, {0, 1}, {0, 0}, {1});
    r = integrate(singular);
    EXPECT_EQ(r.value, 0.5);
    EXPECT_EQ(r.error, 2e-16);

    Problem negSingular = make(0, {0, 0}, {0, 1}, {0, 1}, {-1}); // X <= 0 and -X >= 0 ... Y = -X >= 0: X <= 0
    r = integrate(negSingular);
    EXPECT_NEAR(r.value, 0.5, 1e-16);
}

TEST(MvtIntegrate, ThreeIndependentNormalsInOneBlock) {
    // Without correlation the integrand is the constant 0.5^3, so all sample points agree and the
    // estimated error is exactly zero.
    Problem p = make(0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    Result r = integrate(p);
    EXPECT_NEAR(r.value, 0.125, 1e-15);
    EXPECT_EQ(r.error, 0.0);
    EXPECT_EQ(r.inform, 0);
}

TEST(MvtIntegrate, DoublyInfiniteVariablesMovedLast) {
    // Correlations of the pair (variables 2 and 3): 0.5; the free variables correlate with both.
    Problem withFree = make(0, {0, 0, -0.5, -1}, {0, 0, 1, 0.5}, {-1, -1, 2, 2}, {0.3, 0.2, 0.1, 0.4, 0.2, 0.5});
    Problem alone = make(0, {-0.5, -1}, {1, 0.5}, {2, 2}, {0.5});
    // Both runs must agree to the last bit: the free variables come first in the input, yet may
    // leave no trace in the pair's limits or correlation.
    Result a = integrate(withFree), b = integrate(alone);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.inform, 0);
}

TEST(MvtIntegrate, NotPositiveSemiDefinite) {
    // The determinant is 1 + 2(0.9)(-0.9)(0.9) - 3(0.81) = -2.888, and a correlation matrix cannot
    // have a negative one.
    Problem p = make(0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.9, -0.9, 0.9});
    Result r = integrate(p);
    EXPECT_EQ(r.inform, MVT_NOT_PSD);
    EXPECT_EQ(r.value, 0.0);
    EXPECT_EQ(r.error, 1.0);
}

TEST(MvtIntegrate, EquicorrelatedOrthantAndTriviariateT) {
    // P(X1..X3 <= 0) with correlations 0.5: 1/4 exactly; with nu = 0 and with a t of 5 degrees.
    Problem p = make(0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.5, 0.5, 0.5}, {}, 100000, 1e-5, 0);
    Result r = integrate(p);
    EXPECT_EQ(r.inform, 0);
    // The closed form is 1/8 + 3 asin(0.5)/(4 pi) = 1/8 + 1/8. The tolerance is three times the
    // requested error, because the integrator's error is itself an estimate.
    EXPECT_NEAR(r.value, 0.25, 3e-5);
    // Dividing normals by a common positive radius keeps their signs, so with all limits at zero
    // the t probability is also 1/4.
    p.nu = 5;
    r = integrate(p);
    EXPECT_EQ(r.inform, 0);
    EXPECT_NEAR(r.value, 0.25, 3e-5);
    // Four variables, finite box: the t value lies below the normal one (heavier tails).
    Problem box = make(0, {-1, -1, -1, -1}, {1, 1, 1, 1}, {2, 2, 2, 2}, {0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, {}, 200000, 1e-5, 0);
    const double normal = integrate(box).value;
    box.nu = 4;
    const double t = integrate(box).value;
    EXPECT_GT(normal, t);
    // A rough floor, without which a t result of zero would pass the comparison above.
    EXPECT_GT(t, 0.05);
}

TEST(MvtIntegrate, ReproducibleAndStateContinues) {
    Problem p = make(0, {-1, -1, -1, -1}, {1, 0.5, 2, 1}, {2, 2, 2, 2}, {0.1, 0.2, 0.3, 0.1, 0.2, 0.1}, {}, 2000, 1e-12, 0);
    Result a = integrate(p), b = integrate(p);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.error, b.error);
    MvtRngState rng = MVT_RNG_START;
    // Declarators are initialized from left to right, so `first` uses the starting state and
    // `second` goes on from where it stopped.
    Result first = integrate(p, &rng), second = integrate(p, &rng);
    EXPECT_EQ(first.value, a.value);
    // Other random numbers must change the estimate, but only within the sampling error allowed on
    // the next line.
    EXPECT_NE(second.value, first.value);
    EXPECT_NEAR(second.value, first.value, 1e-2);
}

TEST(MvtIntegrate, SmallBudgetRunsOneBlock) {
    // Ten evaluations cannot reach 1e-12. The run must still deliver a usable estimate and a
    // positive error along with its status.
    Problem p = make(0, {-1, -1, -1, -1}, {1, 0.5, 2, 1}, {2, 2, 2, 2}, {0.1, 0.2, 0.3, 0.1, 0.2, 0.1}, {}, 10, 1e-12, 0);
    Result r = integrate(p);
    EXPECT_EQ(r.inform, MVT_BUDGET_USED);
    EXPECT_GT(r.value, 0.0);
    EXPECT_GT(r.error, 0.0);
}

TEST(MvtIntegrate, SingularVariableInTheLattice) {
    // X3 = X1 and X3 = -X1 beside an independent X2: the third limit folds into the first.
    Problem same = make(0, {0, 0, 0}, {0, 0, 0.5}, {0, 0, 0}, {0, 1, 0});
    Result r = integrate(same);
    EXPECT_EQ(r.inform, 0);
    EXPECT_NEAR(r.value, 0.25, 1e-12);
    // With X3 = -X1 the third limit becomes X1 >= -0.5, so X1 lies between -0.5 and 0, and the
    // independent X2 contributes the factor 0.5.
    Problem opposite = make(0, {0, 0, 0}, {0, 0, 0.5}, {0, 0, 0}, {0, -1, 0});
    r = integrate(opposite);
    EXPECT_EQ(r.inform, 0);
    EXPECT_NEAR(r.value, (0.5 - mvtPhi(-0.5)) * 0.5, 1e-12);
}
