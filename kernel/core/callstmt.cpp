// The `call` statement: its operands' values are dropped, and so are the operands of every
// statement that consumes them. Not the procedure call itself.
#include "core/calls.h"
#include "state/callframe.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"

int32_t stmt_call(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top) {
    const int32_t base = frame ? frame->top : 0;
    if (top <= base) return top;
    for (int32_t i = top; i > base; --i) {
        ValueCell* c = &stack[i];
        if (!valOwnsBlock(c) || !c->data || !valHasBlock(c)) continue;
        valFreeBlock(ws, c, ValMeta::Detach);
        c->flags |= VF_OWNERSHIP;
    }
    return base;
}
