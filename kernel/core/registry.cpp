// Registration of the interpreter core's own handlers.
#include "core/dispatch.h"

void symRegisterHandlers();

void coreRegisterHandlers() { symRegisterHandlers(); }
