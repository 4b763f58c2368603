// sylvester: X with A X + X B = C by the Bartels-Stewart method: Schur forms of A and B (dgees or
// zgees, unsorted), the transformed right-hand side solved by dtrsyl or ztrsyl (from 400^3 of work
// a detached call, which a stop request leaves at once), and the way back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "linalg/laconv.h"
#include "linalg/eig/lapeighandlers.h"
#include "linalg/eig/lapeigsupport.h"
#include "linalg/solve/lsargs.h"
#include "linalg/eig/schurkernel.h"
#include "numeric/dense/detachedcall.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

const char* const SYLV_NAME = "sylvester";

// The error of a Schur step on input `which` (1 for A, 2 for B) of order n, after its message.
int32_t schurStepError(Workspace* ws, int32_t status, int64_t n, int which) {
    if (status == SCHUR_NOMEM) return ERR_NOMEM;
    if (status == SCHUR_STOPPED) return ERR_USER_INTERRUPT;
    if (status < 0) {
        reportErrorf(ws, "'%s' internal input '%d' to 'dgees' incorrect\n", SYLV_NAME, int(-status));
        return ERR_INTERNAL_CALL_SUPPORT;
    }
    if (status <= n)
        reportErrorf(ws, "'%s' only first %d eigenvalues could be computed for input %d\n", SYLV_NAME, int(status),
                     which);
    return ERR_NOT_ALL_EIGENVALUES_CAN;
}

int32_t similarEigenvalues(Workspace* ws) {
    reportErrorf(ws, "'%s' input matrices 'A' and '-B' have similar or identical eigenvalues, no unique solution exists\n",
                 SYLV_NAME);
    return ERR_FUNCTION_EVALUATION_FAILED;
}

// dtrsyl or ztrsyl (solve) on the Schur forms a (m x m) and b (n x n) and the right-hand side c,
// the malloc'd blocks adopted by a detached call from 400^3 of work (null after a stop). 0 or
// LU_STOPPED or LU_NO_MEMORY; LAPACK's scale and info.
template <class T, class Solve>
int32_t triangularSolve(Solve solve, int64_t m, int64_t n, T*& a, T*& b, T*& c, double* scale, lk_int* info) {
    DetachedCall call(detachedPays(m, n, m + n));
    call.adopt(&a);
    call.adopt(&b);
    call.adopt(&c);
    double* scaled = call.copy(scale, 1);
    lk_int* result = call.copy(info, 1);
    T *ta = a, *tb = b, *tc = c;
    return call.run([=] { solve(ta, tb, tc, scaled, result); });
}

// Real data: *x receives the m x n row-order solution.
int32_t sylvReal(Workspace* ws, const ValueCell* A, const ValueCell* B, const ValueCell* C, double tol, double** x) {
    const int64_t m = A->rows, n = B->rows;
    double* a = lapColumnCopy(A);
    double* b = lapColumnCopy(B);
    double* c = lapColumnCopy(C);
    auto* w = static_cast<double*>(std::malloc(lsBytes(uint64_t(m) * uint64_t(n))));
    double *u = nullptr, *v = nullptr;
    int32_t err = ERR_NOMEM;
    if (a && b && c && w) {
        int32_t status = schurFactorReal(m, &a, &u, SCHUR_SORT_NONE, tol);
        if (status) err = schurStepError(ws, status, m, 1);
        else if ((status = schurFactorReal(n, &b, &v, SCHUR_SORT_NONE, tol)) != 0)
            err = schurStepError(ws, status, n, 2);
        else {
            const lk_int M = m, N = n, ONE = 1;
            const double one = 1.0, zero = 0.0;
            dgemm("T", "N", &M, &N, &M, &one, u, &M, c, &M, &zero, w, &M); // U' C
            dgemm("N", "N", &M, &N, &N, &one, w, &M, v, &N, &zero, c, &M); // U' C V
            double scale = 1.0;
            lk_int info = 0;
            const int32_t rc = triangularSolve(
                [=](auto* ta, auto* tb, auto* tc, double* scaled, lk_int* result) {
                    dtrsyl("N", "N", &ONE, &M, &N, ta, &M, tb, &N, tc, &M, scaled, result);
                },
                m, n, a, b, c, &scale, &info);
            if (rc) err = lapDetachedError(rc);
            else if (info != 0) err = similarEigenvalues(ws);
            else {
                const double inv = 1.0 / scale;
                dgemm("N", "N", &M, &N, &M, &one, u, &M, c, &M, &zero, w, &M); // U Y
                dgemm("N", "T", &M, &N, &N, &inv, w, &M, v, &N, &zero, c, &M); // U Y V' / scale
                *x = lapRowBlock(c, m, n);
                err = *x ? 0 : ERR_NOMEM;
            }
        }
    }
    for (void* p : {static_cast<void*>(a), static_cast<void*>(b), static_cast<void*>(c), static_cast<void*>(w),
                    static_cast<void*>(u), static_cast<void*>(v)})
        std::free(p);
    return err;
}

// Complex data (a real member with zero imaginary parts).
int32_t sylvComplex(Workspace* ws, const ValueCell* A, const ValueCell* B, const ValueCell* C, double tol,
                    double** x) {
    const int64_t m = A->rows, n = B->rows;
    lk_complex16* a = lapInterleavedCopy(A, 'T');
    lk_complex16* b = lapInterleavedCopy(B, 'T');
    lk_complex16* c = lapInterleavedCopy(C, 'T');
    lk_complex16* w = lapComplexAlloc(m * n, m > n ? m : n);
    lk_complex16 *u = nullptr, *v = nullptr;
    int32_t err = ERR_NOMEM;
    if (a && b && c && w) {
        int32_t status = schurFactorComplex(m, a, &u, SCHUR_SORT_NONE, tol);
        if (status) err = schurStepError(ws, status, m, 1);
        else if ((status = schurFactorComplex(n, b, &v, SCHUR_SORT_NONE, tol)) != 0)
            err = schurStepError(ws, status, n, 2);
        else {
            const lk_int M = m, N = n, ONE = 1;
            const lk_complex16 one{1.0, 0.0}, zero{0.0, 0.0};
            zgemm("C", "N", &M, &N, &M, &one, u, &M, c, &M, &zero, w, &M); // U^H C
            zgemm("N", "N", &M, &N, &N, &one, w, &M, v, &N, &zero, c, &M); // U^H C V
            double scale = 1.0;
            lk_int info = 0;
            const int32_t rc = triangularSolve(
                [=](auto* ta, auto* tb, auto* tc, double* scaled, lk_int* result) {
                    ztrsyl("N", "N", &ONE, &M, &N, ta, &M, tb, &N, tc, &M, scaled, result);
                },
                m, n, a, b, c, &scale, &info);
            if (rc) err = lapDetachedError(rc);
            else if (info != 0) err = similarEigenvalues(ws);
            else {
                const lk_complex16 inv{1.0 / scale, 0.0};
                zgemm("N", "N", &M, &N, &M, &one, u, &M, c, &M, &zero, w, &M); // U Y
                zgemm("N", "C", &M, &N, &N, &inv, w, &M, v, &N, &zero, c, &M); // U Y V^H / scale
                *x = lapSplitBlock(c, m, n, 'T');
                err = *x ? 0 : ERR_NOMEM;
            }
        }
    }
    for (void* p : {static_cast<void*>(a), static_cast<void*>(b), static_cast<void*>(c), static_cast<void*>(w),
                    static_cast<void*>(u), static_cast<void*>(v)})
        std::free(p);
    return err;
}

} // namespace

MAT_BUILTIN(intr_sylvester) {
    if (matCheckCount(frame, top, 3)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* arg[3] = {stack + top - 2, stack + top - 1, stack + top};
    for (ValueCell* c : arg)
        if (lapIsMarker(c) || matIsReference(c)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    for (ValueCell* c : arg)
        if (valType(c) == VT_SCALAR && valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    for (ValueCell* c : arg)
        if (valIsEmpty(c)) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    static const int32_t kindErr[3] = {ERR_INPUT_1_WRONG_TYPE, ERR_INPUT_2_WRONG_TYPE, ERR_INPUT_3_WRONG_TYPE};
    for (int k = 0; k < 3; ++k) {
        bool nomem = false;
        if (!lapDenseMatrix(arg[k], &nomem)) return StackWhackError(ws, stack, freed, top, nomem ? ERR_NOMEM : kindErr[k]);
    }
    ValueCell *A = arg[0], *B = arg[1], *C = arg[2];
    if (A->rows != A->cols || B->rows != B->cols) {
        reportErrorf(ws, "'%s' inputs 1 and 2 must be square, passed in %dx%d and %dx%d matrices\n", SYLV_NAME,
                     int(A->rows), int(A->cols), int(B->rows), int(B->cols));
        return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT);
    }
    if (C->rows != A->rows || C->cols != B->cols) {
        reportErrorf(ws,
                     "'%s' input 3 must be of dimension rows(A)xcols(B), passed in 'A' %dx%d, 'B' %dx%d and 'C' "
                     "%dx%d matrices\n",
                     SYLV_NAME, int(A->rows), int(A->cols), int(B->rows), int(B->cols), int(C->rows), int(C->cols));
        return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT);
    }
    for (ValueCell* c : arg)
        if (valIsDataframe(c)) dfDetachMetainfo(ws, c);
    const bool complex = valIsComplex(A) || valIsComplex(B) || valIsComplex(C);
    double* x = nullptr;
    const int32_t err = complex ? sylvComplex(ws, A, B, C, st->linalg.imagTol, &x)
                                : sylvReal(ws, A, B, C, st->linalg.imagTol, &x);
    if (err) return StackWhackError(ws, stack, freed, top, err);
    const int64_t m = A->rows, n = B->cols;
    lsStoreMatrix(ws, A, x, m, n, complex);
    matReleaseRest(ws, stack, top, 3);
    return top - 2;
}
