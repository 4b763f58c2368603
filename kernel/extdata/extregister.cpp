// Entry of the external-data built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "extdata/exthandlers.h"

namespace {

template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t plain(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

} // namespace

void extdataRegisterHandlers() {
    vmRegisterHandler(OPC_REGEX_MATCH_PRIV, plain<intr___regex_match>);
    vmRegisterHandler(OPC_REGEX_REPLACE_PRIV, plain<intr___regex_replace>);
    vmRegisterHandler(OPC_HTTPGET_PRIV, plain<intr___httpget>);
    vmRegisterHandler(OPC_URLENCODE, plain<intr_urlencode>);
    vmRegisterHandler(OPC_JSONDUMP_PRIV, plain<intr___jsondump>);
    vmRegisterHandler(OPC_JSONPARSE_PRIV, plain<intr___jsonparse>);
}
