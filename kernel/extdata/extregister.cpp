// Entry of the external-data built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "extdata/exthandlers.h"

void extdataRegisterHandlers() {
    vmRegisterHandler(OPC_REGEX_MATCH_PRIV, vmPlainHandler<intr___regex_match>);
    vmRegisterHandler(OPC_REGEX_REPLACE_PRIV, vmPlainHandler<intr___regex_replace>);
    vmRegisterHandler(OPC_HTTPGET_PRIV, vmPlainHandler<intr___httpget>);
    vmRegisterHandler(OPC_URLENCODE, vmPlainHandler<intr_urlencode>);
    vmRegisterHandler(OPC_JSONDUMP_PRIV, vmPlainHandler<intr___jsondump>);
    vmRegisterHandler(OPC_JSONPARSE_PRIV, vmPlainHandler<intr___jsonparse>);
}
