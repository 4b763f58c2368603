// Dispatch entries of the call machinery: adapters from the uniform handler entry to each
// handler's own arguments. Not the handlers.
#include <initializer_list>

#include "core/calls.h"
#include "core/dispatch.h"
#include "core/opcodes.h"

namespace {


// Gives call, return, branch and argument-query instructions one signature: each adapter takes the
// context and the stack top, picks its handler's arguments out of the context and passes the
// handler's result back unchanged. callsRegister then ties the adapters to their opcodes. Nothing
// is stored here; the run's state stays in VmContext.
int32_t hCall(VmContext& c, int32_t t) { return vmCallProc(c.ws, c.state, c.stack, c.freed, *c.pc, t); }
int32_t hReturn(VmContext& c, int32_t t) { return vmReturnProc(c.ws, c.state, c.stack, c.freed, *c.pc, t); }
int32_t hGosub(VmContext& c, int32_t) { return stmt_gosub(c.ws, c.state, *c.pc); }
int32_t hRet(VmContext& c, int32_t) { return stmt_return(c.ws, c.state, *c.pc); }
// The result is the new top: with frame->top 4 and t 7, stmt_call drops cells 7, 6 and 5 and
// returns 4; with t at 4 or below it returns t.
int32_t hCallStmt(VmContext& c, int32_t t) { return stmt_call(c.ws, c.stack, c.frame, t); }
int32_t hIf(VmContext& c, int32_t t) { return intr_if(c.ws, c.stack, c.freed, c.frame, *c.pc, t); }
int32_t hWhile(VmContext& c, int32_t t) { return intr_while(c.ws, c.stack, c.freed, c.frame, *c.pc, t); }
int32_t hUntil(VmContext& c, int32_t t) { return intr_until(c.ws, c.stack, c.freed, c.frame, *c.pc, t); }
int32_t hCurrentProcName(VmContext& c, int32_t t) {
    return intr_currentprocname(c.ws, c.state, c.stack, c.freed, t, int32_t(c.opcode));
}
int32_t hDynargsCount(VmContext& c, int32_t t) { return intr_dynargscount(c.ws, c.state, c.stack, c.freed, c.frame, t); }
int32_t hDynargsGet(VmContext& c, int32_t t) { return intr_dynargsget(c.ws, c.state, c.stack, c.freed, c.frame, t); }
int32_t hDynargsTypes(VmContext& c, int32_t t) { return intr_dynargstypes(c.ws, c.state, c.stack, c.freed, c.frame, t); }
int32_t hThreadSelf(VmContext& c, int32_t t) { return intr_threadself(c.ws, c.stack, c.freed, c.frame, t); }

} // namespace

void callsRegister() {
    // The three opcodes share an adapter that does not pass c.opcode on, unlike hCurrentProcName.
    for (uint32_t op : {OPC_CALLUDF, OPC_CALLPROC, OPC_CALLKEY}) vmRegisterHandler(op, hCall);
    for (uint32_t op : {OPC_FRET, OPC_PROCRET}) vmRegisterHandler(op, hReturn);
    vmRegisterHandler(OPC_GOSUB, hGosub);
    vmRegisterHandler(OPC_RET, hRet);
    vmRegisterHandler(OPC_CALL, hCallStmt);
    vmRegisterHandler(OPC_IF, hIf);
    // OPC_IF carries its own jump offset, but OPC_WHILE and OPC_UNTIL rely on the OPC_GOTO word
    // after them, which codeverify.cpp insists on.
    vmRegisterHandler(OPC_WHILE, hWhile);
    vmRegisterHandler(OPC_UNTIL, hUntil);
    vmRegisterHandler(OPC_CURRENTPROCNAME, hCurrentProcName);
    vmRegisterHandler(OPC_DYNARGSCOUNT, hDynargsCount);
    vmRegisterHandler(OPC_DYNARGSGET, hDynargsGet);
    vmRegisterHandler(OPC_DYNARGSTYPES, hDynargsTypes);
    vmRegisterHandler(OPC_THREADSELF, hThreadSelf);
}
