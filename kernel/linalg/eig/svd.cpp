// svds, svdusv and svdcusv: singular values and vectors of real and complex matrices and of the planes
// of N-dimensional arrays (dsvdc, adsvdc), and the dgesvd wrapper. Real data goes to LAPACK, complex
// data and the singular values of one-plane real arrays to the own kernels.
#include <bit>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "state/interrupts.h"
#include "core/callsupport.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "linalg/eig/eighandlers.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/laconv.h"
#include "linalg/solve/lsargs.h"
#include "linalg/eig/svdwrap.h"
#include "linalgkit/linalgkit.h"
#include "values/ndlayout.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/reallu.h"
#include "numeric/dense/svdkernel.h"
#include "state/workspace.h"

namespace {

// Job codes: tens digit the left vectors (0 none, 1 all m, 2 the first min(m, n)), units digit the right ones.
constexpr int32_t SVD_JOB_VALUES = 0;
constexpr int32_t SVD_JOB_FULL = 11;
constexpr int32_t SVD_JOB_COMPACT = 21;
constexpr int64_t SVD_SDD_IWORK = 8;               // integers of dgesdd's IWORK per min(m, n)
constexpr int32_t SVD_INTERNAL_BAD_JOB = 909;      // internal error of a job code outside the three

// Which rules a plane follows: a matrix, a plane of an array of one or two dimensions, or of more.
enum class SvdKind { Matrix, SmallArray, Array };

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

bool nonFinite(double v) { return ((std::bit_cast<uint64_t>(v) >> 48) & 0x7ff0) == 0x7ff0; }

// Shape of one plane and its results.
struct SvdShape {
    int64_t m, n, k;
    int32_t job;
    int64_t uCols() const { return job == SVD_JOB_COMPACT ? k : m; }
    int64_t sRows() const { return job == SVD_JOB_COMPACT ? k : m; }
};

// Where one plane's results go: s (k values) for job 0; U, S (zeroed) and V otherwise, imaginary
// parts for complex planes.
struct SvdOut {
    double* s = nullptr;
    double* ure = nullptr;
    double* uim = nullptr;
    double* S = nullptr;
    double* vre = nullptr;
    double* vim = nullptr;
};

// Outcome of one plane: err 0, ERR_NOMEM or ERR_INTERNAL_CALL_SUPPORT (diagnostic written); bad when
// the values did not converge (or, where the rules test it, the first one is not finite).
struct SvdResult {
    int32_t err = 0;
    lk_int info = 0;
    bool bad = false;
};

void diagnostic(Workspace* ws, SvdKind kind, const SvdShape& sh, lk_int info) {
    const char* who = kind == SvdKind::Matrix ? "dsvdc" : "adsvdc";
    if (sh.job == SVD_JOB_VALUES)
        reportErrorf(ws, "Input %" PRId64 " to internal '%s' case 0R is invalid, %" PRId64 " : %" PRId64 " : %" PRId64 "\n",
                     -info, who, sh.m, sh.n, info);
    else
        reportErrorf(ws,
                     "Input %" PRId64 " to internal '%s' case %dR is invalid, %" PRId64 " : %" PRId64 " : %" PRId64
                     " : %" PRId64 " : %" PRId64 "\n",
                     -info, who, int(sh.job), sh.m, sh.n, sh.m, sh.n, info);
}

void fillDiagonal(double* S, const double* s, const SvdShape& sh) {
    for (int64_t i = 0; i < sh.k; ++i) S[i * sh.n + i] = s[i];
}

// One real plane (row order m x n, read only).
SvdResult realPlane(Workspace* ws, const double* x, const SvdShape& sh, SvdKind kind, const SvdOut& out) {
    SvdResult r;
    const int64_t m = sh.m, n = sh.n, k = sh.k;
    std::vector<double> a, s, e, work;
    std::vector<lk_int> iwork;
    try {
        a.resize(size_t(m * n));
        s.resize(size_t(k + 1));
        iwork.resize(size_t(SVD_SDD_IWORK * k));
        if (kind == SvdKind::SmallArray && sh.job == SVD_JOB_VALUES) {
            e.resize(size_t(n));
            work.resize(size_t(m));
        }
    } catch (const std::bad_alloc&) {
        r.err = ERR_NOMEM;
        return r;
    }
    matTransposeCopy(x, uint64_t(m), uint64_t(n), a.data()); // column order, LDA = m
    if (kind == SvdKind::SmallArray && sh.job == SVD_JOB_VALUES) {
        int64_t info = 0;
        const int scale = eigSafeScale(a.data(), uint64_t(m * n)); // values of the scaled plane, scaled back
        eigScaleBy(a.data(), uint64_t(m * n), scale);
        linpackSvdReal(a.data(), m, m, n, s.data(), e.data(), nullptr, 1, nullptr, 1, work.data(), 0, &info);
        if (engStopPoll()) {
            r.err = ERR_USER_INTERRUPT;
            return r;
        }
        eigScaleBy(s.data(), uint64_t(k), -scale);
        std::memcpy(out.s, s.data(), sizeof(double) * size_t(k));
        r.info = info;
        r.bad = info != 0;
        return r;
    }
    // This LAPACK refuses a NaN or an infinity as an illegal argument: such a plane's values are NaN
    // and it counts as not converged (INFO 0), as the routines that compute with it report it.
    for (int64_t i = 0; i < m * n; ++i)
        if (nonFinite(a[size_t(i)])) {
            for (int64_t j = 0; j < k; ++j) s[size_t(j)] = std::numeric_limits<double>::quiet_NaN();
            if (sh.job == SVD_JOB_VALUES) {
                std::memcpy(out.s, s.data(), sizeof(double) * size_t(k));
            } else {
                fillDiagonal(out.S, s.data(), sh);
            }
            r.bad = true;
            return r;
        }
    // From order 400 the SVD's steps run on a thread of their own (detachedcall.h) holding a, s and
    // iwork, with its own copies of the blocks of U and V (as much memory again as they take).
    DetachedCall call(detachedPays(m, n, k));
    double *A = a.data(), *S = s.data();
    lk_int* iw = iwork.data();
    call.adopt(&a);
    call.adopt(&s);
    call.adopt(&iwork);
    const int32_t job = sh.job;
    double* U = job == SVD_JOB_FULL ? call.copy(out.ure, size_t(m * m)) : nullptr;
    double* V = job == SVD_JOB_VALUES ? nullptr : call.copy(out.vre, size_t(n * n));
    lk_int* info = call.copy(&r.info, 1);
    const int32_t rc = call.runSteps([=] {
        if (job == SVD_JOB_VALUES) return svdDgesdd("N", A, m, n, S, nullptr, m, nullptr, n, iw, info);
        if (job == SVD_JOB_FULL) return svdDgesdd("A", A, m, n, S, U, m, V, n, iw, info);
        return svdDgesvd("O", "A", A, m, n, S, nullptr, m, V, n, info);
    });
    r.err = rc == LU_STOPPED ? ERR_USER_INTERRUPT : rc == LU_NO_MEMORY ? ERR_NOMEM : rc;
    if (r.err) return r;
    if (r.info < 0 && kind != SvdKind::SmallArray) {
        diagnostic(ws, kind, sh, r.info);
        r.err = ERR_INTERNAL_CALL_SUPPORT;
        return r;
    }
    r.bad = r.info != 0 || (kind != SvdKind::SmallArray && nonFinite(s[0]));
    if (sh.job == SVD_JOB_VALUES) {
        std::memcpy(out.s, s.data(), sizeof(double) * size_t(k));
        return r;
    }
    if (sh.job == SVD_JOB_FULL)
        matTransposeSquareInPlace(out.ure, m); // VT in column order read in row order is V
    else
        matTransposeCopy(a.data(), uint64_t(k), uint64_t(m), out.ure); // the first k columns of U
    fillDiagonal(out.S, s.data(), sh);
    return r;
}

// One complex plane (row order, two blocks of m x n, read only).
SvdResult complexPlane(const double* xr, const double* xi, const SvdShape& sh, const SvdOut& out) {
    SvdResult r;
    const int64_t m = sh.m, n = sh.n, k = sh.k, ns = m + 1 < n ? m + 1 : n;
    const int64_t uWords = sh.job == SVD_JOB_VALUES ? 0 : m * sh.uCols();
    std::vector<double> a, s, e, work, u, v;
    try {
        a.resize(size_t(2 * m * n));
        s.resize(size_t(2 * ns));
        e.resize(size_t(2 * n));
        work.resize(size_t(2 * m));
        u.resize(size_t(2 * uWords));
        if (sh.job != SVD_JOB_VALUES) v.resize(size_t(2 * n * n));
    } catch (const std::bad_alloc&) {
        r.err = ERR_NOMEM;
        return r;
    }
    std::memcpy(a.data(), xr, sizeof(double) * size_t(m * n));
    std::memcpy(a.data() + m * n, xi, sizeof(double) * size_t(m * n));
    int64_t info = 0;
    const int scale = eigSafeScale(a.data(), uint64_t(2 * m * n)); // values of the scaled plane, scaled back
    eigScaleBy(a.data(), uint64_t(2 * m * n), scale);
    linpackSvdComplex(a.data(), m, n, s.data(), e.data(), uWords ? u.data() : nullptr, v.empty() ? nullptr : v.data(),
                      work.data(), sh.job, &info);
    if (engStopPoll()) {
        r.err = ERR_USER_INTERRUPT;
        return r;
    }
    eigScaleBy(s.data(), uint64_t(2 * ns), -scale);
    r.info = info;
    r.bad = info != 0;
    if (sh.job == SVD_JOB_VALUES) {
        std::memcpy(out.s, s.data(), sizeof(double) * size_t(k));
        return r;
    }
    std::memcpy(out.ure, u.data(), sizeof(double) * size_t(uWords));
    std::memcpy(out.uim, u.data() + uWords, sizeof(double) * size_t(uWords));
    std::memcpy(out.vre, v.data(), sizeof(double) * size_t(n * n));
    std::memcpy(out.vim, v.data() + n * n, sizeof(double) * size_t(n * n));
    fillDiagonal(out.S, s.data(), sh);
    return r;
}

// A plane that did not converge: false when the built-in fails (reported), true when trap put the
// code into the plane's s(1), or into S(1,1) when INFO is nonzero.
bool planeFailure(Workspace* ws, ExecState* st, const SvdShape& sh, const SvdResult& r, const SvdOut& out) {
    double scratch = 0.0;
    double* target = sh.job == SVD_JOB_VALUES ? out.s : (r.info != 0 ? out.S : &scratch);
    return eigReportNoConvergence(ws, st, ERR_NOT_ALL_SINGULAR_VALUES, int32_t(r.info), target) != 0;
}

int32_t dsvdc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x,
              int32_t job) {
    const int64_t m = x->rows, n = x->cols;
    const SvdShape sh{m, n, m < n ? m : n, job};
    const bool complex = valIsComplex(x);
    const uint64_t mn = uint64_t(m) * uint64_t(n);
    const auto* xr = static_cast<const double*>(x->data);
    SvdOut out;
    if (job == SVD_JOB_VALUES) {
        out.s = eigZeroBlock(uint64_t(sh.k));
        if (!out.s) return fail(ws, stack, freed, top, ERR_NOMEM);
    } else {
        const uint64_t uw = uint64_t(m) * uint64_t(sh.uCols()), vw = uint64_t(n) * uint64_t(n);
        double* U = eigZeroBlock(complex ? 2 * uw : uw);
        double* V = eigZeroBlock(complex ? 2 * vw : vw);
        out.S = eigZeroBlock(uint64_t(sh.sRows()) * uint64_t(n));
        if (!U || !V || !out.S) {
            std::free(U);
            std::free(V);
            std::free(out.S);
            return fail(ws, stack, freed, top, ERR_NOMEM);
        }
        out.ure = U;
        out.vre = V;
        if (complex) out.uim = U + uw, out.vim = V + vw;
    }
    const SvdResult r = complex ? complexPlane(xr, xr + mn, sh, out) : realPlane(ws, xr, sh, SvdKind::Matrix, out);
    if (r.err || (r.bad && !planeFailure(ws, st, sh, r, out))) {
        std::free(out.s);
        std::free(out.ure);
        std::free(out.S);
        std::free(out.vre);
        return fail(ws, stack, freed, top, r.err);
    }
    if (job == SVD_JOB_VALUES) {
        lsStoreMatrix(ws, x, out.s, sh.k, 1, false);
        return top;
    }
    lsStoreMatrix(ws, x, out.ure, m, sh.uCols(), complex);
    valSetMatrix(stack + top + 1, out.S, sh.sRows(), n);
    eigSetMatrix(stack + top + 2, out.vre, n, n, complex);
    return top + 2;
}

int32_t adsvdc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x,
               int32_t job) {
    NdView view;
    if (int32_t err = ndViewOf(x, &view, NdMatrixView::Always2d)) return fail(ws, stack, freed, top, err);
    const int64_t dims = view.n;
    const int64_t n = view.order(dims - 1), m = dims >= 2 ? view.order(dims - 2) : 1;
    const SvdShape sh{m, n, m < n ? m : n, job};
    const SvdKind kind = dims <= 2 ? SvdKind::SmallArray : SvdKind::Array;
    const bool complex = view.complex;
    int64_t planes = 1;
    for (int64_t i = 0; i + 2 < dims; ++i) planes *= view.order(i);
    const uint64_t mn = uint64_t(m) * uint64_t(n);
    const uint64_t P = uint64_t(planes);
    // Orders of a result: the leading orders, then its plane's two (one for a one-dimensional argument).
    std::vector<double> lead(view.orders, view.orders + (dims >= 2 ? dims - 2 : 0));
    auto orders = [&](int64_t r, int64_t c, std::vector<double>* o) {
        *o = lead;
        if (dims == 1) {
            o->push_back(double(r == 1 ? c : r));
            if (r > 1) o->push_back(double(c));
        } else {
            o->push_back(double(r));
            o->push_back(double(c));
        }
    };
    std::vector<double> oU, oS, oV, os;
    double *U = nullptr, *S = nullptr, *V = nullptr, *s = nullptr;
    uint64_t uw = 0, sw = 0, vw = 0;
    try {
        if (job == SVD_JOB_VALUES) {
            orders(sh.k, 1, &os);
            if (dims == 1) os.assign(1, 1.0);
            s = ndAllocBlock(os.data(), int64_t(os.size()), P * uint64_t(sh.k), false);
        } else {
            uw = uint64_t(m) * uint64_t(sh.uCols());
            sw = uint64_t(sh.sRows()) * uint64_t(n);
            vw = uint64_t(n) * uint64_t(n);
            orders(m, sh.uCols(), &oU);
            orders(sh.sRows(), n, &oS);
            orders(n, n, &oV);
            if (dims == 1) { // U of order 1, S of order L, V of orders L, L (or 1)
                oU.assign(1, 1.0);
                oS.assign(1, double(n));
                if (n == 1) oV.assign(1, 1.0); else oV.assign({double(n), double(n)});
            }
            U = ndAllocBlock(oU.data(), int64_t(oU.size()), P * uw, complex);
            S = ndAllocBlock(oS.data(), int64_t(oS.size()), P * sw, false);
            V = ndAllocBlock(oV.data(), int64_t(oV.size()), P * vw, complex);
        }
    } catch (const std::bad_alloc&) {
    }
    if (job == SVD_JOB_VALUES ? !s : (!U || !S || !V)) {
        std::free(U);
        std::free(S);
        std::free(V);
        std::free(s);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    double* ure = U ? U + oU.size() : nullptr;
    double* Sd = S ? S + oS.size() : nullptr;
    double* vre = V ? V + oV.size() : nullptr;
    double* sd = s ? s + os.size() : nullptr;
    for (uint64_t p = 0; p < P; ++p) {
        SvdOut out;
        if (job == SVD_JOB_VALUES) {
            out.s = sd + p * uint64_t(sh.k);
        } else {
            out.ure = ure + p * uw;
            out.S = Sd + p * sw;
            out.vre = vre + p * vw;
            if (complex) out.uim = ure + P * uw + p * uw, out.vim = vre + P * vw + p * vw;
        }
        const double* xr = view.elems + p * mn;
        const SvdResult r = complex ? complexPlane(xr, view.elems + view.count + p * mn, sh, out)
                                    : realPlane(ws, xr, sh, kind, out);
        if (r.err || (r.bad && !planeFailure(ws, st, sh, r, out))) {
            std::free(U);
            std::free(S);
            std::free(V);
            std::free(s);
            return fail(ws, stack, freed, top, r.err);
        }
    }
    valReleaseAny(ws, x);
    if (job == SVD_JOB_VALUES) {
        ndSetArray(x, s, int64_t(os.size()), P * uint64_t(sh.k), false);
        return top;
    }
    ndSetArray(x, U, int64_t(oU.size()), P * uw, complex);
    ndSetArray(stack + top + 1, S, int64_t(oS.size()), P * sw, false);
    ndSetArray(stack + top + 2, V, int64_t(oV.size()), P * vw, complex);
    return top + 2;
}

int32_t svdRun(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
               int32_t job) {
    if (job != SVD_JOB_VALUES && job != SVD_JOB_FULL && job != SVD_JOB_COMPACT) {
        StackWhackError(ws, stack, freed, top, 0);
        vmInternalError(ws, SVD_INTERNAL_BAD_JOB);
        return -1;
    }
    EigOperand kind;
    if (int32_t err = eigOperand(ws, frame, stack, top, false, &kind)) return fail(ws, stack, freed, top, err);
    if (job != SVD_JOB_VALUES && top + 2 >= ws->stackSize) return fail(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* x = stack + top;
    if (kind == EigOperand::Array) return adsvdc(ws, st, stack, freed, top, x, job);
    return dsvdc(ws, st, stack, freed, top, x, job);
}

} // namespace

int32_t svdDgesvd(const char* jobu, const char* jobvt, double* a, int64_t m, int64_t n, double* s, double* u,
                  int64_t ldu, double* vt, int64_t ldvt, lk_int* info) {
    if (svdByPanels(m, n)) return svdPanelled(SvdDriver::QrIteration, *jobu, a, m, n, s, u, ldu, vt, ldvt, info);
    const lk_int M = m, N = n, LDA = m > 0 ? m : 1, LDU = ldu, LDVT = ldvt;
    lk_int lwork = -1;
    double size = 0.0;
    dgesvd(jobu, jobvt, &M, &N, a, &LDA, s, u, &LDU, vt, &LDVT, &size, &lwork, info);
    if (*info != 0) return 0;
    lwork = laWorkSize(size, 1);
    auto* work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
    if (!work) return ERR_NOMEM;
    dgesvd(jobu, jobvt, &M, &N, a, &LDA, s, u, &LDU, vt, &LDVT, work, &lwork, info);
    std::free(work);
    return 0;
}

MAT_BUILTIN(intr_svds) { return svdRun(ws, st, stack, freed, frame, top, SVD_JOB_VALUES); }
MAT_BUILTIN(intr_svdusv) { return svdRun(ws, st, stack, freed, frame, top, SVD_JOB_FULL); }
MAT_BUILTIN(intr_svdcusv) { return svdRun(ws, st, stack, freed, frame, top, SVD_JOB_COMPACT); }
