// LU kernels of dense real square matrices: Crout, the LINPACK-style determinant, the own blocked
// inverse and solve, and the same jobs through the math kit. Not the complex kernels (cplxlu.cpp).
// The row-order value read in column order is its transpose: factoring, inverting and solving that
// reading gives the determinant, the inverse (read back in row order) and the solve of the value.
#include "numeric/dense/reallu.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "values/blockalloc.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/croutsteps.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"

constexpr int32_t DET_EXP_INF = 308;       // power of ten at which the determinant is infinite
constexpr int32_t DET_EXP_ZERO = -307;     // power of ten below which it is 0

int32_t croutFactor(double* A, int64_t* perm, int64_t n, int32_t pivoting, double* det, int32_t* detComplex,
                    double tol) {
    if (n == 1) {
        *detComplex = 0;
        *det = A[0];
        if (std::isnan(A[0])) return LU_BAD_ELEMENT; // every NaN, whatever its payload
        perm[0] = 0;
        return 0;
    }
    for (int64_t i = 0; i < n; ++i) perm[i] = i;
    int32_t parity = 0;
    for (int64_t j = 0; j < n; ++j) {
        if (engStopPoll()) return LU_STOPPED;
        double* colJ = A + j * n;
        for (int64_t k = j; k < n; ++k) colJ[perm[k]] -= croutDot(j, n, perm, colJ, A + perm[k]);
        if (pivoting) croutPivot(n, j, perm, colJ, &parity);
        double pivot = colJ[perm[j]];
        if (!(std::fabs(pivot) >= tol) || pivot == 0.0) { // a zero or NaN pivot fails at any tolerance
            *det = std::fabs(pivot);
            *detComplex = 0;
            return LU_SINGULAR;
        }
        for (int64_t c = j + 1; c < n; ++c) {
            double* colC = A + c * n;
            colC[perm[j]] = (colC[perm[j]] - croutDot(j, n, perm, colC, A + perm[j])) / pivot;
        }
    }
    double d = 1.0;
    for (int64_t i = 0; i < n; ++i) d *= A[i * n + perm[i]];
    *det = parity ? -d : d;
    *detComplex = 0;
    return 0;
}

void matLuDeterminant(ExecState* st, double* A, double* work, int64_t* pivots, int64_t n) {
    LinalgState& la = st->linalg;
    if (n < 1) return;
    if (n == 1) {
        la.detReal = A[0];
        la.detComplex = 0;
        return;
    }
    const double tol = la.croutTol;
    // Column k of the transpose is row k of the memory: T(i, k) = A[k*n + i].
    for (int64_t k = 0; k < n - 1; ++k) {
        double* colK = A + k * n;
        int64_t l = k;
        double best = std::fabs(colK[k]);
        for (int64_t i = k + 1; i < n; ++i)
            if (std::fabs(colK[i]) > best) {
                best = std::fabs(colK[i]);
                l = i;
            }
        pivots[k] = l;
        if (tol >= std::fabs(colK[l])) return;
        if (l != k) std::swap(colK[l], colK[k]);
        double t = -1.0 / colK[k];
        for (int64_t i = k + 1; i < n; ++i) colK[i] *= t;
        for (int64_t j = k + 1; j < n; ++j) {
            double* colJ = A + j * n;
            double tj = colJ[l];
            if (l != k) {
                colJ[l] = colJ[k];
                colJ[k] = tj;
            }
            for (int64_t i = k + 1; i < n; ++i) colJ[i] += tj * colK[i];
        }
    }
    pivots[n - 1] = n - 1;
    if (tol >= std::fabs(A[(n - 1) * n + (n - 1)])) return;
    // One power-of-ten step per factor keeps the running product in range.
    double h = 1.0, sign = 1.0;
    int32_t e = 0;
    for (int64_t i = 0; i < n; ++i) {
        h *= A[i * n + i];
        if (pivots[i] != i) sign = -sign;
        if (h == 0.0) return;
        if (std::fabs(h) < 1.0) {
            h *= 10.0;
            --e;
        }
        if (std::fabs(h) >= 10.0) {
            h /= 10.0;
            ++e;
        }
    }
    h *= sign;
    if (e >= DET_EXP_INF)
        la.detReal = h < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    else if (e < DET_EXP_ZERO)
        la.detReal = 0.0;
    else
        la.detReal = h * std::pow(10.0, e);
    la.detComplex = 0;
}

namespace {

// Column-order view of an n x n block of memory.
struct ColView {
    double* a;
    int64_t ld;
    double& operator()(int64_t i, int64_t j) const { return a[j * ld + i]; }
};

// C(r0..r1, c0..c1) -= L(r0..r1, l0..l1) * U(l0..l1, c0 - uCol .. c1 - uCol), four columns at a time
// with four accumulators.
void luUpdate(const ColView& C, int64_t r0, int64_t r1, int64_t c0, int64_t c1, const ColView& L, const ColView& U,
              int64_t l0, int64_t l1, int64_t uCol) {
    int64_t c = c0;
    for (; c + 4 <= c1; c += 4) {
        for (int64_t i = r0; i < r1; ++i) {
            double s0 = C(i, c), s1 = C(i, c + 1), s2 = C(i, c + 2), s3 = C(i, c + 3);
            for (int64_t l = l0; l < l1; ++l) {
                double a = L(i, l);
                int64_t uc = c - uCol;
                s0 -= a * U(l, uc);
                s1 -= a * U(l, uc + 1);
                s2 -= a * U(l, uc + 2);
                s3 -= a * U(l, uc + 3);
            }
            C(i, c) = s0;
            C(i, c + 1) = s1;
            C(i, c + 2) = s2;
            C(i, c + 3) = s3;
        }
    }
    for (; c < c1; ++c)
        for (int64_t i = r0; i < r1; ++i) {
            double s = C(i, c);
            for (int64_t l = l0; l < l1; ++l) s -= L(i, l) * U(l, c - uCol);
            C(i, c) = s;
        }
}

void swapRows(const ColView& T, int64_t r1, int64_t r2, int64_t c0, int64_t c1) {
    for (int64_t c = c0; c < c1; ++c) std::swap(T(r1, c), T(r2, c));
}

// Blocked right-looking LU with partial pivoting of the column-order reading; LU_SINGULAR on an
// exact zero pivot. polled: LU_STOPPED at a stop request (panelPollNow), asked before each block
// and between groups of LU_POLL_COLUMNS columns of its update (the groups keep the update's own
// order of work: the factor is the same).
constexpr int64_t LU_POLL_COLUMNS = 256; // a multiple of luUpdate's four columns
int32_t luFactorBlocked(const ColView& T, int64_t n, int64_t* piv, int64_t nb, bool polled = false) {
    for (int64_t j0 = 0; j0 < n; j0 += nb) {
        if (polled && panelPollNow()) return LU_STOPPED;
        int64_t j1 = j0 + nb < n ? j0 + nb : n;
        for (int64_t j = j0; j < j1; ++j) {
            int64_t p = j;
            double best = std::fabs(T(j, j));
            for (int64_t i = j + 1; i < n; ++i)
                if (std::fabs(T(i, j)) > best) {
                    best = std::fabs(T(i, j));
                    p = i;
                }
            piv[j] = p;
            if (T(p, j) == 0.0) return LU_SINGULAR;
            if (p != j) swapRows(T, p, j, j0, j1);
            double r = 1.0 / T(j, j);
            for (int64_t i = j + 1; i < n; ++i) T(i, j) *= r;
            for (int64_t c = j + 1; c < j1; ++c) {
                double u = T(j, c);
                for (int64_t i = j + 1; i < n; ++i) T(i, c) -= T(i, j) * u;
            }
        }
        for (int64_t j = j0; j < j1; ++j)
            if (piv[j] != j) {
                swapRows(T, piv[j], j, 0, j0);
                swapRows(T, piv[j], j, j1, n);
            }
        if (j1 < n) {
            // U12 = L11^-1 A12 (unit lower triangle), then A22 -= L21 U12.
            for (int64_t c = j1; c < n; ++c)
                for (int64_t k = j0; k < j1; ++k) {
                    double u = T(k, c);
                    if (u != 0.0)
                        for (int64_t i = k + 1; i < j1; ++i) T(i, c) -= u * T(i, k);
                }
            if (!polled) {
                luUpdate(T, j1, n, j1, n, T, T, j0, j1, 0);
                continue;
            }
            for (int64_t c = j1; c < n; c += LU_POLL_COLUMNS) {
                if (c > j1 && panelPollNow()) return LU_STOPPED;
                luUpdate(T, j1, n, c, std::min(n, c + LU_POLL_COLUMNS), T, T, j0, j1, 0);
            }
        }
    }
    return 0;
}

// x := U x for the leading j x j upper triangle (non-unit) held in T.
void triUpperTimes(const ColView& T, int64_t j, double* x) {
    for (int64_t jj = 0; jj < j; ++jj) {
        double t = x[jj];
        if (t != 0.0) {
            for (int64_t i = 0; i < jj; ++i) x[i] += t * T(i, jj);
            x[jj] = t * T(jj, jj);
        } else {
            x[jj] = 0.0;
        }
    }
}

// Inverse of the upper triangle in place, by block columns from the left (non-unit diagonal).
void luInvertUpper(const ColView& T, int64_t n, int64_t nb) {
    for (int64_t j0 = 0; j0 < n; j0 += nb) {
        int64_t jb = j0 + nb < n ? nb : n - j0;
        // Block column above the diagonal: inv(U11) * U12 * -inv(U22).
        for (int64_t c = j0; c < j0 + jb; ++c) triUpperTimes(T, j0, &T(0, c));
        for (int64_t j = 0; j < jb; ++j) {
            int64_t c = j0 + j;
            for (int64_t i = 0; i < j0; ++i) T(i, c) = -T(i, c);
            for (int64_t k = 0; k < j; ++k) {
                double u = T(j0 + k, c);
                if (u != 0.0)
                    for (int64_t i = 0; i < j0; ++i) T(i, c) -= u * T(i, j0 + k);
            }
            double d = T(c, c);
            for (int64_t i = 0; i < j0; ++i) T(i, c) /= d;
        }
        // The diagonal block itself, column by column.
        ColView D{&T(j0, j0), T.ld};
        for (int64_t j = 0; j < jb; ++j) {
            D(j, j) = 1.0 / D(j, j);
            double ajj = -D(j, j);
            triUpperTimes(D, j, &D(0, j));
            for (int64_t i = 0; i < j; ++i) D(i, j) *= ajj;
        }
    }
}

// inv(A) from inv(U) and the unit lower factor: solves inv(A) L = inv(U) from the right.
void luInvertFromFactors(const ColView& T, int64_t n, int64_t nb, double* work) {
    int64_t rest = n % nb;
    for (int64_t j = n - 1; j >= n - rest; --j) {
        for (int64_t i = j + 1; i < n; ++i) {
            work[i] = T(i, j);
            T(i, j) = 0.0;
        }
        for (int64_t l = j + 1; l < n; ++l) {
            double w = work[l];
            if (w != 0.0)
                for (int64_t i = 0; i < n; ++i) T(i, j) -= T(i, l) * w;
        }
    }
    ColView W{work, n};
    for (int64_t j0 = n - rest - nb; j0 >= 0; j0 -= nb) {
        int64_t j1 = j0 + nb;
        for (int64_t jj = j0; jj < j1; ++jj)
            for (int64_t i = 0; i < n; ++i) {
                if (i > jj) {
                    W(i, jj - j0) = T(i, jj);
                    T(i, jj) = 0.0;
                } else {
                    W(i, jj - j0) = 0.0;
                }
            }
        if (j1 < n) luUpdate(T, 0, n, j0, j1, T, W, j1, n, j0);
        // Right solve with the block's unit lower triangle, last column first.
        for (int64_t j = j1 - 1; j >= j0; --j)
            for (int64_t k = j + 1; k < j1; ++k) {
                double l = W(k, j - j0);
                if (l != 0.0)
                    for (int64_t i = 0; i < n; ++i) T(i, j) -= l * T(i, k);
            }
    }
}

} // namespace

int32_t matLuInverseBlocked(double* A, int64_t n, int64_t* pivots, int64_t nb, double* det) {
    if (nb < 1) nb = LU_BLOCK_SIZE;
    if (n < 1) return 0;
    if (uint64_t(n) > std::numeric_limits<uint64_t>::max() / sizeof(double) / uint64_t(nb)) return LU_NO_MEMORY;
    double* work = static_cast<double*>(valBlockAlloc(sizeof(double) * size_t(n) * size_t(nb)));
    if (!work) return LU_NO_MEMORY;
    ColView T{A, n};
    if (luFactorBlocked(T, n, pivots, nb)) {
        if (det) *det = 0.0;
        std::free(work);
        return LU_SINGULAR;
    }
    double d = 1.0;
    if (det)
        for (int64_t i = 0; i < n; ++i) d *= T(i, i);
    luInvertUpper(T, n, nb);
    luInvertFromFactors(T, n, nb, work);
    for (int64_t j = n - 2; j >= 0; --j)
        if (pivots[j] != j) {
            std::swap_ranges(&T(0, j), &T(0, j) + n, &T(0, pivots[j]));
            d = -d;
        }
    if (det) *det = d;
    std::free(work);
    return 0;
}

int32_t matLuSolveBlocked(double* A, double* b, int64_t n, int64_t* pivots, int64_t nb) {
    if (nb < 1) nb = LU_BLOCK_SIZE;
    if (n < 1) return 0;
    ColView T{A, n};
    if (const int32_t st = luFactorBlocked(T, n, pivots, nb, true)) return st;
    // The memory holds P A' = L U, so A x = b is U' L' P x = b.
    for (int64_t i = 0; i < n; ++i) {
        double s = b[i];
        for (int64_t j = 0; j < i; ++j) s -= T(j, i) * b[j];
        b[i] = s / T(i, i);
    }
    for (int64_t i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int64_t j = i + 1; j < n; ++j) s -= T(j, i) * b[j];
        b[i] = s;
    }
    for (int64_t k = n - 1; k >= 0; --k)
        if (pivots[k] != k) std::swap(b[k], b[pivots[k]]);
    return 0;
}

int32_t matInverseLapack(ExecState* st, double** A, int64_t n) {
    if (n < 1) return 0;
    lk_int* piv = static_cast<lk_int*>(valBlockAlloc(sizeof(lk_int) * size_t(n)));
    if (!piv) return LU_NO_MEMORY;
    double det = 1.0;
    lk_int info = 0;
    DetachedCall call(detachedPays(n, n, n));
    call.adopt(A);
    call.adopt(&piv);
    double* d = call.copy(&det, 1);
    lk_int* result = call.copy(&info, 1);
    double* a = *A;
    const int32_t rc = call.runSteps([=] {
        if (const int32_t rc = panelLu(n, n, a, n, piv, result); rc != 0 || *result < 0) return rc;
        for (int64_t i = 0; i < n; ++i) {
            *d *= a[i * n + i];
            if (piv[i] != i + 1) *d = -*d;
        }
        return panelLuInverse(n, a, n, piv, result);
    });
    std::free(piv);
    if (rc != 0) return rc; // stopped, or no room: the determinant stays as it was
    if (info < 0) return int32_t(info); // refused: nothing to report
    st->linalg.detReal = det;
    st->linalg.detComplex = 0;
    return int32_t(info);
}

int32_t matSolveLapack(double* A, double* b, int64_t n, int64_t* pivots) {
    lk_int info = 0;
    if (const int32_t rc = panelSolve(n, 1, A, n, pivots, b, n, &info)) return rc;
    return int32_t(info);
}
