// arrayalloc, arrayinit, getorders, getdims and the index-vector built-ins: arrayindex, singleindex,
// nextindex, previousindex, walkindex and the loopnextindex statement. Not conversions (ndconvert.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/assignplace.h"
#include "values/blockalloc.h"
#include "core/codewords.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "values/dfmeta.h"
#include "matrix/matframe.h"
#include "matrix/nd/ndargs.h"
#include "matrix/nd/ndhandlers.h"
#include "values/ndlayout.h"
#include "state/execstate.h"

namespace {

// The error-code value that ends a walk past the last (or first) index.
constexpr uint32_t ND_WALK_END_CODE = 1;

// Reads the orders of a creator: an inline scalar is one order. 0, 105, 165 or 167.
int32_t creatorOrders(ValueCell* c, NdColumn* o) {
    if (c->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    // The column points into the cell itself, here and for a matrix, so o.v must be read before
    // the cell is released or overwritten.
    if (valType(c) == VT_SCALAR) {
        *o = NdColumn{&c->value, 1, true};
        return 0;
    }
    if (valType(c) != VT_MAT || !c->data) return ERR_ARG_TYPE;
    if (c->cols != 1) return ERR_NOT_COLUMN;
    *o = NdColumn{static_cast<double*>(c->data), c->rows, false};
    return 0;
}

// Checks the orders of a new array (529) and its size (37 for a column of orders; a single order is
// only refused when it cannot be allocated, 30); the element count in *count.
int32_t checkNewOrders(const NdColumn& o, int32_t factor, uint64_t* count) {
    uint64_t p = 1;
    for (int64_t k = 0; k < o.n; ++k) {
        // Written as a negation so that NaN fails too. Only the whole part counts: 1.9 is an order
        // of 1.
        if (!(std::trunc(o.v[k]) >= 1.0)) return ERR_ARRAY_ORDERS_MUST_1;
        const double t = std::trunc(o.v[k]);
        const double next = double(p) * t;
        // The words are the orders plus factor numbers per element: {3, 4} with factor 2 needs 2 +
        // 2 * 12 = 26. Testing in double before the multiplication below keeps p from overflowing.
        if (double(o.n) + double(factor) * next > double(ND_MAX_WORDS)) return o.scalar ? ERR_NOMEM : ERR_TOO_LARGE;
        p *= uint64_t(t);
    }
    *count = p;
    return 0;
}

// Replaces cell c by a copy of n doubles as a column (an inline scalar when asked and n is 1).
int32_t setColumn(Workspace* ws, ValueCell* c, const double* v, int64_t n, bool scalar) {
    // The inline form is for callers that ask for it; otherwise one value still becomes a 1x1
    // matrix.
    if (scalar && n == 1) {
        const double x = v[0];
        valRelease(ws, c);
        valSetScalar(c, x);
        return 0;
    }
    // A column of no rows still asks for one double, so the request is never for zero bytes.
    // Allocating before the release leaves the cell intact on failure.
    auto* d = static_cast<double*>(valBlockAlloc(uint64_t(n ? n : 1) * sizeof(double)));
    if (!d) return ERR_NOMEM;
    memcpy(d, v, uint64_t(n) * sizeof(double));
    valRelease(ws, c);
    valSetMatrix(c, d, n, 1);
    return 0;
}

// The end of a walk is returned as a scalar NaN carrying the code in place of an index, so a
// caller can tell it from a real position.
void setWalkEnd(Workspace* ws, ValueCell* c) {
    valRelease(ws, c);
    valSetScalar(c, nanCode(ND_WALK_END_CODE));
}

// An orders argument of the index built-ins: an inline scalar or a column; 167, or 71 for another kind.
int32_t indexOrders(ValueCell* c, NdColumn* o) {
    // A reference is reported here as a type mismatch, whereas ndColumnArg itself reports missing
    // arguments.
    const int32_t e = ndColumnArg(c, o, ERR_TYPE_MISMATCH);
    return e == ERR_MISSING_ARGS ? ERR_TYPE_MISMATCH : e;
}

// A step of previousindex: true when it wrapped round.
bool indexRetreat(double* ind, const double* orders, int64_t L) {
    // Works from the last index to the left, borrowing as in subtraction. With orders {2, 3}, {2,
    // 1} becomes {1, 3}: the last index goes back to its order and the first drops by one. {1, 1}
    // becomes {2, 3} and returns true, since no index was left to lower.
    for (int64_t k = L - 1; k >= 0; --k) {
        if (ind[k] > 1.0) {
            ind[k] -= 1.0;
            return false;
        }
        if (ind[k] == 1.0) {
            ind[k] = orders[k];
        } else if (k == L - 1) {
            return true; // below 1 or not a number: wrapped at once
        }
    }
    return true;
}

// The dim argument of walkindex and loopnextindex: 0, 41, 71, 101 (reference: ref).
int32_t walkDim(const ValueCell* c, int32_t ref, int64_t* d, bool* backward) {
    double x = 0;
    if (int32_t e = ndScalarArg(c, &x, ERR_NOT_SCALAR, ref, ERR_TYPE_MISMATCH)) return e;
    // The sign gives the direction and the whole part of the size gives the dimension: -2.7 means
    // dimension 2, backward, and 0.4 is refused as zero. Sizes above 9.0e18 become INT64_MAX
    // instead of overflowing the cast, and the callers then refuse them as beyond the index
    // length.
    const double t = std::trunc(std::fabs(x));
    if (!(t != 0.0)) return ERR_ARGUMENT_CANNOT_ZERO;
    *backward = x < 0;
    *d = t > 9.0e18 ? INT64_MAX : int64_t(t);
    return 0;
}

} // namespace

// Builds a zero-filled array from a column of orders and a complex flag. The result takes the cell
// of the first argument, and the returned index is the new top of the stack.
int32_t intr_arrayalloc(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t a = matResultIndex(top, 2);
    ValueCell* oc = &stack[a];
    NdColumn o;
    if (int32_t e = creatorOrders(oc, &o)) return StackWhackError(ws, stack, freed, top, e);
    double cv = 0;
    if (int32_t e = ndScalarArg(&stack[top], &cv, ERR_NOT_SCALAR, ERR_ARG_TYPE, ERR_ARG_TYPE))
        return StackWhackError(ws, stack, freed, top, e);
    // Only the lowest bit of the whole part counts: 1.9 and 3 ask for a complex array, 2 for a
    // real one. A value outside the 32-bit range, or NaN, counts as 0 and is not cast.
    const int32_t c = (std::fabs(cv) < 2147483648.0 ? int32_t(cv) : 0) & 1;
    uint64_t count = 0;
    if (int32_t e = checkNewOrders(o, 1 + c, &count)) return StackWhackError(ws, stack, freed, top, e);
    double* block = ndAllocBlock(o.v, o.n, count, c); // zero-filled: no old heap contents become values
    if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const int64_t n = o.n;
    // The orders were read through a pointer into oc, so both arguments are released only once the
    // block is filled in.
    valRelease(ws, &stack[top]);
    valRelease(ws, oc);
    ndSetArray(oc, block, n, count, c);
    return a;
}

int32_t intr_arrayinit(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t a = matResultIndex(top, 2);
    ValueCell* oc = &stack[a];
    NdColumn o;
    if (int32_t e = creatorOrders(oc, &o)) return StackWhackError(ws, stack, freed, top, e);
    uint64_t count = 0;
    // Whether the value is complex is not known yet, so this tests the size of a real array.
    // ndWordCount tests again below with both parts counted.
    if (int32_t e = checkNewOrders(o, 1, &count)) return StackWhackError(ws, stack, freed, top, e);
    ValueCell* vc = &stack[top];
    double re = 0, im = 0;
    if (int32_t e = ndScalarArg(vc, &re, ERR_NOT_SCALAR, ERR_ARG_TYPE, ERR_ARG_TYPE))
        return StackWhackError(ws, stack, freed, top, e);
    const bool cplx = valType(vc) == VT_MAT && valIsComplex(vc);
    // ndScalarArg has already limited the matrix to one element and delivers its real part; the
    // imaginary part is the next double in the data.
    if (cplx) im = static_cast<const double*>(vc->data)[1];
    uint64_t words;
    if (ndWordCount(o.n, count, cplx, &words)) return StackWhackError(ws, stack, freed, top, ERR_TOO_LARGE);
    double* block = ndAllocBlock(o.v, o.n, count, cplx);
    if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const int64_t n = o.n;
    // The block holds n orders, then count real elements, then count imaginary ones, hence the
    // offsets n and n + count.
    for (uint64_t i = 0; i < count; ++i) block[n + i] = re;
    if (cplx)
        for (uint64_t i = 0; i < count; ++i) block[n + count + i] = im;
    valRelease(ws, vc);
    valRelease(ws, oc);
    ndSetArray(oc, block, n, count, cplx);
    return a;
}

int32_t intr_getorders(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top];
    if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t e = 0;
    switch (valType(x)) {
    case VT_ARRAY: {
        if (!x->data || x->rows < 1) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        // An array cell keeps its number of dimensions in rows, and its block begins with that
        // many orders. A single order is returned as an inline scalar, several as a column.
        std::vector<double> o(static_cast<const double*>(x->data), static_cast<const double*>(x->data) + x->rows);
        e = setColumn(ws, x, o.data(), int64_t(o.size()), true);
        break;
    }
    case VT_MAT:
    case VT_STRARRAY:
    case VT_SPARSEMAT: {
        // These kinds give a 2x1 column of rows and columns, even for a 1x1 matrix.
        const double o[2] = {double(x->rows), double(x->cols)};
        e = setColumn(ws, x, o, 2, false);
        break;
    }
    case VT_SCALAR:
    case VT_STRING:
        valRelease(ws, x);
        valSetScalar(x, 1.0);
        break;
    default:
        e = ERR_TYPE_MISMATCH;
    }
    return e ? StackWhackError(ws, stack, freed, top, e) : top;
}

int32_t intr_getdims(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top];
    if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    double d;
    switch (valType(x)) {
    // For an array, rows is the number of dimensions. The other accepted kinds count as
    // two-dimensional, a scalar and a string included.
    case VT_ARRAY: d = double(x->rows); break;
    case VT_MAT: case VT_STRING: case VT_STRARRAY: case VT_SPARSEMAT: case VT_SCALAR: d = 2.0; break;
    default: return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    valRelease(ws, x);
    valSetScalar(x, d);
    return top;
}

// Turns a position counted from 1 into an index vector, last index fastest; singleindex does the
// reverse. The position's cell receives the result.
int32_t intr_arrayindex(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t a = matResultIndex(top, 2);
    double i = 0;
    if (int32_t e = ndScalarArg(&stack[a], &i, ERR_NOT_COLUMN, ERR_MISSING_ARGS, ERR_TYPE_MISMATCH))
        return StackWhackError(ws, stack, freed, top, e);
    ValueCell* oc = &stack[top];
    NdColumn o;
    if (int32_t e = indexOrders(oc, &o)) return StackWhackError(ws, stack, freed, top, e);
    if (valType(oc) == VT_MAT) dfDetachMetainfo(ws, oc);
    // With one order the position is already the index, so it goes back as a scalar without the
    // division below.
    if (o.n == 1) {
        valRelease(ws, oc);
        valRelease(ws, &stack[a]);
        valSetScalar(&stack[a], i);
        return a;
    }
    double p = 1;
    for (int64_t k = 0; k < o.n; ++k) p *= std::trunc(o.v[k]);
    if (i > p) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    std::vector<double> ind(static_cast<size_t>(o.n));
    // With orders {2, 3, 4} the strides are 12, 4 and 1. Position 17 gives ceil(17 / 12) = 2 and
    // leaves 5, then ceil(5 / 4) = 2 and leaves 1, then 1: the index {2, 2, 1}. Rounding up suits
    // counting from 1: position 12 stays in the first block and gives {1, 3, 4}.
    for (int64_t k = 0; k < o.n; ++k) {
        double stride = 1;
        for (int64_t j = k + 1; j < o.n; ++j) stride *= std::trunc(o.v[j]);
        double g = std::ceil(i / stride);
        // A position of zero, below zero or NaN would give an index below 1 or none at all; it is
        // raised to 1 instead.
        if (!(g >= 1.0)) g = 1.0;
        ind[size_t(k)] = g;
        i -= (g - 1) * stride;
    }
    valRelease(ws, oc);
    // The orders cell is already released, so the error path gets a, not top, as the last live
    // cell.
    if (int32_t e = setColumn(ws, &stack[a], ind.data(), o.n, false)) return StackWhackError(ws, stack, freed, a, e);
    return a;
}

int32_t intr_singleindex(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t a = matResultIndex(top, 2);
    NdColumn ind, o;
    if (int32_t e = ndColumnArg(&stack[a], &ind, ERR_TYPE_MISMATCH)) return StackWhackError(ws, stack, freed, top, e);
    if (int32_t e = indexOrders(&stack[top], &o)) return StackWhackError(ws, stack, freed, top, e);
    if (o.n != ind.n) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    double pos = 0, stride = 1;
    // The stride grows from the last index to the left. Index {2, 2, 1} with orders {2, 3, 4} adds
    // 0 * 1, 1 * 4 and 1 * 12; the 1 added at the end makes position 17.
    for (int64_t k = ind.n - 1; k >= 0; --k) {
        if (ind.v[k] > o.v[k]) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
        pos += (ind.v[k] - 1) * stride;
        stride *= o.v[k];
    }
    // Both columns may point into these cells, so the sum must be finished before either is
    // released.
    valRelease(ws, &stack[top]);
    valRelease(ws, &stack[a]);
    valSetScalar(&stack[a], pos + 1);
    return a;
}

// Shared body of nextindex (mode 1) and previousindex (mode 2). The index cell receives the moved
// index, or the walk-end value when the step wrapped.
int32_t ndNextPrevious(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                       int32_t mode) {
    if (mode != 1 && mode != 2) return StackWhackError(ws, stack, freed, top, ERR_INTERNAL);
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t a = matResultIndex(top, 2);
    ValueCell* ic = &stack[a];
    NdColumn ind, o;
    if (int32_t e = ndColumnArg(ic, &ind, ERR_TYPE_MISMATCH)) return StackWhackError(ws, stack, freed, top, e);
    if (int32_t e = indexOrders(&stack[top], &o)) return StackWhackError(ws, stack, freed, top, e);
    // The orders may outnumber the indices; then only the leading orders take part. Fewer orders
    // than indices would make the loops below read past the end of o.v.
    if (o.n < ind.n) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    for (int64_t k = 0; k < ind.n; ++k)
        if (ind.v[k] > o.v[k]) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    std::vector<double> step(ind.v, ind.v + ind.n); // the caller's data is never changed
    const bool wrapped = mode == 1 ? ndIndexAdvance(step.data(), o.v, ind.n) : indexRetreat(step.data(), o.v, ind.n);
    // The step has read the orders by now, and its result is in a separate vector, so neither this
    // release nor the one in setColumn can disturb it.
    valRelease(ws, &stack[top]);
    if (wrapped) {
        setWalkEnd(ws, ic);
        return a;
    }
    // An index given as an inline scalar is returned as one, a column as a column.
    if (int32_t e = setColumn(ws, ic, step.data(), ind.n, ind.scalar)) return StackWhackError(ws, stack, freed, a, e);
    return a;
}

int32_t intr_nextindex(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    (void)exec;
    return ndNextPrevious(ws, stack, freed, frame, top, 1);
}

int32_t intr_previousindex(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           int32_t top) {
    (void)exec;
    return ndNextPrevious(ws, stack, freed, frame, top, 2);
}

// Moves an index along a single dimension, chosen by the size of the third argument, in the
// direction of its sign. The arguments are the index, its orders and the dimension; the result
// replaces the index.
int32_t intr_walkindex(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 3)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t a = matResultIndex(top, 3);
    int64_t d = 0;
    bool back = false;
    if (int32_t e = walkDim(&stack[top], ERR_MISSING_ARGS, &d, &back)) return StackWhackError(ws, stack, freed, top, e);
    ValueCell* ic = &stack[a];
    NdColumn ind, o;
    int32_t e = ndColumnArg(ic, &ind, ERR_TYPE_MISMATCH);
    if (e == ERR_MISSING_ARGS) e = ERR_TYPE_MISMATCH;
    if (e) return StackWhackError(ws, stack, freed, top, e);
    // The dimension counts from 1, so the index length is the largest allowed; this also catches
    // the clamped value from walkDim.
    if (d > ind.n) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    if (int32_t e2 = indexOrders(&stack[a + 1], &o)) return StackWhackError(ws, stack, freed, top, e2);
    if (o.n < ind.n) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    for (int64_t k = 0; k < ind.n; ++k)
        if (ind.v[k] > o.v[k]) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    std::vector<double> step(ind.v, ind.v + ind.n);
    const bool wrapped = ndIndexWalkOne(step.data(), o.v, d, back);
    // Both cells above the result are released before setColumn, so a failure there is reported
    // with a as the top.
    valRelease(ws, &stack[top]);
    valRelease(ws, &stack[a + 1]);
    if (wrapped) {
        setWalkEnd(ws, ic);
        return a;
    }
    if (int32_t e2 = setColumn(ws, ic, step.data(), ind.n, false)) return StackWhackError(ws, stack, freed, a, e2);
    return a;
}

// Steps an index held in a variable, in place, and jumps while the walk goes on. The arguments are
// a reference to the variable, the orders and an optional dimension. Without the dimension the
// whole index advances; with it, only that one moves.
int32_t stmt_loopnextindex(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           const uint32_t** pc, int32_t top) {
    const int32_t base = frame ? frame->top : 0;
    // The arguments are those pushed above the frame's top, or all cells from 1 up when there is
    // no frame.
    const int32_t nargs = top - base;
    if (nargs != 2 && nargs != 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t a = top - nargs + 1;
    const ValueCell* ref = &stack[a];
    if (!(ref->flags & VF_REFERENCE)) return StackWhackError(ws, stack, freed, top, ERR_MISPLACED_ASSIGN);
    ValueCell* var = nullptr;
    const int32_t depth = exec ? int32_t(uint32_t(exec->callDepth) & 0xfffu) : 0;
    bool local = false;
    // The type field of a reference holds an opcode, and its rows field an offset: into the symbol
    // table for OPC_MAT, or from the frame's argBase on the stack for OPC_LMAT. A local reference
    // without a frame finds no variable and is refused below.
    if (valType(ref) == OPC_MAT) {
        SymbolValue* sv = symValueByOffset(ws, ref->rows);
        if (sv) var = &sv->cell;
    } else if (valType(ref) == OPC_LMAT && frame) {
        local = true;
        var = &stack[frame->argBase + ref->rows];
    }
    if (!var) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // The checks come first: a failing step leaves the variable as it was.
    NdColumn o;
    ValueCell* oc = &stack[a + 1];
    if (oc->flags & VF_REFERENCE || valType(oc) != VT_MAT || !oc->data) // a number is not a column of orders
        return StackWhackError(ws, stack, freed, top, valType(oc) == VT_SCALAR ? ERR_NOT_COLUMN : ERR_TYPE_MISMATCH);
    if (oc->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    o = NdColumn{static_cast<double*>(oc->data), oc->rows, false};
    // A scalar variable counts as an index of length 1, so it needs a column with exactly one
    // order.
    int64_t L = 1;
    if (valType(var) != VT_SCALAR) {
        if (valType(var) != VT_MAT || !var->data) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        if (var->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
        L = var->rows;
    }
    // An index of every order: a shorter one would walk the leading orders alone.
    if (o.n != L) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    int64_t d = 0;
    bool back = false;
    if (nargs == 3) {
        if (int32_t e = walkDim(&stack[top], ERR_TYPE_MISMATCH, &d, &back)) return StackWhackError(ws, stack, freed, top, e);
        if (d > L) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    }
    // This points into the variable itself, so the step below changes the variable directly,
    // unlike nextindex and walkindex, which move a copy.
    double* ind = valType(var) == VT_SCALAR ? &var->value : static_cast<double*>(var->data);
    for (int64_t k = 0; k < L; ++k)
        if (ind[k] > o.v[k]) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    if (valType(var) == VT_SCALAR) {
        var->rows = 1;
    } else if (local ? asgShared(var, depth) : !asgGlobalHolds(var)) {
        auto* copy = static_cast<double*>(memDup(var->data, uint64_t(L) * sizeof(double)));
        if (!copy) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        var->data = copy;
        var->size = uint64_t(L);
        if (local) asgMarkFrame(var, depth);
        else asgMarkStatic(var);
        // Without this the step would still write to the old data.
        ind = copy;
    }
    // A wrap is not recorded in the variable as a walk-end value; it shows only in the jump not
    // being taken.
    const bool wrapped = nargs == 3 ? ndIndexWalkOne(ind, o.v, d, back) : ndIndexAdvance(ind, o.v, L);
    // The orders are read by the step above, so they are released after it. The reference in cell
    // a is not released, only dropped by returning a - 1, which leaves no result on the stack.
    for (int32_t k = top; k > a; --k) valRelease(ws, &stack[k]);
    // The target is read from the code on both paths, but pc is set to it only when the step did
    // not wrap. A finished walk therefore does not jump.
    const uint32_t* target = codeTakeJump(*pc);
    if (!wrapped) *pc = target;
    return a - 1;
}
