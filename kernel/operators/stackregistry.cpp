// Adapters from the executor's handler context to the stack-form operator handlers, and their entries.
// Not the handlers themselves.
#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "state/execstate.h"
#include "operators/stackops.h"

namespace {

// The handler is a template argument, so each instantiation is a plain function of the signature
// the table takes, with no pointer to carry at run time.
template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, int32_t)>
int32_t withState(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, top);
}

// The same for handlers that take the call frame in place of the execution state.
template <int32_t (*H)(Workspace*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t withFrame(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.stack, ctx.freed, ctx.frame, top);
}

// Needs its own adapter because it also passes ctx.pc, which neither template hands on.
int32_t chained(VmContext& ctx, int32_t top) {
    return op_chainedplusminus(ctx.ws, ctx.stack, ctx.freed, ctx.frame, ctx.pc, top);
}

} // namespace

// With a frame base of 4 and n = 2, top must be at least 6.
bool opHasOperands(const ExecState* exec, int32_t top, int32_t n) { return top >= exec->frame->top + n; }

void opRegisterStackHandlers() {
    vmRegisterHandler(OPC_MULT, withState<op_mult>);
    vmRegisterHandler(OPC_DIV, withState<op_div>);
    // Both power opcodes enter the same handler.
    vmRegisterHandler(OPC_DOTPOWER, withState<op_power>);
    vmRegisterHandler(OPC_POWER, withState<op_power>);
    vmRegisterHandler(OPC_KP, withFrame<op_kp>);
    vmRegisterHandler(OPC_HDP, withFrame<op_hdp>);
    vmRegisterHandler(OPC_NEGATE, withFrame<op_negate>);
    vmRegisterHandler(OPC_DOTNOT, withFrame<op_dotnot>);
    vmRegisterHandler(OPC_TRANSPOSE, withFrame<op_transpose>);
    vmRegisterHandler(OPC_DTRANSPOSE, withFrame<op_dottranspose>);
    vmRegisterHandler(OPC_NOT, withState<op_not>);
    vmRegisterHandler(OPC_FACT, withState<op_fact>);
    vmRegisterHandler(OPC_XPRIMEY, withState<op_xprimey>);
    vmRegisterHandler(OPC_CHAINPLUSMINUS, chained);
}
