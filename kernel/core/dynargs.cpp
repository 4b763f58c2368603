// The variable arguments of the current call: their number, their types, and a selection of them
// with defaults. Not the `...` push, which passes them all on.
#include <cmath>
#include <cstdlib>

#include "core/calls.h"
#include "core/callsupport.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "core/argmarker.h"

namespace {

constexpr int32_t DYNARGSGET_OPCODE = 2036; // the code its argument marker carries
constexpr int32_t DYNARGSGET_MAX_INPUTS = 100;

// Type numbers that dynargstypes reports in place of a value's own type code.
constexpr double DYNTYPE_SCALAR = 6;
constexpr double DYNTYPE_ARRAY = 21;
constexpr double DYNTYPE_STRUCT = 17;
constexpr double DYNTYPE_SPARSE = 38;
constexpr double DYNTYPE_EMPTY = 0;

// The checks dynargscount and dynargstypes share; 0 or a negative failure result.
int32_t countChecks(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    if (st->callDepth == 0) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_OVERFLOW);
    return 0;
}


// An index truncated toward zero and kept inside int32 (NaN gives 0, which the range test refuses).
int32_t indexValue(double x) {
    if (!(x == x)) return 0;
    x = std::trunc(x);
    if (x > double(INT32_MAX)) return INT32_MAX;
    if (x < double(INT32_MIN)) return INT32_MIN;
    return int32_t(x);
}

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

} // namespace

double vmTypeNumber(const ValueCell& c) {
    const uint32_t type = valType(&c);
    if (type == VT_SPARSEMAT) return DYNTYPE_SPARSE;
    if (c.flags & VF_EMPTY) return DYNTYPE_EMPTY;
    switch (type) {
    case VT_SCALAR: return DYNTYPE_SCALAR;
    case VT_ARRAY: return DYNTYPE_ARRAY;
    case VT_OSTRUCT: return DYNTYPE_STRUCT;
    default: return double(type);
    }
}

int32_t intr_dynargscount(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                          const CallFrame* frame, int32_t top) {
    if (int32_t r = countChecks(ws, st, stack, freed, top); r < 0) return r;
    valSetScalar(&stack[top + 1], double(vmVarArgCount(st, frame)));
    return top + 1;
}

int32_t intr_dynargstypes(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                          const CallFrame* frame, int32_t top) {
    if (int32_t r = countChecks(ws, st, stack, freed, top); r < 0) return r;
    const int32_t n = vmVarArgCount(st, frame);
    ValueCell* out = &stack[top + 1];
    if (n <= 0) {
        if (valSetEmptyMatrix(out)) return fail(ws, stack, freed, top, ERR_NOMEM);
        return top + 1;
    }
    auto* types = static_cast<double*>(malloc(size_t(n) * sizeof(double)));
    if (!types) return fail(ws, stack, freed, top, ERR_NOMEM);
    const int32_t first = frame->top - n + 1;
    for (int32_t i = 0; i < n; ++i) types[i] = vmTypeNumber(stack[first + i]);
    *out = ValueCell{};
    valSetMatrix(out, types, n, 1);
    return top + 1;
}

int32_t intr_dynargsget(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                        const CallFrame* frame, int32_t top) {
    // Searched from the top itself, so that a call without inputs never borrows an outer marker.
    const int32_t args = valFindArgMarker(0, DYNARGSGET_MAX_INPUTS, DYNARGSGET_OPCODE, frame, stack, top);
    if (args < 1) {
        reportErrorf(ws, "Error in %s: Less than 1 or more than 100 inputs passed in\n", "dynargsGet");
        return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    }
    if (st->callDepth == 0) return fail(ws, stack, freed, top, ERR_ARG_TYPE);
    const int32_t n = vmVarArgCount(st, frame);
    const int32_t at = top - args; // the marker's row: the first result goes here
    const ValueCell* index = &stack[at + 1];
    const int32_t defaults = args - 1;

    // 1. The index: a scalar, or a real matrix of one or two elements.
    int32_t lo, hi;
    const uint32_t type = valType(index);
    if (type == VT_SCALAR) {
        lo = hi = indexValue(index->value);
    } else if (type == VT_MAT) {
        const int64_t count = index->rows * index->cols;
        if (valIsComplex(index) || valIsEmpty(index) || !index->data || count < 1 || count > 2) {
            reportErrorf(ws, "Error in 'dynargsGet': input 1 must be a scalar or real 2x1 vector\n");
            return fail(ws, stack, freed, top, ERR_COMPLEX);
        }
        const double* d = static_cast<const double*>(index->data);
        lo = indexValue(d[0]);
        hi = count == 2 ? indexValue(d[1]) : lo;
    } else {
        return fail(ws, stack, freed, top, ERR_INPUT_1_WRONG_TYPE);
    }

    // 2-5.
    if (n < 0) {
        reportErrorf(ws,
                     "Error in 'dynargsGet': requested dynamic argument number '%d', only '%d' dynamic arguments "
                     "found\n",
                     hi, n);
        return fail(ws, stack, freed, top, ERR_ILLEGAL_INDEX);
    }
    const int64_t count = int64_t(hi) - int64_t(lo) + 1;
    if (defaults > 0 && count != defaults) {
        reportErrorf(ws, "Error in 'dynargsGet': '%lld' dynamic arguments requested, but '%d' default values provided\n",
                     static_cast<long long>(count), defaults);
        return fail(ws, stack, freed, top, ERR_ILLEGAL_INDEX);
    }
    if (count < 1 || lo < 1) {
        reportErrorf(ws, "Error in 'dynargsGet': input 1 must be a scalar > 0, or a 2x1 matrix in ascending order\n");
        return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT);
    }
    if (int64_t(top) + hi >= int64_t(ws->stackSize)) return fail(ws, stack, freed, top, ERR_STACK_OVERFLOW);

    // 6. Every result is made aside first: nothing on the stack changes until all of them exist.
    const int32_t firstVarArg = frame->top - n + 1;
    for (int32_t i = lo; i <= hi && i <= n; ++i) {
        const ValueCell& v = stack[firstVarArg + i - 1];
        if (valType(&v) != VT_SCALAR && v.rows == 0) return fail(ws, stack, freed, top, ERR_NOT_INITIALIZED);
    }
    auto* results = static_cast<ValueCell*>(calloc(size_t(count), sizeof(ValueCell)));
    if (!results) return fail(ws, stack, freed, top, ERR_NOMEM);
    for (int32_t i = lo; i <= hi; ++i) {
        ValueCell& r = results[i - lo];
        if (i <= n) {
            r = stack[firstVarArg + i - 1]; // a view that shares the argument's data
        } else if (defaults > 0) {
            r = stack[at + 2 + (i - lo)];   // the default moves, with whatever it owns
        } else if (valSetEmptyMatrix(&r)) {
            for (int32_t j = 0; j < i - lo; ++j)
                if (results[j].data && !(results[j].flags & VF_OWNERSHIP) && lo + j > n && defaults == 0)
                    free(results[j].data);
            free(results);
            return fail(ws, stack, freed, top, ERR_NOMEM);
        }
    }
    // The index and the defaults that were not taken are released.
    valReleaseAny(ws, &stack[at + 1]);
    for (int32_t k = 1; k <= defaults; ++k)
        if (lo + k - 1 <= n) valReleaseAny(ws, &stack[at + 1 + k]);
    for (int64_t j = 0; j < count; ++j) stack[at + j] = results[j];
    free(results);
    return at + int32_t(count) - 1;
}
