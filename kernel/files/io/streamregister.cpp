// Entry of the stream-file built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "files/io/streamhandlers.h"

// Binds the opcodes of the stream built-ins to their intr_ functions. These take the workspace,
// state, stack and frame as separate arguments, so they go in through vmPlainHandler, unlike a
// handler written for a VmContext, which is registered directly. The end-of-file test sits under
// OPC_VEOF although its function is intr_eof.
void filesIoRegisterHandlers() {
    vmRegisterHandler(OPC_F_OPEN, vmPlainHandler<intr_fopen>);
    vmRegisterHandler(OPC_FGETS, vmPlainHandler<intr_fgets>);
    vmRegisterHandler(OPC_FGETST, vmPlainHandler<intr_fgetst>);
    vmRegisterHandler(OPC_FGETSA, vmPlainHandler<intr_fgetsa>);
    vmRegisterHandler(OPC_FGETSAT, vmPlainHandler<intr_fgetsat>);
    vmRegisterHandler(OPC_FPUTS, vmPlainHandler<intr_fputs>);
    vmRegisterHandler(OPC_FPUTST, vmPlainHandler<intr_fputst>);
    vmRegisterHandler(OPC_FSEEK, vmPlainHandler<intr_fseek>);
    vmRegisterHandler(OPC_FTELL, vmPlainHandler<intr_ftell>);
    vmRegisterHandler(OPC_FFLUSH, vmPlainHandler<intr_fflush>);
    vmRegisterHandler(OPC_FCHECKERR, vmPlainHandler<intr_fcheckerr>);
    vmRegisterHandler(OPC_FCLEARERR, vmPlainHandler<intr_fclearerr>);
    vmRegisterHandler(OPC_FSTRERROR, vmPlainHandler<intr_fstrerror>);
    vmRegisterHandler(OPC_VEOF, vmPlainHandler<intr_eof>);
}
