// The bivariate normal distribution function by Owen's T: Phi(h)/2 + Phi(k)/2 less two T terms.
// Not Owen's T itself (owent.cpp).
#include "numeric/dist/bvn.h"

#include <cmath>

#include "numeric/dist/owent.h"

namespace {
constexpr double BVN_INVALID = -1;
constexpr double ARG_FLOOR = 1e-90; // |h| and |k| are kept in [floor, ceiling] for the divisions
constexpr double ARG_CEILING = 1e90;
constexpr double PROB_FLOOR = 2.220446049250313e-16;   // 2^-52
constexpr double PROB_CEILING = 0.9999999999999998;    // 1 - 2^-52

double clampMagnitude(double v) {
    const double m = std::fmin(std::fmax(std::fabs(v), ARG_FLOOR), ARG_CEILING);
    return mvnSign(v) * m;
}
} // namespace

double mvnBivariateCdf(double h, double k, double rho) {
    if (std::fabs(rho) > 1) return BVN_INVALID;
    if (std::isnan(h)) return h;
    if (std::isnan(k)) return k;
    if (std::isnan(rho)) return rho;
    h = clampMagnitude(h);
    k = clampMagnitude(k);
    double p;
    if (rho == -1) {
        p = h + k < 0 ? PROB_FLOOR : mvnNormCdf(h) + mvnNormCdf(k) - 1;
    } else if (rho == 1) {
        p = mvnNormCdf(std::fmin(h, k));
    } else {
        const double c = 1 / std::sqrt(1 - rho * rho);
        const double delta = (h < 0) != (k < 0) ? 1 : 0;
        p = (mvnNormCdf(h) + mvnNormCdf(k)) / 2 - mvnOwensT(h, (k - rho * h) * c / h) -
            mvnOwensT(k, (h - rho * k) * c / k) - delta / 2;
    }
    if (p < PROB_FLOOR) return PROB_FLOOR;
    if (p > PROB_CEILING) return PROB_CEILING;
    return p;
}
