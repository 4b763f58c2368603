// The built-ins' richer error exit: stack release, then a report that names the built-in and argument.
// Not the composition of the text (intrinsicerror.cpp) nor the release itself (stackwhack.cpp).
#include <cstdarg>

#include "core/intrinsicerror.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "state/execstate.h"

namespace {
int32_t intrinsicExitv(ExecState* exec, int32_t opcode, const ValueCell* arg, int32_t n, ValueCell* stack,
                       FreedBlockSet** setVar, int32_t top, int32_t error, const char* fmt, va_list ap) {
    StackWhack(exec ? exec->ws : nullptr, stack, setVar, top);
    const char* name = opcode != 0 ? opcodeSpelling(opcode) : nullptr;
    bool hasArg = arg != nullptr;
    int32_t pos = hasArg ? vmIntrinsicArgPosition(stack, arg, top, n) : 0;
    return vmIntrinsicReportv(exec, opcode, name ? name : "", hasArg, pos, error, fmt, ap);
}
} // namespace

int32_t vmIntrinsicErrorf(ExecState* exec, int32_t opcode, const ValueCell* arg, int32_t n, ValueCell* stack,
                          FreedBlockSet** setVar, int32_t top, int32_t error, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int32_t r = intrinsicExitv(exec, opcode, arg, n, stack, setVar, top, error, fmt, ap);
    va_end(ap);
    return r;
}

int32_t vmIntrinsicError(ExecState* exec, int32_t opcode, const ValueCell* arg, int32_t n, ValueCell* stack,
                         FreedBlockSet** setVar, int32_t top, int32_t error) {
    return vmIntrinsicErrorf(exec, opcode, arg, n, stack, setVar, top, error, nullptr);
}
