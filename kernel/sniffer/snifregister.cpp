// Entry of the sniffing built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "sniffer/snifhandlers.h"

void snifferRegisterHandlers() {
    vmRegisterHandler(OPC_CSVGUESSDIALECT, vmPlainHandler<intr_csvguessdialect>);
    vmRegisterHandler(OPC_CSVGUESSDIALECTF, vmPlainHandler<intr_csvguessdialectf>);
    vmRegisterHandler(OPC_SNIFFDATA_PRIV, vmPlainHandler<intr___sniffdata>);
    vmRegisterHandler(OPC_GUESSDATEFORMAT, vmPlainHandler<intr_guessdateformat>);
}
