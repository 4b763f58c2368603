// Entry of the sequence, lookup, class and index-sort built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/searchhandlers.h"

void matsearchRegisterHandlers() {
    vmRegisterHandler(OPC_CONV, matEntry<intr_conv>);
    vmRegisterHandler(OPC_ROTATER, matEntry<intr_rotater>);
    vmRegisterHandler(OPC_SHIFTER, matEntry<intr_shiftr>);
    vmRegisterHandler(OPC_RECSCP, matEntry<intr_recsercp>);
    vmRegisterHandler(OPC_RECS01, matEntry<intr_recserar>);
    vmRegisterHandler(OPC_RECSERVAR, matEntry<intr_recservar>);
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
    vmRegisterHandler(OPC_SORTIND, matEntry<intr_sortind>);
    vmRegisterHandler(OPC_SORTINDC, matEntry<intr_sortindc>);
    vmRegisterHandler(OPC_RANKINDX, matEntry<intr_rankindx>);
    vmRegisterHandler(OPC_SORTINDMC, intr_sortindmc);
    vmRegisterHandler(OPC_UNIQINDMC, intr_sortindmc);
}
