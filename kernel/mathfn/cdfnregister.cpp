// Entry of the normal distribution, error function and multivariate t built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "mathfn/cdfnhandlers.h"

void cdfnRegisterHandlers() {
    vmRegisterHandler(OPC_CDFN, matEntry<intr_cdfn>);
    vmRegisterHandler(OPC_CDFNC, matEntry<intr_cdfnc>);
    vmRegisterHandler(OPC_CDFNI, matEntry<intr_cdfni>);
    vmRegisterHandler(OPC_PDFN, matEntry<intr_pdfn>);
    vmRegisterHandler(OPC_PDFLOGNORM, matEntry<intr_pdflognorm>);
    vmRegisterHandler(OPC_CDFERF, matEntry<intr_erf>);
    vmRegisterHandler(OPC_CDFERFC, matEntry<intr_erfc>);
    vmRegisterHandler(OPC_ERFINV_ORVEX, matEntry<intr_erfinv>);
    vmRegisterHandler(OPC_ERFCINV, matEntry<intr_erfcinv>);
    vmRegisterHandler(OPC_CDFME001, matEntry<intr__cdfme001>);
}
