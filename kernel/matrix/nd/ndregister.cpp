// Entry of the N-dimensional array built-ins, statements and `||` in the dispatch table.
// Not the handlers; each adapter only unpacks the executor's context.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/nd/ndhandlers.h"

namespace {

// Connects the opcodes of the N-dimensional array operations to their handlers. The executor calls
// an entry with its context and the stack top, and the entry passes the context's fields on as
// separate arguments. matEntry serves the handlers with the common signature, while the loop
// statement has this adapter of its own because it also needs the program counter.
int32_t hLoopNextIndex(VmContext& c, int32_t top) {
    return stmt_loopnextindex(c.ws, c.state, c.stack, c.freed, c.frame, c.pc, top);
}

} // namespace

// Fills in one entry for each opcode. The opcode and the handler are paired only here, and the
// handlers share a signature, so a swapped pair would still compile.
void matrixNdRegisterHandlers() {
    vmRegisterHandler(OPC_ARRAYALLOC, matEntry<intr_arrayalloc>);
    vmRegisterHandler(OPC_ARRAYINIT, matEntry<intr_arrayinit>);
    vmRegisterHandler(OPC_GETORDERS, matEntry<intr_getorders>);
    vmRegisterHandler(OPC_GETDIMS, matEntry<intr_getdims>);
    vmRegisterHandler(OPC_ARRAYINDEX, matEntry<intr_arrayindex>);
    vmRegisterHandler(OPC_SINGLEINDEX, matEntry<intr_singleindex>);
    vmRegisterHandler(OPC_NEXTINDEX, matEntry<intr_nextindex>);
    vmRegisterHandler(OPC_PREVIOUSINDEX, matEntry<intr_previousindex>);
    vmRegisterHandler(OPC_WALKINDEX, matEntry<intr_walkindex>);
    // This handler sets the next instruction through c.pc, an argument that the common signature
    // lacks, so matEntry cannot wrap it.
    vmRegisterHandler(OPC_LOOPNEXTINDEX, hLoopNextIndex);
    vmRegisterHandler(OPC_MATTOARRAY, matEntry<intr_mattoarray>);
    vmRegisterHandler(OPC_ARRAYTOMAT, matEntry<intr_arraytomat>);
    vmRegisterHandler(OPC_ARESHAPE, matEntry<intr_areshape>);
    vmRegisterHandler(OPC_ATRANSPOSE, matEntry<intr_atranspose>);
    vmRegisterHandler(OPC_GETARRAY, matEntry<intr_getarray>);
    vmRegisterHandler(OPC_GETMATRIX, matEntry<intr_getmatrix>);
    vmRegisterHandler(OPC_GETMATRIX4D, matEntry<intr_getmatrix4d>);
    vmRegisterHandler(OPC_GETSCALAR3D, matEntry<intr_getscalar3d>);
    vmRegisterHandler(OPC_GETSCALAR4D, matEntry<intr_getscalar4d>);
    vmRegisterHandler(OPC_PUTARRAY, matEntry<intr_putarray>);
    vmRegisterHandler(OPC_SETARRAY, matEntry<stmt_setarray>);
    vmRegisterHandler(OPC_SCALVCAT, matEntry<op_scalvcat>);
    vmRegisterHandler(OPC_ASUM, matEntry<intr_asum>);
    vmRegisterHandler(OPC_AMEAN, matEntry<intr_amean>);
    vmRegisterHandler(OPC_AMAX, matEntry<intr_amax>);
    vmRegisterHandler(OPC_AMIN, matEntry<intr_amin>);
    vmRegisterHandler(OPC_ASTD, matEntry<intr_astd>);
    vmRegisterHandler(OPC_ASTDS, matEntry<intr_astds>);
    vmRegisterHandler(OPC_ACONCAT, matEntry<intr_aconcat>);
    vmRegisterHandler(OPC_AMULT, matEntry<intr_amult>);
}
