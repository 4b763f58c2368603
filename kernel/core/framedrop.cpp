// The operand drop of statements that consume their operands.
// Only blocks owned outright are freed; views of variables stay with their holders.
#include "core/framedrop.h"

#include <cstdlib>

#include "compiler/structvalue.h"
#include "core/callframe.h"
#include "core/valuecell.h"
#include "files/dfmeta.h"

int32_t vmDropToFrameTop(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top) {
    const int32_t base = frame ? frame->top : 0;
    if (top <= base) return top;
    for (int32_t i = top; i > base; --i) {
        ValueCell* c = &stack[i];
        if (!valOwnsBlock(c) || !c->data || valType(c) == VT_SCALAR) continue;
        const uint32_t t = valType(c);
        if (t == VT_OSTRUCT) {
            structValueFree(ws, c);
        } else if (t == VT_SPARSEMAT) {
            valFreeSparse(c);
            c->data = nullptr;
        } else if (t < VT_OSTRUCT) {
            free(c->data);
            c->data = nullptr;
            dfDetachMetainfo(ws, c);
        }
    }
    return base;
}
