// Entry of the matrix built-ins (creation, shape queries, value tests) in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/mathandlers.h"

void matrixRegisterHandlers() {
    vmRegisterHandler(OPC_ZEROS, matEntry<intr_zeros>);
    vmRegisterHandler(OPC_MATALLOC, matEntry<intr_zeros>);
    vmRegisterHandler(OPC_ONES, matEntry<intr_ones>);
    vmRegisterHandler(OPC_MATINIT, matEntry<intr_matinit>);
    vmRegisterHandler(OPC_EYE, matEntry<intr_eye>);
    vmRegisterHandler(OPC_SEQA, matEntry<intr_seqa>);
    vmRegisterHandler(OPC_SEQM, matEntry<intr_seqm>);
    vmRegisterHandler(OPC_AEYE, matEntry<intr_aeye>);
    vmRegisterHandler(OPC_ROWS, matEntry<intr_rows>);
    vmRegisterHandler(OPC_COLS, matEntry<intr_cols>);
    vmRegisterHandler(OPC_TYPE, matEntry<intr_type>);
    vmRegisterHandler(OPC_COMMANDEERM, matEntry<intr_commandeerm>);
    vmRegisterHandler(OPC_COMMANDEERSA, matEntry<intr_commandeersa>);
    vmRegisterHandler(OPC_ISEMPTY, matEntry<intr_isempty>);
    vmRegisterHandler(OPC_ISMISS, matEntry<intr_ismiss>);
    vmRegisterHandler(OPC_ISINFNANMISS, matEntry<intr_isinfnanmiss>);
    vmRegisterHandler(OPC_SCALMISS, matEntry<intr_scalmiss>);
    vmRegisterHandler(OPC_SCALERR, matEntry<intr_scalerr>);
    vmRegisterHandler(OPC_SCALINFNANMISS, matEntry<intr_scalinfnanmiss>);
    vmRegisterHandler(OPC_ISCPLX, matEntry<intr_iscplx>);
    vmRegisterHandler(OPC_HASIMAG, matEntry<intr_hasimag>);
    vmRegisterHandler(OPC_ISDEN, matEntry<intr_isden>);
    vmRegisterHandler(OPC_DENTOZERO, matEntry<intr_dentozero>);
}
