// hess: upper Hessenberg form H and orthogonal or unitary Z with x = Z H Z'. Small real matrices run
// on the own Householder kernels, larger and complex ones on dgehrd/dorghr and zgehrd/zunghr, large
// real ones by their polled steps.
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "values/dfmeta.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/laconv.h"
#include "linalg/eig/lapeighandlers.h"
#include "linalg/eig/lapeigsupport.h"
#include "linalg/solve/lsargs.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/eispack.h"
#include "numeric/dense/paneleig.h"
#include "numeric/dense/reallu.h"
#include "state/workspace.h"

namespace {

// The limit is inclusive: a real matrix of order 19 goes to hessOwn and one of order 20 to
// hessLapackReal. Complex matrices never reach this test.
constexpr int64_t HESS_OWN_KERNEL_MAX = 19; // largest real order reduced by the own kernels

// dgehrd and dorghr on the column-order copy of x; *h and *z receive row-order value blocks.
int32_t hessLapackReal(const ValueCell* x, double** h, double** z) {
    const int64_t n = x->rows;
    // LAPACK wants a leading dimension of at least 1 even for order 0, hence the lower bound on
    // LD.
    const lk_int N = n, ONE = 1, LD = n > 0 ? n : 1;
    double* a = lapColumnCopy(x);
    auto* tau = static_cast<double*>(std::calloc(size_t(n > 0 ? n : 1), sizeof(double)));
    double* work = nullptr;
    // The status starts as out of memory, so each path that drops through after a failed
    // allocation already carries the right error; only a finished run, a stop or a nonzero info
    // replaces it.
    int32_t status = ERR_NOMEM;
    lk_int info = 0, lwork = -1;
    double query = 0.0;
    if (a && tau && panelEigenPays(n)) {
        // From order 400 each of the two stepped jobs runs on a thread of its own holding a and tau
        // (nothing copied).
        const auto steps = [&](auto job) {
            // The inner lambda captures the two pointers by value under the same names, so the job
            // does not read the locals, which are null after a stop. The frees at the end then do
            // nothing.
            DetachedCall call(detachedPays(n, n, n));
            call.adopt(&a);
            call.adopt(&tau);
            return call.runSteps([job, a = a, tau = tau] { return job(a, tau); });
        };
        // H has to be copied out before the second job, because that job builds Z in a, over H and
        // the reflectors.
        int32_t rc = steps([=](double* a, double* tau) { return panelHessenberg(N, ONE, N, a, LD, tau); });
        if (rc == 0 && (*h = lapRowBlock(a, n, n)) == nullptr) rc = LU_NO_MEMORY;
        if (rc == 0) {
            // Only the copy is cleaned. The entries of a below the subdiagonal are the reflectors
            // that the next job still needs.
            lapZeroBelowSubdiagonal(*h, n);
            rc = steps([=](double* a, const double* tau) { return panelHessenbergQ(N, ONE, N, a, LD, tau); });
            if (rc == 0 && (*z = lapRowBlock(a, n, n)) == nullptr) rc = LU_NO_MEMORY;
            // *h is freed but not set to null, so the outputs may be used only when the status is
            // 0; intr_hess returns before it looks at them otherwise.
            if (rc != 0) std::free(*h);
        }
        status = rc == 0 ? 0 : rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM;
    } else if (a && tau) {
        // With lwork at -1 this is a size query: it puts the wanted work size in query and leaves
        // a as it is.
        dgehrd(&N, &ONE, &N, a, &LD, tau, &query, &lwork, &info);
        if (info == 0) {
            work = lapWorkArea<double>(query, 0, &lwork);
            if (work) dgehrd(&N, &ONE, &N, a, &LD, tau, work, &lwork, &info);
        }
        // A nonzero info is returned unchanged as the status. It is no error code of the table,
        // and intr_hess maps it to one.
        if (info != 0) status = int32_t(info);
        else if (work && (*h = lapRowBlock(a, n, n)) != nullptr) {
            lapZeroBelowSubdiagonal(*h, n);
            // The work area is freed and its pointer cleared before the second query. If that
            // query ended with a nonzero info, a stale pointer would be freed again at the end.
            // lwork goes back to -1 to ask for a size once more.
            std::free(work);
            work = nullptr;
            lwork = -1;
            dorghr(&N, &ONE, &N, a, &LD, tau, &query, &lwork, &info);
            if (info == 0) {
                work = lapWorkArea<double>(query, 0, &lwork);
                if (work) dorghr(&N, &ONE, &N, a, &LD, tau, work, &lwork, &info);
            }
            if (info != 0) status = int32_t(info);
            else if (work && (*z = lapRowBlock(a, n, n)) != nullptr) status = 0;
            if (status) std::free(*h);
        }
    }
    std::free(a);
    std::free(tau);
    std::free(work);
    return status;
}

// zgehrd or zunghr (unghr) on the n x n a with its reflectors' factors in tau: the workspace query,
// then the call; detached from order 400 on the adopted blocks (null after a stop). 0,
// ERR_USER_INTERRUPT, ERR_NOMEM or the routine's nonzero info.
int32_t hessComplexStep(bool unghr, int64_t n, lk_complex16*& a, lk_complex16*& tau) {
    int32_t status = ERR_NOMEM;
    DetachedCall call(detachedPays(n, n, n));
    call.adopt(&a);
    call.adopt(&tau);
    // The job writes its outcome through ended, into storage held by the call, and not into this
    // frame, which may be gone when a stopped job finishes. After a normal run the value is back
    // in status.
    int32_t* ended = call.copy(&status, 1);
    // Capturing by value copies the pointers behind the references a and tau, so the job keeps its
    // own even when the caller's are nulled.
    const int32_t rc = call.run([=] {
        const lk_int N = n, ONE = 1, LD = n > 0 ? n : 1;
        lk_int info = 0, lwork = -1;
        lk_complex16 query{0.0, 0.0};
        // Both calls share lwork and info by reference: the first runs with lwork at -1, the
        // second with the size that lapWorkArea has put there.
        const auto step = [&](lk_complex16* work) {
            if (unghr) zunghr(&N, &ONE, &N, a, &LD, tau, work, &lwork, &info);
            else zgehrd(&N, &ONE, &N, a, &LD, tau, work, &lwork, &info);
        };
        step(&query);
        lk_complex16* work = nullptr;
        if (info == 0) {
            work = lapWorkArea<lk_complex16>(query.re, 0, &lwork, n);
            if (work) step(work);
        }
        // When the query succeeds but no work area can be had, neither branch runs and ended keeps
        // ERR_NOMEM.
        if (info != 0) *ended = int32_t(info);
        else if (work) *ended = 0;
        std::free(work);
    });
    return rc ? lapDetachedError(rc) : status;
}

// Takes the same route as the real version: reduce, copy H out, then turn the reflectors left in a
// into Z. Both outputs are split blocks, all real parts first and all imaginary parts after them.
int32_t hessLapackComplex(const ValueCell* x, double** h, double** z) {
    const int64_t n = x->rows;
    lk_complex16* a = lapInterleavedCopy(x, 'T');
    lk_complex16* tau = lapComplexAlloc(n, n);
    int32_t status = ERR_NOMEM;
    if (a && tau) {
        status = hessComplexStep(false, n, a, tau);
        if (status == 0) {
            *h = lapSplitBlock(a, n, n, 'T');
            if (*h) {
                lapZeroBelowSubdiagonal(*h, n);
                // The imaginary half starts n * n doubles in, at element 400 for order 20, and
                // needs the same clearing as the real half.
                lapZeroBelowSubdiagonal(*h + n * n, n);
                status = hessComplexStep(true, n, a, tau);
                if (status == 0 && (*z = lapSplitBlock(a, n, n, 'T')) == nullptr) status = ERR_NOMEM;
                if (status) std::free(*h);
            } else {
                status = ERR_NOMEM;
            }
        }
    }
    // After a stop both pointers are null here, as the running job still owns the blocks.
    std::free(a);
    std::free(tau);
    return status;
}

// The own kernels on a real matrix.
int32_t hessOwn(const ValueCell* x, double** h, double** z) {
    const int64_t n = x->rows;
    *h = eigZeroBlock(uint64_t(n) * uint64_t(n));
    *z = eigZeroBlock(uint64_t(n) * uint64_t(n));
    auto* ort = static_cast<double*>(std::calloc(size_t(n > 0 ? n : 1), sizeof(double)));
    // The three allocations are tested together; free accepts null, so whichever succeeded are
    // released.
    if (!*h || !*z || !ort) {
        std::free(*h);
        std::free(*z);
        std::free(ort);
        return ERR_NOMEM;
    }
    // These kernels work on the row-order data directly, so no transposed copy is made on the way
    // in or out.
    std::memcpy(*h, x->data, sizeof(double) * size_t(n) * size_t(n));
    eispOrthes(n, n, 1, n, *h, ort);
    eispOrtran(n, n, 1, n, *h, ort, *z);
    // This must come last: eispOrthes leaves part of each reflector below the subdiagonal of *h,
    // and eispOrtran reads it there to build Z.
    lapZeroBelowSubdiagonal(*h, n);
    std::free(ort);
    return 0;
}

} // namespace

// Replaces the argument at top by H and puts Z in the cell above, so the returned top is one
// higher.
MAT_BUILTIN(intr_hess) {
    if (matCheckCount(frame, top, 1) || lapIsMarker(stack + top) || matIsReference(stack + top))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // The cell for Z is checked before any work is done, so a full stack costs no computation.
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* x = stack + top;
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    // Empty matrices are refused here, so the order is at least 1 in everything that follows.
    if (valType(x) == VT_MAT && valIsEmpty(x)) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (x->rows != x->cols) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_NOT_SQUARE);
    if (valIsDataframe(x)) dfDetachMetainfo(ws, x);
    // A complex matrix whose imaginary part can be dropped counts as real from here on, and may
    // then qualify for the small kernels.
    const bool complex = valIsComplex(x) && !matDropRelativeImag(st, x);
    double *h = nullptr, *z = nullptr;
    int32_t status;
    if (complex) status = hessLapackComplex(x, &h, &z);
    else if (x->rows <= HESS_OWN_KERNEL_MAX) status = hessOwn(x, &h, &z);
    else status = hessLapackReal(x, &h, &z);
    // Only the two known error codes pass through; any other status is a LAPACK info and becomes
    // the internal error.
    if (status)
        return StackWhackError(ws, stack, freed, top,
                               status == ERR_NOMEM || status == ERR_USER_INTERRUPT ? status : ERR_INTERNAL_CALL_SUPPORT);
    const int64_t n = x->rows;
    // The cell takes over the block h, so it must not be freed here afterwards.
    lsStoreMatrix(ws, x, h, n, n, complex);
    eigSetMatrix(stack + top + 1, z, n, n, complex);
    return top + 1;
}
