// Conditional jumps of `if`, `do while` and `do until`: one value above the frame top decides.
// Not the unconditional jump, which the executor takes itself.
#include <cstring>

#include "state/callframe.h"
#include "core/calls.h"
#include "core/codewords.h"
#include "base/errortable.h"
#include "core/pushops.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"

namespace {

enum class Test { IfTypes, AnyValue };

// The condition's truth (1, 0), or a negative failure result after the error exit.
int32_t conditionValue(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                       Test test) {
    if (top - frame->top != 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    const uint32_t type = valType(c);
    if (type == VT_SCALAR) return c->value != 0.0; // NaN, error codes included, is true
    if (test == Test::IfTypes) {
        if (type != VT_MAT && type != VT_ARRAY) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        if (type == VT_ARRAY) {
            const int32_t err = valArrayToMatrix(c);
            if (err) return StackWhackError(ws, stack, freed, top, err == ERR_NOMEM ? ERR_NOMEM : ERR_ARRAY_NOT_CONFORMABLE_BOOLEAN);
        }
    }
    if (c->rows != 1 || c->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_SCALAR);
    double x = 0.0;
    if (c->data) memcpy(&x, c->data, sizeof x);
    valReleaseAny(ws, c);
    return x != 0.0;
}

} // namespace

int32_t intr_if(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                const uint32_t*& pc, int32_t top) {
    const int32_t v = conditionValue(ws, stack, freed, frame, top, Test::IfTypes);
    if (v < 0) return v;
    const uint32_t* target = codeTakeJump(pc);
    if (!v) pc = target;
    return top - 1;
}

int32_t intr_while(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                   const uint32_t*& pc, int32_t top) {
    const int32_t v = conditionValue(ws, stack, freed, frame, top, Test::AnyValue);
    if (v < 0) return v;
    ++pc; // the word before the operand slot
    const uint32_t* target = codeTakeJump(pc);
    if (!v) pc = target;
    return top - 1;
}

int32_t intr_until(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                   const uint32_t*& pc, int32_t top) {
    const int32_t v = conditionValue(ws, stack, freed, frame, top, Test::AnyValue);
    if (v < 0) return v;
    ++pc;
    const uint32_t* target = codeTakeJump(pc);
    if (v) pc = target;
    return top - 1;
}
