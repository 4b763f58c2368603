// Multivariate normal and t probabilities of rectangles (Genz and Bretz): reordering with a
// Cholesky factor, closed forms for one and two effective variables, a randomized Korobov lattice
// rule for the rest. Fixed arrays of at most MVT_MAX_VARIABLES; nothing is allocated here.
#pragma once

#include <cstdint>

#include "numeric/integration/mvtdist.h"

constexpr int32_t MVT_MAX_VARIABLES = 100;
constexpr int32_t MVT_PACKED_MAX = MVT_MAX_VARIABLES * (MVT_MAX_VARIABLES + 1) / 2;
constexpr int32_t MVT_LATTICE_SIZES = 28;

// Status of mvtIntegrate.
constexpr int32_t MVT_OK = 0;
constexpr int32_t MVT_BUDGET_USED = 1;   // maxpts reached before the accuracy
constexpr int32_t MVT_BAD_DIMENSION = 2; // n < 1 or n > MVT_MAX_VARIABLES
constexpr int32_t MVT_NOT_PSD = 3;       // correlation matrix not positive semi-definite

// Lattice sizes and Korobov generators (row d - 2 for dimension d = 2..100, one column a size).
extern const int32_t MVT_LATTICE_P[MVT_LATTICE_SIZES];
extern const int32_t MVT_KOROBOV[MVT_MAX_VARIABLES - 1][MVT_LATTICE_SIZES];

// Packed lower triangle with its diagonal: element (i, j), j <= i.
inline int32_t mvtPacked(int32_t i, int32_t j) { return i * (i + 1) / 2 + j; }

struct MvtIntegrandData {
    int32_t nu;
    double sqrtNu; // 0 for nu < 1
    const int32_t* infi;
    const double* a;
    const double* b;
    const double* dl;
    const double* cov;
    int32_t chiNu;     // chi inverse cache: degrees of freedom (0 empty)
    double chiLog;     // and its log constant
};

using MvtIntegrandFn = void (*)(int32_t d, const double* w, int32_t f, double* values, void* data);

// Work array: 3n + 5 doubles. correl: strict lower triangle packed by rows; delta: n shifts.
void mvtIntegrate(int32_t n, int32_t nu, const double* lower, const double* upper, const int32_t* infin,
                  const double* correl, const double* delta, int32_t maxpts, double abseps, double releps,
                  double* error, double* value, int32_t* inform, double* work, MvtRngState* rng);

void mvtSortLimits(int32_t n, const double* lower, const double* upper, const double* delta, const double* correl,
                   const int32_t* infin, double* y, bool pivot, int32_t* nd, double* a, double* b, double* dl,
                   double* cov, int32_t* infi, int32_t* inform);

void mvtSwapVariables(int32_t p, int32_t q, double* a, double* b, double* dl, int32_t* infi, int32_t n, double* cov);

// Work: 3d + 5f doubles. minpts >= 0 starts afresh; on return it holds the evaluations used.
void mvtLatticeRule(int32_t d, int32_t* minpts, int32_t maxpts, int32_t f, MvtIntegrandFn integrand, double abseps,
                    double releps, double* abserr, double* finest, int32_t* inform, void* data, double* work,
                    MvtRngState* rng, int32_t* samples, int32_t* sizeIndex);

void mvtLatticeSums(int32_t d, double* values, int32_t prime, const double* vk, MvtIntegrandFn integrand, int32_t f,
                    double* x, double* r, int32_t* perm, double* fs, void* data, MvtRngState* rng);

void mvtIntegrand(int32_t d, const double* w, int32_t f, double* values, void* data);

void mvtIntegrandValue(int32_t m, const double* w, double r, const double* dl, const int32_t* infi, const double* a,
                       const double* b, const double* cov, double* y, double* di, double* ei, int32_t* k,
                       double* value);
