// Entry of the row sorts, sets and membership, aggregation and modes in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/sorthandlers.h"

void matsortRegisterHandlers() {
    vmRegisterHandler(OPC_SORTC, matEntry<intr___sortc>);
    vmRegisterHandler(OPC_SORTCV, matEntry<intr_sortcc>);
    vmRegisterHandler(OPC_SORTHC, matEntry<intr_sorthc>);
    vmRegisterHandler(OPC_SORTHCC, matEntry<intr_sorthcc>);
    vmRegisterHandler(OPC_UNIQUE, matEntry<intr_unique>);
    vmRegisterHandler(OPC_UNIQINDX, matEntry<intr_uniqindx>);
    vmRegisterHandler(OPC_UNION, matEntry<intr_union>);
    vmRegisterHandler(OPC_ISMEMBER, matEntry<intr_ismember>);
    vmRegisterHandler(OPC_ROWCONTAINS, matEntry<intr_rowcontains>);
    vmRegisterHandler(OPC_AGGREGATE, matEntry<intr_aggregate>);
    vmRegisterHandler(OPC_MODEC, matEntry<intr_modec>);
}
