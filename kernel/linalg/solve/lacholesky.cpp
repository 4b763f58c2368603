// The Cholesky built-ins: chol, invpd, solpd, cholsol, choldn and cholup. Not the kernels
// (numeric/cholesky.h, linalg/lakernels.h).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "state/interrupts.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "linalg/solve/lahandlers.h"
#include "linalg/solve/lakernels.h"
#include "linalg/laconv.h"
#include "numeric/dense/cholesky.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"
#include "state/execstate.h"

namespace {

constexpr int64_t INVPD_OWN_MAX_ORDER = 12; // invpd: the own kernels up to this order, LAPACK above
// solpd and cholsol: the own factor and solve up to this order; above it LAPACK's blocked, threaded
// ones, which differ only by rounding (at 2000, a quarter of the own blocked factor's time; cholsol of
// 200 columns at 1000, a fifteenth).
constexpr int64_t SOLPD_OWN_MAX_ORDER = 191;

// An n x n complex upper factor in the split layout from interleaved row-order pairs; zeros below.
void cholUpperFromInterleaved(double* out, const lk_complex16* z, int64_t n) {
    const int64_t nn = n * n;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            const bool upper = j >= i;
            out[i * n + j] = upper ? z[i * n + j].re : 0.0;
            out[nn + i * n + j] = upper ? z[i * n + j].im : 0.0;
        }
}

// Inline scalars become 1x1 matrices and strings 1x1 matrices of their bytes; 0 or an error.
int32_t matrixOperand(ValueCell* c, bool strings) {
    if (valType(c) == VT_SCALAR) return valScalarToMatrix(c);
    if (strings && valType(c) == VT_STRING) return valStringToCharElement(c);
    return 0;
}

// Two work vectors of the given lengths; false when memory runs out.
bool workVectors(std::vector<double>& a, size_t na, std::vector<double>& b, size_t nb) {
    try {
        a.resize(na);
        b.resize(nb);
    } catch (...) {
        return false;
    }
    return true;
}

bool isDense(const ValueCell* c) { return valType(c) == VT_MAT && !valIsEmpty(c) && c->data; }

int32_t invpdScalar(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, ValueCell* x,
                    int32_t top) {
    const double v = x->value;
    if (!(v > 0.0)) // negative, zero or NaN: never an infinity or a NaN as a success
        return laTrapFail(st, stack, freed, top, x, LA_TRAP_INVPD_NOT_PD);
    (void)ws;
    laSetDeterminant(st, v);
    x->value = 1.0 / v;
    return top;
}

// The stepped jobs below run on a thread of their own from order 400 (detachedcall.h) on the
// matrix's own block and the working vectors they already use, nothing copied: a stop leaves at
// once and the job ends at its next step; the cell whose block the job holds becomes a scalar.

// Factor and inverse of the n x n block *a through LAPACK: 0, 1 when it is not positive definite,
// LU_STOPPED or LU_NO_MEMORY; the determinant to the state on success. With detach, from order 400
// a job holding the malloc'd *a (null after a stop).
int32_t invpdLapack(ExecState* st, double** a, int64_t n, bool detach) {
    double det = 1.0;
    DetachedCall call(detach && detachedPays(n, n, n));
    call.adopt(a);
    double* d = call.copy(&det, 1);
    double* block = *a;
    const int32_t rc = call.runSteps([=] {
        const int64_t rc = cholFactorSteps(block, n, d);
        if (rc == LU_STOPPED || rc == LU_NO_MEMORY) return int32_t(rc);
        if (rc != 0) return int32_t(1);
        if (const int32_t rc = cholInverseLapack(block, n)) return rc;
        matCopyLowerToUpper(block, n);
        return int32_t(0);
    });
    if (rc == LU_STOPPED || rc == LU_NO_MEMORY) return rc;
    laSetDeterminant(st, det); // also when not positive definite, as the factor leaves it
    return rc;
}

// Factor and inverse of one plane through LAPACK; false when it is not positive definite or a stop
// request came (the caller tells them apart).
bool invpdLapackPlane(ExecState* st, double* a, int64_t n) { return invpdLapack(st, &a, n, false) == 0; }

// The working copy of a whose lower triangle is a's upper one (the matrix solpd solves with).
void symmetricFromUpper(double* dst, const double* a, int64_t n) {
    std::memcpy(dst, a, sizeof(double) * size_t(n * n));
    matCopyUpperToLower(dst, n);
}

// The doubles solpdPlane's vec holds: none for one column, n for the own solve of several, n k for
// LAPACK's (the columns of b in column order).
size_t solpdVecSize(int64_t n, int64_t k) {
    if (k < 2) return 0;
    return size_t(n > SOLPD_OWN_MAX_ORDER ? n * k : n);
}

// The factor of a's working copy, then the solve of the n x k plane b; false when a fails. vec holds
// solpdVecSize doubles.
bool solpdPlane(ExecState* st, double* work, const double* a, double* b, int64_t n, int64_t k, double* vec) {
    if (n > SOLPD_OWN_MAX_ORDER) return cholSolveLapack(st, work, a, b, n, k, vec) == 0;
    symmetricFromUpper(work, a, n);
    if (cholFactorInPlace(st, work, n)) return false;
    cholSolveFactored(work, n, b, k, vec);
    return true;
}

int32_t solpdArrays(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, ValueCell* b,
                    ValueCell* a, int32_t top) {
    const int64_t na = a->rows, nb = b->rows;
    const double* ao = static_cast<const double*>(a->data);
    const double* bo = static_cast<const double*>(b->data);
    if (!ao || !bo || na < 1 || nb < 1) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    int64_t n, k, planes = 1;
    if (na == 1) {
        if (ao[0] != 1.0) return StackWhackError(ws, stack, freed, top, ERR_N1_DIMENSIONAL_ARGUMENT_MUST);
        n = 1;
        if (nb == 1) k = int64_t(bo[0]);
        else if (nb == 2 && bo[0] == 1.0) k = int64_t(bo[1]);
        else return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    } else if (na == 2) {
        if (ao[0] != ao[1]) return StackWhackError(ws, stack, freed, top, ERR_BOTH_DIMENSIONS_ARGUMENT_MUST);
        n = int64_t(ao[0]);
        if (nb == 2 && bo[0] == ao[0]) k = int64_t(bo[1]);
        else if (nb == 1 && n == 1) k = int64_t(bo[0]);
        else return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    } else {
        bool ok = nb == na && ao[na - 1] == ao[na - 2] && ao[na - 1] == bo[nb - 2];
        for (int64_t i = 0; ok && i + 2 < na; ++i) ok = ao[i] == bo[i];
        if (!ok) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
        n = int64_t(ao[na - 1]);
        k = int64_t(bo[nb - 1]);
        for (int64_t i = 0; i + 2 < na; ++i) planes *= int64_t(ao[i]);
    }
    for (ValueCell* c : {a, b})
        if (int32_t err = laRealArray(st, c, ERR_COMPLEX)) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = laOwnData(ws, b)) return StackWhackError(ws, stack, freed, top, err);
    std::vector<double> work, vec;
    if (!workVectors(work, size_t(n * n), vec, solpdVecSize(n, k))) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* ap = static_cast<const double*>(a->data) + na;
    double* bp = static_cast<double*>(b->data) + nb;
    for (int64_t p = 0; p < planes; ++p) {
        double* bplane = bp + p * n * k;
        if (solpdPlane(st, work.data(), ap + p * n * n, bplane, n, k, vec.data())) continue;
        if (engStopPoll()) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
        if (!laTrapSet(st)) return StackWhackError(ws, stack, freed, top, LA_TRAP_SOLPD_NOT_PD.err);
        makeErrorCode(bplane, LA_TRAP_SOLPD_NOT_PD.code);
    }
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}

// Checks and preparation that choldn and cholup share; n and k from C and x. Returns 0 or an error.
int32_t cholUpdateOperands(Workspace* ws, ExecState* st, ValueCell* C, ValueCell* x, bool fromZero, int64_t* n,
                           int64_t* k) {
    for (ValueCell* c : {C, x})
        if (int32_t err = matrixOperand(c, false)) return err;
    if (!isDense(C) || !isDense(x)) return ERR_ARG_TYPE;
    if (C->rows != C->cols) return ERR_MATRIX_NOT_SQUARE;
    const bool zeroStart = fromZero && C->rows == 1 && static_cast<const double*>(C->data)[0] == 0.0 &&
                           !valIsComplex(C);
    *n = zeroStart ? x->cols : C->rows;
    if (x->cols == *n) *k = x->rows;
    else if (x->cols == 1 && x->rows == *n) *k = 1; // an n x 1 column is one row
    else return ERR_NOT_CONFORMABLE;
    for (ValueCell* c : {C, x})
        if (int32_t err = laRealMatrix(st, c, ERR_COMPLEX)) return err;
    if (zeroStart) {
        double* z = static_cast<double*>(std::calloc(size_t(*n > 0 ? *n * *n : 1), sizeof(double)));
        if (!z) return ERR_NOMEM;
        valReleaseAny(ws, C);
        valSetMatrix(C, z, *n, *n);
        return 0;
    }
    return laOwnData(ws, C);
}

} // namespace

MAT_BUILTIN(intr_chol) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = stack + top;
    if (valType(x) == VT_SCALAR) {
        if (x->value < 0.0) return laTrapFail(st, stack, freed, top, x, LA_TRAP_CHOL_NOT_PD);
        x->value = std::sqrt(x->value); // -0 stays -0, a NaN stays a NaN
        return top;
    }
    if (!isDense(x)) return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_MUST);
    if (x->rows != x->cols) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_NOT_SQUARE);
    const int64_t n = x->rows, nn = n * n;
    const lk_int N = n;
    lk_int info = 0;
    DetachedCall call(detachedPays(n, n, n));
    lk_int* result = call.copy(&info, 1);
    const auto stopped = [&](int32_t rc) {
        return StackWhackError(ws, stack, freed, top, rc == LU_NO_MEMORY ? ERR_NOMEM : ERR_USER_INTERRUPT);
    };
    if (!valIsComplex(x)) {
        if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
        double* a = static_cast<double*>(x->data);
        call.adopt(&x->data);
        // on the row-order block: R in the upper triangle
        const int32_t rc = call.runSteps([=] { return panelCholesky("L", N, a, N, result); });
        if (!x->data) valSetMissing(x); // the stopped job holds the block
        if (rc != 0) return stopped(rc);
        if (info > 0) return laTrapFail(st, stack, freed, top, x, LA_TRAP_CHOL_NOT_PD);
        if (info < 0) return StackWhackError(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
        double p = 1.0;
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t j = 0; j < i; ++j) a[i * n + j] = 0.0;
            p *= a[i * n + i];
        }
        laSetDeterminant(st, p * p);
        return top;
    }
    std::vector<lk_complex16> z;
    try {
        z.resize(size_t(nn));
    } catch (...) {
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    const double* d = static_cast<const double*>(x->data);
    cplxSplitToInterleaved('N', d, d + nn, z.data(), uint64_t(n), uint64_t(n));
    lk_complex16* zz = z.data();
    call.adopt(&z);
    if (const int32_t rc = call.runSteps([=] { return panelCholeskyComplex("L", N, zz, N, result); }))
        return stopped(rc);
    if (info > 0) return laTrapFail(st, stack, freed, top, x, LA_TRAP_CHOL_NOT_PD);
    if (info < 0) return StackWhackError(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    if (valIsDataframe(x) || !valOwnsBlock(x)) {
        if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
    }
    double* out = static_cast<double*>(x->data);
    cholUpperFromInterleaved(out, z.data(), n);
    double dr = 1.0, di = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double r = out[i * n + i], m = out[nn + i * n + i];
        const double t = dr * r - di * m;
        di = dr * m + di * r;
        dr = t;
    }
    laSetDeterminantComplex(st, dr * dr - di * di, 2.0 * dr * di);
    return top;
}

MAT_BUILTIN(intr_invpd) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = stack + top;
    const uint32_t type = valType(x);
    if (type == VT_SCALAR) return invpdScalar(ws, st, stack, freed, x, top);
    if (type == VT_ARRAY) {
        LaPlanes p;
        if (int32_t err = laSquarePlanes(x, &p)) return StackWhackError(ws, stack, freed, top, err);
        if (int32_t err = laRealArray(st, x, ERR_COMPLEX)) return StackWhackError(ws, stack, freed, top, err);
        if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
        laSquarePlanes(x, &p); // the block may have moved
        const int64_t n = p.rows;
        for (int64_t k = 0; k < p.count; ++k) {
            double* a = p.re + k * n * n;
            if (invpdLapackPlane(st, a, n)) continue;
            if (engStopPoll()) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
            if (!laTrapSet(st)) return StackWhackError(ws, stack, freed, top, LA_TRAP_INVPD_NOT_PD.err);
            makeErrorCode(a, LA_TRAP_INVPD_NOT_PD.code);
        }
        return top;
    }
    if (!isDense(x)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (x->rows != x->cols) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_MUST_SQUARE_INVERT);
    if (int32_t err = laRealMatrix(st, x, ERR_COMPLEX)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = x->rows;
    if (n == 1) {
        const double v = static_cast<const double*>(x->data)[0];
        valReleaseAny(ws, x);
        valSetScalar(x, v);
        return invpdScalar(ws, st, stack, freed, x, top);
    }
    if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
    auto* a = static_cast<double*>(x->data);
    bool ok;
    if (n <= INVPD_OWN_MAX_ORDER) {
        ok = cholFactorInPlace(st, a, n) == 0;
        if (ok) {
            cholInverseFromFactor(a, n);
            matCopyLowerToUpper(a, n);
        }
        if (engStopPoll()) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
    } else {
        const int32_t rc = invpdLapack(st, &a, n, true);
        x->data = a;
        if (!a) valSetMissing(x); // the stopped job holds the block
        if (rc == LU_NO_MEMORY) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        if (rc == LU_STOPPED) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
        ok = rc == 0;
    }
    if (!ok) return laTrapFail(st, stack, freed, top, x, LA_TRAP_INVPD_NOT_PD);
    return top;
}

MAT_BUILTIN(intr_solpd) {
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* b = builtinArg(stack, top, 2, 1);
    ValueCell* a = builtinArg(stack, top, 2, 2);
    if (matIsReference(b) || matIsReference(a)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    for (ValueCell* c : {b, a})
        if (int32_t err = matrixOperand(c, true)) return StackWhackError(ws, stack, freed, top, err);
    if (valType(b) == VT_ARRAY && valType(a) == VT_ARRAY) return solpdArrays(ws, st, stack, freed, b, a, top);
    if (!isDense(b) || !isDense(a)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    for (ValueCell* c : {b, a})
        if (int32_t err = laRealMatrix(st, c, ERR_COMPLEX)) return StackWhackError(ws, stack, freed, top, err);
    if (a->rows != a->cols || a->rows != b->rows)
        return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    if (int32_t err = laOwnData(ws, b)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = a->rows, k = b->cols;
    std::vector<double> work, vec;
    if (!workVectors(work, size_t(n * n), vec, solpdVecSize(n, k)))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    int32_t rc = 0;
    if (n > SOLPD_OWN_MAX_ORDER && engStopPoll()) {
        rc = LU_STOPPED;
    } else if (n > SOLPD_OWN_MAX_ORDER) { // a's copy made here: the job reads only its own blocks
        std::memcpy(work.data(), a->data, sizeof(double) * size_t(n * n));
        double det = 1.0;
        const double tol = st->linalg.cholTol;
        DetachedCall call(detachedPays(n, n, n + k));
        double* d = call.copy(&det, 1);
        double *w = work.data(), *v = vec.data(), *x = static_cast<double*>(b->data);
        call.adopt(&work);
        call.adopt(&vec);
        call.adopt(&b->data);
        rc = call.runSteps([=] { return cholSolveSteps(tol, w, x, n, k, v, d); });
        if (!b->data) valSetMissing(b); // the stopped job holds the block
        if (rc == LU_NO_MEMORY) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        if (rc == 0) laSetDeterminant(st, det);
    } else if (!solpdPlane(st, work.data(), static_cast<const double*>(a->data), static_cast<double*>(b->data), n, k,
                           vec.data())) {
        rc = 1;
    }
    if (rc != 0)
        return rc == LU_STOPPED || engStopPoll() ? StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT)
                             : laTrapFailArgs(ws, st, stack, freed, top, 2, LA_TRAP_SOLPD_NOT_PD);
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}

MAT_BUILTIN(intr_cholsol) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* b = builtinArg(stack, top, 2, 1);
    ValueCell* C = builtinArg(stack, top, 2, 2);
    for (ValueCell* c : {b, C})
        if (int32_t err = matrixOperand(c, false)) return StackWhackError(ws, stack, freed, top, err);
    if (!isDense(b) || !isDense(C)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (C->rows != C->cols) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_NOT_SQUARE);
    if (b->rows != C->rows) return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    for (ValueCell* c : {b, C})
        if (int32_t err = laRealMatrix(st, c, ERR_COMPLEX)) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = laOwnData(ws, b)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = C->rows, k = b->cols;
    std::vector<double> work, vec;
    double* x = static_cast<double*>(b->data);
    if (n > SOLPD_OWN_MAX_ORDER) {
        if (!workVectors(work, 0, vec, solpdVecSize(n, k))) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        cholSolveLapackFactored(static_cast<const double*>(C->data), n, x, k, vec.data());
        matReleaseRest(ws, stack, top, 2);
        return matResultIndex(top, 2);
    }
    if (!workVectors(work, size_t(n * n), vec, size_t(n))) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    symmetricFromUpper(work.data(), static_cast<const double*>(C->data), n);
    for (int64_t j = 0; j < k; ++j) {
        for (int64_t i = 0; i < n; ++i) vec[size_t(i)] = x[i * k + j];
        cholSolveKernel(vec.data(), work.data(), n);
        for (int64_t i = 0; i < n; ++i) x[i * k + j] = vec[size_t(i)];
    }
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}

namespace {
int32_t cholChange(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top, bool update) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* C = builtinArg(stack, top, 2, 1);
    ValueCell* x = builtinArg(stack, top, 2, 2);
    int64_t n = 0, k = 0;
    if (int32_t err = cholUpdateOperands(ws, st, C, x, update, &n, &k))
        return StackWhackError(ws, stack, freed, top, err);
    std::vector<double> w1, w2;
    if (!workVectors(w1, size_t(n > 0 ? n : 1), w2, size_t(n > 0 ? n : 1)))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    double* R = static_cast<double*>(C->data);
    const double* rows = static_cast<const double*>(x->data);
    if (update) {
        cholUpdateKernel(R, rows, w1.data(), w2.data(), n, k);
    } else if (cholDowndateKernel(R, rows, w1.data(), w2.data(), n, k) < 0) {
        return laTrapFailArgs(ws, st, stack, freed, top, 2, LA_TRAP_CHOLDN_FAILED);
    }
    C->rows = C->cols = n;
    C->size = uint64_t(n) * uint64_t(n);
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}
} // namespace

MAT_BUILTIN(intr_choldn) { return cholChange(ws, st, stack, freed, frame, top, false); }
MAT_BUILTIN(intr_cholup) { return cholChange(ws, st, stack, freed, frame, top, true); }
