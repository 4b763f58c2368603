// Registration of the interpreter core's own handlers.
#include "core/dispatch.h"
#include "core/stackops.h"

void symRegisterHandlers();

void coreRegisterHandlers() {
    stackopsRegister();
    structopsRegister();
    symRegisterHandlers();
}
