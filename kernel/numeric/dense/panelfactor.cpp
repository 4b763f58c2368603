// The panelled factorisations: the loops of LAPACK's blocked dgetrf, dgetri (with dtrtri), dpotrf,
// dgeqrf and dgels, each step a call of the math kit, with a stop poll between steps.
#include "numeric/dense/panelfactor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "numeric/dense/detachedcall.h"
#include "numeric/dense/reallu.h"
#include "numeric/dense/testsettings.h"
#include "state/interrupts.h"

namespace {

bool stopPoll() { return engStopPoll(); }
std::atomic<PanelPoll> installedPoll{stopPoll};

bool poll() { return panelPollNow(); }

// One step between polls does about STEP_FLOPS_PER_THREAD floating-point operations per thread of
// the math kit (about 0.1 s): a few wide steps, each a fast blocked call of the library, whose
// overhead against the one call vanishes; a job of one step's work is the one call.
constexpr double STEP_FLOPS_PER_THREAD = 3e9;
constexpr lk_int MIN_PANEL = 64;
std::atomic<double> stepFlopsPerThread{0.0};
constexpr lk_int QR_PANEL = 32;     // dgeqrf's own width: the results match the one call
constexpr lk_int QR_TALL_PANEL = 8; // tall panels, whose unblocked factorisation is the long step
constexpr lk_int QR_TALL_ROWS = 1 << 17;
constexpr lk_int QR_UPDATE_ELEMENTS = lk_int(1) << 25; // trailing elements of one update step
constexpr lk_int SCAN_ELEMENTS = lk_int(1) << 22;      // elements of one step of a scan

double* allocDoubles(lk_int count) {
    return static_cast<double*>(std::malloc(sizeof(double) * size_t(count > 0 ? count : 1)));
}

} // namespace

PanelPoll panelInstallPoll(PanelPoll p) { return installedPoll.exchange(p ? p : stopPoll); }

bool panelPollNow() { return detachedCallAbandoned() || installedPoll.load(std::memory_order_relaxed)(); }

double panelInstallStepWork(double flopsPerThread) {
    return stepFlopsPerThread.exchange(flopsPerThread > 0.0 ? flopsPerThread : 0.0);
}

double panelStepWork() {
    const double perThread = stepFlopsPerThread.load(std::memory_order_relaxed);
    return (perThread > 0.0 ? perThread : testSetting("ORVEX_TEST_STEP_WORK", STEP_FLOPS_PER_THREAD)) *
           double(std::max<int32_t>(MKL_Get_Max_Threads(), 1));
}

namespace {

// The width of the next step: nb when given, else the widest in [MIN_PANEL, rest] whose work
// (cost(width), rising with the width) fits one step; all of rest when it fits.
template <class Cost> lk_int stepWidth(lk_int nb, lk_int rest, Cost cost) {
    if (nb > 0) return std::min(nb, rest);
    const double budget = panelStepWork();
    if (rest <= MIN_PANEL || cost(double(rest)) <= budget) return rest;
    lk_int lo = MIN_PANEL, hi = rest; // cost(lo) may exceed the budget: lo is the floor
    while (hi - lo > 1) {
        const lk_int mid = lo + (hi - lo) / 2;
        (cost(double(mid)) <= budget ? lo : hi) = mid;
    }
    return lo;
}

// A big product C - A B of a step goes by slices of the depth (A's columns, B's rows) of
// GEMM_DEPTH, a poll between them, when its work is over GEMM_SHARE of a step's. The math kit runs
// a product by passes of that depth, adding each to C in turn (a last rest under twice the depth in
// one or two passes of its own): slices of it at those bounds repeat its operations, and the
// results are its bits on any number of threads. (Cuts by columns or rows are not: the math kit's
// threads split a call by its shape, which moves the rounding of some elements.)
constexpr lk_int GEMM_DEPTH = 256;
constexpr double GEMM_SHARE = 1.0 / 8.0;

} // namespace

namespace {

// The real and complex forms of the LU's steps.
void getrf(const lk_int* m, const lk_int* n, double* a, const lk_int* lda, lk_int* ipiv, lk_int* info) {
    dgetrf(m, n, a, lda, ipiv, info);
}
void getrf(const lk_int* m, const lk_int* n, lk_complex16* a, const lk_int* lda, lk_int* ipiv, lk_int* info) {
    zgetrf(m, n, a, lda, ipiv, info);
}
// The interchanges k1..k2 of ipiv in order.
constexpr lk_int FORWARD = 1;
int32_t laswp(const lk_int* n, double* a, const lk_int* lda, const lk_int* k1, const lk_int* k2, const lk_int* ipiv) {
    return dlaswp(n, a, lda, k1, k2, ipiv, &FORWARD);
}
int32_t laswp(const lk_int* n, lk_complex16* a, const lk_int* lda, const lk_int* k1, const lk_int* k2,
              const lk_int* ipiv) {
    return zlaswp(n, a, lda, k1, k2, ipiv, &FORWARD);
}
// The library's solve by an LU factor (A X = B, or A' X = B for "T"): one column goes by its
// triangular vector solves, as in the one call. LK_OK or LK_ERR_DIMENSION for a refused size.
int32_t getrs(const char* trans, const lk_int* n, const lk_int* k, const double* a, const lk_int* lda,
              const lk_int* ipiv, double* b, const lk_int* ldb) {
    lk_int info = 0;
    dgetrs(trans, n, k, a, lda, ipiv, b, ldb, &info);
    return info == 0 ? LK_OK : LK_ERR_DIMENSION;
}
int32_t getrs(const char* trans, const lk_int* n, const lk_int* k, const lk_complex16* a, const lk_int* lda,
              const lk_int* ipiv, lk_complex16* b, const lk_int* ldb) {
    lk_int info = 0;
    zgetrs(trans, n, k, a, lda, ipiv, b, ldb, &info);
    return info == 0 ? LK_OK : LK_ERR_DIMENSION;
}
template <class T> struct Units;
template <> struct Units<double> {
    static constexpr double one = 1.0, minusOne = -1.0;
    static constexpr double flops = 1.0;  // real operations per operation of the type
    static constexpr const char* adjoint = "T";
};
template <> struct Units<lk_complex16> {
    static constexpr lk_complex16 one{1.0, 0.0}, minusOne{-1.0, 0.0};
    static constexpr double flops = 4.0;
    static constexpr const char* adjoint = "C";
};
int32_t trsm(const char* side, const char* uplo, const char* trans, const char* diag, const lk_int* m,
             const lk_int* n, const double* alpha, const double* a, const lk_int* lda, double* b, const lk_int* ldb) {
    return dtrsm(side, uplo, trans, diag, m, n, alpha, a, lda, b, ldb);
}
int32_t trsm(const char* side, const char* uplo, const char* trans, const char* diag, const lk_int* m,
             const lk_int* n, const lk_complex16* alpha, const lk_complex16* a, const lk_int* lda, lk_complex16* b,
             const lk_int* ldb) {
    return ztrsm(side, uplo, trans, diag, m, n, alpha, a, lda, b, ldb);
}
int32_t gemm(const lk_int* m, const lk_int* n, const lk_int* k, const double* alpha, const double* a,
             const lk_int* lda, const double* b, const lk_int* ldb, const double* beta, double* c, const lk_int* ldc) {
    return dgemm("N", "N", m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
int32_t gemm(const lk_int* m, const lk_int* n, const lk_int* k, const lk_complex16* alpha, const lk_complex16* a,
             const lk_int* lda, const lk_complex16* b, const lk_int* ldb, const lk_complex16* beta, lk_complex16* c,
             const lk_int* ldc) {
    return zgemm("N", "N", m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void potrf(const char* uplo, const lk_int* n, double* a, const lk_int* lda, lk_int* info) {
    dpotrf(uplo, n, a, lda, info);
}
void potrf(const char* uplo, const lk_int* n, lk_complex16* a, const lk_int* lda, lk_int* info) {
    zpotrf(uplo, n, a, lda, info);
}
// C - A A' (trans "N") or C - A'A, of the triangle uplo.
int32_t rankUpdate(const char* uplo, const char* trans, const lk_int* n, const lk_int* k, const double* a,
                   const lk_int* lda, double* c, const lk_int* ldc) {
    const double one = 1.0, minusOne = -1.0;
    return dsyrk(uplo, trans, n, k, &minusOne, a, lda, &one, c, ldc);
}
int32_t rankUpdate(const char* uplo, const char* trans, const lk_int* n, const lk_int* k, const lk_complex16* a,
                   const lk_int* lda, lk_complex16* c, const lk_int* ldc) {
    const double one = 1.0, minusOne = -1.0;
    return zherk(uplo, *trans == 'N' ? "N" : "C", n, k, &minusOne, a, lda, &one, c, ldc);
}

// Element (i, j) of the column-order a.
template <class T> T& at(T* a, lk_int lda, lk_int i, lk_int j) { return a[size_t(j) * size_t(lda) + size_t(i)]; }

// C - A B of the m x k a and the k x n b into c, by slices of GEMM_DEPTH when the product is big
// (complex ones whole): LK_OK, LU_STOPPED or a refused call's code.
template <class T>
int32_t gemmSliced(lk_int m, lk_int n, lk_int k, const T* a, lk_int lda, const T* b, lk_int ldb, T* c, lk_int ldc) {
    const T& one = Units<T>::one;
    const T& minusOne = Units<T>::minusOne;
    const bool sliced = Units<T>::flops == 1.0 && 2.0 * double(m) * double(n) * double(k) > panelStepWork() * GEMM_SHARE;
    lk_int done = 0;
    for (; sliced && k - done >= 2 * GEMM_DEPTH; done += GEMM_DEPTH) {
        if (done > 0 && poll()) return LU_STOPPED;
        if (const int32_t rc = gemm(&m, &n, &GEMM_DEPTH, &minusOne, &at(a, lda, 0, done), &lda, &at(b, ldb, done, 0),
                                    &ldb, &one, c, &ldc);
            rc != LK_OK)
            return rc;
    }
    if (done > 0 && poll()) return LU_STOPPED;
    const lk_int rest = k - done;
    return gemm(&m, &n, &rest, &minusOne, &at(a, lda, 0, done), &lda, &at(b, ldb, done, 0), &ldb, &one, c, &ldc);
}

// The work of an LU step on the r x c trailing matrix: the panel of width w, its block row of U and
// the update.
template <class T> double luStepCost(double r, double c, double w) {
    return Units<T>::flops * (r * w * w - w * w * w / 3.0 + w * w * (c - w) + 2.0 * (r - w) * (c - w) * w);
}

// A step of width jb that leaves a rest of one step's work is narrowed to the least width that
// still does: the rest goes by one call of the math kit, which does more work a second than the
// LU of a tall panel.
template <class T> lk_int narrowestBeforeTheLast(double r, double c, lk_int jb) {
    const double budget = panelStepWork();
    auto restFits = [&](lk_int w) {
        const double rr = r - double(w), cc = c - double(w);
        return luStepCost<T>(rr, cc, std::min(rr, cc)) <= budget;
    };
    if (double(jb) >= std::min(r, c) || !restFits(jb)) return jb;
    lk_int lo = std::min(MIN_PANEL, jb), hi = jb; // the rest fits after hi; after lo, unless lo is the answer
    if (restFits(lo)) return lo;
    while (hi - lo > 1) {
        const lk_int mid = lo + (hi - lo) / 2;
        (restFits(mid) ? hi : lo) = mid;
    }
    return hi;
}

// dgetrf's right-looking loop: the panel by the math kit's own LU, its interchanges applied to
// the columns right of it, the block row of U, then the trailing update. The columns left of a
// panel take its interchanges at the end, each panel's columns all later ones in one pass: the
// swaps of dgetrf in its order (the same bits), one pass over those columns instead of one a step.
// steps, when given, takes the number of panels.
template <class T>
int32_t luPanels(lk_int m, lk_int n, T* a, lk_int lda, lk_int* ipiv, lk_int* info, lk_int nb, lk_int* steps = nullptr) {
    *info = 0;
    const lk_int mn = std::min(m, n);
    const T& one = Units<T>::one;
    auto* starts = static_cast<lk_int*>(std::malloc(sizeof(lk_int) * size_t(mn + 1))); // of the panels
    if (!starts) return LU_NO_MEMORY;
    lk_int panels = 0;
    int32_t rc = LK_OK;
    for (lk_int j = 0, jb = 0; j < mn && rc == LK_OK; j += jb) {
        if (poll()) return std::free(starts), LU_STOPPED;
        const double r = double(m - j), c = double(n - j);
        jb = stepWidth(nb, mn - j, [&](double w) { return luStepCost<T>(r, c, w); });
        if (nb <= 0) jb = narrowestBeforeTheLast<T>(r, c, jb);
        starts[panels++] = j;
        const lk_int rows = m - j;
        lk_int iinfo = 0;
        getrf(&rows, &jb, &at(a, lda, j, j), &lda, ipiv + j, &iinfo);
        if (iinfo < 0) return std::free(starts), *info = iinfo, 0;
        if (*info == 0 && iinfo > 0) *info = iinfo + j;
        for (lk_int i = j; i < j + jb; ++i) ipiv[i] += j;
        const lk_int k1 = j + 1, k2 = j + jb, right = n - j - jb;
        if (right > 0) {
            rc = laswp(&right, &at(a, lda, 0, j + jb), &lda, &k1, &k2, ipiv);
            if (rc == LK_OK)
                rc = trsm("L", "L", "N", "U", &jb, &right, &one, &at(a, lda, j, j), &lda, &at(a, lda, j, j + jb),
                          &lda);
            const lk_int below = m - j - jb;
            if (rc == LK_OK && below > 0) {
                if (poll()) return std::free(starts), LU_STOPPED;
                rc = gemmSliced(below, right, jb, &at(a, lda, j + jb, j), lda, &at(a, lda, j, j + jb), lda,
                                &at(a, lda, j + jb, j + jb), lda);
            }
        }
    }
    starts[panels] = mn;
    if (steps) *steps = panels;
    for (lk_int p = 0; p + 1 < panels && rc == LK_OK; ++p) { // the last panel has no later interchanges
        if (poll()) rc = LU_STOPPED;
        const lk_int width = starts[p + 1] - starts[p], k1 = starts[p + 1] + 1;
        if (rc == LK_OK) rc = laswp(&width, &at(a, lda, 0, starts[p]), &lda, &k1, &mn, ipiv);
    }
    std::free(starts);
    if (rc == LU_STOPPED) return LU_STOPPED;
    if (rc != LK_OK) return *info = -2, 0;
    return 0;
}

// dtrtri "U" "N" by block columns from the left, the leading block inverted already; the
// diagonal has no zero. Each step is a triangular product and solve on all the columns done, one
// call each, and the inverse of its diagonal block: the first step is the math kit's one call on
// the widest leading block that fits. LK_OK, LU_STOPPED or a refused call's code.
int32_t upperInversePanels(lk_int n, double* a, lk_int lda, lk_int nb) {
    const double one = 1.0, minusOne = -1.0;
    for (lk_int j = 0, jb = 0; j < n; j += jb) {
        if (poll()) return LU_STOPPED;
        const double done = double(j);
        jb = stepWidth(nb, n - j, [&](double w) { return done * done * w + done * w * w + w * w * w / 3.0; });
        int32_t rc = dtrmm("L", "U", "N", "N", &j, &jb, &one, a, &lda, &at(a, lda, 0, j), &lda);
        if (rc == LK_OK)
            rc = dtrsm("R", "U", "N", "N", &j, &jb, &minusOne, &at(a, lda, j, j), &lda, &at(a, lda, 0, j), &lda);
        lk_int iinfo = 0;
        if (rc == LK_OK) dtrtri("U", "N", &jb, &at(a, lda, j, j), &lda, &iinfo);
        if (rc != LK_OK) return rc;
        if (iinfo != 0) return LK_ERR_DIMENSION;
    }
    return LK_OK;
}

// The largest work block of the inverse's steps, in doubles (more only for one column of MIN_PANEL).
constexpr lk_int INVERSE_WORK = lk_int(1) << 23;

} // namespace

int32_t panelProduct(const char* transa, const char* transb, lk_int m, lk_int n, lk_int k, const double* a, lk_int lda,
                     const double* b, lk_int ldb, double beta, double* c, lk_int ldc) {
    const double one = 1.0;
    const bool sliced = 2.0 * double(m) * double(n) * double(k) > panelStepWork() * GEMM_SHARE;
    // The start of the depth slice from done in each operand.
    const auto fromA = [&](lk_int done) { return a + (*transa == 'N' ? size_t(done) * size_t(lda) : size_t(done)); };
    const auto fromB = [&](lk_int done) { return b + (*transb == 'N' ? size_t(done) : size_t(done) * size_t(ldb)); };
    lk_int done = 0;
    for (; sliced && k - done >= 2 * GEMM_DEPTH; done += GEMM_DEPTH) {
        if (done > 0 && poll()) return LU_STOPPED;
        const double* into = done > 0 ? &one : &beta;
        if (const int32_t rc = dgemm(transa, transb, &m, &n, &GEMM_DEPTH, &one, fromA(done), &lda, fromB(done), &ldb,
                                     into, c, &ldc);
            rc != LK_OK)
            return rc;
    }
    if (done > 0 && poll()) return LU_STOPPED;
    const lk_int rest = k - done;
    return dgemm(transa, transb, &m, &n, &rest, &one, fromA(done), &lda, fromB(done), &ldb, done > 0 ? &one : &beta, c,
                 &ldc);
}

int32_t panelLu(lk_int m, lk_int n, double* a, lk_int lda, lk_int* ipiv, lk_int* info, lk_int nb) {
    return luPanels(m, n, a, lda, ipiv, info, nb);
}

int32_t panelLuComplex(lk_int m, lk_int n, lk_complex16* a, lk_int lda, lk_int* ipiv, lk_int* info, lk_int nb) {
    return luPanels(m, n, a, lda, ipiv, info, nb);
}

namespace {

// The k right-hand sides of b through the factor of an n x n a, by groups of columns: U'U or U U'
// (upper) and L L' (lower) Cholesky factors, or P L U with pivots (of A, or of A' when transposed).
template <class T>
int32_t solveColumns(lk_int n, lk_int k, const T* a, lk_int lda, const lk_int* ipiv, const char* uplo, T* b,
                     lk_int ldb, lk_int nb, bool transposed = false) {
    const T& one = Units<T>::one;
    const char* adj = Units<T>::adjoint;
    const double N = double(n);
    for (lk_int c = 0, cols = 0; c < k; c += cols) {
        if (poll()) return LU_STOPPED;
        cols = stepWidth(nb, k - c, [&](double w) { return Units<T>::flops * 2.0 * N * N * w; });
        T* bc = &at(b, ldb, 0, c);
        int32_t rc = LK_OK;
        if (ipiv) {
            rc = getrs(transposed ? "T" : "N", &n, &cols, a, &lda, ipiv, bc, &ldb);
        } else if (*uplo == 'U' || *uplo == 'u') {
            rc = trsm("L", "U", adj, "N", &n, &cols, &one, a, &lda, bc, &ldb);
            if (rc == LK_OK) rc = trsm("L", "U", "N", "N", &n, &cols, &one, a, &lda, bc, &ldb);
        } else {
            rc = trsm("L", "L", "N", "N", &n, &cols, &one, a, &lda, bc, &ldb);
            if (rc == LK_OK) rc = trsm("L", "L", adj, "N", &n, &cols, &one, a, &lda, bc, &ldb);
        }
        if (rc != LK_OK) return rc;
    }
    return LK_OK;
}

// One right-hand side b through the real P L U factor of order n (of A, or of A' when transposed),
// by blocks of VECTOR_BLOCK rows: each block's triangle solved alone, then the rest of b updated by
// one matrix-vector product, which the math kit runs on all its threads (its triangular vector
// solve, on one). The sums go in another order than the one call's: the same result up to rounding.
constexpr lk_int VECTOR_BLOCK = 512;
int32_t luVectorSolve(lk_int n, const double* a, lk_int lda, const lk_int* ipiv, double* b, lk_int ldb,
                      bool transposed) {
    const double one = 1.0, minusOne = -1.0;
    const lk_int unit = 1, backward = -1;
    int32_t rc = transposed ? LK_OK : laswp(&unit, b, &ldb, &unit, &n, ipiv);
    // Forward: L y = P b, or U' y = b.
    for (lk_int k = 0, w = 0; k < n && rc == LK_OK; k += w) {
        w = std::min(VECTOR_BLOCK, n - k);
        const lk_int below = n - k - w;
        rc = transposed ? dtrsm("L", "U", "T", "N", &w, &unit, &one, &at(a, lda, k, k), &lda, b + k, &ldb)
                        : dtrsm("L", "L", "N", "U", &w, &unit, &one, &at(a, lda, k, k), &lda, b + k, &ldb);
        if (rc == LK_OK && below > 0)
            rc = transposed ? dgemv("T", &w, &below, &minusOne, &at(a, lda, k, k + w), &lda, b + k, &unit, &one,
                                    b + k + w, &unit)
                            : dgemv("N", &below, &w, &minusOne, &at(a, lda, k + w, k), &lda, b + k, &unit, &one,
                                    b + k + w, &unit);
    }
    // Backward: U x = y, or L' x = y.
    for (lk_int end = n, w = 0; end > 0 && rc == LK_OK; end -= w) {
        w = std::min(VECTOR_BLOCK, end);
        const lk_int k = end - w;
        rc = transposed ? dtrsm("L", "L", "T", "U", &w, &unit, &one, &at(a, lda, k, k), &lda, b + k, &ldb)
                        : dtrsm("L", "U", "N", "N", &w, &unit, &one, &at(a, lda, k, k), &lda, b + k, &ldb);
        if (rc == LK_OK && k > 0)
            rc = transposed ? dgemv("T", &w, &k, &minusOne, &at(a, lda, k, 0), &lda, b + k, &unit, &one, b, &unit)
                            : dgemv("N", &k, &w, &minusOne, &at(a, lda, 0, k), &lda, b + k, &unit, &one, b, &unit);
    }
    if (rc == LK_OK && transposed) rc = dlaswp(&unit, b, &ldb, &unit, &n, ipiv, &backward);
    return rc;
}

// A factor of one step is the one call's, and so is the solve of its right-hand sides; one column
// through a stepped real factor goes by luVectorSolve.
template <class T>
int32_t luSolvePanels(lk_int n, lk_int k, T* a, lk_int lda, lk_int* ipiv, T* b, lk_int ldb, lk_int* info, lk_int nb,
                      bool transposed = false) {
    lk_int steps = 0;
    const int32_t rc = luPanels(n, n, a, lda, ipiv, info, nb, &steps);
    if (rc != 0 || *info != 0) return rc;
    int32_t st = LK_OK;
    if constexpr (std::is_same_v<T, double>) {
        if (k == 1 && steps > 1) st = poll() ? LU_STOPPED : luVectorSolve(n, a, lda, ipiv, b, ldb, transposed);
        else st = solveColumns(n, k, a, lda, ipiv, "", b, ldb, nb, transposed);
    } else {
        st = solveColumns(n, k, a, lda, ipiv, "", b, ldb, nb, transposed);
    }
    if (st == LU_STOPPED) return st;
    if (st != LK_OK) *info = -1;
    return 0;
}

} // namespace

int32_t panelSolve(lk_int n, lk_int k, double* a, lk_int lda, lk_int* ipiv, double* b, lk_int ldb, lk_int* info,
                   lk_int nb) {
    return luSolvePanels(n, k, a, lda, ipiv, b, ldb, info, nb);
}

int32_t panelSolveComplex(lk_int n, lk_int k, lk_complex16* a, lk_int lda, lk_int* ipiv, lk_complex16* b,
                          lk_int ldb, lk_int* info, lk_int nb) {
    return luSolvePanels(n, k, a, lda, ipiv, b, ldb, info, nb);
}

int32_t panelSolveTransposed(lk_int n, lk_int k, double* a, lk_int lda, lk_int* ipiv, double* b, lk_int ldb,
                             lk_int* info, lk_int nb) {
    return luSolvePanels(n, k, a, lda, ipiv, b, ldb, info, nb, true);
}

int32_t panelLuInverse(lk_int n, double* a, lk_int lda, const lk_int* ipiv, lk_int* info, lk_int nb) {
    *info = 0;
    for (lk_int i = 0; i < n; ++i)
        if (at(a, lda, i, i) == 0.0) return *info = i + 1, 0;
    const lk_int widest = nb > 0 ? std::min(nb, n) : std::min(n, std::max(MIN_PANEL, INVERSE_WORK / std::max<lk_int>(n, 1)));
    double* work = allocDoubles(n * widest);
    if (!work) return LU_NO_MEMORY;
    const double one = 1.0;
    int32_t rc = upperInversePanels(n, a, lda, nb);
    if (rc == LU_STOPPED) return std::free(work), LU_STOPPED;
    // inv(A) L = inv(U) by block columns from the right (dgetri), each block's L moved to work.
    const lk_int ldw = n;
    const double N = double(n);
    for (lk_int end = n; end > 0 && rc == LK_OK;) {
        if (poll()) return std::free(work), LU_STOPPED;
        const double rest = double(n - end);
        const lk_int jb = std::min(widest, stepWidth(nb, end, [&](double w) { return 2.0 * N * w * rest + N * w * w; }));
        const lk_int j = end - jb;
        for (lk_int jj = j; jj < end; ++jj)
            for (lk_int i = jj + 1; i < n; ++i) {
                at(work, ldw, i, jj - j) = at(a, lda, i, jj);
                at(a, lda, i, jj) = 0.0;
            }
        const lk_int right = n - end;
        if (right > 0) rc = gemmSliced(n, jb, right, &at(a, lda, 0, end), lda, &at(work, ldw, end, 0), ldw, &at(a, lda, 0, j), lda);
        if (rc == LK_OK)
            rc = dtrsm("R", "L", "N", "U", &n, &jb, &one, &at(work, ldw, j, 0), &ldw, &at(a, lda, 0, j), &lda);
        end = j;
    }
    std::free(work);
    if (rc == LU_STOPPED) return LU_STOPPED;
    if (rc != LK_OK) return *info = -1, 0;
    const lk_int swapGroup = std::max<lk_int>(1, INVERSE_WORK / std::max<lk_int>(n, 1));
    for (lk_int j = n - 2; j >= 0; --j) {
        if (j % swapGroup == 0 && poll()) return LU_STOPPED;
        const lk_int p = ipiv[j] - 1;
        if (p != j) std::swap_ranges(&at(a, lda, 0, j), &at(a, lda, 0, j) + n, &at(a, lda, 0, p));
    }
    return 0;
}

namespace {

// dpotrf's right-looking loop: the diagonal block by the math kit's own Cholesky, the block row
// (column) beside it, then the trailing update.
template <class T> int32_t choleskyPanels(const char* uplo, lk_int n, T* a, lk_int lda, lk_int* info, lk_int nb) {
    *info = 0;
    const bool upper = *uplo == 'U' || *uplo == 'u';
    const T& one = Units<T>::one;
    const char* adj = Units<T>::adjoint;
    for (lk_int j = 0, jb = 0; j < n; j += jb) {
        if (poll()) return LU_STOPPED;
        const double r = double(n - j);
        jb = stepWidth(nb, n - j, [&](double w) {
            return Units<T>::flops * (w * w * w / 3.0 + w * w * (r - w) + w * (r - w) * (r - w));
        });
        const lk_int rest = n - j - jb;
        lk_int iinfo = 0;
        potrf(upper ? "U" : "L", &jb, &at(a, lda, j, j), &lda, &iinfo);
        if (iinfo < 0) return *info = iinfo, 0;
        if (iinfo > 0) return *info = iinfo + j, 0;
        if (rest == 0) break;
        int32_t rc;
        if (upper) {
            rc = trsm("L", "U", adj, "N", &jb, &rest, &one, &at(a, lda, j, j), &lda, &at(a, lda, j, j + jb), &lda);
            if (rc == LK_OK && poll()) return LU_STOPPED;
            if (rc == LK_OK) rc = rankUpdate("U", adj, &rest, &jb, &at(a, lda, j, j + jb), &lda, &at(a, lda, j + jb, j + jb), &lda);
        } else {
            rc = trsm("R", "L", adj, "N", &rest, &jb, &one, &at(a, lda, j, j), &lda, &at(a, lda, j + jb, j), &lda);
            if (rc == LK_OK && poll()) return LU_STOPPED;
            if (rc == LK_OK) rc = rankUpdate("L", "N", &rest, &jb, &at(a, lda, j + jb, j), &lda, &at(a, lda, j + jb, j + jb), &lda);
        }
        if (rc != LK_OK) return *info = -2, 0;
    }
    return 0;
}

} // namespace

int32_t panelCholesky(const char* uplo, lk_int n, double* a, lk_int lda, lk_int* info, lk_int nb) {
    return choleskyPanels(uplo, n, a, lda, info, nb);
}

int32_t panelCholeskyComplex(const char* uplo, lk_int n, lk_complex16* a, lk_int lda, lk_int* info, lk_int nb) {
    return choleskyPanels(uplo, n, a, lda, info, nb);
}

namespace {

template <class T>
int32_t positiveSolvePanels(const char* uplo, lk_int n, lk_int k, T* a, lk_int lda, T* b, lk_int ldb, lk_int* info,
                            lk_int nb) {
    const int32_t rc = choleskyPanels(uplo, n, a, lda, info, nb);
    if (rc != 0 || *info != 0) return rc;
    const int32_t st = solveColumns<T>(n, k, a, lda, nullptr, uplo, b, ldb, nb);
    if (st == LU_STOPPED) return st;
    if (st != LK_OK) *info = -1;
    return 0;
}

} // namespace

int32_t panelPositiveSolve(const char* uplo, lk_int n, lk_int k, double* a, lk_int lda, double* b, lk_int ldb,
                           lk_int* info, lk_int nb) {
    return positiveSolvePanels(uplo, n, k, a, lda, b, ldb, info, nb);
}

int32_t panelPositiveSolveComplex(const char* uplo, lk_int n, lk_int k, lk_complex16* a, lk_int lda, lk_complex16* b,
                                  lk_int ldb, lk_int* info, lk_int nb) {
    return positiveSolvePanels(uplo, n, k, a, lda, b, ldb, info, nb);
}

int32_t panelCholeskyInverse(lk_int n, double* a, lk_int lda, lk_int* info, lk_int nb) {
    *info = 0;
    for (lk_int i = 0; i < n; ++i)
        if (at(a, lda, i, i) == 0.0) return *info = i + 1, 0;
    int32_t rc = upperInversePanels(n, a, lda, nb);
    // inv(U) inv(U)' by block columns from the left (dlauum): each block column of the upper
    // triangle takes its share of the product with the columns right of it.
    const double one = 1.0, N = double(n);
    for (lk_int i = 0, ib = 0; i < n && rc == LK_OK; i += ib) {
        if (poll()) return LU_STOPPED;
        const double done = double(i);
        ib = stepWidth(nb, n - i, [&](double w) {
            return done * w * w + (2.0 * done * w + w * w) * (N - done - w) + w * w * w / 3.0;
        });
        rc = dtrmm("R", "U", "T", "N", &i, &ib, &one, &at(a, lda, i, i), &lda, &at(a, lda, 0, i), &lda);
        lk_int iinfo = 0;
        if (rc == LK_OK) dlauum("U", &ib, &at(a, lda, i, i), &lda, &iinfo);
        const lk_int rest = n - i - ib;
        if (rc == LK_OK && rest > 0) {
            rc = dgemm("N", "T", &i, &ib, &rest, &one, &at(a, lda, 0, i + ib), &lda, &at(a, lda, i, i + ib), &lda,
                       &one, &at(a, lda, 0, i), &lda);
            if (rc == LK_OK)
                rc = dsyrk("U", "N", &ib, &rest, &one, &at(a, lda, i, i + ib), &lda, &one, &at(a, lda, i, i), &lda);
        }
    }
    if (rc == LU_STOPPED) return LU_STOPPED;
    if (rc != LK_OK) *info = -1;
    return 0;
}

int32_t panelSymmetricIndefinite(lk_int n, double* a, lk_int lda, lk_int* ipiv, lk_int* info, lk_int nb) {
    *info = 0;
    if (n == 0) return 0;
    if (nb < 1) { // dsytrf's own width
        lk_int query = -1;
        double size = 0.0;
        dsytrf("L", &n, a, &lda, ipiv, &size, &query, info);
        if (*info < 0) return 0;
        nb = std::max<lk_int>(lk_int(size) / n, 1);
    }
    double* w = allocDoubles(n * std::min(nb, n));
    if (!w) return LU_NO_MEMORY;
    for (lk_int k = 0, kb = 0; k < n; k += kb) {
        if (poll()) return std::free(w), LU_STOPPED;
        lk_int rest = n - k, iinfo = 0;
        if (nb > 1 && k < n - nb) {
            dlasyf("L", &rest, &nb, &kb, &at(a, lda, k, k), &lda, ipiv + k, w, &n, &iinfo);
        } else {
            dsytf2("L", &rest, &at(a, lda, k, k), &lda, ipiv + k, &iinfo);
            kb = rest;
        }
        if (iinfo < 0) return std::free(w), *info = iinfo, 0;
        if (*info == 0 && iinfo > 0) *info = iinfo + k;
        for (lk_int j = k; j < k + kb; ++j) ipiv[j] += ipiv[j] > 0 ? k : -k;
    }
    std::free(w);
    return 0;
}

namespace {

// dgeqr2's loop on the m x n a, a poll between its columns: each column's reflector, applied to
// the columns right of it and to the k columns of b (null when k is 0), by groups of up to group
// columns with a poll between groups. 0, LU_STOPPED or a refused call's code.
int32_t qrColumns(lk_int m, lk_int n, double* a, lk_int lda, double* tau, double* b, lk_int k, lk_int ldb,
                  lk_int group, double* work) {
    const lk_int one = 1;
    for (lk_int i = 0; i < std::min(m, n); ++i) {
        if (i > 0 && poll()) return LU_STOPPED;
        const lk_int rows = m - i, right = n - i - 1;
        double* aii = &at(a, lda, i, i);
        int32_t rc = dlarfg(&rows, aii, &at(a, lda, std::min(i + 1, m - 1), i), &one, tau + i);
        const double keep = *aii;
        *aii = 1.0;
        for (lk_int c = 0; c < right + k && rc == LK_OK; c += group) {
            if (c > 0 && poll()) rc = LU_STOPPED;
            const lk_int cols = std::min(group, right + k - c);
            const lk_int inA = std::max<lk_int>(std::min(cols, right - c), 0), inB = cols - inA;
            if (rc == LK_OK && inA > 0)
                rc = dlarf("L", &rows, &inA, aii, &one, tau + i, &at(a, lda, i, i + 1 + c), &lda, work);
            if (rc == LK_OK && inB > 0)
                rc = dlarf("L", &rows, &inB, aii, &one, tau + i, &at(b, ldb, i, c + inA - right), &ldb, work);
        }
        *aii = keep;
        if (rc != LK_OK) return rc;
    }
    return 0;
}

// dlange "M" of the m x n a by bands of columns, a poll before each: the largest magnitude, NaN when
// a holds one. False at a stop request.
bool largestMagnitude(lk_int m, lk_int n, const double* a, lk_int lda, double* value) {
    const lk_int band = std::max<lk_int>(1, SCAN_ELEMENTS / std::max<lk_int>(m, 1));
    double big = 0.0;
    bool nan = false;
    for (lk_int j = 0; j < n; j += band) {
        if (poll()) return false;
        for (lk_int c = j; c < std::min(n, j + band); ++c) {
            const double* col = a + size_t(c) * size_t(lda);
            for (lk_int i = 0; i < m; ++i) {
                const double t = std::fabs(col[i]);
                big = std::max(big, t);
                nan |= t != t;
            }
        }
    }
    *value = nan ? std::numeric_limits<double>::quiet_NaN() : big;
    return true;
}

// dgeqrf's loop; each panel's block reflector also goes to the k columns of b when b is given
// (Q'B, applied in the order dormqr applies it).
int32_t qrPanels(lk_int m, lk_int n, double* a, lk_int lda, double* tau, double* b, lk_int k, lk_int ldb,
                 lk_int* info, lk_int nb) {
    *info = 0;
    const lk_int mn = std::min(m, n);
    // dgeqrf factors unblocked when its crossover is not below min(m, n): so does the default here,
    // each reflector going to the rest of a and to b by groups of columns.
    const bool unblocked = nb < 1 && mn <= lkIlaenv(3, "DGEQRF", " ", m, n, -1, -1);
    if (nb < 1) nb = unblocked ? std::max<lk_int>(mn, 1) : m >= QR_TALL_ROWS ? QR_TALL_PANEL : QR_PANEL;
    const lk_int width = std::min(nb, std::max<lk_int>(mn, 1));
    // Unblocked, a reflector's update costs 4 m operations a column: groups of GEMM_SHARE of a step.
    const lk_int updateColumns =
        unblocked ? std::max<lk_int>(1, lk_int(panelStepWork() * GEMM_SHARE / (4.0 * double(std::max<lk_int>(m, 1)))))
                  : std::max(QR_UPDATE_ELEMENTS / std::max<lk_int>(m, 1), width);
    double* t = unblocked ? nullptr : allocDoubles(width * width);
    double* work = allocDoubles(std::max<lk_int>(n + k, 1) * (unblocked ? 1 : width));
    if ((!unblocked && !t) || !work) {
        std::free(t);
        std::free(work);
        return LU_NO_MEMORY;
    }
    if (unblocked) {
        const int32_t rc = qrColumns(m, n, a, lda, tau, b, k, ldb, updateColumns, work);
        std::free(work);
        if (rc == LU_STOPPED) return LU_STOPPED;
        if (rc != 0) *info = -1;
        return 0;
    }
    int32_t status = 0;
    for (lk_int j = 0; j < mn && status == 0; j += nb) {
        if (poll()) {
            status = LU_STOPPED;
            break;
        }
        const lk_int jb = std::min(nb, mn - j), rows = m - j;
        if (const int32_t rc = qrColumns(rows, jb, &at(a, lda, j, j), lda, tau + j, nullptr, 0, 1, jb, work); rc != 0) {
            if (rc == LU_STOPPED) status = LU_STOPPED;
            else *info = -1;
            break;
        }
        const lk_int right = n - j - jb;
        if (right <= 0 && k <= 0) continue;
        int32_t rc = dlarft("F", "C", &rows, &jb, &at(a, lda, j, j), &lda, tau + j, t, &width);
        // The trailing update by groups of columns: each group is independent of the others.
        for (lk_int c = 0; c < right + k && rc == LK_OK; c += updateColumns) {
            if (poll()) {
                status = LU_STOPPED;
                break;
            }
            const lk_int cols = std::min(updateColumns, right + k - c);
            const lk_int inA = std::max<lk_int>(std::min(cols, right - c), 0);
            if (inA > 0)
                rc = dlarfb("L", "T", "F", "C", &rows, &inA, &jb, &at(a, lda, j, j), &lda, t, &width,
                            &at(a, lda, j, j + jb + c), &lda, work, &inA);
            const lk_int inB = cols - inA, bCol = c + inA - right;
            if (rc == LK_OK && inB > 0)
                rc = dlarfb("L", "T", "F", "C", &rows, &inB, &jb, &at(a, lda, j, j), &lda, t, &width,
                            &at(b, ldb, j, bCol), &ldb, work, &inB);
        }
        if (rc != LK_OK) *info = -2;
    }
    std::free(t);
    std::free(work);
    return status;
}

// dgels's scaling: a matrix whose largest magnitude lies outside [small, big] is scaled into it.
struct ScaleRange {
    const double small = dlamch("S") / dlamch("P"), big = 1.0 / small;
    // The bound the m x n x was scaled to (from its largest magnitude norm), or null.
    const double* scale(lk_int m, lk_int n, double* x, lk_int ld, double norm) const {
        const double* to = norm > 0.0 && norm < small ? &small : norm > big ? &big : nullptr;
        if (to) rescale(norm, *to, m, n, x, ld);
        return to;
    }
    // x times to / from.
    static void rescale(double from, double to, lk_int m, lk_int n, double* x, lk_int ld) {
        const lk_int zero = 0;
        lk_int info = 0;
        dlascl("G", &zero, &zero, &from, &to, &m, &n, x, &ld, &info);
    }
};

} // namespace

int32_t panelQr(lk_int m, lk_int n, double* a, lk_int lda, double* tau, lk_int* info, lk_int nb) {
    return qrPanels(m, n, a, lda, tau, nullptr, 0, 1, info, nb);
}

lk_int qrRankDeficientColumn(lk_int m, lk_int n, const double* a, lk_int lda) {
    const double tolerance = double(std::max(m, n)) * std::numeric_limits<double>::epsilon();
    for (lk_int j = 0; j < n; ++j) {
        // R's column j has the norm of x's column j (Q is orthogonal), summed scaled by its largest.
        double largest = 0.0, sum = 0.0;
        for (lk_int i = 0; i <= j; ++i) largest = std::max(largest, std::fabs(at(a, lda, i, j)));
        if (largest > 0.0)
            for (lk_int i = 0; i <= j; ++i) {
                const double q = at(a, lda, i, j) / largest;
                sum += q * q;
            }
        if (std::fabs(at(a, lda, j, j)) <= tolerance * largest * std::sqrt(sum)) return j + 1;
    }
    return 0;
}

int32_t panelLeastSquares(lk_int m, lk_int n, lk_int k, double* a, lk_int lda, double* b, lk_int ldb, lk_int* info,
                          lk_int nb) {
    *info = 0;
    double anrm = 0.0, bnrm = 0.0;
    if (std::min(m, n) > 0 && !largestMagnitude(m, n, a, lda, &anrm)) return LU_STOPPED;
    if (anrm == 0.0) { // no regressors or all zero: the solution is 0
        for (lk_int j = 0; j < k; ++j)
            for (lk_int i = 0; i < m; ++i) at(b, ldb, i, j) = 0.0;
        return 0;
    }
    const ScaleRange range;
    const double* ascaled = range.scale(m, n, a, lda, anrm);
    if (!largestMagnitude(m, k, b, ldb, &bnrm)) return LU_STOPPED;
    const double* bscaled = range.scale(m, k, b, ldb, bnrm);
    double* tau = allocDoubles(n);
    if (!tau) return LU_NO_MEMORY;
    const int32_t status = qrPanels(m, n, a, lda, tau, b, k, ldb, info, nb);
    std::free(tau);
    if (status != 0 || *info != 0) return status;
    dtrtrs("U", "N", "N", &n, &k, a, &lda, b, &ldb, info);
    if (*info != 0) return 0;
    if (ascaled) range.rescale(anrm, *ascaled, n, k, b, ldb);
    if (bscaled) range.rescale(*bscaled, bnrm, n, k, b, ldb);
    return 0;
}
