// getarray, getmatrix, getmatrix4d, getscalar3d, getscalar4d, putarray, the setarray statement and the
// `||` operator. Not reshaping (ndconvert.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/assignplace.h"
#include "values/blockalloc.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "values/dfmeta.h"
#include "indexing/catops.h"
#include "matrix/matframe.h"
#include "matrix/nd/ndargs.h"
#include "matrix/nd/ndhandlers.h"
#include "values/ndlayout.h"
#include "state/execstate.h"

namespace {

// A locator argument: an inline scalar or a column; 167 for several columns, 165 for another kind.
int32_t locatorArg(Workspace* ws, ValueCell* c, NdColumn* loc) {
    int32_t e = ndColumnArg(c, loc, ERR_ARG_TYPE);
    // Folded together so that the callers report an unusable locator as a wrong kind and not as a
    // missing argument.
    if (e == ERR_MISSING_ARGS) e = ERR_ARG_TYPE;
    if (!e && valType(c) == VT_MAT) dfDetachMetainfo(ws, c);
    return e;
}

// Replaces c by n elements (and imaginary parts) as a matrix rows x cols; 0 or 30.
int32_t setMatrixResult(Workspace* ws, ValueCell* c, const double* re, const double* im, int64_t rows, int64_t cols) {
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    // A real single element goes back into the cell itself. A complex one needs two doubles and
    // stays a 1x1 matrix.
    if (!im && n == 1) {
        // The callers pass pointers into c's own block, so the value must be read before the
        // release.
        const double x = re[0];
        valRelease(ws, c);
        valSetScalar(c, x);
        return 0;
    }
    auto* d = static_cast<double*>(valBlockAlloc((im ? 2 * n : n) * sizeof(double)));
    if (!d) return ERR_NOMEM;
    // Both parts are copied before c is released, since they may lie in its block; a failed
    // allocation has already returned with c untouched.
    memcpy(d, re, n * sizeof(double));
    if (im) memcpy(d + n, im, n * sizeof(double));
    valRelease(ws, c);
    valSetMatrix(c, d, rows, cols);
    if (im) {
        c->flags |= VF_COMPLEX;
        // size counts doubles, not elements: a complex 1x3 matrix has size 6.
        c->size = 2 * n;
    }
    return 0;
}

// Replaces c by the array of the given orders over count elements from re (and im); 0 or 30. A real
// single element of an array without orders is an inline scalar.
int32_t setArrayResult(Workspace* ws, ValueCell* c, const double* orders, int64_t n, const double* re, const double* im,
                       uint64_t count) {
    // No order is left when the locator names them all. orders is not read in that case and may be
    // null.
    if (n == 0) {
        if (!im) {
            const double x = re[0];
            valRelease(ws, c);
            valSetScalar(c, x);
            return 0;
        }
        const double one = 1.0;
        return setArrayResult(ws, c, &one, 1, re, im, 1); // a complex element stays an array of order 1
    }
    // The block is laid out as n orders, count real parts and then count imaginary parts, which
    // fixes the two copy targets below.
    double* block = ndAllocBlock(orders, n, count, im != nullptr);
    if (!block) return ERR_NOMEM;
    memcpy(block + n, re, count * sizeof(double));
    if (im) memcpy(block + n + count, im, count * sizeof(double));
    valRelease(ws, c);
    ndSetArray(c, block, n, count, im != nullptr);
    return 0;
}

// Serves getarray and getmatrix. The locator fixes the leading L orders and the result is
// everything under the other D = v.n - L. With orders 2, 3, 4 and locator 2, the slice is 12
// elements from offset 12: a 3x4 matrix for getmatrix, an array of orders 3 and 4 for getarray.
// The first argument's cell is both source and result.
int32_t getCommon(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, bool matrix) {
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = matResultIndex(top, 2);
    ValueCell* a = &stack[first];
    if (valType(a) == VT_SCALAR) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (a->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    NdColumn loc;
    if (int32_t e = locatorArg(ws, &stack[top], &loc)) return StackWhackError(ws, stack, freed, top, e);
    NdView v;
    if ((valType(a) != VT_MAT && valType(a) != VT_ARRAY) || ndViewOf(a, &v, NdMatrixView::Always2d))
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const int64_t L = loc.n;
    std::vector<double> orders(static_cast<size_t>(v.n));
    // An array's orders sit in its block and a matrix's in the view itself. One vector lets the
    // later steps treat both alike.
    for (int64_t k = 0; k < v.n; ++k) orders[size_t(k)] = v.orders ? v.orders[k] : v.mat[k];
    // A private copy, because the truncation below must not write into the locator argument.
    std::vector<double> idx(loc.v, loc.v + L);
    int32_t e = 0;
    if (valType(a) == VT_MAT) {
        if (L > 2) return StackWhackError(ws, stack, freed, top, ERR_TOO_MANY_VALUES_LOCATOR);
        for (double& d : idx) d = std::trunc(d);
        // getarray with one index reads a one-row matrix by column: on a 1x5 matrix, locator 3
        // gives the third element and not row 3. getmatrix skips this branch, so there locator 1
        // gives the whole row.
        if (L == 1 && !matrix && a->rows == 1) { // the element in column loc of a one-row matrix
            // Written as a negated range test so that a NaN index, which fails both comparisons,
            // is refused too.
            if (!(idx[0] >= 1 && idx[0] <= orders[1])) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
            const uint64_t off = uint64_t(idx[0]) - 1;
            e = matrix ? 0 : setArrayResult(ws, a, nullptr, 0, v.elems + off, v.complex ? v.imag() + off : nullptr, 1);
            valRelease(ws, &stack[top]);
            // The locator's cell is already released, so the error exit is given first as its top.
            return e ? StackWhackError(ws, stack, freed, first, e) : first;
        }
    } else if (L > v.n) {
        return StackWhackError(ws, stack, freed, top, ERR_TOO_MANY_VALUES_LOCATOR);
    }
    if (!ndIndexInRange(idx.data(), L, orders.data())) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    const int64_t D = v.n - L;
    // A matrix result can hold at most two remaining orders.
    if (matrix && D >= 3) return StackWhackError(ws, stack, freed, top, ERR_TOO_MANY_DIMENSIONS_RESULT);
    const uint64_t off = ndLeadingOffset(idx.data(), L, orders.data(), v.n);
    const uint64_t len = ndElementCount(orders.data() + L, D);
    const double* re = v.elems + off;
    const double* im = v.complex ? v.imag() + off : nullptr;
    // With two orders left the result is those two as rows and columns, with one it is a single
    // row, and with none it is 1x1. Orders 2, 3, 4 with locator 2, 3 give a 1x4 row.
    if (matrix) {
        if (D == 0 && !im) e = setMatrixResult(ws, a, re, nullptr, 1, 1);
        else e = setMatrixResult(ws, a, re, im, D == 2 ? int64_t(orders[size_t(v.n - 2)]) : 1,
                                 D == 0 ? 1 : int64_t(orders[size_t(v.n - 1)]));
    } else {
        e = setArrayResult(ws, a, orders.data() + L, D, re, im, len);
    }
    valRelease(ws, &stack[top]);
    return e ? StackWhackError(ws, stack, freed, first, e) : first;
}

// The fixed-shape readers: a, then n indices; the element (or plane for getmatrix4d).
int32_t getFixed(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, int32_t n,
                 int64_t dims, bool plane) {
    // n indices fix the leading orders of an array that must have exactly dims of them. The scalar
    // readers index every order, while getmatrix4d leaves the last two as a plane.
    if (matCheckCount(frame, top, n + 1)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = matResultIndex(top, n + 1);
    ValueCell* a = &stack[first];
    double idx[4];
    // An index may also come as a matrix, of which only the first element is read. n is at most 4
    // among the callers, which is the size of idx.
    for (int32_t k = 0; k < n; ++k) {
        const ValueCell* c = &stack[first + 1 + k];
        if (valType(c) == VT_SCALAR) idx[k] = c->value;
        else if (valType(c) == VT_MAT && c->data && !(c->flags & VF_REFERENCE)) idx[k] = *static_cast<const double*>(c->data);
        else return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    if (a->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    NdView v;
    if (valType(a) != VT_ARRAY || ndViewOf(a, &v)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // The number of orders must match exactly; for a plane, the reads of v.orders[2] and
    // v.orders[3] below depend on it.
    if (v.n != dims) return StackWhackError(ws, stack, freed, top, ERR_TOO_MANY_DIMENSIONS_ARGUMENT);
    if (!ndIndexInRange(idx, n, v.orders)) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    const uint64_t off = ndLeadingOffset(idx, n, v.orders, v.n);
    const double* re = v.elems + off;
    const double* im = v.complex ? v.imag() + off : nullptr;
    const int32_t e = plane ? setMatrixResult(ws, a, re, im, int64_t(v.orders[2]), int64_t(v.orders[3])) : setMatrixResult(ws, a, re, im, 1, 1);
    // Releases the index cells only. The cell at first is left out because it now holds the
    // result.
    for (int32_t k = top; k > first; --k) valRelease(ws, &stack[k]);
    if (plane && !e) a->flags &= VF_TYPE_MASK | VF_COMPLEX;
    return e ? StackWhackError(ws, stack, freed, first, e) : first;
}

// Where a placement goes and what it stores: checked in full before any cell changes.
struct Placement {
    // Counted in elements from the first element, not from the start of the block, so the same
    // offset serves the real and the imaginary half.
    uint64_t offset = 0;
    uint64_t len = 0;
    // Points into src's block or at one below. src must therefore outlive applyPlacement, and a
    // planned Placement must not be copied, since the copy would still point into the original.
    const double* re = nullptr;
    const double* im = nullptr; // null for a real src
    double one[2] = {0, 0};     // a single element's real and imaginary parts
};

// Put lets an array src carry extra leading orders of 1, and Set lets a single element come with a
// short locator. PutComplex allows neither, and setarray uses it too when either side is complex.
enum class PlaceMode { Put, PutComplex, Set };

// The placement of src at loc in an array of n orders; 0, 58, 165, 515 or 520.
int32_t planPlacement(const double* orders, int64_t n, const NdColumn& loc, ValueCell* src, PlaceMode mode,
                      Placement* p) {
    std::vector<double> idx(loc.v, loc.v + loc.n);
    int64_t L = loc.n;
    if (L > n) return ERR_TOO_MANY_VALUES_LOCATOR;
    if (!ndIndexInRange(idx.data(), L, orders)) return ERR_INDEX_RANGE;
    const int64_t D = n - L;
    const uint32_t t = valType(src);
    if ((src->flags & VF_REFERENCE) || (t == VT_MAT && valIsEmpty(src))) return ERR_ARG_TYPE; // an empty src has no element
    // A one-element N-dimensional array is not treated as single; it goes through the view and
    // order checks further down.
    const bool single = t == VT_SCALAR || (t == VT_MAT && src->rows == 1 && src->cols == 1 && src->data);
    if (single) {
        if (D != 0) {
            // setarray takes a short loc when every order after it is 1
            if (mode != PlaceMode::Set) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            for (int64_t k = L; k < n; ++k)
                if (int64_t(orders[k]) != 1) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            // Index 1 is the only valid one in the orders left over. With orders 3, 1, 1, locator
            // 2 becomes 2, 1, 1 and names a single element.
            idx.resize(static_cast<size_t>(n), 1.0);
            L = n;
        }
        if (t == VT_SCALAR) {
            p->one[0] = src->value;
        } else {
            p->one[0] = static_cast<const double*>(src->data)[0];
            if (valIsComplex(src)) p->one[1] = static_cast<const double*>(src->data)[1];
        }
        p->re = &p->one[0];
        // A null im tells applyPlacement that src is real.
        p->im = (t == VT_MAT && valIsComplex(src)) ? &p->one[1] : nullptr;
        p->len = 1;
        p->offset = ndLeadingOffset(idx.data(), L, orders, n);
        return 0;
    }
    NdView s;
    if ((t != VT_MAT && t != VT_ARRAY) || ndViewOf(src, &s, NdMatrixView::Always2d)) return ERR_ARG_TYPE;
    if (t == VT_MAT) {
        // The matrix must fill the remaining orders exactly. In an array of orders 2, 3, 4,
        // locator 1 takes a 3x4 matrix and locator 1, 2 takes a 1x4 row; a 4x1 column is refused.
        const bool fits = (D == 2 && src->rows == int64_t(orders[n - 2]) && src->cols == int64_t(orders[n - 1])) ||
                          (D == 1 && src->rows == 1 && src->cols == int64_t(orders[n - 1]));
        if (!fits) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    } else if (D == 0) {
        if (s.n != 1 || s.count != 1) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    } else {
        int64_t lead = 0; // leading orders of 1 that putarray drops from a real target's src
        if (mode == PlaceMode::Put && D >= 2)
            while (s.n - lead > D && s.order(lead) == 1) ++lead;
        if (s.n - lead != D) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        for (int64_t k = 0; k < D; ++k)
            if (s.order(lead + k) != int64_t(orders[L + k])) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    }
    p->re = s.elems;
    p->im = s.imag();
    p->len = s.count;
    p->offset = ndLeadingOffset(idx.data(), L, orders, n);
    return 0;
}

// Stores a planned placement into an array block of n orders and count elements.
void applyPlacement(double* block, int64_t n, uint64_t count, bool complex, const Placement& p) {
    // In setarray the block can be the variable's own, so memmove is used to stay correct if the
    // source overlaps it.
    memmove(block + n + p.offset, p.re, p.len * sizeof(double));
    if (!complex) return;
    // The imaginary half follows the real one. With orders 2, 3 and offset 3, the real part goes
    // to double 2 + 3 = 5 and the imaginary part to 2 + 6 + 3 = 11.
    double* im = block + n + count + p.offset;
    // A real src must also clear the imaginary parts it covers, or the target's old ones would
    // stay attached to the new values.
    if (p.im) memmove(im, p.im, p.len * sizeof(double));
    else memset(im, 0, p.len * sizeof(double));
}

// A private array block for a target: the matrix or array c's orders and elements, complex when asked.
double* targetBlock(const ValueCell* c, const std::vector<double>& orders, uint64_t count, bool complex) {
    const int64_t n = int64_t(orders.size());
    double* block = ndAllocBlock(orders.data(), n, count, complex);
    if (!block) return nullptr;
    // An array's elements start after its n orders, a matrix's at the start of its block.
    const double* e = static_cast<const double*>(c->data) + (valType(c) == VT_ARRAY ? n : 0);
    memcpy(block + n, e, count * sizeof(double));
    // This half exists only in a complex block, so complex must be true whenever c is complex.
    // Both callers ensure it by setting complex if either the target or src is.
    if (valIsComplex(c)) memcpy(block + n + count, e + count, count * sizeof(double));
    return block;
}

std::vector<double> ordersOf(const ValueCell* c) {
    // A matrix counts as an array of two orders, matching the Always2d view, so planPlacement
    // needs no separate case for it.
    if (valType(c) == VT_MAT) return {double(c->rows), double(c->cols)};
    const auto* d = static_cast<const double*>(c->data);
    return std::vector<double>(d, d + c->rows);
}

} // namespace

int32_t intr_getarray(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    (void)exec;
    return getCommon(ws, stack, freed, frame, top, false);
}

int32_t intr_getmatrix(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    (void)exec;
    return getCommon(ws, stack, freed, frame, top, true);
}

int32_t intr_getmatrix4d(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    (void)exec;
    return getFixed(ws, stack, freed, frame, top, 2, 4, true);
}

int32_t intr_getscalar3d(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    (void)exec;
    return getFixed(ws, stack, freed, frame, top, 3, 3, false);
}

int32_t intr_getscalar4d(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    (void)exec;
    return getFixed(ws, stack, freed, frame, top, 4, 4, false);
}

int32_t intr_putarray(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 3)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = matResultIndex(top, 3);
    ValueCell* a = &stack[first];
    ValueCell* src = &stack[top];
    if (valType(a) == VT_SCALAR) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (a->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    NdView v;
    if ((valType(a) != VT_MAT && valType(a) != VT_ARRAY) || ndViewOf(a, &v, NdMatrixView::Always2d))
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    NdColumn loc;
    if (int32_t e = locatorArg(ws, &stack[first + 1], &loc)) return StackWhackError(ws, stack, freed, top, e);
    const bool srcComplex = (valType(src) == VT_MAT || valType(src) == VT_ARRAY) && valIsComplex(src);
    // Either side being complex makes the result complex, which is why the target may need
    // promotion.
    const bool complex = v.complex || srcComplex;
    const std::vector<double> orders = ordersOf(a);
    Placement p;
    if (int32_t e = planPlacement(orders.data(), int64_t(orders.size()), loc, src,
                                  complex ? PlaceMode::PutComplex : PlaceMode::Put, &p))
        return StackWhackError(ws, stack, freed, top, e);
    double* block = targetBlock(a, orders, v.count, complex); // the caller's value is never changed
    if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    applyPlacement(block, int64_t(orders.size()), v.count, complex, p);
    // The plan may point into src's block, so src is released only after the placement is applied,
    // and a only after targetBlock has copied its elements.
    valRelease(ws, &stack[top]);
    valRelease(ws, &stack[first + 1]);
    valRelease(ws, a);
    // The result is an array even when the target was a matrix; a 2x3 matrix comes back with
    // orders 2 and 3.
    ndSetArray(a, block, int64_t(orders.size()), v.count, complex);
    return first;
}

int32_t stmt_setarray(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    const int32_t base = frame ? frame->top : 0;
    // The count must be exact here: a reference to the variable, the locator and src.
    if (top - base != 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = top - 2;
    const ValueCell* ref = &stack[first];
    ValueCell* lc = &stack[first + 1];
    ValueCell* src = &stack[top];
    if (!(ref->flags & VF_REFERENCE)) return StackWhackError(ws, stack, freed, top, ERR_MISPLACED_ASSIGN);
    if (valType(lc) == VT_MAT) dfDetachMetainfo(ws, lc);
    if (valType(src) == VT_MAT) dfDetachMetainfo(ws, src);
    // For a reference cell the type field is compared with the opcodes of variable pushes and not
    // with the VT_ kinds.
    const uint32_t rt = valType(ref);
    const bool global = rt == OPC_MAT || rt == OPC_ARRAY;
    ValueCell* var = nullptr;
    SymbolValue* sv = nullptr;
    if (global) {
        // For a global, ref->rows is an offset into the symbols; for a local, below, it is a slot
        // counted from the frame's argBase.
        sv = symValueByOffset(ws, ref->rows);
        if (sv) var = &sv->cell;
    } else if ((rt == OPC_LMAT || rt == OPC_LARRAY) && frame) {
        var = &stack[frame->argBase + ref->rows];
    }
    if (!var) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    const uint32_t vt = valType(var);
    if ((vt != VT_MAT && vt != VT_ARRAY) || !var->data)
        return StackWhackError(ws, stack, freed, top, global ? ERR_ARG_TYPE : ERR_TYPE_MISMATCH);
    NdView v;
    if (ndViewOf(var, &v, NdMatrixView::Always2d)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    NdColumn loc;
    if (int32_t e = locatorArg(ws, lc, &loc)) return StackWhackError(ws, stack, freed, top, e);
    const bool srcComplex = (valType(src) == VT_MAT || valType(src) == VT_ARRAY) && valIsComplex(src);
    const bool complex = v.complex || srcComplex;
    const std::vector<double> orders = ordersOf(var);
    const int64_t n = int64_t(orders.size());
    // Shape and index are checked before the variable is converted or promoted: a failing
    // setarray leaves it as it was.
    Placement p;
    if (int32_t e = planPlacement(orders.data(), n, loc, src, complex ? PlaceMode::PutComplex : PlaceMode::Set, &p))
        return StackWhackError(ws, stack, freed, top, e);
    // Only the low 12 bits are kept, so a depth of 4097 becomes 1. asgHolds and asgMarkFrame must
    // be given the same reduced value.
    const int32_t depth = exec ? int32_t(uint32_t(exec->callDepth) & 0xfffu) : 0;
    // Decides whether the current block may be written in place and, when replaced, freed. A block
    // the variable does not hold is copied and left alone.
    const bool holds = global ? asgGlobalHolds(var) : asgHolds(var, depth);
    const AsgRun run{ws, exec, depth, stack, freed, frame, top};
    // After this call the block is reached through var->data and no longer through v.elems, as the
    // variable's block may have been replaced.
    if (holds)
        if (int32_t e = asgUnshareHeldBlock(run, var)) return StackWhackError(ws, stack, freed, top, e);
    // Writing in place needs a held array block that already has room for the result: real into
    // real here, or any src into a complex array below. A matrix, a promotion to complex or a
    // block not held takes the rebuild.
    if (vt == VT_ARRAY && !complex && holds) {
        applyPlacement(static_cast<double*>(var->data), n, v.count, false, p);
    } else if (vt == VT_ARRAY && v.complex && holds) {
        applyPlacement(static_cast<double*>(var->data), n, v.count, true, p);
    } else {
        // Built completely before the old block is given up, so running out of memory leaves the
        // variable's value in place.
        double* block = targetBlock(var, orders, v.count, complex);
        if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        applyPlacement(block, n, v.count, complex, p);
        // Has to run while the metadata flag is still set, because ndSetArray and the flag merge
        // below leave it out.
        if (vt == VT_MAT && (var->flags & VF_METADATA)) dfReleaseMetainfoRef(ws, var);
        if (holds) asgFreeBlock(ws, var);
        // Saves the variable's other flags across ndSetArray. The masked ones describe the old
        // value or its ownership and must not be carried over to the new block.
        const uint32_t marks = var->flags & ~(VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY | VF_OWNERSHIP | VF_DEPTH_MASK |
                                              VF_METADATA);
        ndSetArray(var, block, n, v.count, complex);
        var->flags |= marks;
        if (global) {
            asgMarkStatic(var); // a global's own block, seen by its pushes as a view
            // The symbol records its kind separately from the cell, so a global that was a matrix
            // must be updated in both places.
            sv->kind = int16_t(VT_ARRAY);
        } else {
            asgMarkFrame(var, depth);
        }
    }
    valRelease(ws, src);
    valRelease(ws, lc);
    // A statement leaves no result, so the new top lies below all three cells.
    return first - 1;
}

int32_t op_scalvcat(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    (void)exec;
    if (matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t first = matResultIndex(top, 2);
    ValueCell* a = &stack[first];
    ValueCell* b = &stack[top];
    const uint32_t at = valType(a), bt = valType(b);
    if ((at != VT_SCALAR && at != VT_MAT) || (bt != VT_SCALAR && bt != VT_MAT) || (a->flags & VF_REFERENCE) ||
        (b->flags & VF_REFERENCE))
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    // A real 1x1 matrix is as good as an inline scalar for appending.
    const bool bOne = bt == VT_SCALAR || (b->size == 1 && !valIsComplex(b) && b->data);
    if (at == VT_MAT && a->rows < 1 && bt == VT_SCALAR) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    // The short path appends one real value to a scalar or a non-empty real column. Everything
    // else goes to op_vcat, with the stack still untouched.
    const bool fast = bOne && (at == VT_SCALAR || (!valIsComplex(a) && a->cols <= 1 && a->rows >= 1 && a->data &&
                                                   !valIsEmpty(a)));
    if (!fast) return op_vcat(ws, stack, freed, frame, top);
    // Read before a's block can move and before b is released.
    const double y = bt == VT_SCALAR ? b->value : *static_cast<const double*>(b->data);
    const int64_t n = at == VT_SCALAR ? 1 : a->rows;
    if (at == VT_MAT) dfDetachMetainfo(ws, a); // the grown column is a plain matrix
    double* d;
    // realloc may move or free the old block, so it is used only on one the cell owns; otherwise
    // the values are copied to a new block.
    if (at == VT_MAT && n > 1 && valOwnsBlock(a)) {
        d = static_cast<double*>(realloc(a->data, uint64_t(n + 1) * sizeof(double)));
        // A failed realloc keeps the old block valid and a still points to it, so the error exit
        // finds an intact cell.
        if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    } else {
        d = static_cast<double*>(valBlockAlloc(uint64_t(n + 1) * sizeof(double)));
        if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        if (at == VT_SCALAR) d[0] = a->value;
        else memcpy(d, a->data, uint64_t(n) * sizeof(double));
        // Needed only on this branch: realloc has already disposed of the old block on the other.
        valRelease(ws, a);
    }
    // Index n is the slot added at the end: a column of 3 rows grows to 4 doubles and y goes to
    // d[3].
    d[n] = y;
    valRelease(ws, b);
    valSetMatrix(a, d, n + 1, 1);
    return first;
}
