// Subroutine jumps: `gosub` pushes where to come back to and jumps, `return` comes back.
// Not procedure calls; a call records the gosub depth and its return restores it.
#include "core/calls.h"
#include "core/callsupport.h"
#include "core/codewords.h"
#include "base/errortable.h"
#include "core/pushops.h"
#include "state/execstate.h"

namespace {

// Gosub entries below this depth belong to callers of the running procedure.
inline int32_t gosubFloor(const ExecState* st) {
    const int32_t d = st->callDepth;
    return d > 0 && d < VM_MAX_FRAMES ? st->savedGosubDepth[d] : 0;
}

} // namespace

int32_t stmt_gosub(Workspace* ws, ExecState* st, const uint32_t*& pc) {
    (void)ws;
    if (++st->gosubDepth > VM_GOSUB_DEPTH) return vmRaiseAtRun(st, ERR_SUBROUTINE_CALLS_TOO_DEEP, nullptr);
    const uint32_t* target = codeTakeJump(pc); // pc is now just after the operand slot
    st->gosubStack[st->gosubDepth - 1] = int64_t(reinterpret_cast<uintptr_t>(pc));
    pc = target;
    return 0;
}

int32_t stmt_return(Workspace* ws, ExecState* st, const uint32_t*& pc) {
    (void)ws;
    // A procedure returns only to gosubs of its own, never into a caller's subroutine.
    if (st->gosubDepth <= gosubFloor(st) || st->gosubDepth > VM_GOSUB_DEPTH)
        return vmRaiseAtRun(st, ERR_RETURN_WITHOUT_GOSUB, nullptr);
    pc = reinterpret_cast<const uint32_t*>(uintptr_t(st->gosubStack[--st->gosubDepth]));
    return 0;
}
