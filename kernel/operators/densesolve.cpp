// Dense solves of /: square systems by Crout, LAPACK or the real embedding of a complex system, and
// least squares through the normal equations. Not the operator's dispatch.
#include "state/interrupts.h"
#include "operators/densesolve.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/mattranspose.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/cholesky.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/matblas.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"
#include "operators/cplxlayout.h"
#include "operators/croutsubst.h"
#include "operators/elementwise.h"
#include "operators/opcommon.h"

namespace {

// The -1 keeps a trappable failure apart from the positive error numbers. op_div passes the code
// and the error number kept in f on to vmTrapError.
int32_t singular(SolveFailure* f, int32_t code, int32_t err) {
    f->code = code;
    f->err = err;
    return -1;
}

// The dividend takes an owned result block of rows x cols.
void takeBlock(ValueCell* b, double* block, int64_t rows, int64_t cols, bool complex) {
    // An old block is freed only when the cell owns it, and the pointer test spares a block that
    // is handed back to the same cell.
    if (valOwnsBlock(b) && b->data != block) free(b->data);
    b->data = block;
    b->rows = rows;
    b->cols = cols;
    // The size counts doubles, so complex elements count twice: a 3 x 2 complex result has size
    // 12.
    b->size = uint64_t(rows) * uint64_t(cols) * (complex ? 2 : 1);
    // A set VF_OWNERSHIP means that the cell has no block of its own to free, so clearing it hands
    // the new block to the cell. The other flag bits, the type among them, stay as they were.
    b->flags = (b->flags & ~(VF_OWNERSHIP | VF_COMPLEX)) | (complex ? VF_COMPLEX : 0);
}

// Complex A with one right-hand side: the real system [[Ar, -Ai], [Ai, Ar]] of order 2n.
int32_t cplxSquareSolveEmbedded(ValueCell* b, ValueCell* A, SolveFailure* fail) {
    // Both operands need an imaginary block, even one of zeros, because the copies below read A's
    // and the solve reads b's. With one column, b's real block followed by its imaginary block is
    // already the stacked right-hand side of length 2n.
    if (solveMakeComplex(b) || solveMakeComplex(A)) return ERR_NOMEM;
    const int64_t n = A->rows, m = 2 * n;
    const double* ar = static_cast<const double*>(A->data);
    const double* ai = ar + n * n;
    double* M = static_cast<double*>(valBlockAlloc(uint64_t(m * m) * sizeof(double)));
    int64_t* piv = static_cast<int64_t*>(valBlockAlloc(uint64_t(m) * sizeof(int64_t)));
    if (!M || !piv) {
        free(M), free(piv);
        return ERR_NOMEM;
    }
    // Each pass fills row i of the upper half and row n + i of the lower half. For n = 1 and A = 1
    // + 2i the rows of M are (1, -2) and (2, 1).
    for (int64_t i = 0; i < n; ++i) {
        memcpy(M + i * m, ar + i * n, uint64_t(n) * sizeof(double));
        memcpy(M + i * m + n, ai + i * n, uint64_t(n) * sizeof(double));
        vecNegateNonzero(M + i * m + n, n); // zeros keep their sign
        memcpy(M + (n + i) * m, ai + i * n, uint64_t(n) * sizeof(double));
        memcpy(M + (n + i) * m + n, ar + i * n, uint64_t(n) * sizeof(double));
    }
    // M in row order is M' in column order: its LU pivots as the own blocked LU of that reading does,
    // on the math kit's threads, and the solve of M x = b goes through the factor of M'.
    lk_int info = 0;
    // The solution overwrites b->data as n real values followed by n imaginary ones, which is the
    // split layout of the cell, so no new block has to be taken.
    const int32_t st = panelSolveTransposed(m, 1, M, m, piv, static_cast<double*>(b->data), m, &info);
    free(M), free(piv);
    if (st == LU_STOPPED) return ERR_USER_INTERRUPT;
    if (st == LU_NO_MEMORY) return ERR_NOMEM;
    if (info) return singular(fail, SOLVE_TRAP_SINGULAR, ERR_SINGULAR);
    return 0;
}

// From order 400 the stepped solves below run detached (detachedcall.h) on their own working blocks
// (adopted, no copies): the column-order factor and right-hand sides, the pivots, and the dividend's
// block where the solve works in it. A job costs no memory beyond those; at a stop the caller leaves
// at once, the job ends at its next step and frees them.

// The dividend's block went to a stopped job: the cell has nothing left to free.
void lostToJob(ValueCell* b) {
    // This runs after every outcome of the call; only a null data pointer means that the block
    // stayed with the job. The cell must then become a valid value, since later cleanup still
    // visits it.
    if (!b->data) valSetMissing(b);
}

// Factors a column-order copy of A and substitutes into a separate x. The row permutation reads b
// out of order, so writing the solution over b would destroy values still needed. b stays
// untouched until takeBlock, whatever fails before.
int32_t realCroutSolve(ExecState* exec, ValueCell* b, ValueCell* A, SolveFailure* fail) {
    const int64_t n = A->rows;
    double* F = nullptr;
    if (const int32_t err = solveColumnOrder(static_cast<const double*>(A->data), n, n, &F)) return err;
    double* x = static_cast<double*>(valBlockAlloc(uint64_t(n) * sizeof(double)));
    int64_t* perm = static_cast<int64_t*>(valBlockAlloc(uint64_t(n) * sizeof(int64_t)));
    if (!F || !x || !perm) {
        free(F), free(x), free(perm);
        return ERR_NOMEM;
    }
    double det = 0.0;
    int32_t detComplex = 0;
    const int32_t st = croutFactor(F, perm, n, 1, &det, &detComplex, exec->linalg.croutTol);
    // The determinant is stored before the status test, so a failed factorisation updates it too.
    exec->linalg.detReal = det;
    exec->linalg.detComplex = 0;
    if (st) {
        free(F), free(x), free(perm);
        // A stop by the user is an error number that trap cannot turn into a value; any other
        // nonzero status counts as singular.
        return st == LU_STOPPED ? ERR_USER_INTERRUPT : singular(fail, SOLVE_TRAP_SINGULAR, ERR_SINGULAR);
    }
    croutSolve(F, static_cast<const double*>(b->data), x, perm, n, 1);
    free(F), free(perm);
    takeBlock(b, x, n, 1, false);
    return 0;
}

int32_t realLapackSolve(ValueCell* b, ValueCell* A, SolveFailure* fail) {
    const int64_t n = A->rows;
    // The solve works directly in b's block, so the cell must own it first; otherwise another
    // holder of the same data would see it change.
    if (opMakeOwned(b)) return ERR_NOMEM;
    double* F = nullptr;
    if (const int32_t err = solveColumnOrder(static_cast<const double*>(A->data), n, n, &F)) return err;
    int64_t* piv = static_cast<int64_t*>(valBlockAlloc(uint64_t(n) * sizeof(int64_t)));
    if (!piv) {
        free(F);
        return ERR_NOMEM;
    }
    DetachedCall call(detachedPays(n, n, n));
    // adopt takes the address of each pointer, so that a stop can leave null behind for blocks the
    // job keeps. The frees after the call are then harmless, while the job goes on with the
    // pointer values that the lambda captured.
    call.adopt(&F);
    call.adopt(&piv);
    call.adopt(&b->data);
    double* x = static_cast<double*>(b->data);
    const int32_t info = call.runSteps([=] { return matSolveLapack(F, x, n, piv); });
    free(F), free(piv);
    lostToJob(b);
    if (info == LU_STOPPED) return ERR_USER_INTERRUPT;
    if (info == LU_NO_MEMORY) return ERR_NOMEM;
    if (info) return singular(fail, SOLVE_TRAP_SINGULAR, ERR_SINGULAR);
    return 0;
}

// Works on interleaved column-order copies of A and b and builds the result in a block of its own.
// b is only read until takeBlock, so a failure leaves the dividend as it was.
int32_t complexMultiSolve(ValueCell* b, ValueCell* A, SolveFailure* fail) {
    const int64_t n = A->rows, k = b->cols;
    const double* ar = static_cast<const double*>(A->data);
    const double* br = static_cast<const double*>(b->data);
    auto* a = static_cast<lk_complex16*>(valBlockAlloc(uint64_t(n * n) * sizeof(lk_complex16)));
    auto* x = static_cast<lk_complex16*>(valBlockAlloc(uint64_t(n * k) * sizeof(lk_complex16)));
    auto* piv = static_cast<lk_int*>(valBlockAlloc(uint64_t(n) * sizeof(lk_int)));
    double* res = static_cast<double*>(valBlockAlloc(uint64_t(2 * n * k) * sizeof(double)));
    if (!a || !x || !piv || !res) {
        free(a), free(x), free(piv), free(res);
        return ERR_NOMEM;
    }
    // The imaginary block follows the n * n real values. A real operand passes null and gets zero
    // imaginary parts, so it is enough that one of the two is complex.
    cplxSplitToInterleaved('T', ar, valIsComplex(A) ? ar + n * n : nullptr, a, uint64_t(n), uint64_t(n));
    cplxSplitToInterleaved('T', br, valIsComplex(b) ? br + n * k : nullptr, x, uint64_t(n), uint64_t(k));
    const lk_int N = n, K = k;
    lk_int info = 0;
    DetachedCall call(detachedPays(n, n, n + k));
    call.adopt(&a);
    call.adopt(&x);
    call.adopt(&piv);
    // info goes through call.copy instead of being captured by address, because a job that
    // outlives a stop must not write into this stack frame.
    lk_int* result = call.copy(&info, 1);
    const int32_t st = call.runSteps([=] { return panelSolveComplex(N, K, a, N, piv, x, N, result); });
    // x is kept since it holds the solution now. res was not adopted, so this function has to free
    // it on each exit that does not give it to b.
    free(a), free(piv);
    if (st == LU_STOPPED || st == LU_NO_MEMORY) {
        free(x), free(res);
        return st == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM;
    }
    if (info) {
        free(x), free(res);
        return singular(fail, SOLVE_TRAP_SINGULAR, ERR_SINGULAR);
    }
    cplxInterleavedToSplit('T', res, x, uint64_t(k), uint64_t(n)); // column-order n x k into row order
    free(x);
    takeBlock(b, res, n, k, true);
    return 0;
}

// Forms A^H A and A^H b with zgemm and solves that n x n positive definite system. The conjugate
// transpose "C" is what makes the matrix Hermitian; a plain transpose would not for complex A.
int32_t complexLeastSquares(ValueCell* b, ValueCell* A, SolveFailure* fail) {
    const int64_t m = A->rows, n = A->cols, k = b->cols;
    const double* ar = static_cast<const double*>(A->data);
    const double* br = static_cast<const double*>(b->data);
    auto* a = static_cast<lk_complex16*>(valBlockAlloc(uint64_t(m * n) * sizeof(lk_complex16)));
    auto* bb = static_cast<lk_complex16*>(valBlockAlloc(uint64_t(m * k) * sizeof(lk_complex16)));
    auto* aha = static_cast<lk_complex16*>(valBlockAlloc(uint64_t(n * n) * sizeof(lk_complex16)));
    auto* ahb = static_cast<lk_complex16*>(valBlockAlloc(uint64_t(n * k) * sizeof(lk_complex16)));
    double* res = static_cast<double*>(valBlockAlloc(uint64_t(2 * n * k) * sizeof(double)));
    if (!a || !bb || !aha || !ahb || !res) {
        free(a), free(bb), free(aha), free(ahb), free(res);
        return ERR_NOMEM;
    }
    cplxSplitToInterleaved('T', ar, valIsComplex(A) ? ar + m * n : nullptr, a, uint64_t(m), uint64_t(n));
    cplxSplitToInterleaved('T', br, valIsComplex(b) ? br + m * k : nullptr, bb, uint64_t(m), uint64_t(k));
    const lk_int M = m, N = n, K = k;
    const lk_complex16 one{1.0, 0.0}, zero{0.0, 0.0};
    // The second product is skipped when the first is refused. Either refusal also suppresses the
    // solve below, leaving st at 0 so that the later test of refused picks the error.
    const bool refused = zgemm("C", "N", &N, &N, &M, &one, a, &M, a, &M, &zero, aha, &N) != LK_OK ||
                         zgemm("C", "N", &N, &K, &M, &one, a, &M, bb, &M, &zero, ahb, &N) != LK_OK;
    free(a), free(bb);
    lk_int info = 0;
    DetachedCall call(!refused && detachedPays(n, n, n + k));
    call.adopt(&aha);
    call.adopt(&ahb);
    lk_int* result = call.copy(&info, 1);
    const int32_t st =
        refused ? 0 : call.runSteps([=] { return panelPositiveSolveComplex("U", N, K, aha, N, ahb, N, result); });
    free(aha);
    if (st == LU_STOPPED || st == LU_NO_MEMORY) {
        free(ahb), free(res);
        return st == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM;
    }
    if (refused || info < 0) { // a dimension beyond the BLAS layer's range: nothing was computed
        free(ahb), free(res);
        return ERR_TOO_LARGE;
    }
    // A positive info means that A^H A is not positive definite, as happens when columns of A are
    // linearly dependent.
    if (info) {
        free(ahb), free(res);
        // trap applies here as on the real path
        return singular(fail, SOLVE_TRAP_NOT_PD, ERR_NOT_PD);
    }
    cplxInterleavedToSplit('T', res, ahb, uint64_t(k), uint64_t(n));
    free(ahb);
    takeBlock(b, res, n, k, true);
    return 0;
}

} // namespace

// Visits rows * cols elements only, which for a complex cell would be the real block;
// leastSquaresSolve calls it after complex operands have branched off.
int32_t valZeroMissing(ValueCell* c) {
    if (opMakeOwned(c)) return ERR_NOMEM;
    double* d = static_cast<double*>(c->data);
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    for (uint64_t i = 0; i < n; ++i)
        if (std::isnan(d[i])) d[i] = 0.0;
    return 0;
}

// The column-order copy of b stores each right-hand side as a contiguous row of n values, the form
// both solvers take. Each branch leaves the solution rows in x, and solveTranspose turns them back
// into columns. Errors are collected in rc so that all blocks are freed at one place.
int32_t squareSolveMulti(ExecState* exec, ValueCell* b, ValueCell* A) {
    const int64_t n = A->rows, k = b->cols;
    const uint64_t nb = uint64_t(n) * uint64_t(k);
    double *F = nullptr, *rhs = nullptr; // the right-hand sides as rows
    int32_t rc = solveColumnOrder(static_cast<const double*>(A->data), n, n, &F);
    if (!rc) rc = solveColumnOrder(static_cast<const double*>(b->data), n, k, &rhs);
    // After a failed copy the remaining pointers stay null, which the common frees at the end
    // accept.
    double* x = rc ? nullptr : static_cast<double*>(valBlockAlloc((nb + 1) * sizeof(double)));
    double* res = rc ? nullptr : static_cast<double*>(valBlockAlloc((nb + 1) * sizeof(double)));
    int64_t* perm = rc ? nullptr : static_cast<int64_t*>(valBlockAlloc(uint64_t(n) * sizeof(int64_t)));
    if (rc) {
    } else if (!x || !res || !perm) {
        rc = ERR_NOMEM;
    } else if (A->size < SOLVE_MULTI_OWN_BELOW || b->size < SOLVE_MULTI_OWN_BELOW) {
        // One small operand is enough to come here. A 20 x 20 divisor has exactly 400 elements and
        // is not below the limit, but with 3 right-hand sides b has only 60, so Crout is used;
        // with 20 or more right-hand sides the panel solve is.
        double det = 0.0;
        int32_t detComplex = 0;
        const int32_t st = croutFactor(F, perm, n, 1, &det, &detComplex, exec->linalg.croutTol);
        exec->linalg.detReal = det;
        exec->linalg.detComplex = 0;
        if (st) rc = st == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_SINGULAR;
        else croutSolve(F, rhs, x, perm, n, k);
    } else {
        const lk_int N = n, K = k;
        lk_int info = 0;
        double det = 1.0;
        DetachedCall call(detachedPays(n, n, n + k));
        call.adopt(&F);
        call.adopt(&rhs);
        call.adopt(&perm);
        lk_int* result = call.copy(&info, 1);
        double* d = call.copy(&det, 1);
        const int32_t st = call.runSteps([=] {
            // The determinant is formed inside the job because F and perm belong to it once it is
            // detached. It is the product of the factor's diagonal, negated for each row exchange.
            // Pivots count from 1, so perm[i] equal to i + 1 means no exchange: for pivots 2, 2
            // the sign flips once.
            const int32_t st = panelSolve(N, K, F, N, perm, rhs, N, result);
            for (int64_t i = 0; st == 0 && i < n; ++i) {
                *d *= F[i * n + i];
                if (perm[i] != i + 1) *d = -*d;
            }
            return st;
        });
        if (st == LU_STOPPED || st == LU_NO_MEMORY) {
            rc = st == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM;
        } else if (info || det == 0.0) {
            // A zero determinant counts as singular even when info is 0, and in that case the
            // stored determinant is not updated.
            rc = ERR_SINGULAR;
        } else {
            exec->linalg.detReal = det;
            exec->linalg.detComplex = 0;
            // The panel solve leaves the solution in rhs; the copy lets both branches meet at the
            // transposition from x.
            memcpy(x, rhs, nb * sizeof(double));
        }
    }
    if (!rc) rc = solveTranspose(x, k, n, res); // solution rows back to columns
    if (!rc) {
        takeBlock(b, res, n, k, false);
        // The cell owns the block now; the null keeps the common free below from releasing it.
        res = nullptr;
    }
    free(F), free(rhs), free(x), free(res), free(perm);
    return rc;
}

// Returns 1 instead of an error number when the matrix is not positive definite, and
// leastSquaresSolve turns that into a trappable failure. normal->data may be null afterwards, if a
// stopped job kept it.
int32_t lsqCholeskySolve(ExecState* exec, ValueCell* rhs, ValueCell* normal, int64_t n) {
    double* a = static_cast<double*>(normal->data);
    double* x = static_cast<double*>(rhs->data);
    const int64_t k = rhs->cols;
    if (n <= SOLVE_LSQ_OWN_MAX_N) {
        matCopyUpperToLower(a, n); // the upper triangle defines the matrix
        // The factorisation reports a stop and a bad pivot alike as failure, so the stop poll
        // decides which of the two it was.
        if (cholFactorInPlace(exec, a, n)) return engStopPoll() ? ERR_USER_INTERRUPT : 1;
        // A single right-hand side gets no work array, so a null pointer is a failure only when k
        // > 1.
        double* work = k > 1 ? static_cast<double*>(malloc(sizeof(double) * size_t(n))) : nullptr;
        if (k > 1 && !work) return ERR_NOMEM;
        cholSolveFactored(a, n, x, k, work);
        free(work);
        return 0;
    }
    double* col = nullptr;
    // The solve runs on a column-order copy, so x keeps A'b until the solution is written back at
    // the end.
    if (const int32_t err = solveColumnOrder(x, n, k, &col)) return err;
    const lk_int N = n, K = k;
    lk_int info = 0;
    double p = 1.0;
    DetachedCall call(detachedPays(n, n, n + k));
    // Adopting through the cell's own pointer lets a stop clear normal->data, so the caller's
    // later free of it does nothing.
    call.adopt(&normal->data);
    call.adopt(&col);
    lk_int* result = call.copy(&info, 1);
    double* product = call.copy(&p, 1);
    const int32_t st = call.runSteps([=] {
        const int32_t st = panelPositiveSolve("U", N, K, a, N, col, N, result);
        for (int64_t i = 0; st == 0 && *result == 0 && i < n; ++i) *product *= a[i * n + i];
        return st;
    });
    if (st == LU_STOPPED || st == LU_NO_MEMORY) {
        free(col);
        return st == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM;
    }
    if (info) {
        free(col);
        return 1;
    }
    // The factor satisfies U'U = A'A, so the determinant is the square of the diagonal product: a
    // diagonal of 2 and 3 gives p = 6 and a determinant of 36.
    exec->linalg.detReal = p * p;
    exec->linalg.detComplex = 0;
    matTransposeCopy(col, uint64_t(k), uint64_t(n), x);
    free(col);
    return 0;
}

// Chooses by the number of right-hand sides, then by complex or real, then by order. Only
// realCroutSolve and squareSolveMulti store a determinant in exec; the other paths are not given
// exec.
int32_t squareSolve(ExecState* exec, ValueCell* b, ValueCell* A, SolveFailure* fail) {
    const bool complex = valIsComplex(A) || valIsComplex(b);
    if (b->cols == 1) {
        if (complex) return cplxSquareSolveEmbedded(b, A, fail);
        if (A->rows <= SOLVE_CROUT_MAX_N) return realCroutSolve(exec, b, A, fail);
        return realLapackSolve(b, A, fail);
    }
    if (complex) return complexMultiSolve(b, A, fail);
    const int32_t rc = squareSolveMulti(exec, b, A);
    // squareSolveMulti has no SolveFailure argument, so its singular result is turned into the
    // trappable form here.
    if (rc == ERR_SINGULAR) return singular(fail, SOLVE_TRAP_SINGULAR, ERR_SINGULAR);
    return rc;
}

// Solves the normal equations (A'A) x = A'b. scratch receives A'b and later the solution, while
// A'A may be built in the dividend's own block to save an allocation. That makes the order of the
// steps and the owner of each block matter below.
int32_t leastSquaresSolve(ExecState* exec, ValueCell* b, ValueCell* A, SolveFailure* fail) {
    if (valIsComplex(A) || valIsComplex(b)) return complexLeastSquares(b, A, fail);
    const int64_t n = A->cols;
    ValueCell scratch{};
    if (int32_t err = solveAllocResult(b, A, &scratch)) return err;
    if (exec->trapFlags & TRAP_EXTRA_CHECKS) {
        // Only the elements are replaced: a row with a missing value stays in the sums, with 0 in
        // its place.
        if (valZeroMissing(b) || valZeroMissing(A)) {
            free(scratch.data);
            return ERR_NOMEM;
        }
    }
    // A'b has to be complete before A'A is formed, because the reuse below writes A'A over the
    // elements of b.
    if (matTransposeProduct(A, b, static_cast<double*>(scratch.data)) != 0) {
        free(scratch.data);
        return ERR_TOO_LARGE;
    }
    ValueCell normal{};
    normal.flags = VT_MAT;
    normal.rows = normal.cols = n;
    normal.size = uint64_t(n) * uint64_t(n);
    // With A 100 x 3 and b 100 x 1 the 9 elements of A'A fit into b's 100. With A 5 x 3 and b 5 x
    // 1 they do not, and a new block is allocated.
    const bool reuse = valOwnsBlock(b) && b->size >= normal.size && b->data;
    normal.data = reuse ? b->data : valBlockAlloc((normal.size + 1) * sizeof(double));
    if (!normal.data) {
        free(scratch.data);
        return ERR_NOMEM;
    }
    if (const int32_t err = momentCrossProduct(A, static_cast<double*>(normal.data))) {
        // A reused block still belongs to b at this point, so only a separately allocated one is
        // freed.
        if (!reuse) free(normal.data);
        free(scratch.data);
        return err == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_TOO_LARGE;
    }
    // From here normal is the only owner. Leaving the pointer in b as well would let the block be
    // freed twice.
    if (reuse) b->data = nullptr; // the block now holds A'A
    const int32_t st = lsqCholeskySolve(exec, &scratch, &normal, n);
    free(normal.data);
    if (reuse) b->flags |= VF_OWNERSHIP; // nothing left to free
    if (st) {
        free(scratch.data);
        if (reuse) { // the dividend lost its data: it becomes the error value or is released empty
            b->flags = VF_SCALAR_STATIC;
        }
        // Only the status 1 can be trapped; a stop or a lack of memory passes through as its error
        // number.
        return st == 1 ? singular(fail, SOLVE_TRAP_NOT_PD, ERR_NOT_PD) : st;
    }
    // After reuse b is marked as owning nothing, so takeBlock frees nothing and then makes it the
    // owner of scratch's block. Otherwise takeBlock frees the old block if b owned it.
    takeBlock(b, static_cast<double*>(scratch.data), n, b->cols, false);
    return 0;
}
