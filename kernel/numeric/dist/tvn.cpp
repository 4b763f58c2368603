// Trivariate normal probabilities: limits brought to one sign, three normal values, six Owen's T
// values and six terms, each at most two Legendre-rule integrals. Not the product-rule method.
#include "numeric/dist/tvn.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/dist/owent.h"

namespace {

constexpr double TVN_INVALID = -1;
constexpr double LIMIT_CEILING = 5.643803094122361e92;
constexpr double LIMIT_FLOOR = 1.7718548704178432e-93; // also the determinant floor
constexpr double DIFF_FLOOR = 1.7718548704178432e-103;
constexpr double CAP_WIDE = 1.3407807929942596e153;
constexpr double CAP = 9.218868437227405e18;  // 2047 * 2^52
constexpr double TINY = 5.562684646268004e-307;
constexpr double SLOPE_HUGE = 3.6616673701938845e76;
constexpr double INV_2PI = 0.15915494309189535;
constexpr double PROB_FLOOR = 2.220446049250313e-16; // 2^-52
constexpr double PROB_CEILING = 0.9999999999999998;  // 1 - 2^-52
constexpr double QUAD_NEGLIGIBLE = 6.3e-10;          // upper limits below this integrate to 0

// Legendre rules of 3 to 7 points on [-1, 1]: nodes >= 0 (the others by symmetry) and weights.
struct LegendreRule {
    // Stored nodes, not points: the 3-point rule stores 2, since the mirrored node is implied.
    int count;
    double node[4];
    double weight[4];
};
constexpr LegendreRule LEGENDRE[] = {
    {2, {0, 0.774596669241483}, {0.888888888888889, 0.555555555555556}},
    {2, {0.339981043584856, 0.861136311594053}, {0.652145154862546, 0.347854845137454}},
    {3, {0, 0.538469310105683, 0.906179845938664}, {0.568888888888889, 0.478628670499366, 0.236926885056189}},
    {3, {0.238619186083197, 0.661209386466265, 0.932469514203152},
     {0.467913934572691, 0.360761573048139, 0.17132449237917}},
    {4, {0, 0.405845151377397, 0.741531185599394, 0.949107912342759},
     {0.417959183673469, 0.381830050505119, 0.279705391489277, 0.12948496616887}},
};

// Keeps the sign of v but holds it at least floor away from 0, because the results serve as
// divisors. Zero counts as positive, as in differentSigns.
double signedFloor(double v, double floor) { return v >= 0 ? std::max(v, floor) : std::min(v, -floor); }

// Infinite limits become finite and a zero limit becomes a tiny positive one, so tvnCdf can divide
// by it and read a sign from it.
double clampLimit(double h) {
    const double m = std::min(std::max(std::fabs(h), LIMIT_FLOOR), LIMIT_CEILING);
    return h >= 0 ? m : -m;
}

bool differentSigns(double x, double y) { return (x >= 0) != (y >= 0); }

} // namespace

// Estimates 1/(2pi) times the integral from 0 to c of Phi(a g) / (f g), with f = 1 + x^2 and g =
// sqrt(1 + b^2 f). mvnTvnTerm picks its branches so that c is at most 1.
double mvnTvnQuad(double a, double b, double c) {
    if (c < QUAD_NEGLIGIBLE) return 0;
    const double b2 = b > CAP_WIDE ? CAP : b * b;
    a = std::min(a, CAP_WIDE);
    // Longer intervals get more points: c = 0.5 takes 5, which is LEGENDRE[2] with 3 stored nodes.
    const int points = c <= 0.22 ? 3 : c <= 0.46 ? 4 : c <= 0.65 ? 5 : c <= 0.96 ? 6 : 7;
    const LegendreRule& rule = LEGENDRE[points - 3];
    const double d = c / 2;
    double sum = 0;
    for (int i = 0; i < rule.count; ++i) {
        // The centre node has no mirror image; visiting it twice would double its weight.
        const int signs = rule.node[i] == 0 ? 1 : 2;
        for (int s = 0; s < signs; ++s) {
            const double u = s == 0 ? rule.node[i] : -rule.node[i];
            const double x = d + d * u, f = 1 + x * x, g = std::sqrt(1 + b2 * f);
            sum += rule.weight[i] * mvnNormCdf(a * g) / (f * g);
        }
    }
    return d * sum * INV_2PI;
}

// tau is T(h, alpha) and phi is Phi(h), passed in because tvnCdf already has them. The term is
// computed for |alpha| and |beta|, and the sign of beta is put back at the end.
double mvnTvnTerm(double h, double alpha, double beta, double tau, double phi) {
    double a = std::fabs(alpha);
    const double b = std::fabs(beta), t = std::fabs(tau);
    double g;
    if (h < 0) {
        double x;
        if (b > SLOPE_HUGE) {
            x = a > TINY ? 1 / a : CAP;
        } else {
            a = std::min(a, CAP_WIDE);
            const double y = std::min(b * a, CAP_WIDE);
            x = b / std::sqrt(a * a + 1 + y * y);
        }
        // Recurses one level only, since -h is positive. T is even in h, so t passes unchanged
        // while phi becomes 1 - phi.
        g = std::atan(x) * INV_2PI - mvnTvnTerm(-h, a, b, t, 1 - phi);
    } else if (b <= 1) {
        g = mvnTvnQuad(h, a, b);
    } else if (a > 1) {
        // Testing against a quotient first keeps the products from overflowing. For h = 1, a = 2,
        // b = 3: g1 = 2, g2 = 6 and the integral runs to 1/2.
        const double g1 = h > CAP / a ? CAP : h * a;
        const double g2 = g1 > CAP / b ? CAP : g1 * b;
        g = mvnOwensT(g1, b) * (phi - 0.5) - mvnOwensT(g1, 1 / a) * (mvnNormCdf(g2) - 0.5) + mvnTvnQuad(g2, 1 / b, 1 / a);
    } else {
        // With a <= 1 < b two integrals are needed, up to a and up to 1 / b: 0.5 and 0.25 for a =
        // 0.5, b = 4.
        const double hc = std::min(h, CAP);
        const double g2 = hc * a > CAP / b ? CAP : hc * a * b;
        const double k = a * b;
        const double m = k < TINY ? CAP : 1 / k;
        g = (mvnNormCdf(g2) - 0.5) * t + phi / 4 - mvnTvnQuad(g2, m, a) - mvnTvnQuad(hc, k, 1 / b);
    }
    g = std::max(g, 0.0);
    return beta < 0 ? -g : g;
}

double tvnCdf(double h1, double h2, double h3, double r12, double r23, double r13) {
    for (double v : {h1, h2, h3, r12, r23, r13})
        if (std::isnan(v)) return v;
    h1 = clampLimit(h1);
    h2 = clampLimit(h2);
    h3 = clampLimit(h3);
    if (std::fabs(r12) >= 1 || std::fabs(r13) >= 1 || std::fabs(r23) >= 1) return TVN_INVALID;

    // Renumber and reflect so that all three limits share one sign.
    auto swap23 = [&] { std::swap(h2, h3); std::swap(r12, r13); };
    // Exchanging two variables also exchanges their correlations with the remaining one; their
    // mutual correlation, here r13, stays.
    auto swap13 = [&] { std::swap(h1, h3); std::swap(r12, r23); };
    bool reflect;
    if (h1 > 0 && h2 < 0) {
        // Puts the two limits of equal sign first and the odd one third: (1, -2, 3) becomes (1, 3,
        // -2), and the negation below makes it (1, 3, 2).
        if (h3 > 0) swap23(); else swap13();
        reflect = true;
    } else if (h1 < 0 && h2 > 0) {
        if (h3 < 0) swap23(); else swap13();
        reflect = true;
    } else {
        reflect = differentSigns(h3, h1);
    }
    if (reflect) {
        // Negating the third variable flips both of its correlations but leaves r12 and the
        // determinant unchanged.
        h3 = -h3;
        r13 = -r13;
        r23 = -r23;
    }

    const double c12 = 1 - r12 * r12, c13 = 1 - r13 * r13, c23 = 1 - r23 * r23;
    // Determinant of the correlation matrix. Three correlations of 0.5 give 0.25 + (2.25 - 2) =
    // 0.5; 0.9, 0.9 and -0.9 give a negative value, which no valid matrix has.
    const double det = 2 * r12 * r13 * r23 + (c12 + c13 + c23 - 2);
    if (det <= LIMIT_FLOOR) return TVN_INVALID;
    const double w = 1 / std::sqrt(det);
    const double s12 = std::sqrt(c12), s13 = std::sqrt(c13), s23 = std::sqrt(c23);
    const double p1 = mvnNormCdf(h1), p2 = mvnNormCdf(h2), p3 = mvnNormCdf(h3);

    // These six differences are slope numerators below and divisors in S1 to S6, hence the floor.
    const double H = signedFloor(h2 - r12 * h1, DIFF_FLOOR), I = signedFloor(h3 - r23 * h2, DIFF_FLOOR);
    const double J = signedFloor(h1 - r13 * h3, DIFF_FLOOR), K = signedFloor(h3 - r13 * h1, DIFF_FLOOR);
    const double L = signedFloor(h1 - r12 * h2, DIFF_FLOOR), M = signedFloor(h2 - r23 * h3, DIFF_FLOOR);
    const double N = H / (h1 * s12), O = K / (h1 * s13), Q = I / (h2 * s23);
    const double R = L / (h2 * s12), U = J / (h3 * s13), V = M / (h3 * s23);
    // Each flag is 1 when the two slopes at one limit differ in sign, which drops that limit's
    // probability from the sum for p.
    const double d1 = differentSigns(N, O) ? 1 : 0, d2 = differentSigns(Q, R) ? 1 : 0;
    const double d3 = differentSigns(U, V) ? 1 : 0;
    const double tN = mvnOwensT(h1, N), tO = mvnOwensT(h1, O), tQ = mvnOwensT(h2, Q);
    const double tR = mvnOwensT(h2, R), tU = mvnOwensT(h3, U), tV = mvnOwensT(h3, V);

    const double e1 = r23 - r13 * r12, e2 = r13 - r23 * r12, e3 = r12 - r23 * r13;
    // The terms come in pairs, one pair for each limit. S2 is S1 with variables 2 and 3 exchanged,
    // so an edit to one needs the mirrored edit in the other.
    const double S1 = mvnTvnTerm(h1, N, (K * c12 - e1 * H) / H * w, tN, p1);
    const double S2 = mvnTvnTerm(h1, O, (H * c13 - K * e1) / K * w, tO, p1);
    const double S3 = mvnTvnTerm(h2, Q, (L * c23 - e2 * I) / I * w, tQ, p2);
    const double S4 = mvnTvnTerm(h2, R, (I * c12 - L * e2) / L * w, tR, p2);
    const double S5 = mvnTvnTerm(h3, U, (M * c13 - J * e3) / J * w, tU, p3);
    const double S6 = mvnTvnTerm(h3, V, (J * c23 - M * e3) / M * w, tV, p3);

    double p = ((1 - d1) * p1 + (1 - d2) * p2 + (1 - d3) * p3 - tN - tO - tQ - tR - tU - tV) / 2 - S1 - S2 - S3 -
               S4 - S5 - S6;
    if (reflect) {
        const double beta = differentSigns(h1, h2) ? 1 : 0;
        // Undoes the reflection: the bivariate probability of the first two limits, built from the
        // Owen's T values already at hand, minus the probability with the third variable negated.
        p = (p1 + p2 - beta) / 2 - tN - tR - p;
    }
    // Keeps a valid result strictly between 0 and 1. Only values at or past the ends are replaced;
    // 1e-20 is returned as it is.
    if (p >= 1) return PROB_CEILING;
    if (p <= 0) return PROB_FLOOR;
    return p;
}
