// Conjugate and biconjugate gradient solvers of square sparse systems, real and complex, with their
// vector kernels. Not the direct solves; stateless: every call allocates and frees its own vectors.
#include "sparselib/sparseiter.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "sparselib/sparseproduct.h"
#include "sparselib/sparsevector.h"

void iterAxpy(uint64_t n, double a, const double* x, double* y) {
    uint64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        y[i] += a * x[i];
        y[i + 1] += a * x[i + 1];
        y[i + 2] += a * x[i + 2];
        y[i + 3] += a * x[i + 3];
    }
    for (; i < n; ++i) y[i] += a * x[i];
}

void iterXpby(uint64_t n, const double* x, double b, double* y) {
    uint64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        y[i] = x[i] + b * y[i];
        y[i + 1] = x[i + 1] + b * y[i + 1];
        y[i + 2] = x[i + 2] + b * y[i + 2];
        y[i + 3] = x[i + 3] + b * y[i + 3];
    }
    for (; i < n; ++i) y[i] = x[i] + b * y[i];
}

double iterDot(uint64_t n, const double* x, const double* y) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    uint64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += x[i] * y[i];
        s1 += x[i + 1] * y[i + 1];
        s2 += x[i + 2] * y[i + 2];
        s3 += x[i + 3] * y[i + 3];
    }
    for (; i < n; ++i) s0 += x[i] * y[i];
    return (s0 + s1) + (s2 + s3);
}

int32_t iterConverged(uint64_t n, const double* v, double tol) {
    for (uint64_t i = 0; i < n; ++i)
        if (tol < std::fabs(v[i])) return 0;
    return 1;
}

void iterAxpyComplex(uint64_t n, double aRe, double aIm, const double* x, double* y) {
    const double* xi = x + n;
    double* yi = y + n;
    for (uint64_t i = 0; i < n; ++i) {
        const double r = aRe * x[i] - aIm * xi[i], m = aRe * xi[i] + aIm * x[i];
        y[i] += r;
        yi[i] += m;
    }
}

void iterXpbyComplex(uint64_t n, const double* x, double bRe, double bIm, double* y) {
    const double* xi = x + n;
    double* yi = y + n;
    for (uint64_t i = 0; i < n; ++i) {
        const double r = bRe * y[i] - bIm * yi[i], m = bRe * yi[i] + bIm * y[i];
        y[i] = x[i] + r;
        yi[i] = xi[i] + m;
    }
}

void iterDotComplex(uint64_t n, const double* x, const double* y, double* re, double* im) {
    const double *xi = x + n, *yi = y + n;
    double sr = 0, si = 0;
    for (uint64_t i = 0; i < n; ++i) {
        sr += x[i] * y[i] - xi[i] * yi[i];
        si += x[i] * yi[i] + xi[i] * y[i];
    }
    *re = sr;
    *im = si;
}

namespace {

std::atomic<SparseStopPoll> stopPoll{nullptr};

bool stopRequested() {
    const SparseStopPoll poll = stopPoll.load(std::memory_order_relaxed);
    return poll && poll();
}

// Work vectors of one call, in one block.
struct IterWork {
    double* block = nullptr;
    explicit IterWork(uint64_t words) {
        if (words <= SIZE_MAX / sizeof(double)) block = static_cast<double*>(calloc(words ? words : 1, sizeof(double)));
    }
    ~IterWork() { free(block); }
    IterWork(const IterWork&) = delete;
    IterWork& operator=(const IterWork&) = delete;
};

SparseStatus iterCheck(const SparseMatrix* a, const double* b, bool complex) {
    if (!a) return SPARSE_ERR_NULL;
    if (!b) return SPARSE_ERR_MISSING;
    if (complex != sparseIsComplex(a)) return complex ? SPARSE_ERR_REAL : SPARSE_ERR_COMPLEX;
    if (a->rows != a->cols) return SPARSE_ERR_CONFORM;
    return 0;
}

// The matrix of one real solve: a compressed-row copy where one can be made, whose products read
// contiguous arrays instead of one allocation per row (the same sums in the same order).
struct IterMatrix {
    const SparseMatrix* a;
    SparseRowCopy rows;
    bool copied;
    explicit IterMatrix(const SparseMatrix* m) : a(m), copied(sparseRowCopyMake(m, &rows)) {}
    ~IterMatrix() { sparseRowCopyFree(&rows); }
    IterMatrix(const IterMatrix&) = delete;
    IterMatrix& operator=(const IterMatrix&) = delete;
};

// q = op(A) p over the whole matrix, whatever half or triangle its class stores.
SparseStatus iterProduct(int32_t op, const IterMatrix& m, const double* p, double* q, uint64_t n) {
    if (n) std::memset(q, 0, size_t(n) * sizeof(double));
    if (!m.copied) return sparseMulVecScaled(op, 1.0, m.a, p, q);
    sparseRowCopyMulVecScaled(op, 1.0, &m.rows, p, q);
    return 0;
}

SparseStatus iterProductComplex(int32_t op, const SparseMatrix* a, const double* p, double* q, uint64_t n) {
    if (n) std::memset(q, 0, size_t(2 * n) * sizeof(double));
    return sparseMulVecScaledComplex(op, 1.0, 0.0, a, p, p + n, q, q + n);
}

// A zero or non-finite denominator breaks the recurrence down: its quotients would spread infinities
// and NaNs through x and r, and a NaN residual would pass the convergence test.
inline bool brokeDown(double q) { return !std::isfinite(q); }

double maxAbs(uint64_t n, const double* v) {
    double m = 0.0;
    for (uint64_t i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i])); // NaN skipped, as m never is one
    return m;
}

// y = a x + y and y = x + b y (iterAxpy, iterXpby) that also give the largest magnitude of x, or of
// the new y, in the same pass: the breakdown test's sizes at no pass of their own.
double axpyMax(uint64_t n, double a, const double* x, double* y) {
    double m = 0.0;
    for (uint64_t i = 0; i < n; ++i) {
        y[i] += a * x[i];
        m = std::max(m, std::fabs(x[i]));
    }
    return m;
}

double xpbyMax(uint64_t n, const double* x, double b, double* y) {
    double m = 0.0;
    for (uint64_t i = 0; i < n; ++i) {
        y[i] = x[i] + b * y[i];
        m = std::max(m, std::fabs(y[i]));
    }
    return m;
}

// The residual test of every solver in one pass, no element above bound (tol times the largest
// element of b): a NaN or infinite component (from non-finite entries of A or b) is a failure,
// never a converged NaN solution.
enum class Residual { Open, Converged, NotFinite };
Residual residualTest(uint64_t n, const double* v, double bound) {
    bool within = true;
    for (uint64_t i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) return Residual::NotFinite;
        if (bound < std::fabs(v[i])) within = false;
    }
    return within ? Residual::Converged : Residual::Open;
}

// The right-hand side as the iteration takes it: b = 2^exp b' with its largest element in [1, 2),
// so the dot products stay within the doubles at any scale of the system (the steps on b' are
// those on b, scaled exactly); bound is tol times the largest element of b'.
struct RhsScale {
    int exp = 0;
    double bound = 0.0;
};

// Whether to iterate on b': false with *status when the answer is known at once, 0 with x = 0
// written into b when that passes the test (b is zero, or tol is 1 or more), SPARSE_ITER_STAGNATED
// for a non-finite b.
bool rhsStart(uint64_t n, double* b, double tol, RhsScale* s, SparseStatus* status) {
    *status = 0;
    if (residualTest(n, b, 0.0) == Residual::NotFinite) {
        *status = SPARSE_ITER_STAGNATED;
        return false;
    }
    const double largest = maxAbs(n, b);
    if (largest > 0.0) {
        s->exp = std::ilogb(largest);
        const double top = std::ldexp(largest, -s->exp);
        s->bound = tol * top;
        if (top > s->bound) return true;
    }
    if (n) std::memset(b, 0, size_t(n) * sizeof(double));
    return false;
}

void scaledCopy(uint64_t n, const double* from, const RhsScale& s, double* to) {
    for (uint64_t i = 0; i < n; ++i) to[i] = std::ldexp(from[i], -s.exp);
}

// The solution of the scaled system into b.
void unscaledSolution(uint64_t n, const double* x, const RhsScale& s, double* b) {
    for (uint64_t i = 0; i < n; ++i) b[i] = std::ldexp(x[i], s.exp);
}

// Whether q = A p lies within rounding of zero, for A's size as the products so far show it (the
// largest |A p| / |p| seen), with p not zero: p is then a null vector and A singular, the reason
// of a breakdown.
constexpr double ITER_NULL_TOL = 64 * DBL_EPSILON;
struct GainTrack {
    double gain = 0.0;
    // The largest magnitudes of p and of q = A p.
    void see(double pm, double qm) {
        if (pm > 0.0) gain = std::fmax(gain, qm / pm);
    }
    bool nullDirection(uint64_t n, const double* p, const double* q) const {
        const double pm = maxAbs(n, p);
        return pm > 0.0 && maxAbs(n, q) <= ITER_NULL_TOL * gain * pm;
    }
};

bool sameVector(uint64_t n, const double* a, const double* b) {
    for (uint64_t i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

} // namespace

void sparseIterSetStopPoll(SparseStopPoll poll) { stopPoll.store(poll); }

SparseStatus sparseCgSolve(SparseMatrix* a, double* b, double tol, int32_t maxit) {
    if (SparseStatus st = iterCheck(a, b, false)) return st;
    const uint64_t n = a->cols;
    RhsScale s;
    SparseStatus st = 0;
    if (!rhsStart(n, b, tol, &s, &st)) return st;
    IterWork w(5 * n);
    if (!w.block) return SPARSE_ERR_MEMORY;
    const IterMatrix m(a);
    double *x = w.block, *r = x + n, *p = r + n, *q = p + n, *rPrev = q + n;
    scaledCopy(n, b, s, r);
    std::memcpy(p, r, size_t(n) * sizeof(double));
    std::memcpy(rPrev, r, size_t(n) * sizeof(double));
    GainTrack g;
    double pMax = maxAbs(n, p);
    // alpha = (r.r) / (p.q) after q = A p; false on a breakdown, status the reason.
    auto step = [&](SparseStatus* status) {
        if ((*status = iterProduct(SPARSE_OP_NONE, m, p, q, n))) return false;
        const double alpha = iterDot(n, r, r) / iterDot(n, p, q);
        if (brokeDown(alpha)) {
            *status = g.nullDirection(n, p, q) ? SPARSE_ERR_SINGULAR : SPARSE_ITER_STAGNATED;
            return false;
        }
        iterAxpy(n, alpha, p, x);
        g.see(pMax, axpyMax(n, -alpha, q, r));
        return true;
    };
    if (!step(&st)) return st;
    for (int32_t i = 0;; ++i) {
        if (Residual t = residualTest(n, r, s.bound); t != Residual::Open) {
            if (t == Residual::NotFinite) return SPARSE_ITER_STAGNATED;
            unscaledSolution(n, x, s, b);
            return 0;
        }
        if (stopRequested()) return SPARSE_ITER_STOPPED;
        const double beta = iterDot(n, r, r) / iterDot(n, rPrev, rPrev);
        if (brokeDown(beta)) return SPARSE_ITER_STAGNATED;
        std::memcpy(rPrev, r, size_t(n) * sizeof(double));
        pMax = xpbyMax(n, r, beta, p);
        if (!step(&st)) return st;
        if (i > maxit) return SPARSE_ITER_LIMIT;
    }
}

SparseStatus sparseBiCgSolve(SparseMatrix* a, double* b, double tol, int32_t maxit) {
    if (SparseStatus st = iterCheck(a, b, false)) return st;
    const uint64_t n = a->cols;
    RhsScale s;
    SparseStatus st = 0;
    if (!rhsStart(n, b, tol, &s, &st)) return st;
    IterWork w(10 * n);
    if (!w.block) return SPARSE_ERR_MEMORY;
    const IterMatrix m(a);
    double *x = w.block, *r = x + n, *rt = r + n, *p = rt + n, *pt = p + n, *q = pt + n, *qt = q + n;
    double *rPrev = qt + n, *rtPrev = rPrev + n, *rSaved = rtPrev + n;
    const size_t bytes = size_t(n) * sizeof(double);
    scaledCopy(n, b, s, r);
    for (double* v : {rt, p, pt, rPrev, rtPrev}) std::memcpy(v, r, bytes);
    GainTrack g;
    double pMax = maxAbs(n, p), ptMax = pMax;
    // alpha = (r~.r) / (p~.q) after q = A p and q~ = A' p~; false on a breakdown, status the reason.
    auto step = [&](SparseStatus* status) {
        if ((*status = iterProduct(SPARSE_OP_NONE, m, p, q, n))) return false;
        if ((*status = iterProduct(SPARSE_OP_TRANS, m, pt, qt, n))) return false;
        const double alpha = iterDot(n, rt, r) / iterDot(n, pt, q);
        if (brokeDown(alpha)) {
            const bool singular = g.nullDirection(n, p, q) || g.nullDirection(n, pt, qt);
            *status = singular ? SPARSE_ERR_SINGULAR : SPARSE_ITER_STAGNATED;
            return false;
        }
        iterAxpy(n, alpha, p, x);
        g.see(pMax, axpyMax(n, -alpha, q, r));
        g.see(ptMax, axpyMax(n, -alpha, qt, rt));
        return true;
    };
    if (!step(&st)) return st;
    for (int32_t i = 0;;) {
        if (Residual t = residualTest(n, r, s.bound); t != Residual::Open) {
            if (t == Residual::NotFinite) return SPARSE_ITER_STAGNATED;
            unscaledSolution(n, x, s, b);
            return 0;
        }
        if (stopRequested()) return SPARSE_ITER_STOPPED;
        if (i > 0 && sameVector(n, r, rSaved)) return SPARSE_ITER_STAGNATED;
        std::memcpy(rSaved, r, bytes);
        if (++i > maxit) return SPARSE_ITER_LIMIT;
        const double beta = iterDot(n, rt, r) / iterDot(n, rtPrev, rPrev);
        if (brokeDown(beta)) return SPARSE_ITER_STAGNATED;
        std::memcpy(rPrev, r, bytes);
        std::memcpy(rtPrev, rt, bytes);
        pMax = xpbyMax(n, r, beta, p);
        ptMax = xpbyMax(n, rt, beta, pt);
        if (!step(&st)) return st;
    }
}

namespace {

// Complex quotient num / den of two dot products; false when it is not finite.
bool complexQuotient(const double* num, const double* den, double* re, double* im) {
    complexDiv(den[0], den[1], num[0], num[1], re, im); // divisor first
    return !brokeDown(*re) && !brokeDown(*im);
}

} // namespace

SparseStatus sparseBiCgSolveComplex(SparseMatrix* a, double* v, double tol) {
    if (SparseStatus st = iterCheck(a, v, true)) return st;
    const uint64_t n = a->cols, n2 = 2 * n;
    RhsScale s;
    if (SparseStatus st = 0; !rhsStart(n2, v, tol, &s, &st)) return st;
    IterWork w(10 * n2);
    if (!w.block) return SPARSE_ERR_MEMORY;
    double *x = w.block, *r = x + n2, *rt = r + n2, *p = rt + n2, *pt = p + n2, *q = pt + n2, *qt = q + n2;
    double *rPrev = qt + n2, *rtPrev = rPrev + n2, *rSaved = rtPrev + n2;
    const size_t bytes = size_t(n2) * sizeof(double);
    scaledCopy(n2, v, s, r);
    for (double* u : {rt, p, pt, rPrev, rtPrev}) std::memcpy(u, r, bytes);
    double num[2], den[2], aRe, aIm, bRe, bIm;
    // One update of x, r and r~ with alpha = (r~ . r) / (p~ . q); false on a breakdown.
    auto update = [&]() {
        iterDotComplex(n, rt, r, &num[0], &num[1]);
        iterDotComplex(n, pt, q, &den[0], &den[1]);
        if (!complexQuotient(num, den, &aRe, &aIm)) return false;
        iterAxpyComplex(n, aRe, aIm, p, x);
        iterAxpyComplex(n, -aRe, -aIm, q, r);
        iterAxpyComplex(n, -aRe, -aIm, qt, rt);
        return true;
    };
    if (SparseStatus st = iterProductComplex(SPARSE_OP_NONE, a, p, q, n)) return st;
    if (SparseStatus st = iterProductComplex(SPARSE_OP_TRANS, a, pt, qt, n)) return st;
    if (!update()) return SPARSE_ITER_STAGNATED;
    for (int32_t i = 0;;) {
        if (Residual t = residualTest(n2, r, s.bound); t != Residual::Open) {
            if (t == Residual::NotFinite) return SPARSE_ITER_STAGNATED;
            unscaledSolution(n2, x, s, v);
            return 0;
        }
        if (stopRequested()) return SPARSE_ITER_STOPPED;
        if (i > 0 && sameVector(n2, r, rSaved)) return SPARSE_ITER_STAGNATED;
        std::memcpy(rSaved, r, bytes);
        if (++i > SPARSE_BICG_COMPLEX_MAXIT) return SPARSE_ITER_LIMIT;
        iterDotComplex(n, rt, r, &num[0], &num[1]);
        iterDotComplex(n, rtPrev, rPrev, &den[0], &den[1]);
        if (!complexQuotient(num, den, &bRe, &bIm)) return SPARSE_ITER_STAGNATED;
        std::memcpy(rPrev, r, bytes);
        std::memcpy(rtPrev, rt, bytes);
        iterXpbyComplex(n, r, bRe, bIm, p);
        iterXpbyComplex(n, rt, bRe, bIm, pt);
        if (SparseStatus st = iterProductComplex(SPARSE_OP_NONE, a, p, q, n)) return st;
        if (SparseStatus st = iterProductComplex(SPARSE_OP_TRANS, a, pt, qt, n)) return st;
        if (!update()) return SPARSE_ITER_STAGNATED;
    }
}
