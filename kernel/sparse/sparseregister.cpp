// Registration of the sparse built-ins in the opcode table.
// Not the handlers themselves.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "sparse/sparsebuiltins.h"
#include "sparselib/sparseiter.h"
#include "state/interrupts.h"

namespace {

// H is a template argument, so each built-in gets a plain function of its own with the signature
// the table takes, and no state has to be stored. It fits only handlers without extra parameters;
// intr_spsol also needs a type and has its own adapter below.
template <SparseBuiltin H>
int32_t adapt(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

// spsol and spsolpd: the matrix type is the opcode's fixed selector.
int32_t adaptSpsol(VmContext& ctx, int32_t top) {
    // The selector starts zeroed, so its first field has a defined value before the lookup.
    OpcodeSelector sel{};
    opcodeFixedSelector(ctx.opcode, ctx.altBuild, &sel);
    return intr_spsol(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top, sel.first);
}

} // namespace

void sparseRegisterHandlers() {
    // The lambda captures nothing and only forwards to engStopPoll, giving the iterative solvers
    // their way to notice a stop request.
    sparseIterSetStopPoll([] { return engStopPoll(); });
    vmRegisterHandler(OPC_DENSETOSP, adapt<intr_densetosp>);
    vmRegisterHandler(OPC_DENSETOSPRE, adapt<intr_densetospre>);
    vmRegisterHandler(OPC_PACKEDTOSP, adapt<intr_packedtosp>);
    vmRegisterHandler(OPC_SPCREATE, adapt<intr_spcreate>);
    vmRegisterHandler(OPC_SPEYE, adapt<intr_speye>);
    vmRegisterHandler(OPC_SPONES, adapt<intr_spones>);
    vmRegisterHandler(OPC_SPZEROS, adapt<intr_spzeros>);
    vmRegisterHandler(OPC_SPTODENSE, adapt<intr_sptodense>);
    vmRegisterHandler(OPC_SPDENSESUBMAT, adapt<intr_spdensesubmat>);
    vmRegisterHandler(OPC_SPSUBMAT, adapt<intr_spsubmat>);
    vmRegisterHandler(OPC_SPGETNZE, adapt<intr_spgetnze>);
    vmRegisterHandler(OPC_SPNUMNZE, adapt<intr_spnumnze>);
    // Both opcodes share one adapter, which tells them apart by ctx.opcode when it looks up the
    // selector.
    vmRegisterHandler(OPC_SPSOL, adaptSpsol);
    vmRegisterHandler(OPC_SPSOLPD, adaptSpsol);
    vmRegisterHandler(OPC_SPCG, adapt<intr_spconjgradsol>);
    vmRegisterHandler(OPC_SPBCG, adapt<intr_spbiconjgradsol>);
    vmRegisterHandler(OPC_SPCHOL, adapt<intr_spchol>);
    vmRegisterHandler(OPC_SPLDL, adapt<intr_spldl>);
    vmRegisterHandler(OPC_SPLU, adapt<intr_splu>);
    vmRegisterHandler(OPC_SPEIGV, adapt<intr_speigv>);
    vmRegisterHandler(OPC_SPDIAGRVMAT, adapt<intr_spdiagrvmat>);
    vmRegisterHandler(OPC_SPTSCALAR, adapt<intr_sptscalar>);
    vmRegisterHandler(OPC_SPTRTDENSE, adapt<intr_sptrtdense>);
}
