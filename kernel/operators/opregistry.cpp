// Registration of the operators' handlers in the dispatch table.
// Not the handlers: each lives in its own file; the adapters only unpack the executor's context.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "operators/elementwise.h"
#include "operators/stackops.h"

void operatorsRegisterHandlers() {
    vmRegisterBinary(OPC_PLUS, op_plus);
    vmRegisterBinary(OPC_MINUS, op_minus);
    vmRegisterBinary(OPC_DOTMULT, op_dotmult);
    vmRegisterBinary(OPC_DOTDIV, op_dotdiv);
    opRegisterStackHandlers();
}
