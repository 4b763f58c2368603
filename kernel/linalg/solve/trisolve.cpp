// Triangular solves in real, mixed and complex arithmetic, and the row order of a permuted lower factor.
#include "linalg/solve/trisolve.h"

#include <cmath>
#include <cstdlib>

void complexDivSmith(double* re, double* im, double a, double b, double c, double d) {
    if (std::fabs(d) > std::fabs(c)) {
        const double r = c / d, t = r * c + d;
        *re = (r * a + b) / t;
        *im = (r * b - a) / t;
    } else {
        const double r = d / c, t = r * d + c;
        *re = (r * b + a) / t;
        *im = (b - r * a) / t;
    }
}

namespace {

// One substitution step on column i, row j of b: the rows of t listed by rowOf, the terms m in
// the given order. t's element (r, m) is at r*n + m; its imaginary part, when complex, n*n further.
struct Tri {
    const double* t;
    int64_t n;
    bool complex;
    double re(int64_t r, int64_t m) const { return t[r * n + m]; }
    double im(int64_t r, int64_t m) const { return complex ? t[n * n + r * n + m] : 0.0; }
};

// Substitution over rows j in the order first..last (step +1 or -1) with the terms of the rows
// already solved; row j of b uses row rowOf(j) of the triangular matrix.
template <typename RowOf>
void substitute(double* b, const Tri& T, int64_t k, bool bComplex, bool lower, RowOf rowOf) {
    const int64_t n = T.n;
    double* bi = b + n * k; // imaginary block of b
    for (int64_t i = 0; i < k; ++i) {
        for (int64_t s = 0; s < n; ++s) {
            const int64_t j = lower ? s : n - 1 - s;
            const int64_t r = rowOf(j);
            double sr = b[j * k + i];
            if (!bComplex) {
                if (lower)
                    for (int64_t m = 0; m < j; ++m) sr -= T.re(r, m) * b[m * k + i];
                else
                    for (int64_t m = n - 1; m > j; --m) sr -= T.re(r, m) * b[m * k + i];
                b[j * k + i] = sr / T.re(r, j);
                continue;
            }
            double si = bi[j * k + i];
            auto term = [&](int64_t m) {
                const double tr = T.re(r, m), ti = T.im(r, m), xr = b[m * k + i], xi = bi[m * k + i];
                sr -= tr * xr - ti * xi;
                si -= tr * xi + ti * xr;
            };
            if (lower)
                for (int64_t m = 0; m < j; ++m) term(m);
            else
                for (int64_t m = n - 1; m > j; --m) term(m);
            complexDivSmith(&b[j * k + i], &bi[j * k + i], sr, si, T.re(r, j), T.im(r, j));
        }
    }
}

} // namespace

void triSolveLower(double* b, const double* l, int64_t n, int64_t k, bool bComplex, bool lComplex) {
    substitute(b, Tri{l, n, lComplex}, k, bComplex, true, [](int64_t j) { return j; });
}

void triSolveUpper(double* b, const double* u, int64_t n, int64_t k, bool bComplex, bool uComplex) {
    substitute(b, Tri{u, n, uComplex}, k, bComplex, false, [](int64_t j) { return j; });
}

int lusolKeyCompare(const void* p, const void* q) {
    const int64_t* a = static_cast<const int64_t*>(p);
    const int64_t* b = static_cast<const int64_t*>(q);
    if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
    return a[1] < b[1] ? -1 : (a[1] > b[1] ? 1 : 0);
}

int32_t lusolRowOrder(int64_t* pairs, const double* l, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        int64_t key = -1;
        for (int64_t j = n - 1; j >= 0; --j)
            if (!(l[i * n + j] == 0.0)) { // a NaN counts as nonzero
                key = j;
                break;
            }
        if (key < 0) return LUSOL_ZERO_ROW;
        pairs[2 * i] = key;
        pairs[2 * i + 1] = i;
    }
    std::qsort(pairs, size_t(n), 2 * sizeof(int64_t), lusolKeyCompare);
    for (int64_t i = 0; i < n; ++i) pairs[i] = pairs[2 * i + 1]; // front to back: never overwrites an unread pair
    return LUSOL_ORDER_OK;
}

void lusolSolve(double* b, const double* l, const double* u, int64_t n, int64_t k, bool bComplex, bool lComplex,
                bool uComplex, const int64_t* order) {
    substitute(b, Tri{l, n, lComplex}, k, bComplex, true, [order](int64_t j) { return order[j]; });
    substitute(b, Tri{u, n, uComplex}, k, bComplex, false, [](int64_t j) { return j; });
}
