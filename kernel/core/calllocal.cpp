// CALL_LOC: a procedure pointer held by a local opens a call frame as the push-frame instruction does.
// The pointer is checked to be an entry offset of the value table before it is used.
#include "core/calllocal.h"

#include <cmath>

#include "state/callframe.h"
#include "core/stackwhack.h"
#include "core/symbols.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"

int32_t vmCallLocalPointer(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed,
                           const uint32_t*& pc, int32_t top) {
    const uint32_t k = pc[0];
    const int64_t at = int64_t(exec->frame->argBase) + int64_t(k);
    // Slot 0 is the row below the frame's first slot, the caller's.
    if (k == 0 || at < 1 || at > top) return StackWhackError(ws, stack, freed, top, ERR_INVALID_LOCAL_POINTER_CALL);
    const ValueCell* local = &stack[at];
    double x;
    if (valType(local) == VT_SCALAR) {
        x = local->value;
    } else if (local->rows != 0 && local->data && local->size >= 1) {
        x = static_cast<const double*>(local->data)[0];
    } else {
        return StackWhackError(ws, stack, freed, top, ERR_INVALID_LOCAL_POINTER_CALL);
    }
    // Only an offset of an entry in use may reach the call: NaN, out-of-range and negative values
    // would otherwise name memory outside the value table.
    if (std::isnan(x) || x >= 2147483648.0 || x <= -2147483649.0)
        return StackWhackError(ws, stack, freed, top, ERR_INVALID_POINTER);
    const int32_t p = int32_t(x);
    if (uint64_t(int64_t(p)) % uint64_t(SYM_VALUE_BYTES) != 0 || p < 0 ||
        int64_t(p) / SYM_VALUE_BYTES >= int64_t(ws->symbolCount))
        return StackWhackError(ws, stack, freed, top, ERR_INVALID_POINTER);
    if (exec->frameCount >= VM_MAX_CALL_FRAMES) return StackWhackError(ws, stack, freed, top, ERR_CALLS_DEEP);
    CallFrame& f = exec->frames[++exec->frameCount];
    f.top = top;
    f.argBase = top;
    f.symbol = p;
    pc += 1;
    return top;
}
