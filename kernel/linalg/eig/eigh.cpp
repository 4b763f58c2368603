// eigh and eighv: eigenvalues (ascending) and orthonormal eigenvectors of real symmetric and complex
// Hermitian matrices and of the planes of N-dimensional arrays. Only the lower triangle is read.
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "linalg/eig/eighandlers.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/laconv.h"
#include "linalg/solve/lsargs.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/eispack.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"
#include "state/workspace.h"

namespace {

constexpr uint64_t EIGH_VALUES_KERNEL_MAX = 184900; // eigh: elements up to which the own kernels run (n <= 430)
constexpr uint64_t EIGH_VECTORS_KERNEL_MAX = 44100; // eighv: the same (n <= 210)
constexpr double EIGH_ABSTOL = 1e-15;               // dsyevr's absolute tolerance

// The value's lower triangle, row i columns 1..i, is the upper triangle of LAPACK's column view of the
// row-order block: UPLO 'U' reads the same triangle as the own kernels on every size.
constexpr const char* EIGH_UPLO = "U";

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

struct TridiagWork {
    std::vector<double> e, e2, tau;
    bool reserve(int64_t n) {
        try {
            e.resize(size_t(n));
            e2.resize(size_t(n));
            tau.resize(size_t(2 * n));
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};

// One real plane a (n x n, destroyed): eigenvalues into d, and with z the eigenvectors into its columns.
int64_t realPlaneKernel(double* a, int64_t n, double* d, double* z, TridiagWork& w) {
    int64_t ierr = 0;
    if (!z) {
        eispTred1(n, n, a, d, w.e.data(), w.e2.data());
        eispTqlrat(n, d, w.e2.data(), &ierr);
    } else {
        eispTred2(n, n, a, d, w.e.data(), z);
        eispTql2(n, n, d, w.e.data(), z, &ierr);
    }
    return ierr;
}

// The same on a matrix scaled into the kernels' safe range; the eigenvalues scaled back.
int64_t realPlane(double* a, int64_t n, double* d, double* z, TridiagWork& w) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const int e = eigSafeScale(a, nn);
    eigScaleBy(a, nn, e);
    const int64_t ierr = realPlaneKernel(a, n, d, z, w);
    eigScaleBy(d, uint64_t(n), -e);
    return ierr;
}

// One Hermitian plane (ar, ai destroyed); with zr the complex eigenvectors into zr and zi.
int64_t complexPlaneKernel(double* ar, double* ai, int64_t n, double* d, double* zr, double* zi, TridiagWork& w) {
    int64_t ierr = 0;
    eispHtridi(n, n, ar, ai, d, w.e.data(), w.e2.data(), w.tau.data());
    if (!zr) {
        eispTqlrat(n, d, w.e2.data(), &ierr);
        return ierr;
    }
    matSetIdentity(zr, n);
    eispTql2(n, n, d, w.e.data(), zr, &ierr);
    if (ierr == 0) eispHtribk(n, n, ar, ai, w.tau.data(), n, zr, zi);
    return ierr;
}

int64_t complexPlane(double* ar, double* ai, int64_t n, double* d, double* zr, double* zi, TridiagWork& w) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const int e = eigSafeScale(ar, nn, ai);
    eigScaleBy(ar, nn, e);
    eigScaleBy(ai, nn, e);
    const int64_t ierr = complexPlaneKernel(ar, ai, n, d, zr, zi, w);
    eigScaleBy(d, uint64_t(n), -e);
    return ierr;
}

// Matrices by the own kernels, real or complex.
int32_t eighEispack(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x,
                    bool vectors) {
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const bool complex = valIsComplex(x);
    if (int32_t err = laOwnData(ws, x)) return fail(ws, stack, freed, top, err);
    TridiagWork work;
    double* d = eigZeroBlock(uint64_t(n));
    double* z = vectors ? eigZeroBlock(complex ? 2 * nn : nn) : nullptr;
    if (!d || (vectors && !z) || !work.reserve(n)) {
        std::free(d);
        std::free(z);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    auto* a = static_cast<double*>(x->data);
    const int64_t status =
        complex ? complexPlane(a, a + nn, n, d, z, z ? z + nn : nullptr, work) : realPlane(a, n, d, z, work);
    if (eigStopped(status)) {
        std::free(d);
        std::free(z);
        return fail(ws, stack, freed, top, ERR_USER_INTERRUPT);
    }
    if (status && !eigReportNoConvergence(ws, st, eigStatusError(status), int32_t(status), d)) {
        std::free(d);
        std::free(z);
        return fail(ws, stack, freed, top, 0);
    }
    lsStoreMatrix(ws, x, d, n, 1, false);
    if (!vectors) return top;
    eigSetMatrix(stack + top + 1, z, n, n, complex);
    return top + 1;
}

// Real matrices above the thresholds by dsyevr's steps in panels, values alone or with vectors.
int32_t eighDsyevr(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x, bool vectors) {
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    if (int32_t err = laOwnData(ws, x)) return fail(ws, stack, freed, top, err);
    double* w = eigZeroBlock(uint64_t(n));
    double* z = vectors ? static_cast<double*>(std::calloc(nn, sizeof(double))) : nullptr;
    auto* isuppz = vectors ? static_cast<lk_int*>(std::malloc(size_t(2 * n) * sizeof(lk_int))) : nullptr;
    if (!w || (vectors && (!z || !isuppz))) {
        std::free(w);
        std::free(z);
        std::free(isuppz);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    auto* a = static_cast<double*>(x->data);
    lk_int info = 0;
    // From order 400 the steps run on a thread of their own holding x's block, w, z and isuppz
    // (nothing copied).
    DetachedCall call(detachedPays(n, n, n));
    call.adopt(&x->data);
    call.adopt(&w);
    call.adopt(&z);
    call.adopt(&isuppz);
    lk_int* result = call.copy(&info, 1);
    const int32_t rc = call.runSteps([=] { return panelSymmetricEigen(n, a, n, EIGH_ABSTOL, w, z, n, isuppz, result); });
    if (!x->data) valSetMissing(x); // the stopped job holds the block
    std::free(isuppz);
    if (rc != 0 || info != 0) {
        std::free(w);
        std::free(z);
        if (rc != 0) return fail(ws, stack, freed, top, rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM);
        if (vectors) return fail(ws, stack, freed, top, info > 0 ? ERR_FAILURE_CONVERGE : ERR_INTERNAL_CALL_SUPPORT);
        reportErrorf(ws, "Send to %s (dsyevr, N, A, %s, %" PRId64 ", %" PRId64 ", %g, %" PRId64 ")\n",
                     LA_SUPPORT_ADDRESS, EIGH_UPLO, lk_int(n), lk_int(n), EIGH_ABSTOL, info);
        return fail(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    }
    if (vectors) matTransposeCopy(z, uint64_t(n), uint64_t(n), a); // column j of the row-order block: vector j
    std::free(z);
    if (!vectors) {
        lsStoreMatrix(ws, x, w, n, 1, false);
        return top;
    }
    // The argument's block becomes the vectors; the cell itself takes the values.
    valSetMatrix(stack + top + 1, a, n, n);
    x->data = nullptr;
    valSetMatrix(x, w, n, 1);
    return top + 1;
}

// Every plane of an N-dimensional array by the own kernels.
int32_t eighArrayPlanes(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                        bool vectors) {
    TridiagWork work;
    const auto reserve = [&](int64_t n, bool) { return work.reserve(n); };
    const auto solve = [&](int64_t n, int64_t k, double* re, double* im, const EigPlaneResults& out) {
        const int64_t nn = n * n;
        double* d = out.valuesRe() + k * n;
        double* zr = vectors ? out.vectorsRe() + k * nn : nullptr;
        if (!im) return realPlane(re, n, d, zr, work);
        return complexPlane(re, im, n, d, zr, vectors ? out.vectorsIm() + k * nn : nullptr, work);
    };
    return eigEachPlane(ws, st, stack, freed, top, vectors, EigPlaneKind{false, false}, reserve, solve);
}

int32_t eighRun(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                int32_t top, bool vectors) {
    EigOperand kind;
    if (int32_t err = eigOperand(ws, frame, stack, top, true, &kind)) return fail(ws, stack, freed, top, err);
    if (vectors && top + 1 >= ws->stackSize) return fail(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* x = stack + top;
    if (kind == EigOperand::Array) return eighArrayPlanes(ws, st, stack, freed, top, vectors);
    if (eigHasNonFinite(x)) return eigRefuseNonFinite(ws, st, stack, freed, top, vectors);
    const uint64_t elements = uint64_t(x->rows) * uint64_t(x->cols);
    const uint64_t kernelMax = vectors ? EIGH_VECTORS_KERNEL_MAX : EIGH_VALUES_KERNEL_MAX;
    if (valIsComplex(x) || elements <= kernelMax) return eighEispack(ws, st, stack, freed, top, x, vectors);
    return eighDsyevr(ws, stack, freed, top, x, vectors);
}

} // namespace

MAT_BUILTIN(intr_eigh) { return eighRun(ws, st, stack, freed, frame, top, false); }
MAT_BUILTIN(intr_eighv) { return eighRun(ws, st, stack, freed, frame, top, true); }
