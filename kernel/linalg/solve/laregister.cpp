// Entry of the solve built-ins in the dispatch table: LU, Crout, inverses, determinants, the Cholesky
// family, general and triangular solves, LDL', least squares, QR and norms.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/solve/lahandlers.h"
#include "linalg/solve/lshandlers.h"

// Fills the dispatch table with the solve built-ins by binding each opcode named here to one
// handler, instantiated through the matEntry template. It does no numerical work and keeps no
// state of its own; the handlers come from the two included handler headers. A solve opcode has to
// be bound before a program that uses it is dispatched, so this runs as a setup step.
void linalgSolveRegisterHandlers() {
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
    vmRegisterHandler(OPC_LINSOLVE, matEntry<intr_linsolve>);
    vmRegisterHandler(OPC_LTRISOL, matEntry<intr_ltrisol>);
    vmRegisterHandler(OPC_UTRISOL, matEntry<intr_utrisol>);
    vmRegisterHandler(OPC_LUSOL, matEntry<intr_lusol>);
    // ldl leaves two results, L and D, while ldlp leaves one packed matrix, so exchanging these
    // two bindings would change the number of results on the stack.
    vmRegisterHandler(OPC_LDL_CODE, matEntry<intr_ldl>);
    vmRegisterHandler(OPC_LDL, matEntry<intr_ldlp>); // the symbolic name LDL is ldlp's
    vmRegisterHandler(OPC_LDLSOL, matEntry<intr_ldlsol>);
    vmRegisterHandler(OPC_OLSQR, matEntry<intr_olsqr>);
    vmRegisterHandler(OPC_OLSQR2, matEntry<intr_olsqr2>);
    vmRegisterHandler(OPC_QR_NEW, matEntry<intr_qr_new>);
    vmRegisterHandler(OPC_SVDSOL, matEntry<intr_svdsol>);
    vmRegisterHandler(OPC_NORM, matEntry<intr_norm>);
}
