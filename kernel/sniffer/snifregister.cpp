// Entry of the sniffing built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "sniffer/snifhandlers.h"

namespace {

template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t plain(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

} // namespace

void snifferRegisterHandlers() {
    vmRegisterHandler(OPC_CSVGUESSDIALECT, plain<intr_csvguessdialect>);
    vmRegisterHandler(OPC_CSVGUESSDIALECTF, plain<intr_csvguessdialectf>);
    vmRegisterHandler(OPC_SNIFFDATA_PRIV, plain<intr___sniffdata>);
    vmRegisterHandler(OPC_GUESSDATEFORMAT, plain<intr_guessdateformat>);
}
