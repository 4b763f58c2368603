// Entry of the N-dimensional array built-ins, statements and `||` in the dispatch table.
// Not the handlers; each adapter only unpacks the executor's context.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "matrix/ndhandlers.h"

namespace {

// Binds the opcodes of the N-dimensional array operations to their handlers. The template adapter
// takes the handler as a compile-time argument and spreads the executor's context over its
// parameters, returning its result unchanged. The loop statement goes through a separate adapter,
// since it also has to move the program counter.
template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t plain(VmContext& c, int32_t top) {
    return H(c.ws, c.state, c.stack, c.freed, c.frame, top);
}

// Passes c.pc along so that the statement can redirect execution to its label or step past the
// jump operand.
int32_t hLoopNextIndex(VmContext& c, int32_t top) {
    return stmt_loopnextindex(c.ws, c.state, c.stack, c.freed, c.frame, c.pc, top);
}

} // namespace

// Each use of plain is a separate function, so the table holds a direct pointer for each handler.
// A handler with a different parameter list does not compile as a template argument and needs its
// own adapter.
void ndarrayRegisterHandlers() {
    vmRegisterHandler(OPC_ARRAYALLOC, plain<intr_arrayalloc>);
    vmRegisterHandler(OPC_ARRAYINIT, plain<intr_arrayinit>);
    vmRegisterHandler(OPC_GETORDERS, plain<intr_getorders>);
    vmRegisterHandler(OPC_GETDIMS, plain<intr_getdims>);
    vmRegisterHandler(OPC_ARRAYINDEX, plain<intr_arrayindex>);
    vmRegisterHandler(OPC_SINGLEINDEX, plain<intr_singleindex>);
    vmRegisterHandler(OPC_NEXTINDEX, plain<intr_nextindex>);
    vmRegisterHandler(OPC_PREVIOUSINDEX, plain<intr_previousindex>);
    vmRegisterHandler(OPC_WALKINDEX, plain<intr_walkindex>);
    // Registered without plain because of the extra program counter argument.
    vmRegisterHandler(OPC_LOOPNEXTINDEX, hLoopNextIndex);
    vmRegisterHandler(OPC_MATTOARRAY, plain<intr_mattoarray>);
    vmRegisterHandler(OPC_ARRAYTOMAT, plain<intr_arraytomat>);
    vmRegisterHandler(OPC_ARESHAPE, plain<intr_areshape>);
    vmRegisterHandler(OPC_ATRANSPOSE, plain<intr_atranspose>);
    vmRegisterHandler(OPC_GETARRAY, plain<intr_getarray>);
    vmRegisterHandler(OPC_GETMATRIX, plain<intr_getmatrix>);
    vmRegisterHandler(OPC_GETMATRIX4D, plain<intr_getmatrix4d>);
    vmRegisterHandler(OPC_GETSCALAR3D, plain<intr_getscalar3d>);
    vmRegisterHandler(OPC_GETSCALAR4D, plain<intr_getscalar4d>);
    vmRegisterHandler(OPC_PUTARRAY, plain<intr_putarray>);
    vmRegisterHandler(OPC_SETARRAY, plain<stmt_setarray>);
    vmRegisterHandler(OPC_SCALVCAT, plain<op_scalvcat>);
    vmRegisterHandler(OPC_ASUM, plain<intr_asum>);
    vmRegisterHandler(OPC_AMEAN, plain<intr_amean>);
    vmRegisterHandler(OPC_AMAX, plain<intr_amax>);
    vmRegisterHandler(OPC_AMIN, plain<intr_amin>);
    vmRegisterHandler(OPC_ASTD, plain<intr_astd>);
    vmRegisterHandler(OPC_ASTDS, plain<intr_astds>);
    vmRegisterHandler(OPC_ACONCAT, plain<intr_aconcat>);
    vmRegisterHandler(OPC_AMULT, plain<intr_amult>);
}
