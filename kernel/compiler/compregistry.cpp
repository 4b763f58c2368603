// The compiler's entries in the dispatch table: the built-ins it owns.
// Not the handlers themselves.
#include "compiler/srcpaths.h"
#include "core/opcodes.h"
#include "core/dispatch.h"

namespace {
}

void compilerRegisterHandlers() { vmRegisterHandler(OPC_RESETSOURCEPATHS, intr_resetsourcepaths); }
