// Entry of the reduction, moment, missing-value and aggregation built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/reduce/redhandlers.h"

// Binds each reduction, moment, missing-value and aggregation opcode to its handler, wrapped by
// matEntry, in the interpreter's dispatch table. An opcode reaches its handler only through this
// table, so the function has to run before code using these opcodes executes. The pairing is by
// opcode and not by name: OPC_MISSR, for instance, leads to intr_missrv and OPC_CSTD to intr_stdc.
void matrixReduceRegisterHandlers() {
    vmRegisterHandler(OPC_AGGREGATE, matEntry<intr_aggregate>);
    vmRegisterHandler(OPC_MODEC, matEntry<intr_modec>);
    vmRegisterHandler(OPC_MAXC, matEntry<intr_maxc>);
    vmRegisterHandler(OPC_MINC, matEntry<intr_minc>);
    vmRegisterHandler(OPC_MEAN, matEntry<intr_meanc>);
    vmRegisterHandler(OPC_PRODC, matEntry<intr_prodc>);
    vmRegisterHandler(OPC_SUMC, matEntry<intr_sumc>);
    vmRegisterHandler(OPC_CSTD, matEntry<intr_stdc>);
    vmRegisterHandler(OPC_CSTDS, matEntry<intr_stdsc>);
    vmRegisterHandler(OPC_MAXINDC, matEntry<intr_maxindc>);
    vmRegisterHandler(OPC_MININDC, matEntry<intr_minindc>);
    vmRegisterHandler(OPC_DIAG, matEntry<intr_diag>);
    vmRegisterHandler(OPC_SUMR, matEntry<intr_sumr>);
    vmRegisterHandler(OPC_PRODR, matEntry<intr_prodr>);
    vmRegisterHandler(OPC_DOT_CODE, matEntry<intr_dot>);
    vmRegisterHandler(OPC_MOMENT, matEntry<intr_moment>);
    vmRegisterHandler(OPC_MISS, matEntry<intr_miss>);
    vmRegisterHandler(OPC_MISSR, matEntry<intr_missrv>);
}
