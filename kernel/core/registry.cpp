// Registration of the interpreter core's own handlers.
#include "core/calls.h"
#include "core/assign.h"
#include "core/dispatch.h"
#include "core/pushops.h"

void symRegister();
void runtimeRegister();

void coreRegisterHandlers() {
    stackopsRegister();
    structopsRegister();
    symRegister();
    callsRegister();
    runtimeRegister();
    assignRegister();
}
