// Entry of the range and generalized eigenvalue, LAPACK SVD, Schur, QZ, Sylvester, Hessenberg and
// balancing built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/lapeighandlers.h"

// Binds each opcode to its own instantiation of matEntry, with the intr_ function as template
// argument, so the pairing is fixed at compile time and no state is kept here. A built-in that
// joins this group needs its opcode, its handler function and a line here; its opcode gets this
// handler only once the function has run.
void lapeigRegisterHandlers() {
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
