// Filling the built-in call record, its count check and its error exits.
// Not the argument readers (values/builtincall.cpp).
#include "core/builtinargs.h"

#include "core/dispatch.h"
#include "core/stackwhack.h"
#include "state/callframe.h"

BuiltinCall builtinCallOf(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                          int32_t top, int32_t opcode, int32_t n) {
    return BuiltinCall{ws, st, stack, freed, frame, top, opcode, n};
}

BuiltinCall builtinCallOf(VmContext& ctx, int32_t top, int32_t n) {
    return builtinCallOf(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top, int32_t(ctx.opcode), n);
}

int32_t builtinCheckCount(const BuiltinCall& call) {
    const int64_t base = call.frame ? call.frame->top : -1;
    return base + call.args > int64_t(call.top) ? ERR_MISSING_ARGS : 0;
}

int32_t builtinCheckExactCount(const BuiltinCall& call) {
    const int64_t base = call.frame ? call.frame->top : -1;
    return base + call.args != int64_t(call.top) ? ERR_MISSING_ARGS : 0;
}

int32_t builtinFail(const BuiltinCall& call, int32_t err) {
    return StackWhackError(call.ws, call.stack, call.freed, call.top, err);
}

int32_t builtinFailArg(const BuiltinCall& call, const ValueCell* a, int32_t err) {
    return vmIntrinsicError(call.st, call.opcode, a, call.args, call.stack, call.freed, call.top, err);
}
