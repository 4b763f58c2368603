// Forward and back substitution with the factors and row permutation that croutFactor leaves.
// Not the factorisation or any pivot test: a zero divisor gives an IEEE infinity or NaN.
#include "operators/croutsubst.h"

double dotStrided(int64_t k, int64_t su, int64_t sv, const double* u, const double* v) {
    double s = 0.0;
    int64_t j = 0;
    for (; j + 4 <= k; j += 4) { // four terms per step, added in index order into one sum
        s += u[j * su] * v[j * sv];
        s += u[(j + 1) * su] * v[(j + 1) * sv];
        s += u[(j + 2) * su] * v[(j + 2) * sv];
        s += u[(j + 3) * su] * v[(j + 3) * sv];
    }
    for (; j < k; ++j) s += u[j * su] * v[j * sv];
    return s;
}

void croutSubstitute(const double* F, const double* b, double* x, const int64_t* p, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        x[i] = (b[p[i]] - dotStrided(i, 1, n, x, F + p[i])) / F[i * n + p[i]];
    for (int64_t i = n - 1; i >= 0; --i)
        x[i] -= dotStrided(n - 1 - i, 1, n, x + i + 1, F + (i + 1) * n + p[i]);
}

void croutSolve(const double* F, const double* rhs, double* out, const int64_t* p, int64_t n, int64_t count) {
    for (int64_t r = 0; r < count; ++r) croutSubstitute(F, rhs + r * n, out + r * n, p, n);
}
