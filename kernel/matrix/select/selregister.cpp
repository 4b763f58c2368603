// Entry of the selection and shift built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/select/selhandlers.h"

void matrixSelectRegisterHandlers() {
    vmRegisterHandler(OPC_SUBMAT, matEntry<intr_submat>);
    vmRegisterHandler(OPC_SUBVEC, matEntry<intr_subvec>);
    vmRegisterHandler(OPC_GETROW, matEntry<intr_getrow>);
    vmRegisterHandler(OPC_GETTRROW, matEntry<intr_gettrrow>);
    vmRegisterHandler(OPC_DELIF, matEntry<intr_delif>);
    vmRegisterHandler(OPC_SELIF, matEntry<intr_selif>);
    vmRegisterHandler(OPC_PACKR, matEntry<intr_packr>);
    vmRegisterHandler(OPC_DELROWS, matEntry<intr_delrows>);
    vmRegisterHandler(OPC_TRIM, matEntry<intr_trimr>);
    vmRegisterHandler(OPC_TRIMR, matEntry<intr_trimr>);
    vmRegisterHandler(OPC_PUTVALS, matEntry<intr_putvals>);
    vmRegisterHandler(OPC_WHERE, matEntry<intr_where>);
    vmRegisterHandler(OPC_LAGTRIM, matEntry<intr_lagtrim>);
    vmRegisterHandler(OPC_SHIFTC, matEntry<intr_shiftc>);
    vmRegisterHandler(OPC_TEST_FOR_MIN_PRIV, matEntry<intr_test_for_min>);
    vmRegisterHandler(OPC_CONV, matEntry<intr_conv>);
    vmRegisterHandler(OPC_ROTATER, matEntry<intr_rotater>);
    vmRegisterHandler(OPC_SHIFTER, matEntry<intr_shiftr>);
    vmRegisterHandler(OPC_RECSCP, matEntry<intr_recsercp>);
    vmRegisterHandler(OPC_RECS01, matEntry<intr_recserar>);
    vmRegisterHandler(OPC_RECSERVAR, matEntry<intr_recservar>);
}
