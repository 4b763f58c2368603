// Entry of the linear-algebra built-ins (LU, Crout, inverses, determinants, the Cholesky family) in
// the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/lahandlers.h"

void linalgRegisterHandlers() {
    vmRegisterHandler(OPC_LU, matEntry<intr_lu>);
    vmRegisterHandler(OPC_CROUTFUN, matEntry<intr_crout>);
    vmRegisterHandler(OPC_CROUTFP, matEntry<intr_croutp>);
    vmRegisterHandler(OPC_DIAGR, matEntry<intr_diagrv>);
    vmRegisterHandler(OPC_INV, matEntry<intr_inv>);
    vmRegisterHandler(OPC_INVSWP, matEntry<intr_invswp>);
    vmRegisterHandler(OPC_DET, matEntry<intr_det>);
    vmRegisterHandler(OPC_DETL, matEntry<intr_detl>);
    vmRegisterHandler(OPC_CHOL, matEntry<intr_chol>);
    vmRegisterHandler(OPC_INVPD, matEntry<intr_invpd>);
    vmRegisterHandler(OPC_SOLPD, matEntry<intr_solpd>);
    vmRegisterHandler(OPC_CHOLSOL, matEntry<intr_cholsol>);
    vmRegisterHandler(OPC_CHOLDN, matEntry<intr_choldn>);
    vmRegisterHandler(OPC_CHOLUP, matEntry<intr_cholup>);
}
