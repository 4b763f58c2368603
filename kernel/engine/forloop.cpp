// The counted loop's instructions over the activation's loop stack: each pass adds the step once
// (a running sum), and the loop ends when the value passes the stop. Not the thread loop.
#include "engine/forloop.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "state/callframe.h"
#include "core/codewords.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/forstep.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/builtincall.h"

namespace {


// The anchor (ITERINIT's exit jump operand) that an ITERATE, ENDITER or ITERBREAK names.
const uint32_t* anchorOf(const uint32_t* pc) { return codeJumpTarget(pc); }

const uint32_t* exitOf(const uint32_t* anchor) { return codeJumpTarget(anchor); }
const uint32_t* bodyOf(const uint32_t* anchor) { return vmForBody(anchor); }

// One step of the innermost level: true when the loop goes on.
bool advance(ExecState* st) { return vmForAdvance(st->loopStack[st->loopLevel]); }

} // namespace

int32_t forBoundValue(const ValueCell* c, double* out) {
    if (valType(c) != VT_SCALAR && valType(c) != VT_MAT) return ERR_TYPE_MISMATCH;
    if (valType(c) == VT_MAT && (c->rows <= 0 || c->cols <= 0)) return ERR_MATRIX_EMPTY;
    return argFirstElement(c, ERR_MATRIX_EMPTY, out);
}

LoopLevel* loopStackCreate() { return static_cast<LoopLevel*>(calloc(VM_LOOP_LEVELS, sizeof(LoopLevel))); }

int32_t stmt_for(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                 const uint32_t** pc) {
    if (!st->loopStack) {
        st->loopStack = loopStackCreate();
        if (!st->loopStack) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    int32_t level = int32_t(**pc);
    const CallFrame* f = st->frame;
    if (top != f->top + 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (level < 1 || level >= VM_LOOP_LEVELS) return StackWhackError(ws, stack, freed, top, ERR_LOOPS_NESTED_TOO_DEEP);
    double bounds[3];
    for (int32_t i = 0; i < 3; ++i) {
        if (int32_t err = forBoundValue(&stack[top - 2 + i], &bounds[i]))
            return StackWhackError(ws, stack, freed, top, err);
    }
    for (int32_t i = 0; i < 3; ++i) valRelease(ws, &stack[top - 2 + i]);
    st->loopLevel = level;
    LoopLevel& l = st->loopStack[level];
    l.current = bounds[0];
    l.limit = bounds[1];
    l.step = bounds[2];

    const uint32_t* anchor = reinterpret_cast<const uint32_t*>(codeQwordAt(*pc + 1));
    bool empty;
    if (const int32_t err = vmForRangeError(l.current, l.limit, l.step, &empty)) {
        vmRaiseError(st, nullptr, err, nullptr, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                     int32_t(st->srcLine), &st->errorCounter);
        StackWhack(ws, stack, freed, top - 3);
        return -1;
    }
    if (empty) {
        --st->loopLevel;
        *pc = exitOf(anchor);
    } else {
        *pc = bodyOf(anchor);
    }
    return top - 3;
}

int32_t intr_vfor(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t** pc,
                  int32_t top) {
    int32_t level = int32_t(**pc);
    ++*pc;
    if (top >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    const double v = vmForCounter(st, level);
    ValueCell& c = stack[top + 1];
    c = ValueCell{};
    c.value = v;
    c.flags = VF_SCALAR_STATIC;
    c.size = 1;
    return top + 1;
}

const uint32_t* stmt_endfor(ExecState* st, const uint32_t* pc) { return vmForNext(st, pc); }

const uint32_t* stmt_forcontinue(ExecState* st, const uint32_t* pc) {
    const uint32_t* anchor = anchorOf(pc);
    if (advance(st)) return bodyOf(anchor);
    --st->loopLevel;
    return exitOf(anchor);
}

const uint32_t* stmt_forbreak(ExecState* st, const uint32_t* pc) {
    --st->loopLevel;
    return exitOf(anchorOf(pc));
}
