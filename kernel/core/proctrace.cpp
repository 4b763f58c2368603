// The procedure trace: one line per entry and exit, indented by the call nesting, sent to the
// channels the trace flags select. Not the `trace` statement that sets the flags.
#include <cstdio>
#include <cstring>

#include "core/calls.h"
#include "core/messages.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "state/outputsinks.h"

namespace {

// "(+", the name, ")", the line end and the terminator always fit behind the tabs.
constexpr int32_t TRACE_TAIL_MAX = 2 + SYM_NAME_LEN + 1 + 1 + 1;
constexpr int32_t TRACE_TABS_MAX = TRACE_LINE_BUF - TRACE_TAIL_MAX;

} // namespace

void vmTraceProc(Workspace* ws, ExecState* st, int32_t entering) {
    char name[SYM_NAME_BUF] = "";
    symNameByOffset(ws, st->frame->symbol, name);
    int32_t tabs;
    if (entering) {
        tabs = st->traceIndent;
        if (st->traceIndent < INT32_MAX) ++st->traceIndent;
    } else {
        if (st->traceIndent > INT32_MIN) --st->traceIndent;
        tabs = st->traceIndent;
    }
    // The indentation drifts when tracing is switched inside calls; the line keeps its tail.
    if (tabs < 0) tabs = 0;
    if (tabs > TRACE_TABS_MAX) tabs = TRACE_TABS_MAX;

    char line[TRACE_LINE_BUF];
    memset(line, '\t', size_t(tabs));
    const size_t tail = size_t(TRACE_LINE_BUF - tabs);
    snprintf(line + tabs, tail, entering ? "(+%.32s)\n" : "(-%.32s)\n", name);

    const uint32_t flags = st->traceFlags;
    if (flags & TRACE_TO_ERROR) reportErrorf(ws, "%s", line);
    if (flags & TRACE_TO_PRINTER) {
        outSinkPrinterWrite(ws, st, line, 0, -1);
        st->outputUsed |= USED_PRINTER;
    }
    if ((flags & TRACE_TO_OUTFILE) && st->outputFile != 0) {
        const int32_t n = int32_t(strlen(line));
        outSinkFileWrite(ws, st, st->outputFile, line, n, n);
        st->outputUsed |= USED_OUTFILE;
    }
    if (flags & TRACE_TO_SCREEN) writeOutputText(line);
}
