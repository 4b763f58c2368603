// The `call` statement: its operands' values are dropped, and so are the operands of every
// statement that consumes them. Not the procedure call itself.
#include <cstdlib>

#include "compiler/structvalue.h"
#include "core/calls.h"
#include "core/callframe.h"
#include "core/valuecell.h"
#include "files/dfmeta.h"

int32_t stmt_call(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top) {
    const int32_t base = frame ? frame->top : 0;
    if (top <= base) return top;
    for (int32_t i = top; i > base; --i) {
        ValueCell* c = &stack[i];
        if (!valOwnsBlock(c) || !c->data || valType(c) == VT_SCALAR) continue;
        const uint32_t type = valType(c);
        if (type == VT_OSTRUCT) {
            structValueFree(ws, c);
        } else if (type == VT_SPARSEMAT) {
            valFreeSparse(c);
        } else if (type < VT_OSTRUCT) {
            free(c->data);
            dfDetachMetainfo(ws, c);
        } else {
            continue; // no block of a kind this statement knows
        }
        c->data = nullptr;
        c->flags |= VF_OWNERSHIP;
    }
    return base;
}
