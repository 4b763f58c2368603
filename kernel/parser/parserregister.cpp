// Registration of the second parser's built-in and of its token dumps for sysstate.
#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/sysstate.h"
#include "parser/tokendump.h"
#include "parser/tokenize.h"

namespace {

int32_t tokenizeEntry(VmContext& c, int32_t top) {
    return intr_tokenizeinstruction(c.ws, c.stack, c.freed, c.frame, top);
}

} // namespace

void parserRegisterHandlers() {
    sysStateRegister({.tokenDump = srcPrintTokenDump});
    vmRegisterHandler(OPC_TOKENIZEINSTRUCTION, tokenizeEntry);
}
