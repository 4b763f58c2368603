// Registration of the runtime services' handlers (trap and error built-ins, console and output settings,
// program end, running programs, CALL_LOC): adapters from the table's entry to each handler's arguments.
// print, lprint and con join with the print engine and the console matrix entry.
#include "core/calllocal.h"
#include "core/consolebuiltins.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/processbuiltins.h"
#include "core/progend.h"
#include "core/sysstate.h"
#include "core/trap.h"
#include "core/wsnew.h"

namespace {

constexpr int32_t KIND_ERROR = 0;
constexpr int32_t KIND_INFO = 2;

int32_t trapEntry(VmContext& c, int32_t top) { return stmt_trap(c.state, c.stack, c.frame, top); }
int32_t traceEntry(VmContext& c, int32_t top) { return stmt_trace(c.state, c.stack, c.frame, top); }
int32_t trapchkEntry(VmContext& c, int32_t top) { return intr_trapchk(c.state, c.stack, c.freed, c.frame, top); }
int32_t errorEntry(VmContext& c, int32_t top) { return intr_error(c.state, c.stack, c.freed, c.frame, top); }
template <int32_t WithPosition, int32_t Kind>
int32_t errorlogEntry(VmContext& c, int32_t top) {
    return stmt_errorlog(c.state, c.stack, c.freed, c.frame, top, WithPosition, Kind);
}

int32_t clsEntry(VmContext&, int32_t top) {
    stmt_cls();
    return top;
}
template <int32_t Part>
int32_t csrEntry(VmContext& c, int32_t top) { return intr_csrpos(c.ws, c.stack, c.freed, top, Part); }
int32_t csrtypeEntry(VmContext& c, int32_t top) { return intr_csrtype(c.ws, c.stack, c.freed, c.frame, top); }
int32_t locateEntry(VmContext& c, int32_t top) { return stmt_locate(c.state, c.stack, c.freed, c.frame, top); }
int32_t scrollEntry(VmContext& c, int32_t top) { return stmt_scroll(c.ws, c.stack, c.freed, c.frame, top); }
int32_t tabEntry(VmContext& c, int32_t top) { return intr_tab(c.ws, c.stack, c.freed, c.frame, top); }
template <int32_t Kind>
int32_t keyEntry(VmContext& c, int32_t top) { return intr_key(c.ws, c.stack, c.freed, top, Kind); }
int32_t lposEntry(VmContext& c, int32_t top) { return intr_lpos(c.ws, c.stack, c.freed, top); }
template <int32_t Kind>
int32_t widthEntry(VmContext& c, int32_t top) { return stmt_width(c.state, c.stack, c.freed, c.frame, top, Kind); }
int32_t prcsnEntry(VmContext& c, int32_t top) { return stmt_prcsn(c.ws, c.stack, c.freed, c.frame, top); }
int32_t plotsymEntry(VmContext& c, int32_t top) { return stmt_plotsym(c.ws, c.stack, c.freed, c.frame, top); }
int32_t sleepEntry(VmContext& c, int32_t top) { return intr_sleep(c.ws, c.stack, c.freed, c.frame, top); }
int32_t ndpchkEntry(VmContext& c, int32_t top) { return intr_ndpchk(c.ws, c.stack, c.freed, c.frame, top); }
int32_t ndpcntrlEntry(VmContext& c, int32_t top) { return intr_ndpcntrl(c.ws, c.stack, c.freed, c.frame, top); }
int32_t wingetactiveEntry(VmContext& c, int32_t top) { return intr_wingetactive(c.ws, c.stack, c.freed, top); }
int32_t winopenpqgEntry(VmContext& c, int32_t top) { return intr_winopenpqg(c.ws, c.stack, c.freed, c.frame, top); }
template <int32_t Kind>
int32_t winEntry(VmContext& c, int32_t top) { return intr_winwindow(c.ws, c.stack, c.freed, c.frame, top, Kind); }

int32_t endEntry(VmContext& c, int32_t top) { return stmt_end(c.ws, c.state, c.stack, c.freed, top); }
int32_t errorendEntry(VmContext& c, int32_t top) { return intr_errorend(c.state, c.stack, c.freed, c.frame, top); }
int32_t stopEntry(VmContext& c, int32_t top) { return intr_stop(c.ws, c.state, c.stack, c.freed, *c.pc, top); }
int32_t systemEntry(VmContext& c, int32_t top) { return intr_system(c.ws, c.state, c.stack, c.freed, c.frame, top); }
int32_t edEntry(VmContext& c, int32_t top) { return intr_ed(c.ws, c.state, c.stack, c.freed, c.frame, *c.pc, top); }
int32_t newEntry(VmContext& c, int32_t) { return wsNew(c.ws); } // the loop ends the run after it
int32_t execEntry(VmContext& c, int32_t top) { return intr_exec(c.ws, c.state, c.stack, c.freed, c.frame, top); }
int32_t execbgEntry(VmContext& c, int32_t top) { return intr_execbg(c.ws, c.state, c.stack, c.freed, c.frame, top); }
int32_t sysstateEntry(VmContext& c, int32_t top) { return intr_sysstate(c.ws, c.state, c.stack, c.freed, c.frame, top); }
int32_t callLocEntry(VmContext& c, int32_t top) { return vmCallLocalPointer(c.ws, c.state, c.stack, c.freed, *c.pc, top); }

} // namespace

void runtimeRegister() {
    vmRegisterHandler(OPC_TRAP, trapEntry);
    vmRegisterHandler(OPC_SYSSTATE, sysstateEntry);
    vmRegisterHandler(OPC_VTRACE, traceEntry);
    vmRegisterHandler(OPC_TRAPCHK, trapchkEntry);
    vmRegisterHandler(OPC_VERROR, errorEntry);
    vmRegisterHandler(OPC_USERERR, errorlogEntry<0, KIND_ERROR>);
    vmRegisterHandler(OPC_USERERRAT, errorlogEntry<1, KIND_ERROR>);
    vmRegisterHandler(OPC_WARNINGLOG, errorlogEntry<0, KIND_INFO>);
    vmRegisterHandler(OPC_WARNINGLOGAT, errorlogEntry<1, KIND_INFO>);

    vmRegisterHandler(OPC_CLS, clsEntry);
    vmRegisterHandler(OPC_CSRLIN, csrEntry<CURSOR_LINE>);
    vmRegisterHandler(OPC_CSRCOL, csrEntry<CURSOR_COLUMN>);
    vmRegisterHandler(OPC_CSRTYPE, csrtypeEntry);
    vmRegisterHandler(OPC_LOCATE, locateEntry);
    vmRegisterHandler(OPC_VSCROLL, scrollEntry);
    vmRegisterHandler(OPC_TAB, tabEntry);
    vmRegisterHandler(OPC_INKEY, keyEntry<KEY_NOWAIT>);
    vmRegisterHandler(OPC_INKEYW, keyEntry<KEY_WAIT>);
    vmRegisterHandler(OPC_KEYAV, keyEntry<KEY_AVAILABLE>);
    vmRegisterHandler(OPC_LPOS, lposEntry);
    vmRegisterHandler(OPC_LPWIDTH, widthEntry<WIDTH_PRINTER>);
    vmRegisterHandler(OPC_OTWIDTH, widthEntry<WIDTH_OUTPUT>);
    vmRegisterHandler(OPC_PRECSET, prcsnEntry);
    vmRegisterHandler(OPC_VPSYM, plotsymEntry);
    vmRegisterHandler(OPC_SLEEP, sleepEntry);
    vmRegisterHandler(OPC_NDPCHK, ndpchkEntry);
    vmRegisterHandler(OPC_NDPCNTRL, ndpcntrlEntry);
    vmRegisterHandler(OPC_WINGETACTIVE, wingetactiveEntry);
    vmRegisterHandler(OPC_WINOPENPQG, winopenpqgEntry);
    vmRegisterHandler(OPC_WINREFRESH, winEntry<WIN_REFRESH>);
    vmRegisterHandler(OPC_WINSETACTIVE, winEntry<WIN_SETACTIVE>);

    vmRegisterHandler(OPC_ENDIT, endEntry);
    vmRegisterHandler(OPC_ERROREND_PRIV, errorendEntry);
    vmRegisterHandler(OPC_STOP, stopEntry);
    vmRegisterHandler(OPC_SYSTEM, systemEntry);
    vmRegisterHandler(OPC_EDEX, edEntry);
    vmRegisterHandler(OPC_DOS, edEntry);
    vmRegisterHandler(OPC_NEW, newEntry);
    vmRegisterHandler(OPC_EXEC, execEntry);
    vmRegisterHandler(OPC_EXECBG, execbgEntry);
    vmRegisterHandler(OPC_CALL_LOC, callLocEntry);
}
