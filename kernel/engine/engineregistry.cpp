// Registration of the engine's instruction handlers (the counted loop and eval): adapters from
// the dispatch table's entry to each handler's own arguments.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/sysstate.h"
#include "engine/engineinit.h"
#include "engine/evaltext.h"
#include "engine/forloop.h"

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
}
