// The registered writers of the printer spool and the output file.
#include "state/outputsinks.h"

#include "base/ownerlists.h"

namespace {

OutputSinkOps gSinks;

const OutputSinkOps& sinks() {
    // The initialiser fills gSinks, so a thread arriving meanwhile waits here before reading it.
    static const bool ready = (hookRunOwners(HookTable::OutputSinks), true); // once per process, thread-safe
    (void)ready;
    return gSinks;
}

} // namespace

// Writes gSinks directly, since calling sinks() during registration would re-enter its static's
// initialiser. A null member keeps the writer entered earlier.
void outSinkRegister(const OutputSinkOps& ops) {
    if (ops.printerWrite) gSinks.printerWrite = ops.printerWrite;
    if (ops.fileWrite) gSinks.fileWrite = ops.fileWrite;
    if (ops.fileClose) gSinks.fileClose = ops.fileClose;
}

int32_t outSinkPrinterWrite(Workspace* ws, ExecState* st, const char* text, int32_t field, int64_t len) {
    const OutputSinkOps& s = sinks();
    // With no writer, 1 reports a spool that cannot be created.
    return s.printerWrite ? s.printerWrite(ws, st, text, field, len) : 1;
}

int32_t outSinkFileWrite(Workspace* ws, ExecState* st, int32_t handle, const char* text, int32_t field, int64_t len) {
    const OutputSinkOps& s = sinks();
    // Here 0 is the failure, unlike the printer's 0.
    return s.fileWrite ? s.fileWrite(ws, st, handle, text, field, len) : 0;
}

int32_t outSinkFileClose(Workspace* ws, ExecState* st) {
    const OutputSinkOps& s = sinks();
    // With no closer, 1 is success, as with no file open.
    return s.fileClose ? s.fileClose(ws, st) : 1;
}
