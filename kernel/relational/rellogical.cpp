// The scalar logical operators and, or, xor, eqv: two single numbers in, a static scalar 1 or 0 out.
// Not the element-wise forms (reldotlogical.cpp).
#include "state/callframe.h"
#include "core/errors.h"
#include "core/stackwhack.h"
#include "state/execstate.h"
#include "values/builtincall.h"
#include "values/dfmeta.h"
#include "relational/relational.h"
#include "relational/relcells.h"
#include "relational/relrules.h"

namespace {

// Applies one truth rule to the two numbers on top of the stack and leaves 1 or 0 in the lower
// cell. The four op_ functions differ only in the rule and the operator name they pass to
// scalarLogical, which checks the stack depth, reads both numbers, releases the right operand and
// overwrites the left. On success it returns top - 1, so the result is the new top cell; each
// failure leaves through StackWhackError.
template <class Rule>
int32_t scalarLogical(Workspace* ws, ExecState* state, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                      const char* detail) {
    if (top < state->frame->top + 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* l = &stack[top - 1];
    ValueCell* r = &stack[top];
    dfDetachMetainfo(ws, l);
    dfDetachMetainfo(ws, r);
    double x, y;
    // The test short-circuits, so the right operand is not read once the left has failed.
    if (argOneElement(l, ERR_NOT_SCALAR, &x) || argOneElement(r, ERR_NOT_SCALAR, &y)) { // a complex 1x1 by its real part
        vmRaiseError(state, nullptr, ERR_NOT_SCALAR, detail, int32_t(state->fileId), int32_t(state->line),
                     state->srcFile, int32_t(state->srcLine), &state->errorCounter);
        // The error has already been raised just above, so the error number passed here is 0.
        return StackWhackError(ws, stack, freed, top, 0);
    }
    // The rules index into arrays, so x and y are passed as one-element arrays at position 0. For
    // 3 and -0.0, AND gives 0 and XOR gives 1.
    const double v = Rule{}(&x, 0, &y, 0);
    relReleaseData(r);
    if (valType(l) == VT_SCALAR) {
        l->value = v; // a scalar left keeps its flags
    } else {
        // The matrix data can go now because its number was already copied into x.
        relReleaseData(l);
        relSetScalarResult(l, v);
    }
    return top - 1;
}

} // namespace

int32_t op_and(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return scalarLogical<RelAndRule>(ws, st, stack, freed, top, "AND");
}
int32_t op_or(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return scalarLogical<RelOrRule>(ws, st, stack, freed, top, "OR");
}
int32_t op_xor(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return scalarLogical<RelXorRule>(ws, st, stack, freed, top, "XOR");
}
int32_t op_eqv(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return scalarLogical<RelEqvRule>(ws, st, stack, freed, top, "EQV");
}
