// Option prices on a stock with a continuous dividend yield: Black-Scholes prices, binomial trees
// (European and American exercise) and the critical-price function of the quadratic approximation.
// Not the built-ins' argument handling (mathfn/option.cpp).
#pragma once

#include <cstdint>

// Black-Scholes prices of n options; element i of each input is read at i * step (step 0 or 1).
// price receives n values; work holds 2n doubles. call: 1 for calls, 0 for puts.
struct OptionBsInputs {
    const double* S; int64_t sStep;
    const double* K; int64_t kStep;
    const double* r; int64_t rStep;
    const double* q; int64_t qStep;
    const double* tau; int64_t tauStep;
    const double* sigma; int64_t sigmaStep;
};
void optionBlackScholes(int64_t n, const OptionBsInputs& in, int32_t call, double* price, double* work);

// Binomial-tree prices for nk strikes with `steps` tree steps (steps >= 0). work holds
// 3 * (steps + 1) doubles. american: early exercise at every node. False when a stop request came
// (baseStopPoll) before the prices were done.
bool optionBinomial(double S, const double* K, int64_t nk, double r, double q, double tau, double sigma,
                    int64_t steps, int32_t call, int32_t american, double* price, double* work);

// Value at the trial price S of the critical-price equation of the quadratic approximation of
// American prices with divisor c.
double optionCriticalPrice(double S, double K, double r, double q, double tau, double sigma, double c,
                           int32_t call);
