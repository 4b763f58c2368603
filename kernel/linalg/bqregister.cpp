// Entry of the band, numerical-Hessian and quadratic-programming built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/bqhandlers.h"

void bandqpRegisterHandlers() {
    vmRegisterHandler(OPC_BAND, matEntry<intr_band>);
    vmRegisterHandler(OPC_BANDRV, matEntry<intr_bandrv>);
    vmRegisterHandler(OPC_BANDCHOL, matEntry<intr_bandchol>);
    vmRegisterHandler(OPC_BANDCHOLSOL, matEntry<intr_bandcholsol>);
    vmRegisterHandler(OPC_BANDSOLPD, matEntry<intr_bandsolpd>);
    vmRegisterHandler(OPC_BANDLTSOL, matEntry<intr_bandltsol>);
    vmRegisterHandler(OPC_PRIV_INTQPSOLVFCN01, matEntry<intr__intqpsolvfcn01>);
    vmRegisterHandler(OPC_HESSP, hessp);
}
