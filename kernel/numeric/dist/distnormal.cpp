// Standard normal distribution: tail probabilities (series and continued fraction), the quantile
// and the density loops. Not the built-ins' argument handling; the callers own the arrays.
#include "numeric/dist/distclamp.h"
#include "numeric/dist/distcore.h"

#include <cmath>

#include "values/relclass.h"

namespace {

// Computes standard normal probabilities, inverts them and evaluates densities. normalTail does
// the numerical work behind two wrappers: normalCdf passes its result through
// distClampProbability, while normalCdfClamped keeps it strictly between 0 and 1. normalQuantile
// starts from a rational approximation and corrects it against normalCdf. The in-place loops
// overwrite the caller's array and skip missing or NaN-class elements; no state survives a call.
constexpr double INV_SQRT_2PI = 0.3989422804014327;
constexpr double CF_RESCALE_LIMIT = 1e100; // denominators above this are scaled down by 1e-100
constexpr double SMALLEST_NORMAL = 2.2250738585072014e-308;
constexpr double LARGEST_BELOW_ONE = 0.9999999999999998;

// normalCdf without its final clamp.
double normalTail(double x, int32_t upper) {
    if ((!upper && x > 8.3) || (upper && x < -8.3)) return 1.0;
    if ((!upper && x < -40.0) || (upper && x > 40.0)) return 0.0;
    const double z = std::fabs(x);
    // The true value differs from 0.5 by about 0.4 * z here, far below rounding.
    if (z < 1e-20) return 0.5;
    // True when the answer is the small side Q(z): x = -2 with upper = 0 asks for Q(2), about
    // 0.023.
    const bool tailSide = (upper && x > 0.0) || (!upper && x <= 0.0);
    // The series ends in 0.5 - sum on the tail side, which cancels digits as z grows, so that side
    // leaves it earlier.
    const double switchPoint = tailSide ? 1.8 : 2.8;
    const double z2 = z * z;
    const double d = std::exp(-0.5 * z2) * INV_SQRT_2PI;
    const double r = d / z;
    // d / z is an upper bound of Q(z), so once it vanishes against 1 (or underflows, below) Q(z)
    // does too.
    if (!tailSide && 1.0 - r == 1.0) return 1.0;
    if (tailSide && r == 0.0) return 0.0;

    if (z > switchPoint) {
        // Continued fraction for Q(z) by a three-term recurrence on numerators and denominators.
        double aPrev = d, bPrev = z;
        double aCur = (z2 + 2.0) * d, bCur = (z2 + 3.0) * z;
        auto estimate = [&](double a, double b) { return tailSide ? a / b : 1.0 - a / b; };
        double eMid = estimate(aPrev, bPrev);
        double eNew = estimate(aCur, bCur);
        // Offset by 1 so that the eOld test cannot end the loop before its first pass.
        double eOld = eNew + 1.0;
        double s = 0.0, sStep = -6.0, bk = z2 + 3.0;
        // Comparing with the last two estimates also stops an alternation between two neighbouring
        // doubles.
        while (eNew != eMid && eNew != eOld) {
            s += sStep; // -(2k)(2k+1)
            sStep -= 8.0;
            bk += 4.0;
            const double aNext = s * aPrev + bk * aCur;
            const double bNext = s * bPrev + bk * bCur;
            aPrev = aCur;
            bPrev = bCur;
            aCur = aNext;
            bCur = bNext;
            // Only the ratio a / b matters, so scaling all four by one factor changes no estimate
            // and prevents overflow.
            if (bCur > CF_RESCALE_LIMIT) {
                aPrev *= 1e-100;
                bPrev *= 1e-100;
                aCur *= 1e-100;
                bCur *= 1e-100;
            }
            eOld = eMid;
            eMid = eNew;
            eNew = estimate(aCur, bCur);
        }
        return eNew;
    }

    // Taylor series of Phi(z) - 1/2.
    double t = d * z, sum = t, divisor = 3.0;
    // Each term is the last times z2 / 3, z2 / 5 and so on: z = 1 adds 0.2420, 0.0807, 0.0161, ...
    // towards 0.3413. All are positive, so the sum itself loses nothing to cancellation.
    for (;;) {
        t = t * z2 / divisor;
        const double next = sum + t;
        if (next == sum) break;
        sum = next;
        divisor += 2.0;
    }
    return tailSide ? 0.5 - sum : 0.5 + sum;
}

// Refinement step of the quantile: returns h for the probability p at the magnitude z.
double quantileStep(double p, double z, double cdfAt) {
    // Newton's ratio: the probability still lacking, divided by the density at z.
    const double delta = (p - cdfAt) / (INV_SQRT_2PI * std::exp(-z * z / 2.0));
    return (z * delta / 2.0 + 1.0) * delta;
}

} // namespace

double normalCdf(double x, int32_t upper) {
    if (std::isnan(x)) return x; // the series would never settle
    return distClampProbability(normalTail(x, upper));
}

double normalCdfClamped(double x, int32_t upper) {
    if (std::isnan(x)) return x;
    double p = normalTail(x, upper);
    // A zero tail becomes the smallest normal double, so a caller can take its logarithm.
    if (p > -1.0 && p < SMALLEST_NORMAL) p = SMALLEST_NORMAL;
    if (p >= 1.0) p = LARGEST_BELOW_ONE;
    return p;
}

double normalQuantile(double p) {
    // Catches 0 and negative p as well, so the logarithm below gets a positive q.
    if (p < 4.605353009581955e-308) return -37.5;
    if (p == 0.5) return 0.0;
    if (p >= LARGEST_BELOW_ONE) return 8.125890664701906;
    if (!(p > 0.5) && !(p < 0.5)) return p; // NaN
    const double q = p > 0.5 ? 1.0 - p : p;
    const double t = std::sqrt(-2.0 * std::log(q));
    // Starting value from the smaller tail: p = 0.025 gives t = 2.7162 and z = 1.9604, against the
    // exact 1.9600.
    double z = t - (2.517819 + 0.8384721 * t + 0.01290914 * t * t) /
                       (1.0 + 1.45099 * t + 0.2026495 * t * t + 0.00169619 * t * t * t);
    double lastStep = 10.0;
    if (p > 0.5) {
        for (int step = 0; step < 2; ++step) {
            const double h = quantileStep(p, z, normalCdf(z, 0));
            z += h;
            // The step is already applied when this test ends the loop; steps that no longer
            // shrink are rounding noise.
            if (std::fabs(h) >= lastStep) break;
            lastStep = std::fabs(h);
        }
        return z;
    }
    for (int step = 0; step < 3; ++step) {
        // Evaluates the lower tail at -z directly, because 1 - p would lose the digits of a tiny
        // p. A positive h raises -z, hence the subtraction.
        const double h = quantileStep(p, z, normalCdf(-z, 0));
        z -= h;
        if (std::fabs(h) >= lastStep) break;
        lastStep = std::fabs(h);
    }
    return -z;
}

int32_t normalQuantileInPlace(double* values, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        const double p = values[i];
        if (relIsMissing(p)) continue;
        // Stops at the first value outside [0, 1]; the elements before it already hold quantiles.
        if (p < 0.0 || p > 1.0) return 0;
        values[i] = normalQuantile(p);
    }
    return 1;
}

int32_t normalPdfInPlace(double* values, double mean, double sd, int64_t count) {
    if (mean == 0.0 && sd == 1.0) {
        for (int64_t i = 0; i < count; ++i) {
            const double x = values[i];
            if (relIsNanClass(x)) continue;
            values[i] = std::exp(-0.5 * x * x) * INV_SQRT_2PI;
        }
        return 1;
    }
    for (int64_t i = 0; i < count; ++i) {
        const double x = values[i];
        if (relIsNanClass(x)) continue;
        // sd must not be zero, as it divides here and again below. Mean 10, sd 2 and x = 12 give u
        // = 1 and 0.2420 / 2 = 0.1210.
        const double u = (x - mean) / sd;
        values[i] = std::exp(-0.5 * u * u) * INV_SQRT_2PI / sd;
    }
    return 1;
}

int32_t lognormalPdfInPlace(double* values, double mean, double sd, int64_t count) {
    if (mean == 0.0 && sd == 1.0) {
        for (int64_t i = 0; i < count; ++i) {
            const double x = values[i];
            // Tested before the logarithm, which therefore sees only positive x; a NaN fails this
            // comparison and is left as it is.
            if (x <= 0.0) values[i] = 0.0;
            else if (!relIsNanClass(x)) {
                const double l = std::log(x);
                values[i] = std::exp(-0.5 * l * l) * INV_SQRT_2PI / x;
            }
        }
        return 1;
    }
    for (int64_t i = 0; i < count; ++i) {
        const double x = values[i];
        if (x <= 0.0) values[i] = 0.0;
        else if (!relIsNanClass(x)) {
            const double u = (std::log(x) - mean) / sd;
            // The extra x in the divisor is the derivative of ln x: mean 0, sd 2 and x = 1 give
            // 0.3989 / 2 = 0.1995.
            values[i] = std::exp(-0.5 * u * u) * INV_SQRT_2PI / (x * sd);
        }
    }
    return 1;
}
