// Entry of the eigenvalue and singular-value built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/eighandlers.h"

void eigRegisterHandlers() {
    vmRegisterHandler(OPC_EIG, matEntry<intr_eig>);
    vmRegisterHandler(OPC_EIGV, matEntry<intr_eigv>);
    vmRegisterHandler(OPC_EIGH, matEntry<intr_eigh>);
    vmRegisterHandler(OPC_EIGHV, matEntry<intr_eighv>);
    vmRegisterHandler(OPC_SVDS, matEntry<intr_svds>);
    vmRegisterHandler(OPC_SVDUSV, matEntry<intr_svdusv>);
    vmRegisterHandler(OPC_SVDCUSV, matEntry<intr_svdcusv>);
}
