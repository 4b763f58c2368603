// Entry of the trivariate normal, bivariate normal rectangle and option-pricing built-ins in the
// dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "mathfn/cdfn2handlers.h"
#include "matrix/delaunay.h"

// Binds the thirteen opcodes to their handlers, one call each. Some handlers go in through the
// matEntry template and others directly. The direct ones are shared: four binomial opcodes use one
// function, and the call and put of each other pair also share one, so the opcode is what differs
// between those entries.
void cdfn2RegisterHandlers() {
    vmRegisterHandler(OPC_CDFBVN2E, matEntry<intr_cdfbvn2e>);
    vmRegisterHandler(OPC_LNCDFBVN2, matEntry<intr_lncdfbvn2>);
    vmRegisterHandler(OPC_CDFTVN, matEntry<intr_cdftvn>);
    vmRegisterHandler(OPC_PRIV_INTERIM_CDFTVN_V806, matEntry<intr_interim_cdftvn_v806>);
    vmRegisterHandler(OPC_EUROPEANBSCALL, intr_europeanbs);
    vmRegisterHandler(OPC_EUROPEANBSPUT, intr_europeanbs);
    vmRegisterHandler(OPC_EUROPEANBINOMCALL, intr_binomoption);
    vmRegisterHandler(OPC_EUROPEANBINOMPUT, intr_binomoption);
    vmRegisterHandler(OPC_AMERICANBINOMCALL, intr_binomoption);
    vmRegisterHandler(OPC_AMERICANBINOMPUT, intr_binomoption);
    vmRegisterHandler(OPC_PRIV_SCALL_, intr_criticalprice);
    vmRegisterHandler(OPC_PRIV_SPUT_, intr_criticalprice);
    vmRegisterHandler(OPC_DELAUNAY, matEntry<intr_delaunay>);
}
