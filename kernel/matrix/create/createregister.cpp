// Entry of the creation, adoption and reshaping built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/create/createhandlers.h"

// Binds each opcode of the creation, adoption and reshaping group to its handler, wrapped by
// matEntry, so that the dispatch table can reach it. OPC_ZEROS and OPC_MATALLOC share intr_zeros,
// so matalloc also yields a matrix of zeros. A new built-in of this group needs a declaration in
// createhandlers.h and a registration here.
void matrixCreateRegisterHandlers() {
    vmRegisterHandler(OPC_ZEROS, matEntry<intr_zeros>);
    vmRegisterHandler(OPC_MATALLOC, matEntry<intr_zeros>);
    vmRegisterHandler(OPC_ONES, matEntry<intr_ones>);
    vmRegisterHandler(OPC_MATINIT, matEntry<intr_matinit>);
    vmRegisterHandler(OPC_EYE, matEntry<intr_eye>);
    vmRegisterHandler(OPC_SEQA, matEntry<intr_seqa>);
    vmRegisterHandler(OPC_SEQM, matEntry<intr_seqm>);
    vmRegisterHandler(OPC_AEYE, matEntry<intr_aeye>);
    vmRegisterHandler(OPC_COMMANDEERM, matEntry<intr_commandeerm>);
    vmRegisterHandler(OPC_COMMANDEERSA, matEntry<intr_commandeersa>);
    vmRegisterHandler(OPC_RESHAPE, matEntry<intr_reshape>);
    vmRegisterHandler(OPC_RESHAPE_PRIV, matEntry<intr_reshape_priv>);
    vmRegisterHandler(OPC_REVRS, matEntry<intr_rev>);
    vmRegisterHandler(OPC_VEC, matEntry<intr_vec>);
    vmRegisterHandler(OPC_VECR, matEntry<intr_vecr>);
    vmRegisterHandler(OPC_VECH, matEntry<intr_vech>);
    vmRegisterHandler(OPC_XPND, matEntry<intr_xpnd>);
    vmRegisterHandler(OPC_GDTFASTCAT, matEntry<intr_gdtfastcat>);
}
