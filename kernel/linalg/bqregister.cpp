// Entry of the linear-algebra built-ins in the dispatch table: the numerical Hessian and the
// quadratic-programming step here, then each sub-directory's own.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/bqhandlers.h"

void linalgSolveRegisterHandlers();
void linalgEigRegisterHandlers();
void linalgFftRegisterHandlers();
void linalgBandRegisterHandlers();

void linalgRegisterHandlers() {
    vmRegisterHandler(OPC_PRIV_INTQPSOLVFCN01, matEntry<intr__intqpsolvfcn01>);
    vmRegisterHandler(OPC_HESSP, hessp);
    linalgSolveRegisterHandlers();
    linalgEigRegisterHandlers();
    linalgFftRegisterHandlers();
    linalgBandRegisterHandlers();
}
