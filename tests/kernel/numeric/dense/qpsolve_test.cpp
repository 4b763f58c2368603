// The dual active-set QP kernel, judged by its statuses and by the optimality conditions of its
// results, never by intermediate iterates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "numeric/dense/qpsolve.h"

namespace {

// Checks a dual active-set solver for min ½x'Gx - c'x under general rows A x >= b, the first meq
// of them equalities, and bounds xl <= x <= xu. A test fills a Qp and passes it to solve, which
// runs the kernel and spreads the packed multipliers over one array per kind of constraint. The
// Result then goes to kktViolation, which reduces the optimality conditions to one number, or is
// compared with values worked out by hand. Active constraints are numbered from 1: general rows
// first, then the n lower bounds, then the n upper bounds.
constexpr double BIG = 1e10; // a bound that never binds

// A and G are stored row by row. A row k of A means A x >= b[k], or equality when k < meq;
// equalities must therefore come first.
struct Qp {
    int64_t n = 0, m = 0, meq = 0;
    std::vector<double> G, A, b, c, xl, xu;
};

// The first nact entries of active hold constraint numbers as doubles, and the start of work holds
// their multipliers in the same order. general, lower and upper are those multipliers spread out,
// with 0 for an inactive constraint.
struct Result {
    int64_t status = 0, nact = 0;
    std::vector<double> x, active, work, general, lower, upper;
};

// p is not const because the kernel gets G as writable storage. flag tells it what G holds: 1 for
// the matrix itself, 0 for its upper triangular factor R with R'R = G.
Result solve(Qp& p, int64_t maxit = 100, int64_t flag = 1, std::vector<double> x0 = {}) {
    Result r;
    r.x = x0.empty() ? std::vector<double>(size_t(p.n), 0.0) : x0;
    // One slot for each constraint that could be active: m rows and two bounds per variable. The
    // filler -7 is no valid constraint number.
    r.active.assign(size_t(p.m + 2 * p.n), -7.0);
    r.work.assign(size_t(qpWorkSize(p.n, p.m)), 0.0);
    // status works both ways: it carries flag in and the outcome out, so it must be set again
    // before each call.
    r.status = flag;
    qpSolveDual(p.n, p.m, p.meq, p.A.data(), p.b.data(), p.c.data(), p.G.data(), p.xl.data(), p.xu.data(),
                r.x.data(), &r.nact, r.active.data(), maxit, &r.status, r.work.data());
    // Filled with 1 rather than 0, so that an entry the scatter fails to clear shows up as a false
    // multiplier in the optimality check.
    r.general.assign(size_t(p.m), 1.0);
    r.lower.assign(size_t(p.n), 1.0);
    r.upper.assign(size_t(p.n), 1.0);
    qpScatterMultipliers(r.general.data(), p.m, r.lower.data(), r.upper.data(), p.n, r.work.data(), r.active.data(),
                         r.nact);
    return r;
}

// Kuhn-Tucker conditions of the result: feasibility, signs of the multipliers, complementarity and
// G x - c = A' mg + ml - mu. Returns the largest violation found, scaled by the data's size.
double kktViolation(const Qp& p, const Result& r) {
    const int64_t n = p.n, m = p.m;
    double worst = 0.0;
    // std::max(worst, NaN) would return worst and hide a NaN result; turning it into infinity
    // makes every "less than" test fail.
    auto note = [&](double v) { worst = std::max(worst, std::isnan(v) ? INFINITY : v); };
    for (int64_t k = 0; k < m; ++k) {
        double ax = 0.0;
        for (int64_t i = 0; i < n; ++i) ax += p.A[size_t(k * n + i)] * r.x[size_t(i)];
        const double slack = ax - p.b[size_t(k)];
        if (k < p.meq) {
            // An equality counts a deviation in either direction. Its multiplier is not checked
            // for sign, since it may be negative.
            note(std::fabs(slack));
        } else {
            note(-slack);
            note(-r.general[size_t(k)]);
            // Complementarity: a constraint with slack must have multiplier 0, so the product has
            // to vanish.
            note(std::fabs(r.general[size_t(k)] * slack));
        }
    }
    for (int64_t i = 0; i < n; ++i) {
        const double xi = r.x[size_t(i)];
        note(p.xl[size_t(i)] - xi);
        note(xi - p.xu[size_t(i)]);
        note(-r.lower[size_t(i)]);
        note(-r.upper[size_t(i)]);
        // With a bound at -1e10 the distance is huge, so even a stray multiplier of 1e-20 counts
        // as 1e-10 here.
        note(std::fabs(r.lower[size_t(i)] * (xi - p.xl[size_t(i)])));
        note(std::fabs(r.upper[size_t(i)] * (p.xu[size_t(i)] - xi)));
        double g = -p.c[size_t(i)];
        for (int64_t j = 0; j < n; ++j) {
            // Only the upper triangle is read, as in the kernel; an entry below the diagonal is
            // taken from its mirror image.
            const double gij = j >= i ? p.G[size_t(i * n + j)] : p.G[size_t(j * n + i)];
            g += gij * r.x[size_t(j)];
        }
        for (int64_t k = 0; k < m; ++k) g -= p.A[size_t(k * n + i)] * r.general[size_t(k)];
        // g now holds G x - c - A' mg - ml + mu, which is 0 at a stationary point.
        g -= r.lower[size_t(i)] - r.upper[size_t(i)];
        note(std::fabs(g));
    }
    return worst;
}

Qp identityBox() {
    Qp p;
    p.n = 2;
    p.G = {1, 0, 0, 1};
    p.c = {1, 1};
    p.xl = {0, 0};
    p.xu = {0.5, 0.5};
    return p;
}

TEST(QpSolveDual, BoundsOnlyActivateBothUpperBounds) {
    Qp p = identityBox();
    Result r = solve(p);
    EXPECT_EQ(r.status, QP_SOLVED);
    EXPECT_NEAR(r.x[0], 0.5, 1e-15);
    EXPECT_NEAR(r.x[1], 0.5, 1e-15);
    ASSERT_EQ(r.nact, 2);
    // The order in which the two bounds enter is not part of the contract, so the numbers are
    // sorted before comparing.
    std::vector<double> act(r.active.begin(), r.active.begin() + 2);
    std::sort(act.begin(), act.end());
    EXPECT_EQ(act, (std::vector<double>{3, 4})); // m = 0: upper bounds are 3 and 4
    // Stationarity gives the multiplier directly: mu = c - G x = 1 - 0.5 = 0.5.
    EXPECT_NEAR(r.upper[0], 0.5, 1e-15);
    EXPECT_NEAR(r.upper[1], 0.5, 1e-15);
    EXPECT_LT(kktViolation(p, r), 1e-14);
}

TEST(QpSolveDual, OneEqualityHoldsTheSolution) {
    Qp p = identityBox();
    p.m = p.meq = 1;
    p.A = {1, 1};
    p.b = {0.5};
    Result r = solve(p);
    EXPECT_EQ(r.status, QP_SOLVED);
    // By symmetry x1 + x2 = 0.5 gives (0.25, 0.25), inside the box, so the row alone is active.
    // Its multiplier is G x - c = 0.25 - 1 = -0.75.
    EXPECT_NEAR(r.x[0], 0.25, 1e-15);
    EXPECT_NEAR(r.x[1], 0.25, 1e-15);
    ASSERT_EQ(r.nact, 1);
    EXPECT_EQ(r.active[0], 1.0);
    EXPECT_NEAR(r.general[0], -0.75, 1e-15); // an equality's multiplier may have either sign
    EXPECT_LT(kktViolation(p, r), 1e-14);
}

// Multiples of one equality: after the first enters, the others are violated by rounding alone.
TEST(QpSolveDual, RepeatedEqualitiesAreOneConstraint) {
    Qp p = identityBox();
    p.xl = {-BIG, -BIG};
    p.xu = {BIG, BIG};
    p.c = {1, 3};
    p.m = p.meq = 5;
    // The rows are 1, 7, 3, 11 and 2 times (0.1, 0.3), and b follows the same factors. Decimal
    // fractions like these are not exact in binary, so the copies agree only up to rounding. The
    // solution is (0.1, 0.3), pulled there from the free minimum (1, 3).
    p.A = {0.1, 0.3, 0.7, 2.1, 0.3, 0.9, 1.1, 3.3, 0.2, 0.6};
    p.b = {0.1, 0.7, 0.3, 1.1, 0.2};
    Result r = solve(p);
    EXPECT_EQ(r.status, QP_SOLVED);
    EXPECT_NEAR(0.1 * r.x[0] + 0.3 * r.x[1], 0.1, 1e-15);
    EXPECT_LT(kktViolation(p, r), 1e-13);
}

TEST(QpSolveDual, ZeroRowEitherFailsAtOnceOrIsIgnored) {
    struct Case {
        const char* name;
        int64_t meq;
        double b;
        int64_t status;
    };
    const Case cases[] = {
        {"inequality 0 >= 1 never holds", 0, 1.0, -1},
        {"equality 0 = -1 never holds", 1, -1.0, -1},
        {"inequality 0 >= -1 always holds", 0, -1.0, QP_SOLVED},
        {"equality 0 = 0 always holds", 1, 0.0, QP_SOLVED},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Qp p = identityBox();
        p.m = 1;
        p.meq = k.meq;
        p.A = {0, 0};
        p.b = {k.b};
        // The start values 7 and 8 are no solution of any case, so finding them again proves that
        // x was not written.
        Result r = solve(p, 100, 1, {7, 8});
        // A negative status is minus the number of the constraint that cannot hold; row 1 gives
        // -1.
        EXPECT_EQ(r.status, k.status);
        if (k.status < 0) {
            EXPECT_EQ(r.nact, 0);
            EXPECT_EQ(r.x, (std::vector<double>{7, 8})); // returned before x was touched
        } else {
            EXPECT_NEAR(r.x[0], 0.5, 1e-15);
        }
    }
}

TEST(QpSolveDual, IndefiniteGIsShiftedAndRestored) {
    Qp p;
    p.n = 3;
    // The leading 2 x 2 block has eigenvalues 3 and -1, and the last diagonal entry adds -3. The
    // 99s would spoil the result if the kernel read them.
    p.G = {1, 2, 0, 99, 1, 0, 99, 99, -3}; // upper triangle indefinite; the lower one is never read
    const std::vector<double> G0 = p.G;
    p.c = {1, 1, 1};
    p.xl = {-1, -1, -1};
    p.xu = {1, 1, 1};
    Result r = solve(p);
    EXPECT_EQ(r.status, QP_SOLVED);
    // The comparison is exact: the diagonal must come back bit for bit, not merely be shifted back
    // with rounding.
    EXPECT_EQ(p.G, G0);
    // The optimality conditions of the unshifted G need not hold for the shifted problem, so only
    // finiteness and the bounds are asked for.
    for (double v : r.x) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LE(std::fabs(v), 1.0 + 1e-15);
    }
}

TEST(QpSolveDual, IterationLimitCountsConstraintsToAdd) {
    // One active bound is needed: x1 <= 0.5 with x2 free.
    struct Case {
        int64_t maxit, status, nact;
    };
    // The free minimum (1, 1) violates just x1 <= 0.5. A limit of 1 still stops with nothing
    // active; 2 is the smallest that lets this one bound in and finishes.
    const Case cases[] = {{0, QP_ITERATION_LIMIT, 0}, {1, QP_ITERATION_LIMIT, 0}, {2, QP_SOLVED, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE("maxit " + std::to_string(k.maxit));
        Qp p = identityBox();
        p.xl = {-BIG, -BIG};
        p.xu = {0.5, BIG};
        Result r = solve(p, k.maxit);
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.nact, k.nact);
        if (k.status == QP_SOLVED) {
            EXPECT_NEAR(r.x[0], 0.5, 1e-15);
            EXPECT_NEAR(r.x[1], 1.0, 1e-15);
        }
    }
}

TEST(QpSolveDual, ContradictoryConstraintsReportTheOneThatFails) {
    Qp p = identityBox();
    p.xl = {-BIG, -BIG};
    p.xu = {BIG, BIG};
    p.m = 2;
    p.A = {1, 0, -1, 0}; // x1 >= 2 and -x1 >= -1
    p.b = {2, -1};
    Result r = solve(p);
    // x1 >= 2 and x1 <= 1 exclude each other. Either row may be the one found impossible, so both
    // -1 and -2 are accepted.
    EXPECT_LT(r.status, 0);
    EXPECT_GE(r.status, -2);
}

TEST(QpSolveDual, FactoredInputGivesTheSameSolution) {
    Qp p;
    p.n = 2;
    p.G = {4, 1, 1, 3};
    p.c = {1, 2};
    p.xl = {-BIG, -BIG};
    p.xu = {0.1, BIG};
    Result direct = solve(p);
    Qp f = p;
    // R'R gives G back: 2 * 2 = 4, 2 * 0.5 = 1 and 0.25 + 2.75 = 3.
    const double r11 = 2.0, r12 = 0.5, r22 = std::sqrt(3.0 - 0.25);
    f.G = {r11, r12, 0, r22};
    Result factored = solve(f, 100, 0);
    EXPECT_EQ(direct.status, QP_SOLVED);
    EXPECT_EQ(factored.status, QP_SOLVED);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(direct.x[size_t(i)], factored.x[size_t(i)], 1e-14);
    EXPECT_NEAR(direct.upper[0], factored.upper[0], 1e-14);
    // Checked for direct only, because f.G holds the factor and kktViolation would take it for G.
    EXPECT_LT(kktViolation(p, direct), 1e-13);
}

// Random strictly convex problems with a feasible point by construction: equalities through it,
// inequalities and bounds with slack around it; some with a repeated row and a fixed variable.
TEST(QpSolveDual, RandomConvexProblemsMeetTheirOptimalityConditions) {
    // The fixed seed makes every run see the same problems, so a trial number in a failure message
    // identifies its data.
    std::mt19937_64 gen(20261219);
    std::uniform_real_distribution<double> u(-1.0, 1.0), slack(0.0, 0.5);
    for (int trial = 0; trial < 600; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        Qp p;
        p.n = 1 + trial % 12;
        p.m = trial % 17;
        // At most n - 1 equalities, so they alone cannot pin down x; with n = 1 there are none.
        p.meq = std::min<int64_t>(p.m, std::min<int64_t>(trial % 4, p.n - 1));
        const int64_t n = p.n, m = p.m;
        std::vector<double> M(static_cast<size_t>(n * n));
        for (double& v : M) v = u(gen);
        p.G.assign(size_t(n * n), 0.0);
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j) {
                // G = M'M + 0.1 I. The added diagonal keeps G positive definite even when M is
                // nearly singular.
                double s = i == j ? 0.1 : 0.0;
                for (int64_t k = 0; k < n; ++k) s += M[size_t(k * n + i)] * M[size_t(k * n + j)];
                p.G[size_t(i * n + j)] = s;
            }
        std::vector<double> feasible(static_cast<size_t>(n));
        for (double& v : feasible) v = u(gen);
        for (int64_t i = 0; i < n; ++i) {
            p.c.push_back(3.0 * u(gen));
            p.xl.push_back(feasible[size_t(i)] - slack(gen));
            p.xu.push_back(feasible[size_t(i)] + slack(gen));
        }
        for (int64_t k = 0; k < m; ++k) {
            double ax = 0.0;
            for (int64_t i = 0; i < n; ++i) {
                p.A.push_back(u(gen));
                ax += p.A.back() * feasible[size_t(i)];
            }
            // Lowering b by a slack >= 0 keeps A x >= b true at the feasible point; an equality
            // passes exactly through it.
            p.b.push_back(k < p.meq ? ax : ax - slack(gen));
        }
        if (trial % 5 == 4 && m > 1) { // degenerate: a repeated inequality and a fixed variable
            std::copy(p.A.begin() + n * (m - 2), p.A.begin() + n * (m - 1), p.A.begin() + n * (m - 1));
            // b is copied along with the row, so the known point stays feasible. The fixed
            // variable takes that point's value for the same reason.
            p.b[size_t(m - 1)] = p.b[size_t(m - 2)];
            p.xl[0] = p.xu[0] = feasible[0];
        }
        const std::vector<double> G0 = p.G;
        Result r = solve(p);
        ASSERT_EQ(r.status, QP_SOLVED);
        EXPECT_LT(kktViolation(p, r), 1e-9);
        EXPECT_EQ(p.G, G0);
    }
}

TEST(QpScatterMultipliers, WritesEachActiveMultiplierWhereItsNumberPoints) {
    const double multipliers[] = {1.5, 2.5, 3.5, 4.5};
    // 2 is a general row (index 1), 4 = m + 2 the second lower bound, 5 = m + n + 1 the first
    // upper bound. The last valid number is m + 2n = 6, so 7 must be skipped without a write.
    const double active[] = {2, 4, 5, 7}; // m = n = 2: row 2, lower bound 2, upper bound 1; 7 names nothing
    std::vector<double> g(2, 9.0), lo(2, 9.0), hi(2, 9.0);
    qpScatterMultipliers(g.data(), 2, lo.data(), hi.data(), 2, multipliers, active, 4);
    EXPECT_EQ(g, (std::vector<double>{0, 1.5}));
    EXPECT_EQ(lo, (std::vector<double>{0, 2.5}));
    EXPECT_EQ(hi, (std::vector<double>{3.5, 0}));
    // With no active constraint the arrays must still be cleared, or multipliers of an earlier
    // solve would survive.
    qpScatterMultipliers(g.data(), 2, lo.data(), hi.data(), 2, multipliers, active, 0);
    EXPECT_EQ(g, (std::vector<double>{0, 0}));
}

} // namespace
