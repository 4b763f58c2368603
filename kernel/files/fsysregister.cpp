// Entry of the file-system and stream-file built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "files/fsyshandlers.h"
#include "files/streamhandlers.h"

namespace {

// Adapts handlers that take six separate arguments to the two-parameter form given to
// vmRegisterHandler. Each opcode gets its own instance of plain, which unpacks the context, passes
// top through and returns the handler's result unchanged. A handler whose parameters differ from H
// does not compile. The two registration functions share only this adapter, so neither needs the
// other to run first.
template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t plain(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

} // namespace

// filesFilesystemRegisterHandlers lists the same ten opcodes, so adding or renaming one concerns
// both lists.
void fsysRegisterHandlers() {
    vmRegisterHandler(OPC_FILEINFO, plain<intr_fileinfo>);
    vmRegisterHandler(OPC_FILESA, plain<intr_filesa>);
    vmRegisterHandler(OPC_FILES, plain<intr_files>);
    vmRegisterHandler(OPC_DELETEFILE, plain<intr_deletefile>);
    vmRegisterHandler(OPC_RENAMEFILE, plain<intr_renamefile>);
    vmRegisterHandler(OPC_GETF, plain<intr_getf>);
    vmRegisterHandler(OPC_CDIR, plain<intr_cdir>);
    vmRegisterHandler(OPC_CHANGEDIR, plain<intr_changedir>);
    vmRegisterHandler(OPC_ENVGET, plain<intr_envget>);
    vmRegisterHandler(OPC_TEMPNAME, plain<intr_tempname>);
}

void streamRegisterHandlers() {
    vmRegisterHandler(OPC_F_OPEN, plain<intr_fopen>);
    vmRegisterHandler(OPC_FGETS, plain<intr_fgets>);
    vmRegisterHandler(OPC_FGETST, plain<intr_fgetst>);
    vmRegisterHandler(OPC_FGETSA, plain<intr_fgetsa>);
    vmRegisterHandler(OPC_FGETSAT, plain<intr_fgetsat>);
    vmRegisterHandler(OPC_FPUTS, plain<intr_fputs>);
    vmRegisterHandler(OPC_FPUTST, plain<intr_fputst>);
    vmRegisterHandler(OPC_FSEEK, plain<intr_fseek>);
    vmRegisterHandler(OPC_FTELL, plain<intr_ftell>);
    vmRegisterHandler(OPC_FFLUSH, plain<intr_fflush>);
    vmRegisterHandler(OPC_FCHECKERR, plain<intr_fcheckerr>);
    vmRegisterHandler(OPC_FCLEARERR, plain<intr_fclearerr>);
    vmRegisterHandler(OPC_FSTRERROR, plain<intr_fstrerror>);
    // Opcode and handler names differ here, so a search for one does not find the other.
    vmRegisterHandler(OPC_VEOF, plain<intr_eof>);
}
