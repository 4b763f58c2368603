// The bracket search and zero finder, and the binomial, negative binomial, Poisson, beta-quantile
// and F kernels built on them: protocol, error codes, exact ends, 64-bit search ends, inversion.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "values/valuecell.h"
#include "numeric/dist/distcore.h"
#include "numeric/dist/distfamilies.h"

namespace {

// Drives the root search and the zero finder by hand, then tests the count, beta and F kernels
// from outside. The search uses reverse communication: it returns with status 1 and a point x, the
// caller evaluates f there and calls again, until the status is 0 for a root or -1 for no bracket.
// Quantiles are judged by putting the answer back into the matching distribution function, not
// against stored numbers. Errors arrive as NaNs carrying a code, which is why results are compared
// bit by bit.
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
// The whole bit pattern must match, so a NaN with another payload fails just as a number does.
bool isCode(double v, uint32_t code) { return bits(v) == bits(nanCode(code)); }

// Holds the final state of one search. qleft and qhi keep -1 if the search never writes them, and
// probes lists the requested points in order.
struct SearchEnd {
    int32_t status;
    double x;
    int32_t qleft, qhi;
    std::vector<double> probes;
};

// Drives the bracket search with the quantile settings through the reverse-communication calls.
SearchEnd search(const std::function<double(double)>& f, double start = DIST_SEARCH_START) {
    RootSearchState rs{};
    distRootSearchSet(&rs, 0, DIST_SEARCH_BIG, DIST_SEARCH_STEP, DIST_SEARCH_STEP, DIST_SEARCH_MULTIPLIER,
                      DIST_SEARCH_ABSTOL, DIST_SEARCH_RELTOL);
    // Status 0 opens the protocol, and x carries the starting point into the first call.
    SearchEnd e{0, start, -1, -1, {}};
    double fx = 0;
    // The cap turns a search that never settles into a test failure instead of a hang.
    for (int guard = 0; guard < 10000; ++guard) {
        // On the first call fx is just a placeholder, since no point has been requested yet; later
        // calls hand over f at the x returned before.
        distRootSearch(&rs, &e.status, &e.x, fx, &e.qleft, &e.qhi);
        if (e.status != 1) return e;
        e.probes.push_back(e.x);
        fx = f(e.x);
    }
    ADD_FAILURE() << "search did not end";
    return e;
}

} // namespace

TEST(RootSearch, FindsRootsOfIncreasingAndDecreasingFunctions) {
    const struct {
        const char* name;
        std::function<double(double)> f;
        double root;
    } cases[] = {
        {"increasing above start", [](double x) { return x - 7.25; }, 7.25},
        {"increasing below start", [](double x) { return x * x - 2; }, std::sqrt(2.0)},
        {"decreasing above start", [](double x) { return 1e6 - x; }, 1e6},
        {"decreasing below start", [](double x) { return std::exp(-x) - 0.5; }, std::log(2.0)},
    };
    for (const auto& c : cases) {
        const SearchEnd e = search(c.f);
        EXPECT_EQ(e.status, 0) << c.name;
        // The error allowed is relative to the root, so 1e6 may be off by 2e-9 but ln 2 by no more
        // than 1.4e-15.
        EXPECT_NEAR(e.x, c.root, 2e-15 * c.root) << c.name;
        // Must stay fatal, because the checks below index the first three probes.
        ASSERT_GE(e.probes.size(), 3u);
        EXPECT_EQ(e.probes[0], 0) << c.name; // small, big, then the start
        EXPECT_EQ(e.probes[1], DIST_SEARCH_BIG) << c.name;
        EXPECT_EQ(e.probes[2], DIST_SEARCH_START) << c.name;
    }
}

TEST(RootSearch, ExactZeroAtTheStartEndsThere) {
    // The function is zero at the starting point 5. Both bounds are still probed first, which
    // makes three evaluations.
    const SearchEnd e = search([](double x) { return x - 5; });
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.x, 5);
    EXPECT_EQ(e.probes.size(), 3u);
}

TEST(RootSearch, UnbracketedEndsTellTheSide) {
    const struct {
        const char* name;
        std::function<double(double)> f;
        // The cases fix the meaning: qleft is 1 when the search gives up at the small end and 0 at
        // the big end, and qhi is 1 when f is positive there. For example, atan(x) - 2 stays below
        // -0.42 however large x gets, giving 0 and 0.
        int32_t qleft, qhi;
    } cases[] = {
        {"increasing, positive at small", [](double x) { return x + 1; }, 1, 1},
        {"increasing, negative at big", [](double x) { return std::atan(x) - 2; }, 0, 0},
        {"decreasing, negative at small", [](double x) { return -1 - x; }, 1, 0},
        {"decreasing, positive at big", [](double x) { return 2 - std::atan(x); }, 0, 1},
    };
    for (const auto& c : cases) {
        const SearchEnd e = search(c.f);
        EXPECT_EQ(e.status, -1) << c.name;
        EXPECT_EQ(e.qleft, c.qleft) << c.name;
        EXPECT_EQ(e.qhi, c.qhi) << c.name;
    }
}

TEST(RootSearch, StartOutsideTheBoundsIsReportedAndTheSearchGoesOn) {
    // The message goes to stdout, so it has to be captured before the search starts.
    testing::internal::CaptureStdout();
    const SearchEnd e = search([](double x) { return x - 3; }, -4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR 47938: Incorrect Inputs\n");
    EXPECT_EQ(e.status, 0);
    EXPECT_NEAR(e.x, 3, 1e-14);
}

TEST(ZeroFinder, SameSignAtBothEnds) {
    const struct {
        double lo, hi; // f(x) = (x - 0.5)^2 + shift on [lo, hi]
        double shift;
        // qleft is 1 when f is nearer to zero at lo, and qhi is 1 when f is positive. In the first
        // case f(0) = -0.975 and f(0.2) = -0.991, so lo is nearer and the flags are 1 and 0.
        int32_t qleft, qhi;
    } cases[] = {
        {0, 0.2, -1, 1, 0}, // both negative, f(hi) < f(lo)
        {0.8, 1, -1, 0, 0}, // both negative, f(hi) > f(lo)
        {0, 0.2, 1, 0, 1},  // both positive, f(hi) < f(lo)
        {0.8, 1, 1, 1, 1},  // both positive, f(hi) > f(lo)
    };
    for (const auto& c : cases) {
        ZeroFinderState zf{};
        distZeroFindSet(&zf, c.lo, c.hi, 1e-50, 1e-15);
        int32_t status = 0, qleft = -1, qhi = -1;
        double x = 0, fx = 0;
        for (;;) {
            distZeroFind(&zf, &status, &x, fx, &qleft, &qhi);
            if (status != 1) break;
            // On these intervals the square term is at most 0.025, so f keeps the sign of shift
            // and no root can appear.
            fx = (x - 0.5) * (x - 0.5) * 0.1 + c.shift;
        }
        EXPECT_EQ(status, -1);
        EXPECT_EQ(qleft, c.qleft) << c.lo << " " << c.shift;
        EXPECT_EQ(qhi, c.qhi) << c.lo << " " << c.shift;
    }
}

TEST(ZeroFinder, ConvergesWithASignChange) {
    ZeroFinderState zf{};
    distZeroFindSet(&zf, 0, 2, 1e-50, 1e-15);
    double x;
    const auto cube = [](double v, const void*) { return v * v * v - 2; };
    // The run form evaluates the callback itself, so no loop is needed. The null context fits
    // because the callback ignores it. x is read only after this fatal check has passed.
    ASSERT_EQ(distZeroFindRun(&zf, cube, nullptr, &x), DIST_ROOT_FOUND);
    EXPECT_NEAR(x, std::cbrt(2.0), 2e-15);
    // The ends have opposite signs, f(0) = -2 and f(2) = 6, and the finder records that in its
    // state.
    EXPECT_EQ(zf.signChange, 1);
}

TEST(CountKernels, ErrorCodesAndExactEnds) {
    const struct {
        const char* name;
        double value;
        // The code is the position of the offending argument: for binomialCdf, s is 1, n is 2 and
        // p is 3.
        uint32_t code;
    } codes[] = {
        {"binomialCdf s above n", binomialCdf(6, 5, 0.5), 1},
        {"binomialCdf s negative", binomialCdf(-1, 5, 0.5), 1},
        {"binomialCdf n = 0", binomialCdf(0, 0, 0.5), 2},
        {"binomialCdf p = 1.2", binomialCdf(2, 5, 1.2), 3},
        {"binomialCdfInv q < 0", binomialCdfInv(-0.1, 5, 0.5), 1},
        {"binomialCdfInv n = 0", binomialCdfInv(0.5, 0, 0.5), 2},
        {"binomialCdfInv p = 1.5", binomialCdfInv(0.5, 5, 1.5), 3},
        {"negBinomialCdf s negative", negBinomialCdf(-1, 3, 0.5), 1},
        {"negBinomialCdf r negative", negBinomialCdf(1, -3, 0.5), 2},
        {"negBinomialCdf p negative", negBinomialCdf(1, 3, -0.5), 3},
        {"negBinomialCdfInv q < 0", negBinomialCdfInv(-0.1, 3, 0.5), 1},
        {"negBinomialCdfInv p above 1", negBinomialCdfInv(0.5, 3, 1.5), 3},
        {"poissonCdf s negative", poissonCdf(-1, 2), 1},
        {"poissonCdf lambda negative", poissonCdf(1, -2), 2},
        {"poissonCdfInv q = 1", poissonCdfInv(1, 2), 1},
        {"poissonCdfInv q < 0", poissonCdfInv(-0.5, 2), 1},
        {"poissonCdfInv lambda negative", poissonCdfInv(0.5, -2), 2},
        {"betaCdfInv q above 1", betaCdfInv(1.5, 2, 3), 1},
        {"betaCdfInv a = 0", betaCdfInv(0.5, 0, 3), 2},
        {"betaCdfInv b = 0", betaCdfInv(0.5, 2, 0), 3},
        {"fCdfUpper f negative", fCdfUpper(-1, 2, 3), 1},
        {"fCdfUpper nu1 = 0", fCdfUpper(1, 0, 3), 2},
        {"fncCdf nu2 = 0", fncCdf(1, 2, 0, 1), 3},
        {"fncCdfInv q = 1", fncCdfInv(1, 2, 3, 1), 1},
        {"fncCdfInv nu1 negative", fncCdfInv(0.5, -2, 3, 1), 2},
        {"fncCdfInv nu2 = 0", fncCdfInv(0.5, 2, 0, 1), 3},
    };
    for (const auto& c : codes) EXPECT_TRUE(isCode(c.value, c.code)) << c.name;

    // A fractional count is cut to the whole number below it.
    EXPECT_EQ(binomialCdf(2.7, 5, 0.5), binomialCdf(2, 5, 0.5));
    // (1 + 5 + 10)/32 = 0.5.
    EXPECT_DOUBLE_EQ(binomialCdf(2, 5, 0.5), 0.5);
    EXPECT_EQ(binomialCdf(5, 5, 0.3), 1);
    // With p = 0 the whole mass sits at 0 successes; with p = 1 it sits at 5, above s = 2.
    EXPECT_EQ(binomialCdf(2, 5, 0), 1);
    EXPECT_EQ(binomialCdf(2, 5, 1), 0);
    EXPECT_EQ(binomialCdfInv(1, 7, 0.5), 7);
    EXPECT_EQ(binomialCdfInv(0.5, 0.6, 0.5), 0); // fewer than one trial: no search
    // With p = 0 the required successes never come, so no finite number of failures has any
    // probability; with p = 1 there are no failures at all.
    EXPECT_EQ(negBinomialCdf(3, 2, 0), 0);
    EXPECT_EQ(negBinomialCdf(3, 2, 1), 1);
    EXPECT_EQ(negBinomialCdfInv(0.9999999999999995, 4.5, 0.3), 4.5);
    EXPECT_EQ(poissonCdf(3, 0), 1);
    EXPECT_EQ(poissonCdfInv(0.7, 0), 0);
    EXPECT_EQ(fCdfUpper(0, 3, 4), 1);
    EXPECT_EQ(fncCdf(0, 3, 4, 2), 0);
    EXPECT_NEAR(betaCdfInv(0, 2, 3), 0, 1e-15);
    EXPECT_NEAR(betaCdfInv(1, 2, 3), 1, 1e-15);
}

TEST(CountKernels, MissingAndNaNArgumentsPassThrough) {
    const double m = missingValue();
    // The missing value is tried in different argument positions, since a kernel has to test its
    // parameters as well as its first argument before the range checks.
    const double values[] = {
        binomialCdf(m, 5, 0.5),        binomialCdf(2, m, 0.5),     binomialCdf(2, 5, m),
        binomialCdfInv(m, 5, 0.5),     binomialCdfInv(0.5, 5, m),  negBinomialCdf(m, 3, 0.5),
        negBinomialCdfInv(0.5, m, .5), poissonCdf(2, m),           poissonCdfInv(m, 3),
        betaCdfInv(m, 2, 3),           betaCdfInv(0.4, 2, m),      fCdfUpper(m, 2, 3),
        fncCdf(1, 2, 3, m),            fncCdfInv(0.5, m, 3, 1),
    };
    for (double v : values) EXPECT_EQ(bits(v), bits(m));
}

TEST(CountKernels, IntegerQuantilesEndAtTheSmallestCountReachingQ) {
    for (double q : {0.001, 0.2, 0.5, 0.8, 0.999}) {
        for (double n : {1.0, 7.0, 40.0, 1000.0}) {
            for (double p : {0.05, 0.5, 0.93}) {
                // Two conditions pin the answer: the distribution function reaches q at s and is
                // still below q at s - 1. For n = 1, p = 0.5 and q = 0.8, it is 0.5 at 0 and 1 at
                // 1, so s = 1.
                const double s = binomialCdfInv(q, n, p);
                EXPECT_GE(binomialCdf(s, n, p), q) << q << " " << n << " " << p;
                // At s = 0 there is no smaller count; -1 would return an error NaN and fail the
                // comparison.
                if (s > 0) {
                EXPECT_LT(binomialCdf(s - 1, n, p), q) << q << " " << n << " " << p;
            }
            }
        }
        for (double r : {0.5, 3.0, 30.0}) {
            for (double p : {0.1, 0.5, 0.9}) {
                const double s = negBinomialCdfInv(q, r, p);
                EXPECT_GE(negBinomialCdf(s, r, p), q) << q << " " << r << " " << p;
                if (s > 0) {
                EXPECT_LT(negBinomialCdf(s - 1, r, p), q) << q << " " << r << " " << p;
            }
            }
        }
        for (double lambda : {0.01, 1.0, 17.5, 2000.0}) {
            const double s = poissonCdfInv(q, lambda);
            EXPECT_GE(poissonCdf(s, lambda), q) << q << " " << lambda;
            if (s > 0) {
                EXPECT_LT(poissonCdf(s - 1, lambda), q) << q << " " << lambda;
            }
        }
    }
}

TEST(CountKernels, SearchEndsBeyondThirtyTwoBits) {
    // upper ends that a 32-bit conversion would wrap
    const double n = 6e9;
    // The median of a symmetric binomial is n/2 = 3e9, while n itself is above 2^32 = 4.29e9.
    const double s = binomialCdfInv(0.5, n, 0.5);
    EXPECT_NEAR(s, 3e9, 2);
    EXPECT_GE(binomialCdf(s, n, 0.5), 0.5);
    EXPECT_LT(binomialCdf(s - 1, n, 0.5), 0.5);
    // About r/p = 5e9 failures are expected before the fifth success, and the median lies a little
    // lower, near 4.7e9.
    const double f = negBinomialCdfInv(0.5, 5, 1e-9);
    EXPECT_GT(f, 4e9);
    EXPECT_GE(negBinomialCdf(f, 5, 1e-9), 0.5);
    EXPECT_LT(negBinomialCdf(f - 1, 5, 1e-9), 0.5);
    // 4/lambda puts the formula's end near 1e300: the search still ends at the right count
    EXPECT_EQ(poissonCdfInv(0.5, 1e-300), 0);
    // P(0) = e^-0.01 = 0.99005 falls short of 0.9999, while P(0) + P(1) = 0.99995 reaches it.
    EXPECT_EQ(poissonCdfInv(0.9999, 0.01), 1);
}

TEST(FKernels, TailsAddToOneAndNonCentralityZeroIsCentral) {
    for (double f : {0.01, 0.4, 1.0, 2.5, 9.0, 300.0}) {
        for (double nu1 : {1.0, 4.0, 30.0}) {
            for (double nu2 : {2.0, 11.0, 500.0}) {
                // The tolerance lies between the spacings around 1: a sum of 1 - 1.1e-16 passes,
                // the next double above 1, at 1 + 2.2e-16, does not.
                EXPECT_NEAR(fncCdf(f, nu1, nu2, 0) + fCdfUpper(f, nu1, nu2), 1, 2e-16) << f << " " << nu1 << " " << nu2;
                // A non-centrality of 1e-6 enters as d^2/2 = 5e-13, so both results must agree
                // within 1e-12 whichever path computes them.
                EXPECT_NEAR(fncCdf(f, nu1, nu2, 1e-6), fncCdf(f, nu1, nu2, 0), 1e-12); // d^2 below the switch
            }
        }
    }
}

// q lies between the distribution function at the two ends of a band of the search tolerance
// around the answer (the tails through the complement, so that no digits are lost near 1).
TEST(Quantiles, InvertTheirDistributionFunctions) {
    constexpr double band = 4e-15;  // twice the zero finder's relative tolerance, and a margin
    constexpr double slack = 2e-15; // rounding of the distribution function itself
    // The caller passes y = 1 - x separately, and upper selects the complement, which keeps its
    // digits when the lower part is close to 1.
    const auto beta = [](double x, double y, double a, double b, bool upper) {
        double w, w1;
        EXPECT_EQ(distBetaRatio(a, b, x, y, &w, &w1), 0);
        return upper ? w1 : w;
    };
    for (double q : {1e-8, 0.01, 0.3, 0.5, 0.7, 0.99, 1 - 1e-9}) {
        for (double a : {0.2, 1.0, 3.5, 60.0}) {
            for (double b : {0.6, 2.0, 45.0}) {
                const double x = betaCdfInv(q, a, b);
                ASSERT_TRUE(x >= 0 && x <= 1) << q << " " << a << " " << b;
                if (q <= 0.5) {
                    const double lo = x * (1 - band), hi = x * (1 + band);
                    EXPECT_LE(beta(lo, 1 - lo, a, b, false), q * (1 + slack)) << q << " " << a << " " << b;
                    EXPECT_GE(beta(hi, 1 - hi, a, b, false), q * (1 - slack)) << q << " " << a << " " << b;
                } else { // the search ran on y = 1 - x; x itself holds y to the spacing of doubles near 1
                    // For x very close to 1 the relative band on 1 - x can be smaller than a
                    // double can resolve, so the step is at least two spacings, 2.2e-16.
                    const double step = std::fmax(band * (1 - x), 2 * (1 - std::nextafter(1.0, 0.0)));
                    // Capping at 1 keeps the complement 1 - hi from turning negative.
                    const double lo = x - step, hi = std::fmin(1, x + step);
                    // The upper tail falls as x grows, so the inequalities run the other way from
                    // those in the lower branch.
                    EXPECT_GE(beta(lo, 1 - lo, a, b, true), (1 - q) * (1 - slack)) << q << " " << a << " " << b;
                    EXPECT_LE(beta(hi, 1 - hi, a, b, true), (1 - q) * (1 + slack)) << q << " " << a << " " << b;
                }
            }
        }
    }
    for (double q : {0.001, 0.25, 0.5, 0.9, 0.999}) {
        for (double d : {0.0, 0.8, 4.0}) {
            const double f = fncCdfInv(q, 3, 12, d);
            // The distribution function rises with f, so it may not exceed q at the lower end of
            // the band nor stay below q at the upper end, apart from the rounding slack.
            EXPECT_LE(fncCdf(f * (1 - band), 3, 12, d), q * (1 + slack)) << q << " " << d;
            EXPECT_GE(fncCdf(f * (1 + band), 3, 12, d), q * (1 - slack)) << q << " " << d;
        }
    }
}

// Extreme counts: the answer is the smallest count (the smallest double, beyond 2^53) reaching q,
// or an error code when the search cannot hold it (an end beyond 2^61) or its kernel fails; never
// a count that is not the answer.
TEST(CountKernels, ExtremeCountsGiveTheAnswerOrAnErrorCode) {
    const auto holds = [](double s, double q, const auto& cdf) {
        // The one NaN accepted is the code for an answer the search cannot deliver; an argument
        // code or a bare NaN fails.
        if (std::isnan(s)) return isCode(s, DIST_CODE_OTHER);
        // From 2^53 on, s - 1 can round back to s, and the test would compare a point with itself.
        const double below = s < 0x1p53 ? s - 1 : std::nextafter(s, 0.0); // beyond 2^53 counts step by more
        // The check for 0 comes first, so the distribution function is not called with -1.
        return cdf(s) >= q && (s == 0 || cdf(below) < q);
    };
    for (double q : {1e-6, 0.5, 0.999}) {
        // 2^61 is about 2.3e18. With p = 0.5, n = 4e18 has its median at 2e18, just inside, and
        // 1e30 has it at 5e29, far outside; with p = 1e-14 even 1e30 gives about 1e16.
        for (double n : {1e12, 1e17, 4e18, 1e30}) {
            for (double p : {1e-14, 0.5}) {
                const double s = binomialCdfInv(q, n, p);
                EXPECT_TRUE(holds(s, q, [&](double v) { return binomialCdf(v, n, p); })) << q << " " << n << " " << p << " " << s;
            }
            const double s = poissonCdfInv(q, n);
            EXPECT_TRUE(holds(s, q, [&](double v) { return poissonCdf(v, n); })) << q << " " << n << " " << s;
        }
        // With r = 1e6 the expected count is about r/p: 1e21 for the first p, beyond the search,
        // and 1e15 for the second, within it.
        for (double p : {1e-15, 1e-9}) {
            const double s = negBinomialCdfInv(q, 1e6, p);
            EXPECT_TRUE(holds(s, q, [&](double v) { return negBinomialCdf(v, 1e6, p); })) << q << " " << p << " " << s;
        }
    }
    EXPECT_TRUE(isCode(binomialCdfInv(0.5, 1e30, 0.5), DIST_CODE_OTHER)); // the answer lies beyond 2^61
    EXPECT_TRUE(isCode(poissonCdfInv(0.5, 1e29), DIST_CODE_OTHER));
}

// Infinite parameters and non-centralities too large for the Poisson-weighted sum: error codes,
// never a bare NaN, an infinity, or a sum that does not end.
TEST(CountKernels, UnusableParametersGiveErrorCodes) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double value;
        // 2 and 3 again name the argument at fault. 99 stands for a non-centrality that is too
        // large or a search that cannot be carried out; d = 1e10 gives d^2/2 = 5e19, far over
        // 1e12.
        uint32_t code;
    } cases[] = {
        {"binomialCdf n infinite", binomialCdf(1, inf, 0.5), 2},
        {"binomialCdfInv n infinite", binomialCdfInv(0.5, inf, 0.5), 2},
        {"negBinomialCdf r infinite", negBinomialCdf(1, inf, 0.5), 2},
        {"negBinomialCdfInv r infinite", negBinomialCdfInv(0.5, inf, 0.5), 2},
        {"poissonCdf lambda infinite", poissonCdf(1, inf), 2},
        {"poissonCdfInv lambda infinite", poissonCdfInv(0.5, inf), 2},
        {"betaCdfInv a infinite", betaCdfInv(0.5, inf, 2), 2},
        {"betaCdfInv b infinite", betaCdfInv(0.5, 2, inf), 3},
        {"fCdfUpper nu1 infinite", fCdfUpper(1, inf, 2), 2},
        {"fncCdf nu2 infinite", fncCdf(1, 2, inf, 3), 3},
        {"fncCdf d infinite", fncCdf(1, 2, 3, inf), 99},
        {"fncCdf d^2/2 beyond 1e12", fncCdf(1, 2, 3, 1e10), 99},
        {"fncCdfInv nu1 infinite", fncCdfInv(0.5, inf, 2, 3), 2},
        {"fncCdfInv d^2/2 beyond 1e12", fncCdfInv(0.5, 2, 3, 1e10), 99},
        {"negBinomialCdfInv r beyond the search", negBinomialCdfInv(0.5, 1e300, 0.5), 99},
    };
    for (const auto& c : cases) EXPECT_TRUE(isCode(c.value, c.code)) << c.name;
    // Infinity is rejected as a parameter but is a valid point to evaluate at, so this returns a
    // probability instead of a code.
    EXPECT_NEAR(fncCdf(inf, 2, 3, 3), 1, 1e-14) << "an infinite f is the top of the distribution";
}
