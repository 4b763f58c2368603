// Entry of the string built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "strings/strhandlers.h"

// Binds each string opcode to its handler, which is fixed at compile time as the template argument
// of vmPlainHandler. Some pairs differ in name: OPC_ATOC runs intr_chrs, OPC_CTOA runs intr_vals
// and OPC_STRLENTH runs intr_strlen. The built-ins in strsearch.cpp with an optional argument pass
// their own opcode to optionalThird to find their marker, so OPC_STRINDX, OPC_STRRINDX and
// OPC_STRSECT must stay paired with the handlers given here.
void stringsRegisterHandlers() {
    vmRegisterHandler(OPC_STRINDX, vmPlainHandler<intr_strindx>);
    vmRegisterHandler(OPC_STRRINDX, vmPlainHandler<intr_strrindx>);
    vmRegisterHandler(OPC_STRSECT, vmPlainHandler<intr_strsect>);
    vmRegisterHandler(OPC_STRREPLACE_CODE, vmPlainHandler<intr_strreplace>);
    vmRegisterHandler(OPC_CVTOS, vmPlainHandler<intr_cvtos>);
    vmRegisterHandler(OPC_STOCV, vmPlainHandler<intr_stocv>);
    vmRegisterHandler(OPC_CVTOSA, vmPlainHandler<intr_cvtosa>);
    vmRegisterHandler(OPC_SATOCV, vmPlainHandler<intr_satocv>);
    vmRegisterHandler(OPC_ATOC, vmPlainHandler<intr_chrs>);
    vmRegisterHandler(OPC_CTOA, vmPlainHandler<intr_vals>);
    vmRegisterHandler(OPC_CONVERTSATOSTR, vmPlainHandler<intr_convertsatostr>);
    vmRegisterHandler(OPC_CONVERTSTRTOSA, vmPlainHandler<intr_convertstrtosa>);
    vmRegisterHandler(OPC_STRSPLIT, vmPlainHandler<intr___strsplit>);
    vmRegisterHandler(OPC_STRSPLITPAD, vmPlainHandler<intr_strsplitpad>);
    vmRegisterHandler(OPC_PARSE, vmPlainHandler<intr_parse>);
    vmRegisterHandler(OPC_STRLENTH, vmPlainHandler<intr_strlen>);
    vmRegisterHandler(OPC_STRTRUNC, vmPlainHandler<intr_strtrunc>);
    vmRegisterHandler(OPC_STRTRUNCPAD, vmPlainHandler<intr_strtruncpad>);
    vmRegisterHandler(OPC_STRLOWER, vmPlainHandler<intr_lower>);
    vmRegisterHandler(OPC_STRUPPER, vmPlainHandler<intr_upper>);
}
