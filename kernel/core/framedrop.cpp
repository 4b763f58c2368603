// The operand drop of statements that consume their operands: the `call` statement's rule.
// Only blocks owned outright are freed; views of variables stay with their holders.
#include "core/framedrop.h"

#include "core/calls.h"

int32_t vmDropToFrameTop(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top) {
    return stmt_call(ws, stack, frame, top);
}
