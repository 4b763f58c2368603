// Least squares: olsqr and olsqr2 by dgels's steps run in panels (QR of the regressors), svdsol
// through dgelss. The QR factors a column-order copy of x, so it is blocked and walks columns.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>


#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/mattranspose.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/dfmeta.h"
#include "linalg/laconv.h"
#include "linalg/solve/lsargs.h"
#include "linalg/solve/lshandlers.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/matblas.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "core/argmarker.h"

namespace {

constexpr double SVDSOL_RCOND = 2e-16;
// LAPACK's positions of A and B in dgels, reported for values it cannot use.
constexpr lk_int DGELS_BAD_A = -5;
constexpr lk_int DGELS_BAD_B = -7;

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// Elements between the stop polls of the copies and scans around the QR (milliseconds of work).
constexpr uint64_t LSQ_POLL_ELEMENTS = uint64_t(1) << 22;

// 1 when p holds a NaN, an infinity or a missing value, else 0; LU_STOPPED at a stop request.
int32_t scanNonFinite(const double* p, uint64_t n) {
    for (uint64_t i = 0; i < n; i += LSQ_POLL_ELEMENTS) {
        if (panelPollNow()) return LU_STOPPED;
        const uint64_t end = std::min(n, i + LSQ_POLL_ELEMENTS);
        for (uint64_t j = i; j < end; ++j)
            if (!std::isfinite(p[j])) return 1;
    }
    return 0;
}

// Below this many columns dgeqrf factors unblocked (level-2 work on long columns), where BLAS
// worker threads only wait on each other: those calls run on the calling thread alone.
constexpr int64_t LSQ_THREADED_MIN_COLS = 32;

// dgels 'N' by panels on the malloc'd *A (column-order r x c, overwritten by its QR) and *B
// (column-order r x k, overwritten). A NaN, an infinity or a missing value gives the info LAPACK's
// checking builds report (-5 in A, -7 in B); an x without full numerical column rank *info > 0. 0, ERR_NOMEM or ERR_USER_INTERRUPT; *info as dgels
// leaves it. From 400^3 the steps run on a thread of their own holding *A and *B (nothing copied):
// null after a stop.
int32_t leastSquares(double** At, double** Bt, int64_t r, int64_t c, int64_t k, lk_int* info) {
    double *A = *At, *B = *Bt;
    for (const auto& [p, count, bad] : {std::tuple(A, c, DGELS_BAD_A), std::tuple(B, k, DGELS_BAD_B)}) {
        const int32_t found = scanNonFinite(p, uint64_t(r) * uint64_t(count));
        if (found == LU_STOPPED) return ERR_USER_INTERRUPT;
        if (found) return *info = bad, 0;
    }
    const int32_t threads = MKL_Set_Num_Threads_Local(c < LSQ_THREADED_MIN_COLS ? 1 : 0); // the job's too
    DetachedCall call(detachedPays(r, c, c));
    call.adopt(At);
    call.adopt(Bt);
    lk_int* result = call.copy(info, 1);
    const int32_t rc = call.runSteps([=] { return panelLeastSquares(r, c, k, A, r ? r : 1, B, r ? r : 1, result); });
    MKL_Set_Num_Threads_Local(threads);
    if (rc == LU_STOPPED) return ERR_USER_INTERRUPT;
    if (rc == LU_NO_MEMORY) return ERR_NOMEM;
    // Rank from R's diagonal against each column's norm: a pivot that is only rounding of a
    // collinear column is refused as a zero one would be, not divided by.
    if (*info == 0) *info = qrRankDeficientColumn(r, c, A, r ? r : 1);
    return 0;
}

void reportBadValues(Workspace* ws, lk_int info) {
    if (info == DGELS_BAD_A) reportErrorf(ws, "'olsqr': second input contains INF, NaN's or missing values\n");
    if (info == DGELS_BAD_B) reportErrorf(ws, "'olsqr': first input contains INF, NaN's or missing values\n");
}

// A real matrix argument of the least-squares built-ins; 0 or an error number.
int32_t realMatrix(ExecState* st, ValueCell* c, int32_t wrongType) {
    if (int32_t err = lsMatrixArg(c, wrongType)) return err;
    return laRealMatrix(st, c, ERR_NOT_IMPLEMENTED_COMPLEX);
}

// A column-order copy of the row-order r x k cell's data in *out; 0, ERR_NOMEM or
// ERR_USER_INTERRUPT (*out null then).
int32_t columnCopy(const ValueCell* c, double** out) {
    auto* p = static_cast<double*>(valBlockAlloc(lsBytes(uint64_t(c->rows) * uint64_t(c->cols))));
    *out = nullptr;
    if (!p) return ERR_NOMEM;
    if (!matTransposePolled(c->data, uint64_t(c->rows), uint64_t(c->cols), p)) {
        std::free(p);
        return ERR_USER_INTERRUPT;
    }
    *out = p;
    return 0;
}

} // namespace

MAT_BUILTIN(intr_olsqr) {
    const int32_t d = valFindArgMarker(2, 3, int32_t(OPC_OLSQR), frame, stack, top);
    if (d < 0) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t m = top - d;
    ValueCell* y = stack + m + 1;
    ValueCell* x = stack + m + 2;
    const bool withR = d == 3;
    if (withR) {
        uint64_t size = 0;
        if (matIsReference(stack + top) || valGetPositiveSize(stack + top, &size) != 0) {
            reportErrorf(ws, "'olsqr' : third input must be scalar integer\n");
            return fail(ws, stack, freed, top, ERR_THIRD_INPUT_WRONG_TYPE);
        }
    }
    int32_t err = realMatrix(st, x, ERR_INCORRECT_INPUT_INPUT_MUST);
    if (!err) err = realMatrix(st, y, ERR_INCORRECT_INPUT_INPUT_MUST);
    if (err) return fail(ws, stack, freed, top, err);
    const int64_t r = y->rows, c = x->cols, k = y->cols;
    if (x->rows != r) {
        reportErrorf(ws, "olsqr: input 1 has %lld rows, input 2 has %lld rows", (long long)r, (long long)x->rows);
        return fail(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    }
    if (r < c) {
        reportErrorf(ws, "olsqr: input 1 has %lld rows, input 2 has %lld cols", (long long)r, (long long)c);
        return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_2);
    }
    dfDetachMetainfo(ws, y);
    double* A = nullptr; // QR in column order; R is its upper c x c triangle
    double* B = nullptr;
    err = columnCopy(x, &A);
    if (!err) err = columnCopy(y, &B);
    if (err) {
        std::free(A);
        return fail(ws, stack, freed, top, err);
    }
    lk_int info = 0;
    err = leastSquares(&A, &B, r, c, k, &info);
    auto* b = err || info ? nullptr : static_cast<double*>(valBlockAlloc(lsBytes(uint64_t(c) * uint64_t(k))));
    if (!err && !info && !b) err = ERR_NOMEM;
    if (err) {
        std::free(A);
        std::free(B);
        std::free(b);
        return fail(ws, stack, freed, top, err);
    }
    if (info != 0) {
        std::free(A);
        std::free(B);
        reportBadValues(ws, info);
        const LaTrapRule& rule = info > 0              ? LA_TRAP_OLSQR_RANK
                                 : info == DGELS_BAD_A ? LA_TRAP_OLSQR_BAD_X
                                 : info == DGELS_BAD_B ? LA_TRAP_OLSQR_BAD_Y
                                                       : LA_TRAP_OLSQR_OTHER;
        if (!laTrapSet(st)) return fail(ws, stack, freed, top, rule.err);
        const int32_t code = rule.code;
        for (int32_t i = m + 1; i <= top; ++i) valReleaseAny(ws, stack + i);
        valSetScalar(stack + m, 0.0);
        valSetErrorCode(ws, stack + m, code);
        if (withR) valSetErrorCode(ws, y, code);
        return withR ? m + 1 : m;
    }
    // b: the first c rows of each of the k solution columns (leading dimension r), in row order.
    for (int64_t i = 0; i < c; ++i)
        for (int64_t j = 0; j < k; ++j) b[i * k + j] = B[j * r + i];
    std::free(B);
    valSetMatrix(stack + m, b, c, k);
    if (withR) {
        valReleaseAny(ws, stack + top);
        // R in row order, packed into the first c*c words of A's block (row i reads column-order
        // words at and after the ones it overwrites).
        for (int64_t i = 0; i < c; ++i)
            for (int64_t j = 0; j < c; ++j) A[i * c + j] = j >= i ? A[j * r + i] : 0.0;
        valReleaseAny(ws, x);
        lsStoreMatrix(ws, y, A, c, c, false);
        return m + 1;
    }
    std::free(A);
    valReleaseAny(ws, x);
    valReleaseAny(ws, y);
    return m;
}

MAT_BUILTIN(intr_olsqr2) {
    if (int32_t err = matCheckCount(frame, top, 2)) return fail(ws, stack, freed, top, err);
    if (top + 1 >= ws->stackSize) return fail(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* y = builtinArg(stack, top, 2, 1);
    ValueCell* x = builtinArg(stack, top, 2, 2);
    if (matIsReference(y)) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t err = realMatrix(st, x, ERR_INCORRECT_INPUT_INPUT_MUST);
    if (err == ERR_INCORRECT_INPUT_INPUT_MUST) reportErrorf(ws, "olsqr2: input 2 of wrong type\n");
    if (!err) {
        err = realMatrix(st, y, ERR_INCORRECT_INPUT_INPUT_MUST);
        if (err == ERR_INCORRECT_INPUT_INPUT_MUST) reportErrorf(ws, "olsqr2: input 1 of wrong type\n");
    }
    if (err) return fail(ws, stack, freed, top, err);
    const int64_t r = y->rows, c = x->cols;
    if (x->rows != r) {
        reportErrorf(ws, "olsqr2: input 1 has %lld rows, input 2 has %lld rows\n", (long long)r, (long long)x->rows);
        return fail(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    }
    if (y->cols != 1) return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_FIRST_INPUT);
    if (r < c) {
        reportErrorf(ws, "olsqr2: input 1 has %lld rows, input 2 has %lld columns\n", (long long)r, (long long)c);
        return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_2);
    }
    dfDetachMetainfo(ws, x);
    dfDetachMetainfo(ws, y);
    // Working copies for dgels (x in column order); the cells keep the untouched values.
    const uint64_t xw = uint64_t(r) * uint64_t(c);
    auto* A = static_cast<double*>(valBlockAlloc(lsBytes(xw)));
    auto* B = static_cast<double*>(valBlockAlloc(lsBytes(uint64_t(r))));
    if (!A || !B) {
        std::free(A);
        std::free(B);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    lk_int info = 0;
    if (xw && !matTransposePolled(x->data, uint64_t(r), uint64_t(c), A)) err = ERR_USER_INTERRUPT;
    if (r) std::memcpy(B, y->data, size_t(r) * sizeof(double));
    if (!err) err = leastSquares(&A, &B, r, c, 1, &info);
    std::free(A);
    auto* b = static_cast<double*>(valBlockAlloc(lsBytes(uint64_t(c))));
    auto* fit = static_cast<double*>(valBlockAlloc(lsBytes(uint64_t(r))));
    if (!err && (!b || !fit)) err = ERR_NOMEM;
    if (!err && info) {
        reportBadValues(ws, info);
        err = info > 0 ? ERR_NOT_PD
                       : (info == DGELS_BAD_A || info == DGELS_BAD_B ? ERR_INVALID_INPUT_NAN_INF : ERR_INTERNAL_CALL_SUPPORT);
    }
    if (!err && panelPollNow()) err = ERR_USER_INTERRUPT;
    if (!err) {
        if (c) std::memcpy(b, B, size_t(c) * sizeof(double));
        if (matVecBlas(static_cast<const double*>(x->data), uint64_t(r), uint64_t(c), b, fit) != 0) err = ERR_TOO_LARGE;
    }
    if (err) {
        std::free(B);
        std::free(b);
        std::free(fit);
        return fail(ws, stack, freed, top, err);
    }
    vdSub(r, static_cast<const double*>(y->data), fit, B); // residuals
    lsStoreMatrix(ws, y, b, c, 1, false);
    lsStoreMatrix(ws, x, B, r, 1, false);
    valSetMatrix(stack + top + 1, fit, r, 1);
    return top + 1;
}

MAT_BUILTIN(intr_svdsol) {
    if (int32_t err = matCheckCount(frame, top, 2)) return fail(ws, stack, freed, top, err);
    ValueCell* b = builtinArg(stack, top, 2, 1);
    ValueCell* a = builtinArg(stack, top, 2, 2);
    if (matIsReference(b)) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t err = realMatrix(st, a, ERR_INCORRECT_INPUT_INPUT_MUST);
    if (!err) err = realMatrix(st, b, ERR_INCORRECT_INPUT_INPUT_MUST);
    if (err) return fail(ws, stack, freed, top, err);
    const int64_t m = a->rows, n = a->cols, k = b->cols;
    if (b->rows != m) {
        reportErrorf(ws, "svdsol: input 1 has %lld rows, input 2 has %lld rows\n", (long long)b->rows, (long long)m);
        return fail(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    }
    // B has room for the n-row solution of an underdetermined system: max(m, n) rows.
    const int64_t ldb = m > n ? m : n;
    const int64_t smin = m < n ? m : n;
    auto* S = static_cast<double*>(std::malloc(size_t(smin ? smin : 1) * sizeof(double)));
    double* A = nullptr;
    err = columnCopy(a, &A);
    auto* B = static_cast<double*>(std::calloc(lsBytes(uint64_t(ldb) * uint64_t(k)), 1));
    lk_int info = 0;
    if (!err && (!S || !B)) err = ERR_NOMEM;
    if (!err) {
        const double* src = static_cast<const double*>(b->data);
        for (int64_t i = 0; i < m; ++i)
            for (int64_t j = 0; j < k; ++j) B[j * ldb + i] = src[i * k + j];
        // dgelss detached from 400^3 of work, on the adopted blocks.
        DetachedCall call(detachedPays(m, n, smin));
        call.adopt(&A);
        call.adopt(&B);
        call.adopt(&S);
        lk_int* result = call.copy(&info, 1);
        int32_t* ended = call.copy(&err, 1);
        const int32_t rc = call.run([=] {
            const lk_int M = m, N = n, K = k, LDA = m ? m : 1, LDB = ldb ? ldb : 1;
            lk_int lwork = -1, rank = 0;
            double size = 0.0;
            dgelss(&M, &N, &K, A, &LDA, B, &LDB, S, &SVDSOL_RCOND, &rank, &size, &lwork, result);
            if (*result != 0) return;
            lwork = laWorkSize(size, 1);
            auto* work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
            if (!work) *ended = ERR_NOMEM;
            else dgelss(&M, &N, &K, A, &LDA, B, &LDB, S, &SVDSOL_RCOND, &rank, work, &lwork, result);
            std::free(work);
        });
        if (rc) err = rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM;
    }
    std::free(S);
    std::free(A);
    double* x = nullptr;
    if (!err && info == 0) {
        x = static_cast<double*>(valBlockAlloc(lsBytes(uint64_t(n) * uint64_t(k))));
        if (!x) err = ERR_NOMEM;
        else
            for (int64_t i = 0; i < n; ++i)
                for (int64_t j = 0; j < k; ++j) x[i * k + j] = B[j * ldb + i];
    }
    std::free(B);
    if (err) return fail(ws, stack, freed, top, err);
    if (info < 0) return fail(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    if (info > 0) {
        valReleaseAny(ws, a);
        return laTrapFail(st, stack, freed, matResultIndex(top, 2), b, LA_TRAP_SVDSOL_NO_CONVERGE);
    }
    lsStoreMatrix(ws, b, x, n, k, false);
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}
