// Registration of the engine's instruction handlers (the counted loop, eval, the thread statements
// and the foreign calls): adapters from the dispatch table's entry to each handler's own arguments.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/sysstate.h"
#include "engine/engineinit.h"
#include "engine/evaltext.h"
#include "engine/foreignlib.h"
#include "engine/foreignlibcall.h"
#include "engine/libstmt.h"
#include "engine/progstmts.h"
#include "engine/forloop.h"
#include "engine/threadrun.h"

namespace {


int32_t forEntry(VmContext& c, int32_t top) { return stmt_for(c.ws, c.state, c.stack, c.freed, top, c.pc); }
int32_t vforEntry(VmContext& c, int32_t top) { return intr_vfor(c.ws, c.state, c.stack, c.freed, c.pc, top); }
int32_t endforEntry(VmContext& c, int32_t top) {
    *c.pc = stmt_endfor(c.state, *c.pc);
    return top;
}
int32_t continueEntry(VmContext& c, int32_t top) {
    *c.pc = stmt_forcontinue(c.state, *c.pc);
    return top;
}
int32_t breakEntry(VmContext& c, int32_t top) {
    *c.pc = stmt_forbreak(c.state, *c.pc);
    return top;
}
int32_t evalEntry(VmContext& c, int32_t top) {
    return intr_eval(c.handle, c.program, c.state, c.compiled, c.stack, c.freed, top);
}

int32_t dllcallEntry(VmContext& c, int32_t top) { return intr_dllcall(c.ws, c.state, c.stack, c.freed, c.pc, top); }
int32_t dlibraryEntry(VmContext& c, int32_t) { return stmt_dlibrary(c.ws, c.state, c.pc); }

int32_t defaultTaskThreads() { return engDefaultTaskThreads; }

} // namespace

void engineRegisterHandlers() {
    sysStateRegister({.defaultTaskThreads = defaultTaskThreads});
    vmRegisterHandler(OPC_ITERINIT, forEntry);
    vmRegisterHandler(OPC_ITERATE, endforEntry);
    vmRegisterHandler(OPC_ITERVAL, vforEntry);
    vmRegisterHandler(OPC_ENDITER, continueEntry);
    vmRegisterHandler(OPC_ITERBREAK, breakEntry);
    vmRegisterHandler(OPC_EVAL, evalEntry);
    vmRegisterHandler(OPC_THREADBEGIN, stmt_threadbegin);
    vmRegisterHandler(OPC_THREADFOR, stmt_threadfor);
    vmRegisterHandler(OPC_THREADJOIN, stmt_threadjoin);
    vmRegisterHandler(OPC_DLLCALL, dllcallEntry);
    vmRegisterHandler(OPC_DLIBRARY, dlibraryEntry);
    vmRegisterHandler(OPC_COMPILE, stmt_compile);
    vmRegisterHandler(OPC_RUN, stmt_run);
    vmRegisterHandler(OPC_SAVEALL, stmt_saveall);
    vmRegisterHandler(OPC_LIB, stmt_lib);
}
