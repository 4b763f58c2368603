// The distributions of the random built-ins, drawn from one stream: each fills n values with one
// set of parameters and returns a stream status (RNG_STATUS_BAD_ARG for a parameter it refuses).
// Not the argument handling of the built-ins (rngargs.h) nor the generators (rngstream.h).
#pragma once

#include <cstdint>

struct RngStream;

// Continuous: displacement a (or mean, location) and scale b as the built-ins pass them.
int32_t rngdUniform(RngStream* s, uint64_t n, double* out, double a, double b);          // [a, b)
int32_t rngdGaussian(RngStream* s, uint64_t n, double* out, double mean, double sigma);  // inverse cdf
int32_t rngdExponential(RngStream* s, uint64_t n, double* out, double a, double beta);
int32_t rngdRayleigh(RngStream* s, uint64_t n, double* out, double a, double beta);      // a + beta sqrt(-ln u)
int32_t rngdGamma(RngStream* s, uint64_t n, double* out, double shape, double a, double beta);
int32_t rngdBeta(RngStream* s, uint64_t n, double* out, double p, double q, double a, double beta);
int32_t rngdCauchy(RngStream* s, uint64_t n, double* out, double a, double beta);
// Smallest-extreme form: P(X <= x) = 1 - exp(-exp((x - a) / beta)).
int32_t rngdGumbel(RngStream* s, uint64_t n, double* out, double a, double beta);
int32_t rngdLaplace(RngStream* s, uint64_t n, double* out, double mean, double beta);
int32_t rngdLognormal(RngStream* s, uint64_t n, double* out, double mu, double sigma, double a, double beta);
int32_t rngdWeibull(RngStream* s, uint64_t n, double* out, double shape, double a, double beta);
// n vectors of dimension d: mean + L z, L lower triangular in row order (covariance L L').
int32_t rngdGaussianMV(RngStream* s, uint64_t n, double* out, uint64_t d, const double* mean, const double* lower);

// Discrete, as 32-bit integers.
int32_t rngiBits32(RngStream* s, uint64_t n, uint32_t* out);
int32_t rngiUniform(RngStream* s, uint64_t n, int32_t* out, int32_t a, int32_t b);       // [a, b)
int32_t rngiBernoulli(RngStream* s, uint64_t n, int32_t* out, double p);
int32_t rngiGeometric(RngStream* s, uint64_t n, int32_t* out, double p);                 // P(k) = p (1-p)^k
int32_t rngiPoisson(RngStream* s, uint64_t n, int32_t* out, double lambda);
int32_t rngiBinomial(RngStream* s, uint64_t n, int32_t* out, int32_t trials, double p);
int32_t rngiNegBinomial(RngStream* s, uint64_t n, int32_t* out, double a, double p);     // P(k) ~ p^a (1-p)^k
// Population l, sample size ss, marked m: the number of marked units in the sample.
int32_t rngiHypergeometric(RngStream* s, uint64_t n, int32_t* out, int32_t l, int32_t ss, int32_t m);
