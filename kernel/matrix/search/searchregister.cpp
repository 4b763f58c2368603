// Entry of the lookup, sequence and class built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/search/searchhandlers.h"

// Pairs ten opcodes with their handlers, each passed as a template argument of matEntry, so the
// choice is fixed at compile time. A new entry needs its opcode and a declaration in
// searchhandlers.h, wherever the handler itself is defined.
void matrixSearchRegisterHandlers() {
    vmRegisterHandler(OPC_COUNTS, matEntry<intr_counts>);
    vmRegisterHandler(OPC_COUNTWTS, matEntry<intr_countwts>);
    vmRegisterHandler(OPC_SUBSCAT, matEntry<intr_subscat>);
    vmRegisterHandler(OPC_RECLASSIFY, matEntry<intr_reclassify>);
    vmRegisterHandler(OPC_INDCV, matEntry<intr_indcv>);
    vmRegisterHandler(OPC_INDNV, matEntry<intr_indnv>);
    vmRegisterHandler(OPC_INDSAV, matEntry<intr_indsav>);
    vmRegisterHandler(OPC_INDEXCAT, matEntry<intr_indexcat>);
    vmRegisterHandler(OPC_FINDSEQUENCE, matEntry<intr_findsequence>);
    vmRegisterHandler(OPC_KEYMATCHMC, matEntry<intr_keymatchmc>);
}
