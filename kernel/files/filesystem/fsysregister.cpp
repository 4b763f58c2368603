// Entry of the file-system built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "files/filesystem/fsyshandlers.h"

// Binds ten file-system opcodes to their handlers. Each handler is a template argument of
// vmPlainHandler, so every opcode gets its own instance with the call fixed at compile time. No
// opcode repeats, so the lines may stand in any order.
void filesFilesystemRegisterHandlers() {
    vmRegisterHandler(OPC_FILEINFO, vmPlainHandler<intr_fileinfo>);
    vmRegisterHandler(OPC_FILESA, vmPlainHandler<intr_filesa>);
    vmRegisterHandler(OPC_FILES, vmPlainHandler<intr_files>);
    vmRegisterHandler(OPC_DELETEFILE, vmPlainHandler<intr_deletefile>);
    vmRegisterHandler(OPC_RENAMEFILE, vmPlainHandler<intr_renamefile>);
    vmRegisterHandler(OPC_GETF, vmPlainHandler<intr_getf>);
    vmRegisterHandler(OPC_CDIR, vmPlainHandler<intr_cdir>);
    vmRegisterHandler(OPC_CHANGEDIR, vmPlainHandler<intr_changedir>);
    vmRegisterHandler(OPC_ENVGET, vmPlainHandler<intr_envget>);
    vmRegisterHandler(OPC_TEMPNAME, vmPlainHandler<intr_tempname>);
}
