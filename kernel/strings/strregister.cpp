// Entry of the string built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "strings/strhandlers.h"

namespace {

template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t plain(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

} // namespace

void stringsRegisterHandlers() {
    vmRegisterHandler(OPC_STRINDX, plain<intr_strindx>);
    vmRegisterHandler(OPC_STRRINDX, plain<intr_strrindx>);
    vmRegisterHandler(OPC_STRSECT, plain<intr_strsect>);
    vmRegisterHandler(OPC_STRREPLACE_CODE, plain<intr_strreplace>);
    vmRegisterHandler(OPC_CVTOS, plain<intr_cvtos>);
    vmRegisterHandler(OPC_STOCV, plain<intr_stocv>);
    vmRegisterHandler(OPC_CVTOSA, plain<intr_cvtosa>);
    vmRegisterHandler(OPC_SATOCV, plain<intr_satocv>);
    vmRegisterHandler(OPC_ATOC, plain<intr_chrs>);
    vmRegisterHandler(OPC_CTOA, plain<intr_vals>);
    vmRegisterHandler(OPC_CONVERTSATOSTR, plain<intr_convertsatostr>);
    vmRegisterHandler(OPC_CONVERTSTRTOSA, plain<intr_convertstrtosa>);
    vmRegisterHandler(OPC_STRSPLIT, plain<intr___strsplit>);
    vmRegisterHandler(OPC_STRSPLITPAD, plain<intr_strsplitpad>);
    vmRegisterHandler(OPC_PARSE, plain<intr_parse>);
    vmRegisterHandler(OPC_STRLENTH, plain<intr_strlen>);
    vmRegisterHandler(OPC_STRTRUNC, plain<intr_strtrunc>);
    vmRegisterHandler(OPC_STRTRUNCPAD, plain<intr_strtruncpad>);
    vmRegisterHandler(OPC_STRLOWER, plain<intr_lower>);
    vmRegisterHandler(OPC_STRUPPER, plain<intr_upper>);
}
