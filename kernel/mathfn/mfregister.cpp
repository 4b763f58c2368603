// Entry of the element-wise mathematical built-ins in the dispatch table: two-operand functions and `%`,
// elementary and complex functions, rounding and the gamma family, the distribution built-ins of three
// and four operands, rescale and boxcox, the normal and multivariate normal and t built-ins, option pricing.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "mathfn/disthandlers.h"
#include "mathfn/mfhandlers.h"
#include "mathfn/mvnoptionhandlers.h"
#include "mathfn/normalhandlers.h"
#include "matrix/matframe.h"

// Fills the dispatch table for the whole mathematical group. The five mfRegister functions enter
// the element-wise families from their own sources, and the remaining opcodes are bound here one
// by one. Two handler forms meet in this list: those named through matEntry are written with
// MAT_BUILTIN, while the option-pricing handlers at the end already have the context-and-top
// signature and are passed directly. A new entry has to follow the form its handler is declared
// with.
void mathfnRegisterHandlers() {
    mfRegisterBinary();
    mfRegisterElementary();
    mfRegisterParts();
    mfRegisterRounding();
    mfRegisterGamma();
    // From here to OPC_BOXCOX the pairs equal those of mathdistRegisterHandlers, so keep both
    // lists in step.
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
    vmRegisterHandler(OPC_CDFN, matEntry<intr_cdfn>);
    vmRegisterHandler(OPC_CDFNC, matEntry<intr_cdfnc>);
    vmRegisterHandler(OPC_CDFNI, matEntry<intr_cdfni>);
    vmRegisterHandler(OPC_PDFN, matEntry<intr_pdfn>);
    vmRegisterHandler(OPC_PDFLOGNORM, matEntry<intr_pdflognorm>);
    // The four error-function handlers each pass a fixed opcode of their own to erfFamilyApply, so
    // the handler named here, not the opcode it is registered under, decides which function runs.
    vmRegisterHandler(OPC_CDFERF, matEntry<intr_erf>);
    vmRegisterHandler(OPC_CDFERFC, matEntry<intr_erfc>);
    vmRegisterHandler(OPC_ERFINV_ORVEX, matEntry<intr_erfinv>);
    vmRegisterHandler(OPC_ERFCINV, matEntry<intr_erfcinv>);
    vmRegisterHandler(OPC_CDFME001, matEntry<intr__cdfme001>);
    vmRegisterHandler(OPC_CDFBVN2E, matEntry<intr_cdfbvn2e>);
    vmRegisterHandler(OPC_LNCDFBVN2, matEntry<intr_lncdfbvn2>);
    vmRegisterHandler(OPC_CDFTVN, matEntry<intr_cdftvn>);
    vmRegisterHandler(OPC_PRIV_INTERIM_CDFTVN_V806, matEntry<intr_interim_cdftvn_v806>);
    vmRegisterHandler(OPC_EUROPEANBSCALL, intr_europeanbs);
    vmRegisterHandler(OPC_EUROPEANBSPUT, intr_europeanbs);
    // Four opcodes share this one handler, European and American, call and put, so a change inside
    // it reaches all of them.
    vmRegisterHandler(OPC_EUROPEANBINOMCALL, intr_binomoption);
    vmRegisterHandler(OPC_EUROPEANBINOMPUT, intr_binomoption);
    vmRegisterHandler(OPC_AMERICANBINOMCALL, intr_binomoption);
    vmRegisterHandler(OPC_AMERICANBINOMPUT, intr_binomoption);
    vmRegisterHandler(OPC_PRIV_SCALL_, intr_criticalprice);
    vmRegisterHandler(OPC_PRIV_SPUT_, intr_criticalprice);
}
