// end, stop and system: the statements that end a run.
// Not the traceback that end and stop print (traceback.h).
#include "core/progend.h"

#include <cmath>
#include <cstdio>

#include "state/callframe.h"
#include "core/messages.h"
#include "core/sourcefiles.h"
#include "base/fmterror.h"
#include "core/dispatch.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "core/traceback.h"
#include "values/valuecell.h"
#include "core/wsnew.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "state/outputsinks.h"
#include "values/builtincall.h"

namespace {

// snprintf in intr_stop is bounded by this size, so a longer file name is cut and never overruns
// the buffer.
constexpr size_t STOP_MESSAGE_LEN = 1024 + 64;

// The traceback of the active calls without the break message.
void printActiveCalls(Workspace* ws, ExecState* exec) { vmPrintTraceback(ws, exec, 0); }

// An exit code from a double: truncation toward zero; NaN gives 0, beyond the range the nearest end.
int32_t exitCodeOf(double x) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(x)) return 0;
    // Both limits are exact as doubles, so what reaches the cast fits: 3.9 gives 3, -3.9 gives -3,
    // and 1e10 stops here at INT32_MAX.
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return int32_t(x);
}

} // namespace

int32_t vmSetProgramEnded(ExecState* exec) {
    exec->programEnded = 1;
    return -1;
}

int32_t stmt_end(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    engSetStopCode(exec, ENG_STOP_END);
    ws->screenOn = 1;
    // Printed while the frames and the stack are still as the program left them; StackWhackError
    // comes last.
    printActiveCalls(ws, exec);
    outSinkFileClose(ws, exec);
    wsCloseFiles(ws, exec);
    if (ws->lpColumn != 0) outSinkPrinterWrite(ws, exec, "\n", 0, -1);
    vmSetProgramEnded(exec);
    engSetLastError(ERR_PROGRAM_TERMINATED_END);
    return StackWhackError(ws, stack, freed, top, 0);
}

int32_t intr_errorend(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    const int32_t t = stmt_errorlog(exec, stack, freed, frame, top, 0, ERR_KIND_ERROR);
    if (t < 0) return t; // a wrong argument: its own error
    // t is the stack top that errorlog left; what remains of the statement is released from there.
    StackWhack(exec->ws, stack, freed, t);
    return VM_OWN_TEXT;
}

int32_t intr_stop(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                  int32_t top) {
    engSetStopCode(exec, ENG_STOP_STOP);
    ws->screenOn = 1;
    uint32_t options;
    // A nonzero low byte in the first word is the one-word form with both options on. Otherwise
    // the second word holds them: pc[0] = 0 and pc[1] = 1 print the line message without a
    // traceback.
    if (pc[0] & 0xffu) {
        options = STOP_LINE_MESSAGE | STOP_TRACEBACK;
        pc += 1;
    } else {
        options = pc[1] & 0xffu;
        pc += 2;
    }
    if ((options & STOP_LINE_MESSAGE) && exec->line != 0) {
        char file[SRCFILE_NAME_BUF] = "";
        srcFileNameById(ws->sourceFiles, int32_t(exec->fileId), file, sizeof file);
        char text[STOP_MESSAGE_LEN];
        snprintf(text, sizeof text, "Execution stopped in line %d of %s\n", int32_t(exec->line), file);
        writeOutputText(text);
    }
    if (options & STOP_TRACEBACK) printActiveCalls(ws, exec);
    vmSetProgramEnded(exec);
    engSetLastError(ERR_PROGRAM_TERMINATED_STOP);
    return StackWhackError(ws, stack, freed, top, 0);
}

int32_t intr_system(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                    int32_t top) {
    (void)exec;
    int32_t code = 0;
    // Cells above the frame's top are arguments: with frame->top 5, a top of 6 means the code is
    // in stack[6], and a top of 5 means none was given and the code stays 0.
    if (top > (frame ? frame->top : 0)) {
        ValueCell* c = &stack[top];
        double x = 0.0;
        (void)argFirstElement(c, ERR_ARG_TYPE, &x, ARG_EMPTY); // anything else ends with 0
        code = exitCodeOf(x);
        valRelease(ws, c);
        --top;
    }
    StackWhack(ws, stack, freed, top);
    wsNew(ws);
    // Set after wsNew, so that nothing it clears can take the exit request with it.
    ws->exitCode = code;
    ws->exitRequest = 1;
    return 0;
}
