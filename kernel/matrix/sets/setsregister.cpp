// Entry of the set and membership built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/sets/setshandlers.h"

void matrixSetsRegisterHandlers() {
    vmRegisterHandler(OPC_UNIQUE, matEntry<intr_unique>);
    vmRegisterHandler(OPC_UNIQINDX, matEntry<intr_uniqindx>);
    vmRegisterHandler(OPC_UNION, matEntry<intr_union>);
    vmRegisterHandler(OPC_ISMEMBER, matEntry<intr_ismember>);
    vmRegisterHandler(OPC_ROWCONTAINS, matEntry<intr_rowcontains>);
}
