// eig and eigv: eigenvalues and right eigenvectors of general real and complex square matrices and of
// the planes of N-dimensional arrays. Real eigenvalues alone come from dgeev, the rest from the own kernels.
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "state/interrupts.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "linalg/eig/eighandlers.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/laconv.h"
#include "linalg/solve/lsargs.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/eispack.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/paneleig.h"
#include "numeric/dense/reallu.h"
#include "state/workspace.h"

namespace {

constexpr int64_t EIG_DGEEV_FALLBACK_WORK = 4; // work doubles per row when the queried size cannot be had

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// Work arrays of one real or complex plane: scale factors, and elimination indices or Householder factors.
struct PlaneWork {
    std::vector<double> scale, ortr, orti;
    std::vector<int64_t> pivot;
    bool reserve(int64_t n, bool complex) {
        try {
            scale.resize(size_t(n));
            if (complex) {
                ortr.resize(size_t(n));
                orti.resize(size_t(n));
            } else {
                pivot.resize(size_t(n));
            }
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};

// Status of one plane: 0, -1 (balancing met a NaN or an infinity; eigenvalues zeroed) or the QR step's
// ierr. The real plane a (n x n) is destroyed; with zr, zr and zi (n x n each) receive the complex
// eigenvectors and zi may be a itself.
int64_t realPlaneKernel(double* a, int64_t n, double* wr, double* wi, double* zr, double* zi, PlaneWork& w) {
    int64_t low = 0, igh = 0, ierr = 0;
    if (eispBalanc(n, n, a, &low, &igh, w.scale.data())) {
        std::memset(wr, 0, sizeof(double) * size_t(n));
        std::memset(wi, 0, sizeof(double) * size_t(n));
        return -1;
    }
    eispElmhes(n, n, low, igh, a, w.pivot.data());
    if (engStopPoll()) return EISP_STOPPED;
    if (!zr) {
        eispHqr(n, n, low, igh, a, wr, wi, &ierr);
        return ierr;
    }
    eispEltran(n, n, low, igh, a, w.pivot.data(), zr);
    eispHqr2(n, n, low, igh, a, wr, wi, zr, &ierr);
    if (ierr == 0) {
        eispBalbak(n, n, low, igh, w.scale.data(), n, zr);
        eispRealToComplexVectors(wi, zr, zi, n);
    }
    return ierr;
}

// The same for a complex plane (ar, ai destroyed); zr null for eigenvalues alone.
int64_t complexPlaneKernel(double* ar, double* ai, int64_t n, double* wr, double* wi, double* zr, double* zi,
                           PlaneWork& w) {
    int64_t low = 0, igh = 0, ierr = 0;
    if (eispCbal(n, n, ar, ai, &low, &igh, w.scale.data())) {
        std::memset(wr, 0, sizeof(double) * size_t(n));
        std::memset(wi, 0, sizeof(double) * size_t(n));
        return -1;
    }
    eispCorth(n, n, low, igh, ar, ai, w.ortr.data(), w.orti.data());
    if (!zr) {
        eispComqr(n, n, low, igh, ar, ai, wr, wi, &ierr);
        return ierr;
    }
    eispComqr2(n, n, low, igh, w.ortr.data(), w.orti.data(), ar, ai, wr, wi, zr, zi, &ierr);
    if (ierr == 0) eispCbabk2(n, n, low, igh, w.scale.data(), n, zr, zi);
    return ierr;
}

// The planes on matrices scaled into the kernels' safe range; the eigenvalues scaled back.
int64_t realPlane(double* a, int64_t n, double* wr, double* wi, double* zr, double* zi, PlaneWork& w) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const int e = eigSafeScale(a, nn);
    eigScaleBy(a, nn, e);
    const int64_t ierr = realPlaneKernel(a, n, wr, wi, zr, zi, w);
    eigScaleBy(wr, uint64_t(n), -e);
    eigScaleBy(wi, uint64_t(n), -e);
    return ierr;
}

int64_t complexPlane(double* ar, double* ai, int64_t n, double* wr, double* wi, double* zr, double* zi, PlaneWork& w) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const int e = eigSafeScale(ar, nn, ai);
    eigScaleBy(ar, nn, e);
    eigScaleBy(ai, nn, e);
    const int64_t ierr = complexPlaneKernel(ar, ai, n, wr, wi, zr, zi, w);
    eigScaleBy(wr, uint64_t(n), -e);
    eigScaleBy(wi, uint64_t(n), -e);
    return ierr;
}

// Eigenvalues of a real matrix by dgeev.
int32_t eigDgeev(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x) {
    const int64_t n = x->rows;
    double* w = eigZeroBlock(2 * uint64_t(n));
    auto* a = static_cast<double*>(std::malloc(lsBytes(uint64_t(n) * uint64_t(n))));
    if (!w || !a) {
        std::free(w);
        std::free(a);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    matTransposeCopy(x->data, uint64_t(n), uint64_t(n), a);
    double *wr = w, *wi = w + n;
    const lk_int N = n, LDA = n > 0 ? n : 1, LDVL = 1, LDVR = LDA;
    double vl = 0.0, vr = 0.0, query = 0.0;
    lk_int lwork = -1, info = 0;
    double* work = nullptr;
    if (panelEigenPays(n)) {
        // From order 400 the steps run on a thread of their own holding a and w (nothing copied).
        DetachedCall call(detachedPays(n, n, n));
        call.adopt(&a);
        call.adopt(&w);
        lk_int* result = call.copy(&info, 1);
        double* A = a;
        const int32_t rc = call.runSteps([=] { return panelEigenvalues(N, A, LDA, wr, wi, result); });
        if (rc != 0) {
            std::free(w);
            std::free(a);
            return fail(ws, stack, freed, top, rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM);
        }
    } else {
        dgeev("N", "N", &N, a, &LDA, wr, wi, &vl, &LDVL, &vr, &LDVR, &query, &lwork, &info);
    }
    if (info == 0 && !panelEigenPays(n)) {
        lwork = laWorkSize(query, 1);
        work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
        if (!work) {
            lwork = EIG_DGEEV_FALLBACK_WORK * (n > 0 ? n : 1);
            work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
        }
        if (!work) {
            std::free(w);
            std::free(a);
            return fail(ws, stack, freed, top, ERR_NOMEM);
        }
        dgeev("N", "N", &N, a, &LDA, wr, wi, &vl, &LDVL, &vr, &LDVR, work, &lwork, &info);
    }
    std::free(a);
    std::free(work);
    if (info < 0) {
        std::free(w);
        reportErrorf(ws,
                     "Send to %s (dgeev, N, N, %" PRId64 ", %" PRId64 ", %f, %" PRId64 ", %f, %" PRId64 ", %f, %" PRId64
                     ", %" PRId64 ")\n",
                     LA_SUPPORT_ADDRESS, N, LDA, vl, LDVL, vr, LDVR, query, lwork, info);
        return fail(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    }
    // Not all eigenvalues converged: reported as the own kernels report it, never returned as a success.
    if (info > 0 && !eigReportNoConvergence(ws, st, ERR_NOT_ALL_EIGENVALUES_CAN, int32_t(info), wr)) {
        std::free(w);
        return fail(ws, stack, freed, top, 0);
    }
    lsStoreMatrix(ws, x, w, n, 1, true);
    return top;
}

// eigv of a real matrix by the own kernels.
int32_t eigEispackReal(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                       ValueCell* x) {
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    PlaneWork work;
    double* w = eigZeroBlock(2 * uint64_t(n));
    double* z = eigZeroBlock(2 * nn);
    if (!w || !z || !work.reserve(n, false)) {
        std::free(w);
        std::free(z);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    std::memcpy(z + nn, x->data, sizeof(double) * nn);
    const int64_t status = realPlane(z + nn, n, w, w + n, z, z + nn, work);
    if (eigStopped(status)) {
        std::free(w);
        std::free(z);
        return fail(ws, stack, freed, top, ERR_USER_INTERRUPT);
    }
    if (status && !eigReportNoConvergence(ws, st, eigStatusError(status), int32_t(status), w)) {
        std::free(w);
        std::free(z);
        return fail(ws, stack, freed, top, 0);
    }
    lsStoreMatrix(ws, x, w, n, 1, true);
    eigSetMatrix(stack + top + 1, z, n, n, true);
    return top + 1;
}

// eig and eigv of a complex matrix by the own kernels.
int32_t eigEispackComplex(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                          ValueCell* x, bool vectors) {
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    if (int32_t err = laOwnData(ws, x)) return fail(ws, stack, freed, top, err);
    PlaneWork work;
    double* w = eigZeroBlock(2 * uint64_t(n));
    double* z = vectors ? eigZeroBlock(2 * nn) : nullptr;
    if (!w || (vectors && !z) || !work.reserve(n, true)) {
        std::free(w);
        std::free(z);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    auto* ar = static_cast<double*>(x->data);
    const int64_t status = complexPlane(ar, ar + nn, n, w, w + n, z, z ? z + nn : nullptr, work);
    if (eigStopped(status)) {
        std::free(w);
        std::free(z);
        return fail(ws, stack, freed, top, ERR_USER_INTERRUPT);
    }
    if (status && !eigReportNoConvergence(ws, st, eigStatusError(status), int32_t(status), w)) {
        std::free(w);
        std::free(z);
        return fail(ws, stack, freed, top, 0);
    }
    lsStoreMatrix(ws, x, w, n, 1, true);
    if (!vectors) return top;
    eigSetMatrix(stack + top + 1, z, n, n, true);
    return top + 1;
}

// eig and eigv of every plane of an N-dimensional array.
int32_t eigArrayPlanes(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                       bool vectors) {
    PlaneWork work;
    const auto reserve = [&](int64_t n, bool complex) { return work.reserve(n, complex); };
    const auto solve = [&](int64_t n, int64_t k, double* re, double* im, const EigPlaneResults& out) {
        const int64_t nn = n * n;
        double* wr = out.valuesRe() + k * n;
        double* wi = out.valuesIm() + k * n;
        double* zr = vectors ? out.vectorsRe() + k * nn : nullptr;
        double* zi = vectors ? out.vectorsIm() + k * nn : nullptr;
        return im ? complexPlane(re, im, n, wr, wi, zr, zi, work) : realPlane(re, n, wr, wi, zr, zi, work);
    };
    return eigEachPlane(ws, st, stack, freed, top, vectors, EigPlaneKind{true, true}, reserve, solve);
}

int32_t eigRun(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
               bool vectors) {
    EigOperand kind;
    if (int32_t err = eigOperand(ws, frame, stack, top, true, &kind)) return fail(ws, stack, freed, top, err);
    if (vectors && top + 1 >= ws->stackSize) return fail(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* x = stack + top;
    if (kind == EigOperand::Array) return eigArrayPlanes(ws, st, stack, freed, top, vectors);
    if (eigHasNonFinite(x)) return eigRefuseNonFinite(ws, st, stack, freed, top, vectors);
    if (valIsComplex(x)) return eigEispackComplex(ws, st, stack, freed, top, x, vectors);
    return vectors ? eigEispackReal(ws, st, stack, freed, top, x) : eigDgeev(ws, st, stack, freed, top, x);
}

} // namespace

MAT_BUILTIN(intr_eig) { return eigRun(ws, st, stack, freed, frame, top, false); }
MAT_BUILTIN(intr_eigv) { return eigRun(ws, st, stack, freed, frame, top, true); }
