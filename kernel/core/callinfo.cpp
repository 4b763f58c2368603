// Built-ins that name the running call: `currentprocname` (a procedure up the call chain) and
// `threadself` (the calling thread). Not the debugger's traceback, which walks the same chain.
#include <cmath>
#include <cstdio>

#include <pthread.h>

#include "core/calls.h"
#include "core/callsupport.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "state/settings.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/builtincall.h"
#include "core/argmarker.h"

namespace {

constexpr size_t THREAD_ID_LEN = 32; // a 64-bit number in decimal or hexadecimal

// The level argument rounded to the nearest integer; false when it is not a number of one element.
bool levelOf(const ValueCell* c, double* level) {
    if (argOneElement(c, ERR_NOT_SCALAR, level)) return false;
    *level = std::round(*level);
    return true;
}

} // namespace

int32_t intr_currentprocname(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                             int32_t markerCode) {
    const int32_t args = valFindArgMarker(0, 1, markerCode, st->frame, stack, top);
    if (args < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    double k = 0.0;
    if (args == 1) {
        const ValueCell* a = &stack[top];
        if (a->flags & (VF_REFERENCE | VF_INDEXED)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
        if (!levelOf(a, &k)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    const int32_t depth = st->callDepth;
    char name[SYM_NAME_BUF] = "";
    if (depth > 0 && !(k >= double(depth))) {
        // k levels up is the frame saved when level D - k + 1 was entered; NaN counts as the current level.
        const CallFrame* f = k >= 1.0 ? st->savedFrame[depth - int32_t(k) + 1] : st->frame;
        if (f) symNameByOffset(ws, f->symbol, name);
    }
    if (args == 1) valReleaseAny(ws, &stack[top]);
    const int32_t at = top - args;
    if (!valSetStringDup(&stack[at], name)) return StackWhackError(ws, stack, freed, at, ERR_NOMEM);
    return at;
}

int32_t intr_threadself(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                        int32_t top) {
    (void)frame;
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    char text[THREAD_ID_LEN];
    const unsigned long id = static_cast<unsigned long>(pthread_self());
    snprintf(text, sizeof text, engHexTid.load(std::memory_order_relaxed) ? "%lx" : "%lu", id);
    if (!valSetStringDup(&stack[top + 1], text)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    return top + 1;
}
