// Entry of the solve, LDL', least-squares, QR and norm built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/lshandlers.h"

void linsolveRegisterHandlers() {
    vmRegisterHandler(OPC_LINSOLVE, matEntry<intr_linsolve>);
    vmRegisterHandler(OPC_LTRISOL, matEntry<intr_ltrisol>);
    vmRegisterHandler(OPC_UTRISOL, matEntry<intr_utrisol>);
    vmRegisterHandler(OPC_LUSOL, matEntry<intr_lusol>);
    vmRegisterHandler(OPC_LDL_CODE, matEntry<intr_ldl>);
    vmRegisterHandler(OPC_LDL, matEntry<intr_ldlp>); // the symbolic name LDL is ldlp's
    vmRegisterHandler(OPC_LDLSOL, matEntry<intr_ldlsol>);
    vmRegisterHandler(OPC_OLSQR, matEntry<intr_olsqr>);
    vmRegisterHandler(OPC_OLSQR2, matEntry<intr_olsqr2>);
    vmRegisterHandler(OPC_QR_NEW, matEntry<intr_qr_new>);
    vmRegisterHandler(OPC_SVDSOL, matEntry<intr_svdsol>);
    vmRegisterHandler(OPC_NORM, matEntry<intr_norm>);
}
