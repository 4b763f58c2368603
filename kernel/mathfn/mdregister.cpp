// Entry of the distribution built-ins of three and four operands, rescale and boxcox in the
// dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "mathfn/mdhandlers.h"

// Binds 21 opcodes to their handlers, one call per opcode and with no condition or result to
// check. Each handler is a template argument of matEntry, so the table receives an instantiation
// made for that handler rather than the handler itself. The same opcode and handler pairs stand in
// mathfnRegisterHandlers, so a handler exchanged for another here has to be exchanged there too,
// or the two functions would register different code for one opcode.
void mathdistRegisterHandlers() {
    vmRegisterHandler(OPC_CDFBETA, matEntry<intr_cdfbeta>);
    vmRegisterHandler(OPC_CDFBETAINV, matEntry<intr_cdfbetainv>);
    vmRegisterHandler(OPC_CDFBINOMIAL, matEntry<intr_cdfbinomial>);
    vmRegisterHandler(OPC_CDFBINOMIALINV, matEntry<intr_cdfbinomialinv>);
    vmRegisterHandler(OPC_CDFBVN, matEntry<intr_cdfbvn>);
    vmRegisterHandler(OPC_CDFCHINC, matEntry<intr_cdfchinc>);
    vmRegisterHandler(OPC_CDFCHINCINV, matEntry<intr_cdfchincinv>);
    vmRegisterHandler(OPC_CDFFC, matEntry<intr_cdffc>);
    vmRegisterHandler(OPC_CDFFNC, matEntry<intr_cdffnc>);
    vmRegisterHandler(OPC_CDFFNCINV, matEntry<intr_cdffncinv>);
    vmRegisterHandler(OPC_CDFGENPARETO, matEntry<intr_cdfgenpareto>);
    vmRegisterHandler(OPC_CDFHYPERGEO, matEntry<intr_cdfhypergeo>);
    vmRegisterHandler(OPC_CDFLAPLACE, matEntry<intr_cdflaplace>);
    vmRegisterHandler(OPC_CDFLAPLACEINV, matEntry<intr_cdflaplaceinv>);
    vmRegisterHandler(OPC_CDFNEGBINOMIAL, matEntry<intr_cdfnegbinomial>);
    vmRegisterHandler(OPC_CDFNEGBINOMIALINV, matEntry<intr_cdfnegbinomialinv>);
    vmRegisterHandler(OPC_CDFTNC, matEntry<intr_cdftnc>);
    vmRegisterHandler(OPC_PDFBINOMIAL, matEntry<intr_pdfbinomial>);
    vmRegisterHandler(OPC_PDFHYPERGEO, matEntry<intr_pdfhypergeo>);
    vmRegisterHandler(OPC_RESCALE, matEntry<intr_rescale>);
    vmRegisterHandler(OPC_BOXCOX, matEntry<intr_boxcox>);
}
