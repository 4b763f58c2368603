// The division operator /: element-wise cases, exact and least-squares dense solves, N-d and
// sparse divisors, and the trap convention for singular systems. Not the solvers themselves.
#include <new>

#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "operators/densesolve.h"
#include "operators/elementwise.h"
#include "operators/ndarith.h"
#include "operators/ndsolve.h"
#include "core/trap.h"
#include "operators/solvecommon.h"
#include "operators/sparseelementwise.h"
#include "operators/sparsesolve.h"
#include "operators/stackops.h"
#include "sparse/sparseargs.h"

namespace {

inline bool oneByOne(const ValueCell* c) { return c->rows == 1 && c->cols == 1; }

// Outcome of one division: done, an error number, or a trappable failure.
struct DivResult {
    int32_t err = 0;
    // op_div looks at this before err, and fail has a meaning only when it is set.
    bool trappable = false;
    bool solved = false; // a solve that leaves the divisor to be released
    SolveFailure fail{};
};

// The 1 x 1 test has to come before the square test, since a 1 x 1 divisor is square too and is
// meant to divide element by element. solved stays false on every path, so op_div does not release
// A after any of them.
DivResult opSparseDivisor(Workspace* ws, ExecState* exec, ValueCell* b, ValueCell* A) {
    DivResult r;
    if (valIsEmpty(A)) {
        r.err = ERR_NOT_INITIALIZED;
    } else if (oneByOne(A)) {
        r.err = dotDivDenseSparse(ws, b, A);
    } else if (A->rows == A->cols) {
        const int32_t st = sparseSquareSolve(ws, b, A);
        if (st < 0) {
            r.trappable = true;
            r.fail = {SP_TRAP_SINGULAR, ERR_SINGULAR};
        } else {
            r.err = st;
        }
    } else if (oneByOne(b)) {
        r.err = dotDivDenseSparse(ws, b, A);
    } else {
        const double tol = exec->linalg.sparseSolveTol;
        const int32_t st = b->cols == 1 ? sparseLsqSolveVector(b, A, tol) : sparseLsqSolve(b, A, tol);
        // The least-squares solvers return a negated error number for a trappable failure. -st
        // restores it, and any number other than ERR_SINGULAR is given the iteration-limit code.
        if (st < 0) {
            r.trappable = true;
            r.fail = {-st == ERR_SINGULAR ? SP_TRAP_SINGULAR : SP_TRAP_ITER_LIMIT, -st};
        } else {
            r.err = st;
        }
    }
    return r;
}

// Picks the division by the types of both cells, the dividend's first. It only reports through
// DivResult; the error exit, the trap and the release of the divisor are left to op_div.
DivResult divide(Workspace* ws, ExecState* exec, ValueCell* b, ValueCell* A) {
    DivResult r;
    const uint32_t bt = valType(b), at = valType(A);
    if (bt == VT_SCALAR) {
        r.err = op_dotdiv(ws, b, A);
        return r;
    }
    if (b->flags & VF_REFERENCE) {
        r.err = ERR_MISSING_ARGS;
        return r;
    }
    switch (bt) {
    case VT_MAT:
        switch (at) {
        case VT_SCALAR:
            r.err = op_dotdiv(ws, b, A);
            return r;
        case VT_ARRAY:
            r.err = ndArraySolve(exec, b, A);
            r.solved = true;
            return r;
        case VT_SPARSEMAT:
            return opSparseDivisor(ws, exec, b, A);
        case VT_MAT: {
            // This precedes the row check, so a 1 x 1 matrix over a 3 x 2 one is divided element
            // by element instead of failing as not conformable.
            if (oneByOne(A) || oneByOne(b)) {
                r.err = op_dotdiv(ws, b, A);
                return r;
            }
            if (b->rows != A->rows) {
                r.err = ERR_NOT_CONFORMABLE;
                return r;
            }
            const int32_t st = A->rows == A->cols ? squareSolve(exec, b, A, &r.fail)
                                                  : leastSquaresSolve(exec, b, A, &r.fail);
            if (st < 0) r.trappable = true;
            else r.err = st;
            // Set even when the solve failed, which does no harm because op_div tests err before
            // it releases the divisor.
            r.solved = true;
            return r;
        }
        default:
            r.err = ERR_ARG_TYPE;
            return r;
        }
    case VT_ARRAY:
        if (at == VT_SCALAR || (at == VT_MAT && oneByOne(A))) r.err = arrayDotDiv(ws, b, A);
        else if (at == VT_MAT || at == VT_ARRAY) r.err = ndArraySolve(exec, b, A), r.solved = true;
        else r.err = ERR_ARGUMENTS_NOT_CONFORMABLE;
        return r;
    case VT_SPARSEMAT:
        if (valIsEmpty(b)) {
            r.err = ERR_NOT_INITIALIZED;
        } else if (at == VT_SPARSEMAT) {
            if (valIsEmpty(A)) r.err = ERR_NOT_INITIALIZED;
            else if (oneByOne(b) || oneByOne(A)) r.err = dotDivSparseSparse(ws, b, A);
            else r.err = ERR_NOT_IMPLEMENTED;
        } else if (at == VT_SCALAR) {
            r.err = sparseDivScalar(b, A);
        } else if (at == VT_MAT) {
            // A sparse dividend has element-wise cases only: unless one side is 1 x 1, a matrix
            // divisor gives ERR_NOT_IMPLEMENTED.
            r.err = oneByOne(b) || oneByOne(A) ? dotDivSparseDense(ws, b, A) : ERR_NOT_IMPLEMENTED;
        } else {
            r.err = ERR_TYPE_MISMATCH;
        }
        return r;
    default:
        r.err = ERR_ARG_TYPE;
        return r;
    }
}

} // namespace

// The dividend lies just below the divisor on the stack. The quotient replaces it, so the new top
// is top - 1.
int32_t op_div(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    if (!opHasOperands(exec, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* b = &stack[top - 1];
    ValueCell* A = &stack[top];
    if (valType(b) == VT_SCALAR && valType(A) == VT_SCALAR) {
        // Plain IEEE division: 1 / 0 gives infinity and 0 / 0 gives NaN, and neither raises an
        // error.
        b->value /= A->value;
        return top - 1;
    }
    DivResult r;
    try {
        r = divide(ws, exec, b, A);
    } catch (const std::bad_alloc&) {
        // When divide throws, r keeps its defaults, so neither trappable nor solved is set and the
        // plain error exit below is taken.
        r.err = ERR_NOMEM;
    }
    if (r.trappable) {
        const int32_t t = vmTrapError(exec, stack, freed, top, b, r.fail.code, r.fail.err);
        // A negative result leaves the operator at once. Otherwise execution goes on with b as the
        // result, and A still has to be released after a dense or N-d solve.
        if (t < 0) return t;
        if (r.solved) valReleaseAny(ws, A);
        return top - 1;
    }
    // The error exit receives the unchanged top with A still in its cell, so the release of A has
    // to stay below this test.
    if (r.err) return StackWhackError(ws, stack, freed, top, r.err);
    // A solve leaves the divisor for release here; the element-wise paths consumed it already.
    if (r.solved) valReleaseAny(ws, A);
    return top - 1;
}
