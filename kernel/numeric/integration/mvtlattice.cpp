// Randomized Korobov lattice rule over the unit cube (Cranley-Patterson shifts, the baker's
// transformation, antithetic points, a random permutation of the generator's powers).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numeric/integration/mvtintegrate.h"

namespace {
// Each later use of *samples keeps this as its floor, so the error estimate rests on at least
// eight independent sums.
constexpr int32_t MIN_SAMPLES = 8;      // lattice sums of one block
constexpr double ERROR_FACTOR = 3.5;    // abserr: this many standard errors
} // namespace

// Averages the f integrand values over 2 * prime points into values. Every call draws a new shift
// and permutation, so mvtLatticeRule can read an error from the spread of repeated calls.
void mvtLatticeSums(int32_t d, double* values, int32_t prime, const double* vk, MvtIntegrandFn integrand, int32_t f,
                    double* x, double* r, int32_t* perm, double* fs, void* data, MvtRngState* rng) {
    std::fill(values, values + f, 0.0);
    for (int32_t j = 0; j < d; ++j) {
        r[j] = mvtUniform(rng);
        // The draw r[j] serves as shift and as pick of an inside-out shuffle, and must be below 1
        // to keep q <= j. With j = 2 and r = 0.5, q is 1: slot 1's entry moves to slot 2 and 2
        // takes slot 1.
        const int32_t q = int32_t((j + 1) * r[j]);
        if (q < j) perm[j] = perm[q];
        perm[q] = j;
    }
    for (int32_t k = 1; k <= prime; ++k) {
        for (int32_t j = 0; j < d; ++j) {
            r[j] += vk[perm[j]];
            if (r[j] > 1) r[j] -= 1;
            // The fold sends 0.25 and 0.75 both to 0.5, which makes the integrand periodic in r.
            x[j] = std::fabs(2 * r[j] - 1);
        }
        integrand(d, x, f, fs, data);
        for (int32_t j = 0; j < f; ++j) values[j] += (fs[j] - values[j]) / (2 * k - 1);
        for (int32_t j = 0; j < d; ++j) x[j] = 1 - x[j];
        integrand(d, x, f, fs, data);
        for (int32_t j = 0; j < f; ++j) values[j] += (fs[j] - values[j]) / (2 * k);
    }
}

// A negative *minpts continues an earlier call, so finest, *samples, *sizeIndex and the weights at
// the end of work must still hold what that call left.
void mvtLatticeRule(int32_t d, int32_t* minpts, int32_t maxpts, int32_t f, MvtIntegrandFn integrand, double abseps,
                    double releps, double* abserr, double* finest, int32_t* inform, void* data, double* work,
                    MvtRngState* rng, int32_t* samples, int32_t* sizeIndex) {
    double* vk = work;
    double* x = work + d;
    double* r = work + 2 * d;
    double* values = work + 3 * d;
    double* fs = values + f;
    double* mean = fs + f;
    double* var = mean + f;
    double* weight = var + f;
    int32_t perm[MVT_MAX_VARIABLES];
    const int32_t last = MVT_LATTICE_SIZES - 1;
    if (*minpts >= 0) {
        std::fill(finest, finest + f, 0.0);
        std::fill(weight, weight + f, 0.0);
        *samples = MIN_SAMPLES;
        *sizeIndex = last;
        bool found = false;
        for (int32_t i = 0; i < MVT_LATTICE_SIZES; ++i)
            if (int64_t(*minpts) < 2 * int64_t(*samples) * MVT_LATTICE_P[i]) {
                *sizeIndex = i;
                found = true;
                break;
            }
        if (!found) *samples = std::max<int32_t>(MIN_SAMPLES, *minpts / (2 * MVT_LATTICE_P[last]));
    }
    *inform = MVT_BUDGET_USED;
    int64_t count = 0;
    for (;;) {
        const int32_t prime = MVT_LATTICE_P[*sizeIndex];
        vk[0] = 1.0 / prime;
        for (int32_t k = 1; k < d; ++k) {
            // For d = 1 this loop does not run, so row d - 2 is not read.
            const double g = double(MVT_KOROBOV[d - 2][*sizeIndex]) * vk[k - 1];
            vk[k] = g - std::floor(g);
        }
        std::fill(mean, mean + f, 0.0);
        std::fill(var, var + f, 0.0);
        for (int32_t s = 1; s <= *samples; ++s) {
            mvtLatticeSums(d, values, prime, vk, integrand, f, x, r, perm, fs, data, rng);
            for (int32_t k = 0; k < f; ++k) {
                const double delta = (values[k] - mean[k]) / s;
                mean[k] += delta;
                // This is the variance of the mean, not of one sum. Sums 1 and 3 give delta 1 and
                // var 1 at s = 2, where the factor s - 2 drops the meaningless value from s = 1.
                var[k] = (s - 2) * var[k] / s + delta * delta;
            }
        }
        count += 2 * int64_t(*samples) * prime;
        int32_t kmax = 0;
        double rho = 0;
        for (int32_t k = 0; k < f; ++k) {
            rho = weight[k] * var[k];
            // Blocks are averaged by inverse variance. The weight is 0 in the first block, so rho
            // is 0 and finest becomes the mean.
            finest[k] += (mean[k] - finest[k]) / (1 + rho);
            if (var[k] > 0) weight[k] = (1 + rho) / var[k];
            if (std::fabs(finest[k]) > std::fabs(finest[kmax])) kmax = k;
        }
        *abserr = ERROR_FACTOR * std::sqrt(var[kmax] / (1 + rho));
        if (*abserr <= std::max(abseps, std::fabs(releps * finest[kmax]))) {
            *inform = MVT_OK;
            break;
        }
        if (*sizeIndex < last) {
            ++*sizeIndex;
        } else {
            const int64_t room = (int64_t(maxpts) - count) / (2 * int64_t(MVT_LATTICE_P[last]));
            *samples = int32_t(std::max<int64_t>(MIN_SAMPLES, std::min<int64_t>(3 * int64_t(*samples) / 2, room)));
        }
        // The first block runs before this test, so a small maxpts can be exceeded by it.
        if (count + 2 * int64_t(*samples) * MVT_LATTICE_P[*sizeIndex] > maxpts) break;
    }
    *minpts = int32_t(std::min<int64_t>(count, INT32_MAX));
}
