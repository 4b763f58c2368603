// Cholesky kernels: dot-product factorisation, LINPACK-style inverse from the factor (dpodi job 01
// on the column-order view), the dpotrf/dpotri wrappers, triangle mirrors and the dposl-style solve.
#include "numeric/dense/cholesky.h"

#include <cmath>
#include <cstring>

#include "base/stoppoll.h"
#include "core/mattranspose.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/blas1.h"
#include "numeric/dense/reallu.h"
#include "state/execstate.h"

void matCopyLowerToUpper(double* a, int64_t n) {
    for (int64_t i = 0; i + 1 < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) a[i * n + j] = a[j * n + i];
}

void matCopyUpperToLower(double* a, int64_t n) {
    for (int64_t i = 0; i + 1 < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) a[j * n + i] = a[i * n + j];
}

namespace {
// A pivot that fails: below the tolerance, and whatever the tolerance not positive or a NaN, so no
// factor with a zero or NaN diagonal ever counts as a success.
bool cholPivotFails(double d, double tol) { return !(d > 0.0) || d < tol; }
} // namespace

namespace {

// From this order on the factor is blocked: the trailing updates go to the BLAS, only the diagonal
// blocks and the panel solves stay here. Below it the dot-product loop alone (bit for bit as before).
constexpr int64_t CHOL_BLOCKED_MIN_ORDER = 192;
constexpr int64_t CHOL_BLOCK = 64;

// The dot-product factor of the n x n block at a (row stride lda), pivots tested against tol;
// det multiplied by each pivot. false at the first failing pivot.
bool cholFactorBlock(double* a, int64_t lda, int64_t n, double tol, double* det) {
    for (int64_t i = 0; i < n; ++i) {
        if (baseStopPoll()) return false;
        double* row = a + i * lda;
        double d = row[i];
        for (int64_t j = 0; j < i; ++j) {
            const double* rj = a + j * lda;
            const double l = (row[j] - blasDot(j, rj, 1, row, 1)) / rj[j];
            row[j] = l;
            d -= l * l;
        }
        if (cholPivotFails(d, tol)) return false;
        row[i] = std::sqrt(d);
        *det *= d;
    }
    return true;
}

// Right-looking blocked factor: each diagonal block by the loop above, the rows below it solved
// against that block, then the trailing lower triangle updated by one triangle product.
bool cholFactorBlocked(double* a, int64_t n, double tol, double* det) {
    for (int64_t k = 0; k < n; k += CHOL_BLOCK) {
        const int64_t kb = k + CHOL_BLOCK < n ? CHOL_BLOCK : n - k;
        double* diag = a + k * n + k;
        if (!cholFactorBlock(diag, n, kb, tol, det)) return false;
        const int64_t below = n - k - kb;
        if (below == 0) break;
        // Rows k+kb.. of the panel: x L11' = a, forward substitution along each row.
        for (int64_t r = k + kb; r < n; ++r) {
            double* x = a + r * n + k;
            for (int64_t j = 0; j < kb; ++j) {
                const double* lj = diag + j * n;
                x[j] = (x[j] - blasDot(j, lj, 1, x, 1)) / lj[j];
            }
        }
        // A22 -= L21 L21' on the lower triangle: in column order the same words are the upper
        // triangle of A22' and L21 is the kb x below matrix X, so the product is X' X.
        const lk_int N = below, K = kb, LD = n;
        const double minusOne = -1.0, one = 1.0;
        const double* X = a + (k + kb) * n + k;
        double* C = a + (k + kb) * n + (k + kb);
        if (dgemmt("U", "T", "N", &N, &K, &minusOne, X, &LD, X, &LD, &one, C, &LD) != 0) return false;
    }
    return true;
}

} // namespace

int32_t cholFactorInPlace(ExecState* st, double* a, int64_t n) {
    LinalgState& la = st->linalg;
    const double tol = la.cholTol;
    if (n < 1) return 0;
    if (n == 1) {
        la.detReal = a[0];
        la.detComplex = 0;
        if (cholPivotFails(a[0], tol)) return 1;
        a[0] = std::sqrt(a[0]);
        return 0;
    }
    double det = 1.0;
    const bool ok = n >= CHOL_BLOCKED_MIN_ORDER ? cholFactorBlocked(a, n, tol, &det) : cholFactorBlock(a, n, n, tol, &det);
    if (!ok) return 1;
    la.detReal = det;
    la.detComplex = 0;
    return 0;
}

void cholInverseFromFactor(double* a, int64_t n) {
    // Column-order view: U(r, c) = a[c*n + r], so column c of U is row c of a (contiguous).
    auto col = [a, n](int64_t c) { return a + c * n; };
    for (int64_t k = 0; k < n; ++k) {
        if (baseStopPoll()) return; // the caller asks for the stop and drops the result
        double* ck = col(k);
        ck[k] = 1.0 / ck[k];
        const double t = -ck[k];
        blasScal(k, t, ck, 1);
        for (int64_t j = k + 1; j < n; ++j) {
            double* cj = col(j);
            const double tj = cj[k];
            cj[k] = 0.0;
            blasAxpy(k + 1, tj, ck, 1, cj, 1);
        }
    }
    for (int64_t j = 0; j < n; ++j) {
        double* cj = col(j);
        for (int64_t k = 0; k < j; ++k) blasAxpy(k + 1, cj[k], cj, 1, col(k), 1);
        blasScal(j + 1, cj[j], cj, 1);
    }
}

int64_t cholFactorLapack(ExecState* st, double* a, int64_t n) {
    double det = 1.0;
    const int64_t rc = cholFactorSteps(a, n, &det);
    if (rc == LU_STOPPED || rc == LU_NO_MEMORY) return rc; // the state keeps its determinant
    st->linalg.detReal = det;
    st->linalg.detComplex = 0;
    return rc;
}

int64_t cholFactorSteps(double* a, int64_t n, double* det) {
    const lk_int N = n;
    lk_int info = 0;
    if (const int32_t rc = panelCholesky("U", N, a, N, &info)) return rc;
    double p = 1.0;
    for (int64_t i = 0; i < n; ++i) p *= a[i * n + i];
    *det = p * p;
    return info;
}

int32_t cholSolveLapack(ExecState* st, double* work, const double* a, double* b, int64_t n, int64_t k,
                        double* cols) {
    LinalgState& la = st->linalg;
    if (baseStopPoll()) return 1;
    std::memcpy(work, a, sizeof(double) * size_t(n * n));
    double det = 1.0;
    if (cholSolveSteps(la.cholTol, work, b, n, k, cols, &det) != 0) return 1;
    la.detReal = det;
    la.detComplex = 0;
    return 0;
}

int32_t cholSolveSteps(double tol, double* work, double* b, int64_t n, int64_t k, double* cols, double* det) {
    const lk_int N = n;
    lk_int info = 0;
    // column order: the lower triangle is a's upper one
    if (const int32_t rc = panelCholesky("L", N, work, N, &info)) return rc;
    if (info != 0) return 1;
    double d = 1.0;
    for (int64_t i = 0; i < n; ++i) {
        const double v = work[i * n + i] * work[i * n + i];
        if (cholPivotFails(v, tol)) return 1;
        d *= v;
    }
    *det = d;
    cholSolveLapackFactored(work, n, b, k, cols);
    return 0;
}

void cholSolveLapackFactored(const double* factor, int64_t n, double* b, int64_t k, double* cols) {
    const lk_int N = n, K = k;
    lk_int info = 0;
    if (k == 1) {
        dpotrs("L", &N, &K, factor, &N, b, &N, &info);
        return;
    }
    matTransposeCopy(b, uint64_t(n), uint64_t(k), cols); // n x k row order becomes column order
    dpotrs("L", &N, &K, factor, &N, cols, &N, &info);
    matTransposeCopy(cols, uint64_t(k), uint64_t(n), b);
}

int32_t cholInverseLapack(double* a, int64_t n) {
    lk_int info = 0;
    return panelCholeskyInverse(n, a, n, &info);
}

namespace {
// L y = b, then L' x = y, on one contiguous vector.
void cholSolveVector(const double* L, int64_t n, double* x) {
    for (int64_t i = 0; i < n; ++i) {
        const double* row = L + i * n;
        x[i] = (x[i] - blasDot(i, row, 1, x, 1)) / row[i];
    }
    for (int64_t i = n - 1; i >= 0; --i) {
        const double* row = L + i * n;
        x[i] /= row[i];
        blasAxpy(i, -x[i], row, 1, x, 1);
    }
}
} // namespace

void cholSolveFactored(const double* factor, int64_t n, double* b, int64_t k, double* work) {
    if (n < 1 || k < 1) return;
    if (n == 1) {
        const double d = factor[0] * factor[0];
        for (int64_t j = 0; j < k; ++j) b[j] /= d;
        return;
    }
    if (k == 1) {
        cholSolveVector(factor, n, b);
        return;
    }
    for (int64_t j = 0; j < k; ++j) {
        for (int64_t i = 0; i < n; ++i) work[i] = b[i * k + j];
        cholSolveVector(factor, n, work);
        for (int64_t i = 0; i < n; ++i) b[i * k + j] = work[i];
    }
}
