// Entry of the archive built-ins into the dispatch table.
#include "archive/oxahandlers.h"
#include "core/dispatch.h"
#include "core/opcodes.h"

// Binds the opcode of each archive built-in to the function that carries it out, so the dispatcher
// can reach it by opcode. The calls do not depend on one another's order. A further built-in needs
// an opcode, a declared handler and a line here.
void archiveRegisterHandlers() {
    vmRegisterHandler(OPC_OXACREATE, intr_oxacreate);
    vmRegisterHandler(OPC_OXAWRITE, intr_oxawrite);
    vmRegisterHandler(OPC_OXAREAD, intr_oxaread);
    vmRegisterHandler(OPC_OXAREADBYINDEX, intr_oxareadbyindex);
    // Sparse matrices and structures have read opcodes of their own because oxaReadValue refuses
    // both kinds.
    vmRegisterHandler(OPC_OXAREADSPARSE, intr_oxareadsparse);
    vmRegisterHandler(OPC_OXAREADSTRUCT, intr_oxareadstruct);
    vmRegisterHandler(OPC_OXAGETSTRUCTTYPE, intr_oxagetstructtype);
    // Apart from oxagetname, these queries share the two drivers in oxaqueries.cpp.
    vmRegisterHandler(OPC_OXAGETINDEX, intr_oxagetindex);
    vmRegisterHandler(OPC_OXAGETNAME, intr_oxagetname);
    vmRegisterHandler(OPC_OXAGETNAMES, intr_oxagetnames);
    vmRegisterHandler(OPC_OXAGETTYPE, intr_oxagettype);
    vmRegisterHandler(OPC_OXAGETTYPES, intr_oxagettypes);
    vmRegisterHandler(OPC_OXAGETORDERS, intr_oxagetorders);
    vmRegisterHandler(OPC_OXAISCPLX, intr_oxaiscplx);
    vmRegisterHandler(OPC_OXAUPDATE, intr_oxaupdate);
    vmRegisterHandler(OPC_OXAUPDATEANDPACK, intr_oxaupdateandpack);
    vmRegisterHandler(OPC_OXAPACK, intr_oxapack);
    vmRegisterHandler(OPC_OXASAVE, intr_oxasave);
    vmRegisterHandler(OPC_OXALOAD, intr_oxaload);
    vmRegisterHandler(OPC_OXAWRITE32, intr_oxawrite32);
    vmRegisterHandler(OPC_OXAREADSOME, intr_oxareadsome);
    vmRegisterHandler(OPC_OXAWRITESOME, intr_oxawritesome);
    vmRegisterHandler(OPC_OXAAPPEND, intr_oxaappend);
}
