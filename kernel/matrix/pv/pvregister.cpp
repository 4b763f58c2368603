// Entry of the parameter-vector built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/pv/pvhandlers.h"

// Files the eight parameter-vector built-ins in the dispatch table, each under its own opcode and
// wrapped by the matEntry template, so a further built-in of this family needs a line of its own
// here.
void matrixPvRegisterHandlers() {
    vmRegisterHandler(OPC_PVOFFSETS, matEntry<intr_pvoffsets>);
    vmRegisterHandler(OPC_PVNUMOFFSETS, matEntry<intr_pvnumoffsets>);
    vmRegisterHandler(OPC_PVUNPACK, matEntry<intr_pvunpack>);
    vmRegisterHandler(OPC_PVGETPARVECTOR, matEntry<intr_pvgetparvector>);
    vmRegisterHandler(OPC_PVPUTPARVECTOR, matEntry<intr_pvputparvector>);
    vmRegisterHandler(OPC_PVGETPARNAMES, matEntry<intr_pvgetparnames>);
    vmRegisterHandler(OPC_PVGETINDEX, matEntry<intr_pvgetindex>);
    vmRegisterHandler(OPC_PVTEST, matEntry<intr_pvtest>);
}
