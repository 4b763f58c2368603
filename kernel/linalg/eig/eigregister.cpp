// Entry of the eigenproblem built-ins in the dispatch table: eigenvalues and singular values, the range
// and generalized eigenproblems, the LAPACK SVD, Schur, QZ, Sylvester, Hessenberg and balancing.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/eig/eighandlers.h"
#include "linalg/eig/lapeighandlers.h"

void linalgEigRegisterHandlers() {
    vmRegisterHandler(OPC_EIG, matEntry<intr_eig>);
    vmRegisterHandler(OPC_EIGV, matEntry<intr_eigv>);
    vmRegisterHandler(OPC_EIGH, matEntry<intr_eigh>);
    vmRegisterHandler(OPC_EIGHV, matEntry<intr_eighv>);
    vmRegisterHandler(OPC_SVDS, matEntry<intr_svds>);
    vmRegisterHandler(OPC_SVDUSV, matEntry<intr_svdusv>);
    vmRegisterHandler(OPC_SVDCUSV, matEntry<intr_svdcusv>);
    vmRegisterHandler(OPC_LAPEIGHB, matEntry<intr_lapeighb>);
    vmRegisterHandler(OPC_LAPEIGHI, matEntry<intr_lapeighi>);
    vmRegisterHandler(OPC_LAPEIGHVB, matEntry<intr_lapeighvb>);
    vmRegisterHandler(OPC_LAPEIGHVI, matEntry<intr_lapeighvi>);
    vmRegisterHandler(OPC_LAPGEIG, matEntry<intr_lapgeig>);
    vmRegisterHandler(OPC_LAPGEIGV, matEntry<intr_lapgeigv>);
    vmRegisterHandler(OPC_LAPGEIGH, matEntry<intr_lapgeigh>);
    vmRegisterHandler(OPC_LAPGEIGHV, matEntry<intr_lapgeighv>);
    vmRegisterHandler(OPC_LAPSVDCUSV, matEntry<intr_lapsvdcusv>);
    vmRegisterHandler(OPC_LAPGSCHUR, matEntry<intr_lapgschur>);
    vmRegisterHandler(OPC_QZ, matEntry<intr_qz>);
    vmRegisterHandler(OPC_SYLVESTER, matEntry<intr_sylvester>);
    vmRegisterHandler(OPC_BALANCE, matEntry<intr_balance>);
    vmRegisterHandler(OPC_HESS, matEntry<intr_hess>);
    vmRegisterHandler(OPC_SCHUR, matEntry<intr_schur>);
}
