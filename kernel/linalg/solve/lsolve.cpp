// The general and triangular solve built-ins: linsolve, ltrisol, utrisol and lusol.
// Not the LDL' family (ldl.cpp) nor least squares (lsq.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/dfmeta.h"
#include "linalg/laconv.h"
#include "linalg/solve/lakernels.h"
#include "linalg/solve/lsargs.h"
#include "linalg/solve/lshandlers.h"
#include "linalg/solve/trisolve.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/cplxlu.h"
#include "numeric/dense/reallu.h"
#include "state/execstate.h"

namespace {

// Solves linear systems whose matrices are kept in row order, with a complex matrix holding its
// real half first and its imaginary half behind it. linsolve inverts its own copy of a and
// multiplies the inverse by b, going through invertInPlace and inverseTimes. ltrisol and utrisol
// share triSolveCore, which substitutes directly in b's block. lusol recovers a row order from l,
// permutes b by it and then solves with both factors. The handlers check types and shapes first,
// leave the result in the slot of b and release the remaining arguments last.
int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// X (n x k, row order) = alpha A (n x n) B (n x k) + beta X, through the column-order view X' = B' A'.
int32_t rowProduct(double alpha, const double* A, const double* B, int64_t n, int64_t k, double beta, double* X) {
    // With n = 3 and k = 2, dgemm sees B as a 2 x 3 and A as a 3 x 3 column-order matrix, so B
    // comes first and k is the leading dimension of both B and X.
    const lk_int N = n, K = k;
    return dgemm("N", "N", &K, &N, &N, &alpha, B, &K, A, &N, &beta, X, &K) == LK_OK ? 0 : ERR_TOO_LARGE;
}

// a^-1 b into a new block for real or complex a and b (both n rows); 0 or an error number.
int32_t inverseTimes(const ValueCell* a, const ValueCell* b, double** out) {
    const int64_t n = a->rows, k = b->cols;
    const bool complex = valIsComplex(a) || valIsComplex(b);
    const uint64_t nk = uint64_t(n) * uint64_t(k);
    auto* x = static_cast<double*>(valBlockAlloc(lsBytes(lsWords(n, k, complex))));
    if (!x) return ERR_NOMEM;
    const double* ar = static_cast<const double*>(a->data);
    const double* br = static_cast<const double*>(b->data);
    int32_t err = 0;
    if (!complex) {
        // A beta of 0 makes dgemm overwrite x without reading it, so the fresh block needs no
        // clearing.
        err = rowProduct(1.0, ar, br, n, k, 0.0, x);
    } else {
        // A real operand's imaginary block is a zeroed scratch block, so every product is formed.
        double* zeros = nullptr;
        // In this branch at most one operand is real, so one scratch block is enough. With n = 3
        // and k = 2 it has 9 words for a real a, 6 for a real b and none when both are complex.
        const uint64_t zwords = !valIsComplex(a) ? uint64_t(n) * uint64_t(n) : (!valIsComplex(b) ? nk : 0);
        if (zwords) {
            zeros = static_cast<double*>(std::calloc(size_t(zwords), sizeof(double)));
            if (!zeros) {
                std::free(x);
                return ERR_NOMEM;
            }
        }
        const double* ai = valIsComplex(a) ? ar + uint64_t(n) * uint64_t(n) : zeros;
        const double* bi = valIsComplex(b) ? br + nk : zeros;
        // Real half ar*br - ai*bi, imaginary half ar*bi + ai*br. The first product of each half
        // uses beta 0 to start it and the second beta 1 to add to it, so the order within a pair
        // matters.
        err = rowProduct(1.0, ar, br, n, k, 0.0, x);
        if (!err) err = rowProduct(-1.0, ai, bi, n, k, 1.0, x);
        if (!err) err = rowProduct(1.0, ar, bi, n, k, 0.0, x + nk);
        if (!err) err = rowProduct(1.0, ai, br, n, k, 1.0, x + nk);
        std::free(zeros);
    }
    if (err) {
        std::free(x);
        return err;
    }
    *out = x;
    return 0;
}

// Inverts a in place, leaving its determinant; 0, ERR_SINGULAR or another error number.
int32_t invertInPlace(ExecState* st, ValueCell* a) {
    const int64_t n = a->rows;
    double* A = static_cast<double*>(a->data);
    if (!valIsComplex(a)) {
        // The address of A is passed because the callee may give the block up; the cell still
        // holds the old pointer until the next line corrects it.
        const int32_t rc = matInverseLapack(st, &A, n);
        if (!A) valSetMissing(a); // a stop left the block to the job that holds it
        // The two named codes are tested before the sign of rc, so that running out of memory or a
        // stop is not reported as an internal failure or a singular matrix.
        if (rc == LU_NO_MEMORY) return ERR_NOMEM;
        if (rc == LU_STOPPED) return ERR_USER_INTERRUPT;
        if (rc < 0) return ERR_INTERNAL_CALL_SUPPORT;
        return rc > 0 ? ERR_SINGULAR : 0;
    }
    double det[4] = {0, 0, 0, 0};
    const int32_t rc = cplxInvertSplit(A, n, st->linalg.croutTol, CPLX_JOB_DET + CPLX_JOB_INVERSE, det, true);
    if (rc == LU_NO_MEMORY) return ERR_NOMEM;
    if (rc == LU_STOPPED) return ERR_USER_INTERRUPT;
    if (rc) return ERR_SINGULAR; // a NaN condition estimate is not above the tolerance
    // The determinant comes back as a complex mantissa det[0], det[2] with a shared power of ten
    // in det[1]: 2.5, -1 and exponent 3 give 2500 - 1000i. It is stored only when the inversion
    // succeeded.
    const double scale = std::pow(10.0, det[1]);
    laSetDeterminantComplex(st, det[0] * scale, det[2] * scale);
    return 0;
}

// The triangular solves: upper selects back substitution.
int32_t triSolveCore(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                     bool upper) {
    if (int32_t err = matCheckCount(frame, top, 2)) return fail(ws, stack, freed, top, err);
    ValueCell* b = builtinArg(stack, top, 2, 1);
    ValueCell* t = builtinArg(stack, top, 2, 2);
    int32_t err = lsMatrixArg(b, ERR_ARG_TYPE);
    // A reference in the second place gives a type error here, where lsMatrixArg alone would
    // report a missing argument.
    if (!err) err = matIsReference(t) ? ERR_ARG_TYPE : lsMatrixArg(t, ERR_ARG_TYPE);
    if (!err && t->rows != t->cols) err = ERR_MATRIX_NOT_SQUARE;
    if (!err && t->rows != b->rows) err = ERR_NOT_CONFORMABLE;
    if (err) return fail(ws, stack, freed, top, err);
    const bool complex = valIsComplex(b) || valIsComplex(t);
    // b becomes the result, so it needs a block of its own, and a zeroed imaginary half when t
    // alone is complex. t is only read and is not copied.
    err = laOwnData(ws, b);
    if (!err && complex) err = lsMakeComplex(b);
    if (err) return fail(ws, stack, freed, top, err);
    const auto* T = static_cast<const double*>(t->data);
    // Taken only now because the two steps above may have replaced b's block.
    auto* B = static_cast<double*>(b->data);
    if (upper)
        triSolveUpper(B, T, t->rows, b->cols, complex, valIsComplex(t));
    else
        triSolveLower(B, T, t->rows, b->cols, complex, valIsComplex(t));
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}

// Row k of b becomes row order[k] of the old b, in place by the permutation's cycles with one spare
// row; seen (n entries) marks the rows already placed. Both halves of a complex b.
void permuteRows(double* B, int64_t n, int64_t k, bool complex, const int64_t* order, int64_t* seen, double* spare) {
    const int64_t halves = complex ? 2 : 1;
    for (int64_t h = 0; h < halves; ++h) {
        // The imaginary half starts n * k words in and goes through the same cycles, which is why
        // seen is cleared for each half.
        double* base = B + h * n * k;
        for (int64_t i = 0; i < n; ++i) seen[i] = 0;
        for (int64_t s = 0; s < n; ++s) {
            // A row that stays in place, or that an earlier cycle has already placed, must not
            // start a cycle again.
            if (seen[s] || order[s] == s) continue;
            std::memcpy(spare, base + s * k, size_t(k) * sizeof(double));
            int64_t j = s;
            // With order = {2, 0, 1} and s = 0, row 0 is saved, row 0 takes old row 2, row 2 takes
            // old row 1, and row 1 gets the saved row. The walk ends only on coming back to s, so
            // order has to be a permutation of 0..n-1.
            for (;;) {
                seen[j] = 1;
                const int64_t next = order[j];
                if (next == s) {
                    std::memcpy(base + j * k, spare, size_t(k) * sizeof(double));
                    break;
                }
                std::memcpy(base + j * k, base + next * k, size_t(k) * sizeof(double));
                j = next;
            }
        }
    }
}

} // namespace

MAT_BUILTIN(intr_ltrisol) { return triSolveCore(ws, stack, freed, frame, top, false); }

MAT_BUILTIN(intr_utrisol) { return triSolveCore(ws, stack, freed, frame, top, true); }

MAT_BUILTIN(intr_lusol) {
    if (int32_t err = matCheckCount(frame, top, 3)) return fail(ws, stack, freed, top, err);
    ValueCell* b = builtinArg(stack, top, 3, 1);
    ValueCell* l = builtinArg(stack, top, 3, 2);
    ValueCell* u = builtinArg(stack, top, 3, 3);
    int32_t err = lsMatrixArg(b, ERR_ARG_TYPE);
    if (!err) err = matIsReference(l) ? ERR_ARG_TYPE : lsMatrixArg(l, ERR_ARG_TYPE);
    if (!err) err = matIsReference(u) ? ERR_ARG_TYPE : lsMatrixArg(u, ERR_ARG_TYPE);
    if (!err && (l->rows != l->cols || u->rows != u->cols)) err = ERR_MATRIX_NOT_SQUARE;
    if (!err && (l->rows != b->rows || u->rows != b->rows)) err = ERR_NOT_CONFORMABLE;
    if (err) return fail(ws, stack, freed, top, err);
    const int64_t n = l->rows, k = b->cols;
    const bool complex = valIsComplex(b) || valIsComplex(l) || valIsComplex(u);
    // Row order first: an l without a row order fails before b is touched.
    auto* pairs = static_cast<int64_t*>(std::malloc(size_t(2 * n + 1) * sizeof(int64_t)));
    auto* spare = static_cast<double*>(std::malloc(size_t(k + 1) * sizeof(double)));
    if (!pairs || !spare) err = ERR_NOMEM;
    // The allocation error is tested first, since lusolRowOrder writes into pairs.
    if (!err && lusolRowOrder(pairs, static_cast<const double*>(l->data), n) != LUSOL_ORDER_OK) err = ERR_SINGULAR;
    if (!err) {
        err = laOwnData(ws, b);
        if (!err && complex) err = lsMakeComplex(b);
    }
    if (err) {
        std::free(pairs);
        std::free(spare);
        return fail(ws, stack, freed, top, err);
    }
    auto* B = static_cast<double*>(b->data);
    // pairs holds the row order in its first n entries and lends the next n as the seen marks, so
    // the order is still intact when lusolSolve reads it below.
    permuteRows(B, n, k, complex, pairs, pairs + n, spare);
    lusolSolve(B, static_cast<const double*>(l->data), static_cast<const double*>(u->data), n, k, complex,
               valIsComplex(l), valIsComplex(u), pairs);
    std::free(pairs);
    std::free(spare);
    matReleaseRest(ws, stack, top, 3);
    return matResultIndex(top, 3);
}

MAT_BUILTIN(intr_linsolve) {
    if (int32_t err = matCheckCount(frame, top, 2)) return fail(ws, stack, freed, top, err);
    ValueCell* b = builtinArg(stack, top, 2, 1);
    ValueCell* a = builtinArg(stack, top, 2, 2);
    if (matIsReference(b)) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    if ((valType(a) == VT_MAT && valIsEmpty(a)) || (valType(b) == VT_MAT && valIsEmpty(b)))
        return fail(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    // A real 1 x 1 matrix is treated like a scalar divisor in the branch below; a complex one has
    // to take the general path.
    const bool aRealOne = valType(a) == VT_MAT && a->rows == 1 && a->cols == 1 && !valIsComplex(a) && a->data;
    if (valType(b) == VT_SCALAR) {
        // Plain division does not go through the singularity trap: 1 / 0 returns an infinity here,
        // whereas a singular matrix ends in LA_TRAP_LINSOLVE_SINGULAR.
        if (valType(a) == VT_SCALAR) return matReturnScalar(ws, stack, top, 2, b->value / a->value);
        if (aRealOne) return matReturnScalar(ws, stack, top, 2, b->value / static_cast<const double*>(a->data)[0]);
        if (!(valType(a) == VT_MAT && a->rows == 1 && a->cols == 1))
            return fail(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
        // What is left for a scalar b is a 1 x 1 matrix a that did not qualify for direct
        // division, such as a complex one, so b becomes a matrix and joins the general path.
        if (valScalarToMatrix(b)) return fail(ws, stack, freed, top, ERR_NOMEM);
    } else if (valType(b) != VT_MAT) {
        return fail(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    if (valType(a) == VT_SCALAR) {
        if (b->rows != 1 || b->cols != 1) return fail(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
        if (!valIsComplex(b)) return matReturnScalar(ws, stack, top, 2, static_cast<const double*>(b->data)[0] / a->value);
        // A complex 1 x 1 b over a scalar a also takes the general path, which needs both operands
        // as matrices.
        if (valScalarToMatrix(a)) return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    if (valType(a) != VT_MAT || matIsReference(a)) return fail(ws, stack, freed, top, ERR_ARG_TYPE);
    if (a->rows != a->cols) return fail(ws, stack, freed, top, ERR_MATRIX_NOT_SQUARE);
    if (a->rows != b->rows) return fail(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    dfDetachMetainfo(ws, b);
    // a is overwritten by its inverse, so a block shared with another holder must be replaced by a
    // private one first.
    int32_t err = laOwnData(ws, a);
    if (err) return fail(ws, stack, freed, top, err);
    err = invertInPlace(st, a);
    // a is released here because laTrapFail is given the result's index as the top of the stack,
    // which lies below a's slot.
    if (err == ERR_SINGULAR) {
        valReleaseAny(ws, a);
        return laTrapFail(st, stack, freed, matResultIndex(top, 2), b, LA_TRAP_LINSOLVE_SINGULAR);
    }
    if (err) return fail(ws, stack, freed, top, err);
    // Two real 1 x 1 matrices give a scalar and not a matrix. By now a holds its inverse, so 2
    // over 4 is formed as 0.25 * 2 = 0.5.
    if (a->rows == 1 && b->cols == 1 && !valIsComplex(a) && !valIsComplex(b))
        return matReturnScalar(ws, stack, top, 2,
                               static_cast<const double*>(a->data)[0] * static_cast<const double*>(b->data)[0]);
    double* x = nullptr;
    // The product goes into a new block because dgemm's output may not overlap its inputs; b keeps
    // its value until the product has succeeded.
    if ((err = inverseTimes(a, b, &x))) return fail(ws, stack, freed, top, err);
    const bool complex = valIsComplex(a) || valIsComplex(b);
    const int64_t rows = b->rows, cols = b->cols;
    lsStoreMatrix(ws, b, x, rows, cols, complex);
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}
