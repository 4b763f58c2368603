// The transposed product x'y: real cross products computed without forming x', every other case
// reduced to * after transposing or conjugating x in place. Not the transpose operators.
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "values/dfmeta.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dense/matmul.h"
#include "operators/elementwise.h"
#include "operators/matproduct.h"
#include "operators/opcommon.h"
#include "operators/stackops.h"
#include "operators/transpose.h"

namespace {

constexpr int64_t XPY_DOT_OWN_MAX = 24;        // two columns: own loop up to this many rows
constexpr uint64_t XPY_CROSS_OWN_MAX = 100;    // x'Y: own kernels up to this many elements of x
constexpr int64_t XPY_AXPY_ROWS_MAX = 9;       // accumulating kernel up to this many rows
constexpr int64_t XPY_SYRK_ROWS = 300;         // x'x through one triangle from this many rows
constexpr int64_t XPY_SYRK_COLS = 20;          // and this many columns

// By rows, c[j * n + i] with j > i lies below the diagonal. For n = 3 the copies are c[3] to c[1],
// c[6] to c[2] and c[7] to c[5]; the diagonal stays.
void mirrorLowerToUpper(double* c, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) c[i * n + j] = c[j * n + i];
}

// Takes over block, which must not be the storage of x or y, since both are released first.
// Assigning the bare type to flags also clears x's old complex and ownership bits.
void storeResult(Workspace* ws, ValueCell* x, ValueCell* y, double* block, int64_t rows, int64_t cols) {
    valRelease(ws, x);
    valRelease(ws, y);
    x->flags = VT_MAT;
    x->data = block;
    x->size = uint64_t(rows) * uint64_t(cols);
    x->rows = rows;
    x->cols = cols;
}

// x transposed into new owned storage (both blocks of a complex matrix); 0 or 30.
int32_t transposeInto(ValueCell* x, bool conj) {
    const uint64_t r = uint64_t(x->rows), p = uint64_t(x->cols), n = r * p;
    const bool cx = valIsComplex(x);
    // The extra double keeps the request above zero bytes for an empty matrix. When the allocation
    // fails, x is still unchanged.
    double* t = static_cast<double*>(valBlockAlloc(((cx ? 2 : 1) * n + 1) * sizeof(double)));
    if (!t) return ERR_NOMEM;
    const double* s = static_cast<const double*>(x->data);
    matTransposeCopy(s, r, p, t);
    if (cx) {
        matTransposeCopy(s + n, r, p, t + n);
        if (conj) vecNegateNonzero(t + n, int64_t(n));
    }
    // The old block can go only now, after the copies have read from it; one the cell does not own
    // is left to its holder.
    if (valOwnsBlock(x)) free(x->data);
    x->data = t;
    x->size = (cx ? 2 : 1) * n;
    x->flags &= ~VF_OWNERSHIP;
    x->rows = int64_t(p);
    x->cols = int64_t(r);
    return 0;
}

} // namespace

// Tries the dot product of two columns first, then the real matrix product; both leave the result
// in x's cell and return top - 1. What remains gets x transposed within its cell, so that op_mult
// finds x' and y at the same two stack positions.
int32_t op_xprimey(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    if (!opHasOperands(exec, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top - 1];
    ValueCell* y = &stack[top];
    const uint32_t xt = valType(x), yt = valType(y);
    const bool complex = (xt != VT_SCALAR && valIsComplex(x)) || (yt != VT_SCALAR && valIsComplex(y));
    dfDetachMetainfo(ws, x);
    dfDetachMetainfo(ws, y);
    const int64_t r = x->rows, p = x->cols;

    if (xt == VT_MAT && yt == VT_MAT && !complex && r >= 2 && p == 1 && y->rows == r && y->cols == 1) {
        const double* a = static_cast<const double*>(x->data);
        const double* b = static_cast<const double*>(y->data);
        double s = 0.0;
        if (r <= XPY_DOT_OWN_MAX) {
            for (int64_t i = 0; i < r; ++i) s += a[i] * b[i];
        } else {
            const lk_int n = r, one = 1;
            int32_t st = LK_OK;
            s = ddot(&n, a, &one, b, &one, &st);
            if (st != LK_OK) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
        }
        valRelease(ws, x);
        valRelease(ws, y);
        valSetScalar(x, s);
        return top - 1;
    }
    // A scalar is its own transpose, so the plain product already is x'y.
    if (xt == VT_SCALAR) return op_mult(ws, exec, stack, freed, top);
    if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);

    if (xt == VT_MAT && !valIsComplex(x) && r > 1 && p > 1) {
        if (yt != VT_MAT || y->rows == 1 || valIsComplex(y)) {
            if (transposeInto(x, false)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            return op_mult(ws, exec, stack, freed, top);
        }
        if (y->rows != r) return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
        const int64_t q = y->cols;
        // Zero-filled because the accumulating kernel adds into c. Until storeResult the block
        // belongs to no cell, so the failure paths below have to free it.
        double* c = static_cast<double*>(calloc(uint64_t(p) * uint64_t(q) + 1, sizeof(double)));
        if (!c) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        const double* a = static_cast<const double*>(x->data);
        const double* b = static_cast<const double*>(y->data);
        if (q == 1) {
            if (int32_t e = matTransposeTimesVector(x, b, c)) {
                free(c);
                return StackWhackError(ws, stack, freed, top, e);
            }
        } else if (uint64_t(r) * uint64_t(p) <= XPY_CROSS_OWN_MAX) {
            // For example, a 9 by 11 x has 99 elements and takes the first kernel, 10 by 10 has
            // 100 and takes the second, and 10 by 11 goes to the library.
            if (r <= XPY_AXPY_ROWS_MAX) matTransMulAxpy(a, b, c, uint64_t(r), uint64_t(p), uint64_t(q));
            else matTransMulStrided(a, b, c, uint64_t(r), uint64_t(p), uint64_t(q));
        } else {
            const lk_int R = r, P = p, Q = q;
            const double one = 1.0, zero = 0.0;
            int32_t st;
            if (x->data == y->data && r >= XPY_SYRK_ROWS && q >= XPY_SYRK_COLS) {
                // Equal data pointers make this x'x, which is symmetric, so one triangle is
                // enough. The library's upper triangle by columns is the lower one by rows, which
                // is why the mirror copies from below the diagonal.
                st = dgemmt("U", "n", "t", &Q, &R, &one, b, &P, a, &Q, &zero, c, &P);
                if (st == LK_OK) mirrorLowerToUpper(c, q); // exactly symmetric
            } else {
                // The library reads storage by columns, so b stored by rows appears as y' (q by r)
                // and a as x' (p by r). The product y'x written by columns is x'y by rows, without
                // a transposed copy of either operand.
                st = dgemm("n", "t", &Q, &P, &R, &one, b, &Q, a, &P, &zero, c, &Q);
            }
            if (st != LK_OK) {
                free(c);
                return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
            }
        }
        storeResult(ws, x, y, c, p, q);
        return top - 1;
    }

    switch (xt) {
    case VT_MAT:
        if (!valIsComplex(x)) {
            x->rows = p; // a vector reads the same in the other orientation
            x->cols = r;
        } else if (r > 1 && p > 1) {
            if (transposeInto(x, true)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        } else {
            // Conjugation writes to the imaginary block, which starts after the n real elements,
            // so the cell needs its own storage first. The real vector above only swaps its
            // dimensions and needs none.
            if (opMakeOwned(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            const uint64_t n = uint64_t(r) * uint64_t(p);
            vecNegateNonzero(static_cast<double*>(x->data) + n, int64_t(n));
            x->rows = p;
            x->cols = r;
        }
        break;
    case VT_SPARSEMAT:
        if (valIsEmpty(x)) return StackWhackError(ws, stack, freed, top, ERR_NOT_INITIALIZED);
        // The 1 asks for the conjugate, matching the complex dense cases above.
        if (int32_t err = sparseTransposeCell(x, 1)) return StackWhackError(ws, stack, freed, top, err);
        break;
    default:
        break;
    }
    return op_mult(ws, exec, stack, freed, top);
}
