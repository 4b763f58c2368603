// Entry of the row sorts and the index sorts and ranks in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/sort/sorthandlers.h"

void matrixSortRegisterHandlers() {
    vmRegisterHandler(OPC_SORTC, matEntry<intr___sortc>);
    vmRegisterHandler(OPC_SORTCV, matEntry<intr_sortcc>);
    vmRegisterHandler(OPC_SORTHC, matEntry<intr_sorthc>);
    vmRegisterHandler(OPC_SORTHCC, matEntry<intr_sorthcc>);
    vmRegisterHandler(OPC_SORTIND, matEntry<intr_sortind>);
    vmRegisterHandler(OPC_SORTINDC, matEntry<intr_sortindc>);
    vmRegisterHandler(OPC_RANKINDX, matEntry<intr_rankindx>);
    vmRegisterHandler(OPC_SORTINDMC, intr_sortindmc);
    vmRegisterHandler(OPC_UNIQINDMC, intr_sortindmc);
}
