// The symmetric indefinite factorisation LDL' (ldl, ldlp) and the solve with ldlp's packed factor (ldlsol).
// The factor lives in LAPACK's column view of the row-order block: dsytrf's 'L' is the block's upper triangle.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/dfmeta.h"
#include "linalg/laconv.h"
#include "linalg/solve/ldlpivots.h"
#include "linalg/solve/lsargs.h"
#include "linalg/solve/lshandlers.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

// Factors a real symmetric matrix as LDL' and solves with the stored factor. ldl and ldlp both
// pass their argument through squareRealArg and then factor, which overwrites the cell's own block
// and fills a separate pivot vector. From there ldl unpacks the block into an explicit L and D,
// while ldlp keeps it packed and appends the pivots as one more row. ldlsol takes that (n+1) x n
// matrix, turns the last row back into integer pivots and hands both to dsytrs. Errors leave
// through fail, after the handler has freed its scratch blocks.
int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// dsytrf 'L' by panels on x's owned n x n block with the malloc'd pivots *ipiv; *info as LAPACK
// leaves it, and *work a block of n doubles (dsyconv's) when given. 0, ERR_NOMEM or
// ERR_USER_INTERRUPT. From order 400 the steps run on a thread of their own holding the block and
// the pivots (nothing copied): after a stop x is a scalar and *ipiv null.
int32_t factor(ValueCell* x, int64_t n, lk_int** ipiv, double** work, lk_int* info) {
    // The raw pointers are taken before adopt, because a stop clears x->data and *ipiv while the
    // job still works on the blocks behind them.
    DetachedCall call(detachedPays(n, n, n));
    auto* A = static_cast<double*>(x->data);
    lk_int* p = *ipiv;
    call.adopt(&x->data);
    call.adopt(ipiv);
    lk_int* result = call.copy(info, 1);
    const int32_t rc = call.runSteps([=] { return panelSymmetricIndefinite(n, A, n, p, result); });
    // Without this the cell would still claim to be an n x n matrix while its data pointer is
    // null.
    if (!x->data) valSetMissing(x); // the stopped job holds the block
    if (rc == LU_STOPPED) return ERR_USER_INTERRUPT;
    if (rc != 0) return ERR_NOMEM;
    // A positive info still allocates work, so the caller has to free it on the singular path too.
    if (!work || *info < 0) return 0;
    *work = static_cast<double*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(double)));
    return *work ? 0 : ERR_NOMEM;
}

// The one argument of ldl and ldlp as an owned, real, square matrix; 0 or an error number.
int32_t squareRealArg(Workspace* ws, ExecState* st, ValueCell* x, bool refuseEmpty) {
    // The real-only test comes before laOwnData, so a complex matrix is refused before a block is
    // made for it.
    if (matIsReference(x)) return ERR_MISSING_ARGS;
    if (int32_t err = lsMatrixArg(x, ERR_INCORRECT_INPUT_INPUT_MUST)) return err;
    if (refuseEmpty && valIsEmpty(x)) return ERR_MATRIX_EMPTY;
    if (x->rows != x->cols) return ERR_MATRIX_NOT_SQUARE;
    if (int32_t err = laRealMatrix(st, x, ERR_NOT_IMPLEMENTED_COMPLEX)) return err;
    return laOwnData(ws, x);
}

} // namespace

MAT_BUILTIN(intr_ldl) {
    if (int32_t err = matCheckCount(frame, top, 1)) return fail(ws, stack, freed, top, err);
    // ldl pushes D above its argument, so the extra stack slot is checked before any work is done.
    if (top + 1 >= ws->stackSize) return fail(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    if (int32_t err = squareRealArg(ws, st, x, true)) return fail(ws, stack, freed, top, err);
    const int64_t n = x->rows;
    auto* A = static_cast<double*>(x->data);
    // dsytrf 'L' neither reads nor writes this triangle, so the argument's old values would
    // survive in it and show up as nonzeros in the returned L.
    for (int64_t i = 1; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) A[i * n + j] = 0.0;
    auto* ipiv = static_cast<lk_int*>(std::malloc(size_t(n) * sizeof(lk_int)));
    if (!ipiv) return fail(ws, stack, freed, top, ERR_NOMEM);
    double* work = nullptr;
    lk_int info = 0;
    // A nonzero return means work was not allocated, so the pivots are the one block to free;
    // after a stop ipiv is null and the free does nothing.
    if (int32_t err = factor(x, n, &ipiv, &work, &info)) {
        std::free(ipiv);
        return fail(ws, stack, freed, top, err);
    }
    // A positive info is LAPACK's report of an exactly zero pivot block in D. With the trap off,
    // both results become error codes, so the caller still finds two values on the stack.
    if (info != 0) {
        std::free(ipiv);
        std::free(work);
        if (info < 0) return fail(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
        if (!laTrapSet(st)) return fail(ws, stack, freed, top, LA_TRAP_LDL_SINGULAR.err);
        valSetErrorCode(ws, x, LA_TRAP_LDL_SINGULAR.code);
        valSetScalar(stack + top + 1, 0.0);
        valSetErrorCode(ws, stack + top + 1, LA_TRAP_LDL_SINGULAR.code);
        return top + 1;
    }
    // D is zero-filled because the loop below writes just its diagonal and the two mirrored
    // elements of each 2x2 block.
    auto* D = static_cast<double*>(std::calloc(size_t(n) * size_t(n), sizeof(double)));
    auto* v = static_cast<lk_int*>(std::malloc(size_t(n) * sizeof(lk_int)));
    auto* L = static_cast<double*>(valBlockAlloc(size_t(n) * size_t(n) * sizeof(double)));
    if (!D || !v || !L) {
        std::free(ipiv);
        std::free(work);
        std::free(D);
        std::free(v);
        std::free(L);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    // D from the factor's diagonal and the 2x2 blocks' off-diagonal elements; the factor gets its unit diagonal.
    ldlPairEnds(ipiv, n, v);
    // With n = 3 and ipiv = {1, -3, -3}, v is {0, 0, 1}: at k = 2 the element A[5] goes to both
    // D[7] and D[5]. This has to run before dsyconv, which clears those off-diagonal elements in
    // the factor.
    for (int64_t k = 0; k < n; ++k) {
        if (k > 0 && v[k]) D[k * n + k - 1] = D[(k - 1) * n + k] = A[(k - 1) * n + k];
        D[k * n + k] = A[k * n + k];
        A[k * n + k] = 1.0;
    }
    const lk_int N = n;
    lk_int cinfo = 0;
    // Moves the 2x2 blocks' off-diagonal elements into work and applies the later interchanges to
    // the earlier columns, which leaves one plain unit triangular factor.
    dsyconv("L", "C", &N, A, &N, ipiv, work, &cinfo);
    std::free(work);
    // Interchanges applied in reverse order: the pair's second row carries the block's swap.
    for (int64_t k = 0; k < n; ++k) v[k] = v[k] ? -ipiv[k] : (ipiv[k] > 0 ? ipiv[k] : k + 1);
    const lk_int one = 1, minusOne = -1;
    // The increment of -1 runs the swaps from the last to the first. This puts the permutation
    // into L itself, so L D L' gives the symmetric matrix back without a pivot vector, and L is in
    // general a row-permuted triangle.
    const int32_t swapped = cinfo == 0 ? dlaswp(&N, A, &N, &one, &N, v, &minusOne) : LK_ERR_DIMENSION;
    std::free(v);
    std::free(ipiv);
    if (swapped != LK_OK) {
        std::free(D);
        std::free(L);
        return fail(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    }
    matTransposeCopy(A, uint64_t(n), uint64_t(n), L);
    // Releases the worked-on block A together with the cell's old value; A must not be used after
    // this.
    lsStoreMatrix(ws, x, L, n, n, false);
    valSetMatrix(stack + top + 1, D, n, n);
    return top + 1;
}

MAT_BUILTIN(intr_ldlp) {
    if (int32_t err = matCheckCount(frame, top, 1)) return fail(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    if (int32_t err = squareRealArg(ws, st, x, false)) return fail(ws, stack, freed, top, err);
    const int64_t n = x->rows;
    auto* ipiv = static_cast<lk_int*>(std::malloc(size_t(n ? n : 1) * sizeof(lk_int)));
    if (!ipiv) return fail(ws, stack, freed, top, ERR_NOMEM);
    lk_int info = 0;
    int32_t err = factor(x, n, &ipiv, nullptr, &info);
    // Makes room for the pivot row, n more doubles behind the n x n factor, and does so only for a
    // usable factorisation.
    if (!err && info == 0) err = matOwnBlock(x, uint64_t(n) * uint64_t(n + 1));
    if (err) {
        std::free(ipiv);
        return fail(ws, stack, freed, top, err);
    }
    if (info != 0) {
        std::free(ipiv);
        if (info < 0) return fail(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
        return laTrapFail(st, stack, freed, top, x, LA_TRAP_LDL_SINGULAR);
    }
    // The data pointer is read again because growing the block may have moved it. For n = 3 the
    // pivots take words 9 to 11, which is row 4 in row order.
    auto* P = static_cast<double*>(x->data) + uint64_t(n) * uint64_t(n);
    for (int64_t k = 0; k < n; ++k) P[k] = double(ipiv[k]);
    std::free(ipiv);
    x->rows = n + 1;
    return top;
}

MAT_BUILTIN(intr_ldlsol) {
    if (int32_t err = matCheckCount(frame, top, 2)) return fail(ws, stack, freed, top, err);
    ValueCell* b = builtinArg(stack, top, 2, 1);
    ValueCell* l = builtinArg(stack, top, 2, 2);
    if (matIsReference(b)) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(b) == VT_MAT && laRealMatrix(st, b, ERR_NOT_IMPLEMENTED_COMPLEX)) return fail(ws, stack, freed, top, ERR_NOT_IMPLEMENTED_COMPLEX);
    if (valType(l) == VT_MAT && valIsComplex(l)) {
        reportErrorf(ws, "ldlsol: second input should be the return from a call to 'ldlp'");
        return fail(ws, stack, freed, top, ERR_NOT_IMPLEMENTED_COMPLEX);
    }
    if (int32_t err = lsMatrixArg(b, ERR_INCORRECT_INPUT_INPUT_MUST)) {
        if (err == ERR_INCORRECT_INPUT_INPUT_MUST) reportErrorf(ws, "ldlsol: input 1 of wrong type");
        return fail(ws, stack, freed, top, err);
    }
    // A reference in the second place is reported as a wrong type with its own message, unlike one
    // in the first place, which counts as a missing argument.
    if (int32_t err = matIsReference(l) ? ERR_INCORRECT_INPUT_INPUT_MUST : lsMatrixArg(l, ERR_INCORRECT_INPUT_INPUT_MUST)) {
        if (err == ERR_INCORRECT_INPUT_INPUT_MUST) reportErrorf(ws, "ldlsol: input 2 must be a return from a call to 'ldlp'");
        return fail(ws, stack, freed, top, err);
    }
    if (l->rows != b->rows + 1) {
        reportErrorf(ws, "ldlsol: expected input 1 to have one row fewer than input two");
        return fail(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    }
    const int64_t n = l->rows - 1, k = b->cols;
    auto* ipiv = static_cast<lk_int*>(std::malloc(size_t(n ? n : 1) * sizeof(lk_int)));
    if (!ipiv) return fail(ws, stack, freed, top, ERR_NOMEM);
    // Row n+1 must hold pivots that dsytrs can follow: a forged one would send it outside the arrays.
    if (l->rows != l->cols + 1 || !ldlPivotsFromRow(static_cast<const double*>(l->data) + uint64_t(n) * uint64_t(n), n, ipiv)) {
        std::free(ipiv);
        reportErrorf(ws, "error in 'ldlsol': second input must be a return from function 'ldlp'\n");
        return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT);
    }
    dfDetachMetainfo(ws, b);
    double* B = nullptr;
    // dsytrs wants column order. A single column looks the same in both orders, so an owned one is
    // solved in place; several columns, or a block the cell does not own, need a copy.
    const bool copy = !valOwnsBlock(b) || k > 1;
    if (copy) {
        B = static_cast<double*>(valBlockAlloc(size_t(n ? n * k : 1) * sizeof(double)));
        if (!B) {
            std::free(ipiv);
            return fail(ws, stack, freed, top, ERR_NOMEM);
        }
        matTransposeCopy(b->data, uint64_t(n), uint64_t(k), B);
    } else {
        B = static_cast<double*>(b->data);
    }
    const lk_int N = n, K = k, LD = n ? n : 1;
    lk_int info = 0;
    // The leading dimension n makes dsytrs see just the first n * n words of l, so the pivot row
    // behind them is not taken for part of the factor.
    dsytrs("L", &N, &K, static_cast<const double*>(l->data), &LD, ipiv, B, &LD, &info);
    std::free(ipiv);
    double* X = B;
    // Column order n x k is row order k x n, hence the swapped dimensions. B can be freed here
    // because k > 1 implies it is the copy and not b's own block.
    if (info == 0 && k > 1) {
        X = static_cast<double*>(valBlockAlloc(size_t(n * k) * sizeof(double)));
        if (X) matTransposeCopy(B, uint64_t(k), uint64_t(n), X);
        std::free(B);
        if (!X) return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    if (info != 0) {
        if (copy) std::free(B);
        return fail(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    }
    // For a single column solved in place X is b's own block, and storing it would release the
    // very block being stored.
    if (X != b->data) lsStoreMatrix(ws, b, X, n, k, false);
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}
