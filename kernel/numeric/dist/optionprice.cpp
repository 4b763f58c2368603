// Black-Scholes, binomial-tree and critical-price kernels of the option-pricing built-ins.
// Not the argument checks or shapes (mathfn/option.cpp).
#include "numeric/dist/optionprice.h"

#include <algorithm>
#include <cmath>

#include "base/stoppoll.h"
#include "numeric/special/vmlnormal.h"

namespace {

// The quotient needs sigma and tau above 0. With S = K, r = q, tau = 1 and sigma = 0.2 it is 0, so
// d1 = 0.1 and d2 = -0.1.
void bsD(double S, double K, double r, double q, double tau, double sigma, double* d1, double* d2) {
    const double vol = sigma * std::sqrt(tau);
    *d1 = (std::log(S / K) + (r - q) * tau) / vol + vol / 2;
    *d2 = *d1 - vol;
}

// Price from N(+-d1), N(+-d2) (already of the right sign for the kind).
double bsPrice(double S, double K, double r, double q, double tau, double n1, double n2, int32_t call) {
    const double sDisc = std::exp(-q * tau) * S, kDisc = std::exp(-r * tau) * K;
    return call ? sDisc * n1 - kDisc * n2 : kDisc * n2 - sDisc * n1;
}

double payoff(double price, double strike, int32_t call) {
    return std::max(call ? price - strike : strike - price, 0.0);
}

} // namespace

// Works in two passes so that one vector call covers the whole batch: signed d1 and d2 go
// interleaved into work, are replaced there by their probabilities, then feed bsPrice.
void optionBlackScholes(int64_t n, const OptionBsInputs& in, int32_t call, double* price, double* work) {
    const double sign = call ? 1 : -1;
    for (int64_t i = 0; i < n; ++i) {
        double d1, d2;
        bsD(in.S[i * in.sStep], in.K[i * in.kStep], in.r[i * in.rStep], in.q[i * in.qStep],
            in.tau[i * in.tauStep], in.sigma[i * in.sigmaStep], &d1, &d2);
        work[2 * i] = sign * d1;
        work[2 * i + 1] = sign * d2;
    }
    vdCdfNorm(2 * n, work, work);
    for (int64_t i = 0; i < n; ++i)
        price[i] = bsPrice(in.S[i * in.sStep], in.K[i * in.kStep], in.r[i * in.rStep], in.q[i * in.qStep],
                           in.tau[i * in.tauStep], work[2 * i], work[2 * i + 1], call);
}

bool optionBinomial(double S, const double* K, int64_t nk, double r, double q, double tau, double sigma,
                    int64_t steps, int32_t call, int32_t american, double* price, double* work) {
    // Must come before dt, which divides by steps.
    if (steps == 0) { // no tree: the immediate payoff at S
        for (int64_t j = 0; j < nk; ++j) price[j] = payoff(S, K[j], call);
        return true;
    }
    const double dt = tau / double(steps);
    const double u = std::exp(sigma * std::sqrt(dt)), d = 1 / u;
    // p makes the expected growth over one step exp((r - q) * dt). With sigma 0.2, tau 1, 4 steps,
    // r 0.05 and q 0: dt = 0.25, u = 1.1052, d = 0.9048 and p = 0.538.
    const double p = (std::exp((r - q) * dt) - d) / (u - d);
    const double disc = std::exp(-r * dt); // one step discounted at the risk-free rate
    double* v = work;
    double* up = work + (steps + 1);
    double* dn = up + (steps + 1);
    up[0] = dn[0] = 1;
    for (int64_t k = 1; k <= steps; ++k) {
        up[k] = up[k - 1] * u;
        dn[k] = dn[k - 1] * d;
    }
    StopPollSteps poll;
    for (int64_t j = 0; j < nk; ++j) {
        for (int64_t i = 0; i <= steps; ++i) {
            // Leaf i has i down moves. American trees take the powers from up and dn, the tables
            // the early-exercise check also reads.
            const double node = american ? S * up[steps - i] * dn[i] : S * std::pow(d, double(i)) * std::pow(u, double(steps - i));
            v[i] = payoff(node, K[j], call);
        }
        for (int64_t level = steps - 1; level >= 0; --level) {
            // A stop leaves price[j] and the strikes after it unwritten.
            if (poll(level + 1)) return false;
            // Ascending k lets one array hold both levels: v[k + 1] still has the later level's
            // value when v[k] is overwritten.
            for (int64_t k = 0; k <= level; ++k) {
                v[k] = disc * (p * v[k] + (1 - p) * v[k + 1]);
                if (american) v[k] = std::max(v[k], payoff(S * up[level - k] * dn[k], K[j], call));
            }
        }
        price[j] = v[0];
    }
    return true;
}

double optionCriticalPrice(double S, double K, double r, double q, double tau, double sigma, double c,
                           int32_t call) {
    double d[2];
    bsD(S, K, r, q, tau, sigma, &d[0], &d[1]);
    if (!call) d[0] = -d[0], d[1] = -d[1];
    vdCdfNorm(2, d, d);
    const double bs = bsPrice(S, K, r, q, tau, d[0], d[1], call);
    const double eq = std::exp(-q * tau);
    // Zero where the Black-Scholes value plus the premium term in S / c equals the immediate
    // payoff. The put subtracts that term, so there a negative c makes the premium positive.
    return call ? bs + (1 - eq * d[0]) * S / c - S + K : bs - (1 - eq * d[0]) * S / c - K + S;
}
