// The beta quantile, the central and non-central F distribution functions and the non-central F
// quantile. Not the incomplete beta ratio they rest on.
#include "numeric/dist/distfamilies.h"

#include <cmath>
#include <limits>

#include "base/stoppoll.h"
#include "numeric/dist/distcore.h"

namespace {

constexpr double kSumTolerance = 3 * 2.220446e-16; // q + (1 - q) must give 1 within this
constexpr double kProbabilityTop = 0.9999999999999999;
constexpr double kCentralBelow = 1e-10;  // non-centralities below are taken as 0
constexpr double kCancelShare = 0.5;     // a recurrence term above this share of the ratio cancels
constexpr double kTermCutoff = 1e-15;    // relative size of the last term added
constexpr double kBetaError = -1;        // the ratio failed: no probability
constexpr double kNormalMin = std::numeric_limits<double>::min(); // below: subnormal
// Half the non-centrality beyond which the sum, stepping by one from its centre, cannot end.
constexpr double kMaxHalfNoncentrality = 1e12;
// Below this logarithm the term at the centre of the non-central sum comes near the smallest
// doubles (e^-700 = 1e-304), and the sum starts at its largest term instead.
constexpr double kLnTermFloor = -700;
// Absolute tolerance of the beta quantile: far-tail quantiles lie near the smallest doubles, so
// the search ends on the relative tolerance alone down to a few of the smallest positive doubles.
constexpr double kBetaQuantileAbsTol = 4 * std::numeric_limits<double>::denorm_min();
constexpr double kTailGuessBelow = 1e-3;   // the far-tail estimate is trusted below this
constexpr double kTailBracketFactor = 4;   // its bracket spans this factor either way

// ln of Gamma(a + b)/(Gamma(a + 1) Gamma(b)) x^a y^b = I_x(a, b) - I_x(a + 1, b).
double lnLowTerm(double a, double b, double x, double y) {
    return distLnGammaCody(a + b) - distLnGammaCody(a + 1) - distLnGammaCody(b) + a * std::log(x) + b * std::log(y);
}

double lowTerm(double a, double b, double x, double y) { return std::exp(lnLowTerm(a, b, x, y)); }

// The same term for a - 1, the lead of the upward recurrence from a >= 1.
double upwardLead(double a, double b, double x, double y) {
    const double lead = a - 1 + b == 0 ? 0 : distLnGammaCody(a - 1 + b);
    return std::exp(lead - distLnGammaCody(a) - distLnGammaCody(b) + (a - 1) * std::log(x) + b * std::log(y));
}

// Where the Poisson-weighted sum over j of I_x(a0 + j, b) starts: at the mode of the weights
// (1 when that is 0). In a far lower tail the beta ratio there can lie below the doubles while
// the terms of smaller j do not; the sum then starts at its largest term, the first j whose
// successor's term, Poisson weight times the term of lnLowTerm, is smaller.
double fSumStart(double xi, double a0, double b, double x, double y) {
    double centre = std::floor(xi);
    if (centre == 0) centre = 1;
    if (lnLowTerm(a0 + centre, b, x, y) >= kLnTermFloor) return centre;
    const auto falls = [&](double j) { // the term of j + 1 is below that of j
        const double a = a0 + j;
        return std::log(xi / (j + 1)) + std::log(x * (a + b) / (a + 1)) < 0;
    };
    if (!falls(centre)) return centre;
    double lo = -1, hi = centre; // falls(hi); lo stands for "none below"
    while (hi - lo > 1) {
        const double mid = std::floor((lo + hi) / 2);
        if (falls(mid)) hi = mid;
        else lo = mid;
    }
    return hi;
}

// The non-central F distribution function at f for non-centrality lambda; kBetaError when the
// beta ratio reports an error. The complement of the central case comes out in *upper.
double fDistribution(double f, double nu1, double nu2, double lambda, double* upper) {
    *upper = 1;
    if (f <= 0) return 0;
    double w, w1;
    if (lambda < kCentralBelow) {
        const double t = nu1 * f;
        double x = nu2 / (nu2 + t);
        double y = 1 - x;
        if (x > 0.5) {
            y = t / (nu2 + t);
            x = 1 - y;
        }
        if (y <= 0) return 0; // f so small that the ratio's argument underflows: no mass below
        if (distBetaRatio(nu2 / 2, nu1 / 2, x, y, &w, &w1) != 0) return kBetaError;
        *upper = w;
        return w1;
    }
    const double xi = lambda / 2;
    const double t = nu1 * f;
    double y = nu2 / (nu2 + t);
    double x = 1 - y;
    if (y > 0.5) {
        x = t / (nu2 + t);
        y = 1 - x;
    }
    if (x <= 0) return 0;
    const double b = nu2 / 2;
    const double centre = fSumStart(xi, nu1 / 2, b, x, y);
    const double weight = poissonPmf(centre, xi); // the deviance form: centre ln xi - xi - ln centre! cancels
    const double aCentre = nu1 / 2 + centre;
    if (distBetaRatio(aCentre, b, x, y, &w, &w1) != 0) return kBetaError;
    const double betaCentre = w;
    double sum = weight * betaCentre;

    // Downwards from the centre. The terms below the centre can outweigh a negligible centre term
    // by many orders (small f), so only the relative cut-off ends this half, never the floor.
    double a = aCentre;
    double beta = betaCentre;
    double mult = weight;
    double i = centre;
    double term = lowTerm(a, b, x, y);
    // Below the centre the weights only fall; one below the normal doubles ends the sum whatever
    // it holds (a subnormal weight no longer falls by factors near 1: it would take i down to xi / 2).
    StopPollSteps poll;
    while (!(mult * beta < kTermCutoff * sum) && i > 0 && mult >= kNormalMin) {
        if (poll()) return kBetaError; // the element loop above asks for the stop
        mult *= i / xi;
        i -= 1;
        a -= 1;
        term *= (a + 1) / ((a + b) * x);
        beta += term;
        sum += mult * beta;
    }

    // Upwards from the centre. I_x(a + 1, b) = I_x(a, b) - term: in the lower tail the term is
    // nearly the whole ratio and the difference cancels, so there the ratio is taken directly.
    // Only the relative cut-off ends this half: a lower tail far below 1e-20 keeps its digits.
    a = aCentre;
    beta = betaCentre;
    mult = weight;
    i = centre + 1;
    // From the centre the first term is I_x(a, b) - I_x(a + 1, b), from the foot (j = 0) where
    // a - 1 may have no ratio the same term taken directly.
    bool fromFoot = centre == 0;
    double upTerm = fromFoot ? lowTerm(a, b, x, y) : upwardLead(a, b, x, y);
    for (;;) {
        mult *= xi / i;
        a += 1;
        if (fromFoot) fromFoot = false;
        else upTerm *= (a + b - 2) * x / (a - 1);
        if (upTerm > kCancelShare * beta) {
            if (distBetaRatio(a, b, x, y, &w, &w1) != 0) return kBetaError;
            beta = w;
        } else {
            beta -= upTerm;
        }
        sum += mult * beta;
        if (!(mult * beta > kTermCutoff * sum)) break; // a zero or NaN term ends it too
        if (i > xi && mult * beta < kNormalMin) break; // falling terms below the normal doubles
        if (poll()) return kBetaError;
        i += 1;
    }
    return sum;
}

// The checks shared by the F kernels; 0 when the arguments are usable, else the error code.
// Infinite degrees of freedom have no beta ratio (and no end to the Poisson-weighted sum).
int32_t fArgumentCode(double f, double nu1, double nu2) {
    if (f < 0) return DIST_CODE_ARG1;
    if (nu1 <= 0 || std::isinf(nu1)) return DIST_CODE_ARG2;
    if (nu2 <= 0 || std::isinf(nu2)) return DIST_CODE_ARG3;
    return 0;
}

struct FncTarget {
    double nu1, nu2, d, q;
};

double fncMinusTarget(double x, const void* context) {
    const FncTarget* t = static_cast<const FncTarget*>(context);
    return fncCdf(x, t->nu1, t->nu2, t->d) - t->q;
}

struct BetaTarget {
    double a, b, target;
    bool searchY; // the searched value is y = 1 - x, the function the upper tail
};

double betaMinusTarget(double v, const void* context) {
    const BetaTarget* t = static_cast<const BetaTarget*>(context);
    const double x = t->searchY ? 1 - v : v;
    const double y = t->searchY ? v : 1 - v;
    double w, w1;
    if (x <= 0) {
        w = 0;
        w1 = 1;
    } else if (y <= 0) {
        w = 1;
        w1 = 0;
    } else if (distBetaRatio(t->a, t->b, x, y, &w, &w1) != 0) {
        return std::nan("");
    }
    return (t->searchY ? w1 : w) - t->target;
}

// In the far tail I_v(a, b) ~ v^a / (a B(a, b)): a bracket about that estimate, kept only where
// the function confirms it, spares the zero finder the bisections down from 1.
void betaTailBracket(const BetaTarget& t, double* lo, double* hi) {
    const double a = t.searchY ? t.b : t.a, b = t.searchY ? t.a : t.b;
    const double guess = std::exp((std::log(t.target) + std::log(a) + distLnBeta(a, b)) / a);
    if (!(guess > 0 && guess < kTailGuessBelow)) return;
    const double up = guess * kTailBracketFactor, down = guess / kTailBracketFactor;
    if (betaMinusTarget(up, &t) > 0) *hi = up;
    if (down > 0 && betaMinusTarget(down, &t) < 0) *lo = down;
}

} // namespace

double fCdfUpper(double f, double nu1, double nu2) {
    if (std::isnan(f)) return f;
    if (std::isnan(nu1)) return nu1;
    if (std::isnan(nu2)) return nu2;
    if (const int32_t code = fArgumentCode(f, nu1, nu2)) return distErrorValue(code);
    double upper;
    if (fDistribution(f, nu1, nu2, 0, &upper) == kBetaError || std::isnan(upper))
        return distErrorValue(DIST_CODE_OTHER);
    return upper;
}

double fncCdf(double f, double nu1, double nu2, double d) {
    if (std::isnan(f)) return f;
    if (std::isnan(nu1)) return nu1;
    if (std::isnan(nu2)) return nu2;
    if (std::isnan(d)) return d;
    if (const int32_t code = fArgumentCode(f, nu1, nu2)) return distErrorValue(code);
    if (!(d * d / 2 <= kMaxHalfNoncentrality)) return distErrorValue(DIST_CODE_OTHER);
    if (f == INFINITY) return 1.0; // all the mass, not the series' sum of weights short of it
    double upper;
    const double p = fDistribution(f, nu1, nu2, d * d, &upper);
    if (p == kBetaError || std::isnan(p)) return distErrorValue(DIST_CODE_OTHER);
    return p;
}

double fncCdfInv(double q, double nu1, double nu2, double d) {
    if (std::isnan(q)) return q;
    if (std::isnan(nu1)) return nu1;
    if (std::isnan(nu2)) return nu2;
    if (std::isnan(d)) return d;
    if (q < 0 || q > kProbabilityTop) return distErrorValue(DIST_CODE_ARG1);
    if (const int32_t code = fArgumentCode(0, nu1, nu2)) return distErrorValue(code);
    if (!(d * d / 2 <= kMaxHalfNoncentrality)) return distErrorValue(DIST_CODE_OTHER);
    const FncTarget target{nu1, nu2, d, q};
    double x;
    if (distPositiveQuantileRun(fncMinusTarget, &target, &x) != DIST_ROOT_FOUND) return distErrorValue(DIST_CODE_OTHER);
    return x;
}

double betaCdfInv(double q, double a, double b) {
    if (std::isnan(q)) return q;
    if (std::isnan(a)) return a;
    if (std::isnan(b)) return b;
    if (q < 0 || q > 1) return distErrorValue(DIST_CODE_ARG1);
    const double p = 1 - q;
    if (p < 0 || p > 1) return distErrorValue(DIST_CODE_OTHER);
    if (a <= 0 || std::isinf(a)) return distErrorValue(DIST_CODE_ARG2);
    if (b <= 0 || std::isinf(b)) return distErrorValue(DIST_CODE_ARG3);
    if (std::fabs(q + p - 1) > kSumTolerance) return distErrorValue(DIST_CODE_OTHER);
    if (q == 0) return 0; // the search would stop within its absolute tolerance, above 0
    const bool searchY = q > p;
    const BetaTarget target{a, b, searchY ? p : q, searchY};
    double lo = 0, hi = 1;
    betaTailBracket(target, &lo, &hi);
    ZeroFinderState zf{};
    distZeroFindSet(&zf, lo, hi, kBetaQuantileAbsTol, DIST_SEARCH_RELTOL);
    double v;
    if (distZeroFindRun(&zf, betaMinusTarget, &target, &v) != DIST_ROOT_FOUND) return distErrorValue(DIST_CODE_OTHER);
    return searchY ? 1 - v : v;
}
