// The two inner steps of Crout's method: the permuted dot product and the pivot search.
// Not the factorisation itself (reallu.cpp).
#include "numeric/dense/croutsteps.h"

#include <cmath>

double croutDot(int64_t count, int64_t stride, const int64_t* perm, const double* column, const double* x) {
    double s = 0.0;
    for (int64_t i = 0; i < count; ++i) s += column[perm[i]] * x[i * stride];
    return s;
}

void croutPivot(int64_t n, int64_t j, int64_t* perm, const double* column, int32_t* parity) {
    int64_t best = j;
    double bestMag = std::fabs(column[perm[j]]);
    for (int64_t i = j + 1; i < n; ++i) {
        double mag = std::fabs(column[perm[i]]);
        if (mag > bestMag) {
            bestMag = mag;
            best = i;
        }
    }
    if (perm[best] != perm[j]) {
        int64_t t = perm[best];
        perm[best] = perm[j];
        perm[j] = t;
        *parity = !*parity;
    }
}
