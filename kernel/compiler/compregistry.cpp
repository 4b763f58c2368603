// The compiler's entries in the dispatch table: the built-ins it owns.
// Not the handlers themselves.
#include "compiler/srcpaths.h"
#include "core/dispatch.h"

namespace {
constexpr uint32_t OPC_RESETSOURCEPATHS = 2064;
}

void compilerRegisterHandlers() { vmRegisterHandler(OPC_RESETSOURCEPATHS, intr_resetsourcepaths); }
