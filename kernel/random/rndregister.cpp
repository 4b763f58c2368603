// Registration of the random built-ins and the generator statements.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "random/rndhandlers.h"

// Binds each random opcode to its handler in the virtual machine's dispatch, one call per opcode.
// Most handlers are wrapped by the matEntry template, which takes the handler as a compile-time
// argument, while two are passed as they are. An opcode of this group is tied to its handler only
// here, so a new built-in needs its line in this function.
void randomRegisterHandlers() {
    vmRegisterHandler(OPC_RNDN, matEntry<intr_rndn>);
    vmRegisterHandler(OPC_RNDU, matEntry<intr_rndu>);
    vmRegisterHandler(OPC_RNDI, matEntry<intr_rndi>);
    vmRegisterHandler(OPC_RNDBERNOULLI, matEntry<intr_rndbernoulli>);
    vmRegisterHandler(OPC_RNDGEO, matEntry<intr_rndgeo>);
    vmRegisterHandler(OPC_RNDEXP, matEntry<intr_rndexp>);
    vmRegisterHandler(OPC_RNDPOISSON, matEntry<intr_rndpoisson>);
    vmRegisterHandler(OPC_RNDRAYLEIGH, matEntry<intr_rndrayleigh>);
    vmRegisterHandler(OPC_RNDCHISQUARE, matEntry<intr_rndchisquare>);
    vmRegisterHandler(OPC_RNDBETA, matEntry<intr_rndbeta>);
    vmRegisterHandler(OPC_RNDBINOMIAL, matEntry<intr_rndbinomial>);
    vmRegisterHandler(OPC_RNDCAUCHY, matEntry<intr_rndcauchy>);
    vmRegisterHandler(OPC_RNDGAMMA, matEntry<intr_rndgamma>);
    vmRegisterHandler(OPC_RNDGUMBEL, matEntry<intr_rndgumbel>);
    vmRegisterHandler(OPC_RNDLAPLACE, matEntry<intr_rndlaplace>);
    vmRegisterHandler(OPC_RNDLOGNORM, matEntry<intr_rndlognorm>);
    vmRegisterHandler(OPC_RNDNEGBINOMIAL, matEntry<intr_rndnegbinomial>);
    vmRegisterHandler(OPC_RNDWEIBULL, matEntry<intr_rndweibull>);
    vmRegisterHandler(OPC_RNDHYPERGEO, matEntry<intr_rndhypergeo>);

    vmRegisterHandler(OPC_RNDCREATESTATE, matEntry<intr_rndcreatestate>);
    vmRegisterHandler(OPC_RNDGETGLOBALSTATE, matEntry<intr_rndgetglobalstate>);
    vmRegisterHandler(OPC_RNDSETGLOBALSTATE, matEntry<intr_rndsetglobalstate>);
    vmRegisterHandler(OPC_RNDSTATESKIP, matEntry<intr_rndstateskip>);
    // The multivariate handlers name the same opcodes again when they build their call record, and
    // openMv uses that opcode to find the argument marker. The opcode here and the one in the
    // handler must therefore change together.
    vmRegisterHandler(OPC_RNDMVN, matEntry<intr_rndmvn>);
    vmRegisterHandler(OPC_RNDMVT, matEntry<intr_rndmvt>);
    vmRegisterHandler(OPC_RNDWISHART, matEntry<intr_rndwishart>);
    vmRegisterHandler(OPC_SAMPLEDATA, matEntry<intr_sampledata>);

    vmRegisterHandler(OPC_PRIV_RNDU, matEntry<intr_priv_rndu>);
    vmRegisterHandler(OPC_PRIV_RNDN, matEntry<intr_priv_rndn>);
    vmRegisterHandler(OPC_PRIV_RNDNG10, matEntry<intr_priv_rndng10>);
    vmRegisterHandler(OPC_RNDLCI, matEntry<intr_rndlci>);
    vmRegisterHandler(OPC_RNDLCU, matEntry<intr_rndlcu>);
    vmRegisterHandler(OPC_RNDLCN, matEntry<intr_rndlcn>);
    vmRegisterHandler(OPC_RNDKMI, matEntry<intr_rndkmi>);
    vmRegisterHandler(OPC_RNDKMU, matEntry<intr_rndkmu>);
    vmRegisterHandler(OPC_RNDKMN, matEntry<intr_rndkmn>);
    vmRegisterHandler(OPC_RNDMTU, matEntry<intr_rndmtu>);
    // These two go in without matEntry, so they must themselves have the function type that
    // vmRegisterHandler takes. Wrapping them like their neighbours, or unwrapping a neighbour, is
    // not a neutral edit.
    vmRegisterHandler(OPC_RNDUS, intr_rndus);
    vmRegisterHandler(OPC_RNDNS, intr_rndns);
    // The stmt_ handlers serve the generator statements but share the registration path and the
    // matEntry wrapper of the built-ins.
    vmRegisterHandler(OPC_RESEED, matEntry<stmt_rndseed>);
    vmRegisterHandler(OPC_REMULT, matEntry<stmt_rndmult>);
    vmRegisterHandler(OPC_RECON, matEntry<stmt_rndcon>);
    vmRegisterHandler(OPC_REMOD, matEntry<stmt_rndmod>);
}
