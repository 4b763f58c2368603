// Registration of the sparse built-ins in the opcode table.
// Not the handlers themselves.
#include "core/dispatch.h"
#include "sparse/sparsebuiltins.h"

namespace {

template <SparseBuiltin H>
int32_t adapt(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

} // namespace

void sparseRegisterHandlers() {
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
}
