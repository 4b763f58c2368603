// dgees and zgees with their workspace queries, and the selection predicates of the Schur drivers.
// Not the built-ins. Every comparison is strict; one with a NaN is false.
#include "linalg/eig/schurkernel.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "linalg/eig/lapeigsupport.h"
#include "linalg/laconv.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/paneleig.h"
#include "numeric/dense/reallu.h"

namespace {

// Lets a Schur driver move chosen eigenvalues to the front by handing LAPACK a predicate picked
// from a table by sort code. LAPACK passes a predicate only the eigenvalue, so the tolerance
// travels in this variable, which SchurTolScope sets and restores around a factorisation. Being
// thread-local, it has to be set on the thread that runs the predicates, so work moved to another
// thread opens its own scope there. The two factor functions tie this together: select a
// predicate, allocate, run the driver, then hand over the Schur vectors or free them.
thread_local double gImagTol = 2.23e-16; // replaced by SchurTolScope before every predicate call

// The quotient alpha/beta of the zgges predicates, formed directly.
struct Quot {
    double re, im;
};
// Multiplies by the conjugate of b: a = 1+2i and b = 3+4i give d = 25 and the quotient 0.44+0.08i.
// A zero b would divide by zero, so callers test betaNonzero first.
Quot quot(const lk_complex16* a, const lk_complex16* b) {
    const double d = b->re * b->re + b->im * b->im;
    return {(a->re * b->re + a->im * b->im) / d, (a->im * b->re - a->re * b->im) / d};
}
bool betaNonzero(const lk_complex16* b) { return std::hypot(b->re, b->im) != 0.0; }

// The QZ iteration leaves real eigenvalues with imaginary parts of a few units in the last place of
// the eigenvalue, which change as the reordering moves them: an eigenvalue is complex when its
// imaginary part exceeds both the tolerance and this many units of its modulus.
constexpr double kRealRoundingUlps = 64;
constexpr double kUnitRoundoff = 2.220446049250313e-16;
// At modulus 100 the bound is about 1.42e-12, so an imaginary part of 1e-13 still counts as real.
// With the default tolerance, the fixed value takes over only below a modulus of about 0.016.
double realBound(const Quot& q) {
    return std::fmax(gImagTol, kRealRoundingUlps * kUnitRoundoff * std::hypot(q.re, q.im));
}

// An eigenvalue of modulus exactly 1 satisfies neither this test nor dUdo, so neither sort moves
// it forward.
lk_logical dUdi(const double* wr, const double* wi) { return std::hypot(*wr, *wi) < 1.0; }
lk_logical dUdo(const double* wr, const double* wi) { return std::hypot(*wr, *wi) > 1.0; }
lk_logical dLhp(const double* wr, const double*) { return *wr < 0.0; }
lk_logical dRhp(const double* wr, const double*) { return *wr > 0.0; }
// Both members of a conjugate pair have the same absolute imaginary part, so they get the same
// answer and a 2 x 2 block is not split.
lk_logical dRef(const double*, const double* wi) { return std::fabs(*wi) < gImagTol; }
lk_logical dCef(const double*, const double* wi) { return std::fabs(*wi) > gImagTol; }

lk_logical zUdi(const lk_complex16* w) { return std::hypot(w->re, w->im) < 1.0; }
lk_logical zUdo(const lk_complex16* w) { return std::hypot(w->re, w->im) > 1.0; }
lk_logical zLhp(const lk_complex16* w) { return w->re < 0.0; }
lk_logical zRhp(const lk_complex16* w) { return w->re > 0.0; }
lk_logical zRef(const lk_complex16* w) { return std::fabs(w->im) < gImagTol; }
lk_logical zCef(const lk_complex16* w) { return std::fabs(w->im) > gImagTol; }

// Beta is tested before the division: a zero beta means an infinite eigenvalue, which counts as
// neither inside nor outside the disk.
lk_logical gdUdi(const double* ar, const double* ai, const double* b) {
    return *b != 0.0 && std::hypot(*ar / *b, *ai / *b) < 1.0;
}
lk_logical gdUdo(const double* ar, const double* ai, const double* b) {
    return *b != 0.0 && std::hypot(*ar / *b, *ai / *b) > 1.0;
}
lk_logical gdLhp(const double* ar, const double*, const double*) { return *ar < 0.0; }
lk_logical gdRhp(const double* ar, const double*, const double*) { return *ar > 0.0; }
lk_logical gdRef(const double*, const double* ai, const double* b) {
    return *b == 0.0 ? *ai == 0.0 : std::fabs(*ai / *b) < gImagTol;
}
lk_logical gdCef(const double*, const double* ai, const double* b) {
    return *b == 0.0 ? *ai == 0.0 : std::fabs(*ai / *b) > gImagTol;
}

lk_logical gzUdi(const lk_complex16* a, const lk_complex16* b) {
    if (!betaNonzero(b)) return 0;
    const Quot q = quot(a, b);
    return std::hypot(q.re, q.im) < 1.0;
}
lk_logical gzUdo(const lk_complex16* a, const lk_complex16* b) {
    if (!betaNonzero(b)) return 0;
    const Quot q = quot(a, b);
    return std::hypot(q.re, q.im) > 1.0;
}
lk_logical gzLhp(const lk_complex16* a, const lk_complex16* b) { return betaNonzero(b) && quot(a, b).re < gImagTol; }
lk_logical gzRhp(const lk_complex16* a, const lk_complex16* b) { return betaNonzero(b) && quot(a, b).re > gImagTol; }
// Uses the bound scaled to the quotient's modulus, not the bare tolerance, so that rounding left
// by QZ does not make a real eigenvalue look complex.
lk_logical gzRef(const lk_complex16* a, const lk_complex16* b) {
    if (!betaNonzero(b)) return 0;
    const Quot q = quot(a, b);
    return std::fabs(q.im) < realBound(q);
}
lk_logical gzCef(const lk_complex16* a, const lk_complex16* b) {
    if (!betaNonzero(b)) return 0;
    const Quot q = quot(a, b);
    return std::fabs(q.im) > realBound(q);
}

// Position plus one is the SchurSortType code, so this order must match the enum and all four
// predicate tables below.
constexpr const char* SORT_NAMES[] = {"udi", "udo", "lhp", "rhp", "ref", "cef"};

// The array reference makes a table of any length other than SCHUR_SORT_LAST a compile error. Code
// 0 and the -1 of an unrecognised name both give null, which the factor functions turn into an
// unsorted run.
template <typename F>
F pick(int32_t sort, const F (&table)[SCHUR_SORT_LAST]) {
    return sort >= 1 && sort <= SCHUR_SORT_LAST ? table[sort - 1] : nullptr;
}

} // namespace

// Characters after the third are ignored, so "RHPx" gives 4.
int32_t schurSortFromString(const char* s, int64_t len) {
    if (len < 3) return -1;
    for (int32_t k = 0; k < SCHUR_SORT_LAST; ++k) {
        bool same = true;
        for (int i = 0; i < 3 && same; ++i)
            same = std::tolower(static_cast<unsigned char>(s[i])) == SORT_NAMES[k][i];
        if (same) return k + 1;
    }
    return -1;
}

double schurImagTolerance() { return gImagTol; }
// Saving the old value lets scopes nest, provided they end in reverse order on the thread that
// opened them.
SchurTolScope::SchurTolScope(double tol) : previous_(gImagTol) { gImagTol = tol; }
SchurTolScope::~SchurTolScope() { gImagTol = previous_; }

lk_select_d2 schurSelectDgees(int32_t sort) {
    static const lk_select_d2 t[] = {dUdi, dUdo, dLhp, dRhp, dRef, dCef};
    return pick(sort, t);
}
lk_select_z1 schurSelectZgees(int32_t sort) {
    static const lk_select_z1 t[] = {zUdi, zUdo, zLhp, zRhp, zRef, zCef};
    return pick(sort, t);
}
lk_select_d3 schurSelectDgges(int32_t sort) {
    static const lk_select_d3 t[] = {gdUdi, gdUdo, gdLhp, gdRhp, gdRef, gdCef};
    return pick(sort, t);
}
lk_select_z2 schurSelectZgges(int32_t sort) {
    static const lk_select_z2 t[] = {gzUdi, gzUdo, gzLhp, gzRhp, gzRef, gzCef};
    return pick(sort, t);
}

int32_t schurFactorReal(int64_t n, double** at, double** z, int32_t sort, double tol) {
    double* a = *at;
    const lk_select_d2 select = schurSelectDgees(sort);
    const char* sortc = select ? "S" : "N";
    const size_t nn = size_t(n) * size_t(n);
    // Sizes are raised to at least one element so that for n = 0 a null pointer can only mean a
    // failed allocation.
    auto* bwork = static_cast<lk_logical*>(std::calloc(size_t(n > 0 ? n : 1), sizeof(lk_logical)));
    auto* w = static_cast<double*>(std::calloc(size_t(2 * (n > 0 ? n : 1)), sizeof(double)));
    auto* vs = static_cast<double*>(std::calloc(nn ? nn : 1, sizeof(double)));
    double* work = nullptr;
    // Stays in force unless a driver call finishes, so every early way out reports lack of memory.
    int32_t status = SCHUR_NOMEM;
    if (bwork && w && vs) {
        SchurTolScope scope(tol);
        const lk_int N = n, LD = n > 0 ? n : 1;
        lk_int sdim = 0, lwork = -1, info = 0;
        double query = 0.0;
        // One block serves both halves: imaginary parts in the first n entries, real parts in the
        // next n.
        double *wi = w, *wr = w + n;
        if (panelEigenPays(n)) {
            // From order 400 the steps run on a thread of their own holding a, w and vs (nothing
            // copied), the predicates' tolerance set there.
            DetachedCall call(detachedPays(n, n, n));
            call.adopt(at);
            call.adopt(&w);
            call.adopt(&vs);
            lk_int* selected = call.copy(&sdim, 1);
            lk_int* result = call.copy(&info, 1);
            double* Z = vs;
            const int32_t rc = call.runSteps([=] {
                // The outer scope set only the calling thread's tolerance; without this one the
                // predicates would use the other thread's default.
                SchurTolScope inner(tol);
                return panelSchur(select, N, a, LD, selected, wr, wi, Z, LD, result);
            });
            status = rc == 0 ? int32_t(info) : rc == LU_STOPPED ? SCHUR_STOPPED : SCHUR_NOMEM;
        } else {
            // With lwork = -1 this is a workspace query: dgees only writes the best size into
            // query and leaves the matrix alone.
            dgees("V", sortc, select, &N, a, &LD, &sdim, wr, wi, vs, &LD, &query, &lwork, bwork, &info);
            if (info == 0) {
                lwork = laWorkSize(query, 1);
                work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
                if (work) dgees("V", sortc, select, &N, a, &LD, &sdim, wr, wi, vs, &LD, work, &lwork, bwork, &info);
            }
            // If malloc failed, info is still 0 from the query; copying it then would report
            // success for a factorisation that never ran.
            if (work || info != 0) status = int32_t(info);
        }
    }
    std::free(bwork);
    std::free(w);
    std::free(work);
    // A positive info also drops the vectors, although the matrix may already have been
    // overwritten.
    if (status != 0) {
        std::free(vs);
        return status;
    }
    *z = vs;
    return 0;
}

int32_t schurFactorComplex(int64_t n, lk_complex16* a, lk_complex16** z, int32_t sort, double tol) {
    const lk_select_z1 select = schurSelectZgees(sort);
    const char* sortc = select ? "S" : "N";
    const size_t n1 = size_t(n > 0 ? n : 1), nn = size_t(n) * size_t(n);
    auto* bwork = static_cast<lk_logical*>(std::calloc(n1, sizeof(lk_logical)));
    auto* rwork = static_cast<double*>(std::calloc(n1, sizeof(double)));
    lk_complex16* w = lapComplexAlloc(n, n);
    lk_complex16* vs = lapComplexAlloc(int64_t(nn), n);
    // The detached call works on this copy and never on a, so after a stop the caller's matrix is
    // unchanged.
    lk_complex16* t = lapComplexAlloc(int64_t(nn), n); // the working copy of a
    int32_t status = SCHUR_NOMEM;
    if (bwork && rwork && w && vs && t) {
        std::memcpy(t, a, nn * sizeof(lk_complex16));
        // Detached from order 400: the call's blocks adopted.
        DetachedCall call(detachedPays(n, n, n));
        call.adopt(&bwork);
        call.adopt(&rwork);
        call.adopt(&w);
        call.adopt(&vs);
        call.adopt(&t);
        // Goes in holding SCHUR_NOMEM, and the lambda overwrites it only when zgees ran or
        // reported an error.
        int32_t* ended = call.copy(&status, 1);
        const int32_t rc = call.run([=] {
            // Set inside the lambda because the predicates run on whichever thread executes it.
            SchurTolScope scope(tol);
            const lk_int N = n, LD = n > 0 ? n : 1;
            lk_int sdim = 0, lwork = -1, info = 0;
            lk_complex16 query{0.0, 0.0};
            zgees("V", sortc, select, &N, t, &LD, &sdim, w, vs, &LD, &query, &lwork, rwork, bwork, &info);
            lk_complex16* work = nullptr;
            if (info == 0) {
                work = lapWorkArea<lk_complex16>(query.re, 0, &lwork, n);
                if (work) zgees("V", sortc, select, &N, t, &LD, &sdim, w, vs, &LD, work, &lwork, rwork, bwork, &info);
            }
            if (work || info != 0) *ended = int32_t(info);
            std::free(work);
        });
        // rc tells only whether the run completed; zgees's own info arrives through status. A
        // completed run therefore copies t back even when info is nonzero.
        if (rc) status = rc == LU_STOPPED ? SCHUR_STOPPED : SCHUR_NOMEM;
        else std::memcpy(a, t, nn * sizeof(lk_complex16));
    }
    std::free(bwork);
    std::free(rwork);
    std::free(w);
    std::free(t);
    if (status != 0) {
        std::free(vs);
        return status;
    }
    *z = vs;
    return 0;
}
