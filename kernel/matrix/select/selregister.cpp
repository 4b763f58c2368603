// Entry of the selection, shift, parameter-vector and reshaping built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/selhandlers.h"

void matselRegisterHandlers() {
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
    vmRegisterHandler(OPC_PVOFFSETS, matEntry<intr_pvoffsets>);
    vmRegisterHandler(OPC_PVNUMOFFSETS, matEntry<intr_pvnumoffsets>);
    vmRegisterHandler(OPC_PVUNPACK, matEntry<intr_pvunpack>);
    vmRegisterHandler(OPC_PVGETPARVECTOR, matEntry<intr_pvgetparvector>);
    vmRegisterHandler(OPC_PVPUTPARVECTOR, matEntry<intr_pvputparvector>);
    vmRegisterHandler(OPC_PVGETPARNAMES, matEntry<intr_pvgetparnames>);
    vmRegisterHandler(OPC_PVGETINDEX, matEntry<intr_pvgetindex>);
    vmRegisterHandler(OPC_PVTEST, matEntry<intr_pvtest>);
    vmRegisterHandler(OPC_RESHAPE, matEntry<intr_reshape>);
    vmRegisterHandler(OPC_RESHAPE_PRIV, matEntry<intr_reshape_priv>);
    vmRegisterHandler(OPC_REVRS, matEntry<intr_rev>);
    vmRegisterHandler(OPC_VEC, matEntry<intr_vec>);
    vmRegisterHandler(OPC_VECR, matEntry<intr_vecr>);
    vmRegisterHandler(OPC_VECH, matEntry<intr_vech>);
    vmRegisterHandler(OPC_XPND, matEntry<intr_xpnd>);
    vmRegisterHandler(OPC_GDTFASTCAT, matEntry<intr_gdtfastcat>);
}
