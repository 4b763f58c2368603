// Substitution with Crout factors: one right-hand side, the strided dot product, and the multi-rhs solve.
// Not the factorisation (numeric/reallu.h croutFactor).
#pragma once

#include <cstdint>

// Sum over j < k of u[j*su] * v[j*sv] in index order; 0 when k <= 0.
double dotStrided(int64_t k, int64_t su, int64_t sv, const double* u, const double* v);
// x = solution of the factored system for b; F column order with the row permutation p.
void croutSubstitute(const double* F, const double* b, double* x, const int64_t* p, int64_t n);
// count right-hand sides, each a row of n in rhs; solution rows into out.
void croutSolve(const double* F, const double* rhs, double* out, const int64_t* p, int64_t n, int64_t count);
