// Entry of the band-matrix built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/band/bandhandlers.h"

// Binds each band opcode to its built-in, with matEntry adapting the built-in to the handler form
// the table takes; linalgRegisterHandlers calls this along with the other groups.
void linalgBandRegisterHandlers() {
    vmRegisterHandler(OPC_BAND, matEntry<intr_band>);
    vmRegisterHandler(OPC_BANDRV, matEntry<intr_bandrv>);
    vmRegisterHandler(OPC_BANDCHOL, matEntry<intr_bandchol>);
    vmRegisterHandler(OPC_BANDCHOLSOL, matEntry<intr_bandcholsol>);
    vmRegisterHandler(OPC_BANDSOLPD, matEntry<intr_bandsolpd>);
    vmRegisterHandler(OPC_BANDLTSOL, matEntry<intr_bandltsol>);
}
