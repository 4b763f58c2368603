// Registration of the symbol built-ins: adapters from the dispatch table's entry to each handler's own
// argument list. varget, vargetl, varput and varputl join once the assignment store is linked in.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/typecv.h"
#include "core/wsbuiltins.h"
#include "core/wsnew.h"

namespace {


int32_t typecvEntry(VmContext& c, int32_t top) { return intr_typecv(c.ws, c.stack, c.freed, c.frame, top); }
int32_t msymEntry(VmContext& c, int32_t top) { return intr_msym(c.ws, c.stack, c.freed, c.frame, top); }
int32_t printdosEntry(VmContext& c, int32_t top) { return intr_printdos(c.ws, c.stack, c.freed, c.frame, top); }
int32_t coreleftEntry(VmContext& c, int32_t top) { return intr_coreleft(c.ws, c.stack, c.freed, top); }
int32_t cleanupEntry(VmContext& c, int32_t top) {
    return intr_registercleanuphandler(c.ws, c.stack, c.freed, c.frame, top);
}

} // namespace

void symRegister() {
    vmRegisterHandler(OPC_TYPECV, typecvEntry);
    vmRegisterHandler(OPC_MISSTRNG, msymEntry);
    vmRegisterHandler(OPC_PRINTDOS, printdosEntry);
    vmRegisterHandler(OPC_CLEFT, coreleftEntry);
    vmRegisterHandler(OPC_REGISTERCLEANUPHANDLER, cleanupEntry);
}
