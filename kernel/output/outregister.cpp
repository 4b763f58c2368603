// Entry of the printing, formatting and text-number handlers in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/sysstate.h"
#include "output/printformat.h"
#include "output/outhandlers.h"

namespace {

// Connects the opcodes of this area with the functions that carry them out. Statements that read
// further words from the code stream go through withCode, which passes ctx.pc so that they can
// move it past those words. Built-ins that take all arguments from the stack go through
// vmPlainHandler.
template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t, const uint32_t**)>
int32_t withCode(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top, ctx.pc);
}


// show and lshow need the code length and no stack, so their signature does not fit withCode.
int32_t showHandler(VmContext& ctx, int32_t top) {
    return stmt_show(ctx.ws, ctx.state, uint32_t(ctx.codeLength), ctx.pc, top);
}

int32_t lshowHandler(VmContext& ctx, int32_t top) {
    return stmt_lshow(ctx.ws, ctx.state, uint32_t(ctx.codeLength), ctx.pc, top);
}

} // namespace

void outputRegisterHandlers() {
    sysStateRegister({.formatFields = pfFormatFields, .formatFromFields = pfFormatFromFields});
    vmRegisterHandler(OPC_PRINT, withCode<intr_print>);
    vmRegisterHandler(OPC_LPRINT, withCode<stmt_lprint>);
    vmRegisterHandler(OPC_FORMAT, withCode<stmt_format>);
    vmRegisterHandler(OPC_OUTPUT, withCode<stmt_output>);
    vmRegisterHandler(OPC_SCREEN, withCode<stmt_screen>);
    vmRegisterHandler(OPC_COMLOG, withCode<stmt_comlog>);
    vmRegisterHandler(OPC_SHOW, showHandler);
    vmRegisterHandler(OPC_LSHOW, lshowHandler);
    vmRegisterHandler(OPC_PRINTFM, vmPlainHandler<intr_printfm>);
    vmRegisterHandler(OPC_CONS, vmPlainHandler<intr_cons>);
    vmRegisterHandler(OPC_CON, vmPlainHandler<intr_con>);
    vmRegisterHandler(OPC_SPRINTF_CODE, vmPlainHandler<intr_sprintf>);
    vmRegisterHandler(OPC_FORMATSTR_CODE, vmPlainHandler<intr___formatstr>);
    vmRegisterHandler(OPC_FTOSTRC, vmPlainHandler<intr_ftostrc>);
    vmRegisterHandler(OPC_FTOS, vmPlainHandler<intr_ftos>);
    vmRegisterHandler(OPC_FTOCV, vmPlainHandler<intr_ftocv>);
    vmRegisterHandler(OPC_NTOS_CODE, vmPlainHandler<intr_ntos>);
    vmRegisterHandler(OPC_STOF, vmPlainHandler<intr_stof>);
    vmRegisterHandler(OPC_STRTOF, vmPlainHandler<intr_strtof>);
    // The same function serves both strtof opcodes, so a change to intr_strtof affects the two of
    // them.
    vmRegisterHandler(OPC_STRTOFCPLX, vmPlainHandler<intr_strtof>);
}
