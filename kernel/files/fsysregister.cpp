// Entry of the file-system built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "files/fsyshandlers.h"

namespace {

template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t plain(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

} // namespace

void fsysRegisterHandlers() {
    vmRegisterHandler(OPC_FILEINFO, plain<intr_fileinfo>);
    vmRegisterHandler(OPC_FILESA, plain<intr_filesa>);
    vmRegisterHandler(OPC_FILES, plain<intr_files>);
    vmRegisterHandler(OPC_DELETEFILE, plain<intr_deletefile>);
    vmRegisterHandler(OPC_RENAMEFILE, plain<intr_renamefile>);
    vmRegisterHandler(OPC_CDIR, plain<intr_cdir>);
    vmRegisterHandler(OPC_CHANGEDIR, plain<intr_changedir>);
    vmRegisterHandler(OPC_ENVGET, plain<intr_envget>);
    vmRegisterHandler(OPC_TEMPNAME, plain<intr_tempname>);
}
