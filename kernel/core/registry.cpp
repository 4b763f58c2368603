// Registration of the interpreter core's own handlers.
#include "core/calls.h"
#include "core/assign.h"
#include "core/dispatch.h"
#include "core/stackops.h"

void symRegisterHandlers();
void runtimeRegisterHandlers();

void coreRegisterHandlers() {
    stackopsRegister();
    structopsRegister();
    symRegisterHandlers();
    callsRegister();
    runtimeRegisterHandlers();
    assignRegisterHandlers();
}
