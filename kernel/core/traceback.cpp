// The break message, the traceback of the active calls and the short call listing.
// Not the long listing with values (callstackprint.cpp), nor the reporters that write the lines.
#include "core/traceback.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include <pthread.h>

#include "state/callframe.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/sourcefiles.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "state/settings.h"
#include "state/execstate.h"
#include "base/globallocks.h"
#include "state/workspace.h"
#include "state/outputsinks.h"

namespace {

constexpr size_t CALL_TRACE_LINE_LEN = SRCFILE_NAME_BUF + 128; // a call-trace line with a file name
// Call sites shown at each end of a deep traceback: a runaway recursion shows where it started and
// where it ended, and the count between, not a line per call.
constexpr int32_t TRACEBACK_EDGE_FRAMES = 10;

Workspace* workspaceOf(Workspace* ws, const ExecState* exec) { return ws ? ws : exec->ws; }

// The name of a source file, "" when the table does not hold the id.
void fileName(Workspace* ws, int32_t id, char* buf, size_t size) {
    buf[0] = '\0';
    if (ws && srcFileNameById(ws->sourceFiles, id, buf, size) != 0) buf[0] = '\0';
}

// The name of the procedure a frame names, "" for the main program or an offset no entry holds.
void procName(Workspace* ws, const CallFrame* frame, char out[SYM_NAME_BUF]) {
    out[0] = '\0';
    if (ws && frame) symNameByOffset(ws, frame->symbol, out);
}

// The frame saved for call level k, or null when the run has none there.
const CallFrame* savedFrame(const ExecState* exec, int32_t k) {
    return k >= 1 && k < VM_MAX_FRAMES ? exec->savedFrame[k] : nullptr;
}

int32_t callDepth(const ExecState* exec) {
    const int32_t d = exec->callDepth;
    return d < 0 ? 0 : d >= VM_MAX_FRAMES ? VM_MAX_FRAMES - 1 : d;
}

void writeRecord(Workspace* ws, formatted_error* rec, int32_t kind, const char* message, const char* file,
                 int32_t line) {
    *rec = formatted_error{};
    rec->kind = kind;
    errCopyBounded(rec->message, sizeof rec->message, message);
    if (file) errCopyBounded(rec->name, sizeof rec->name, file);
    rec->line = line;
    writeKernelMessage(ws, rec);
}

} // namespace

void printBreakMessage(ExecState* exec) {
    if (!exec) return;
    const bool hex = engHexTid.load(std::memory_order_relaxed) != 0;
    const unsigned long tid = static_cast<unsigned long>(pthread_self());
    char text[BREAK_MESSAGE_LEN];
    if (exec->line != 0) {
        char file[SRCFILE_NAME_BUF];
        fileName(exec->ws, int32_t(exec->fileId), file, sizeof file);
        const char* fmt = hex ? "\n<Break in line %d>, %s, tid=[%lx]\n" : "\n<Break in line %d>, %s, tid=[%lu]\n";
        snprintf(text, sizeof text, fmt, int32_t(exec->line), file, tid);
    } else {
        snprintf(text, sizeof text, hex ? "\n<Break> tid=[%lx]\n" : "\n<Break> tid=[%lu]\n", tid);
    }
    writeOutputText(text);
}

void vmPrintTraceback(Workspace* ws, ExecState* exec, int32_t withBreak) {
    if (!exec) return;
    std::lock_guard<std::recursive_mutex> lock(interruptMutex);
    ws = workspaceOf(ws, exec);
    if (withBreak) printBreakMessage(exec);
    if (ws && exec->outputFile != 0 && exec->pendingLineLength > 0)
        outSinkFileWrite(ws, exec, exec->outputFile, "\n", 0, -1);

    const int32_t d = callDepth(exec);
    if (d == 0) return;
    // At file 1, line 1 inside a call the position is not a real one: no positions anywhere.
    const bool positions = !(exec->fileId == 1 && exec->line == 1);

    auto* rec = static_cast<formatted_error*>(calloc(1, sizeof(formatted_error)));
    if (!rec) return; // no record, no traceback
    char name[SYM_NAME_BUF];
    char file[SRCFILE_NAME_BUF];
    char message[ERR_TEXT_LEN];

    procName(ws, exec->frame, name);
    if (!positions || exec->line == 0) {
        snprintf(message, sizeof message, "Currently active call: %.*s", TRACE_PROC_NAME_MAX, name);
        writeRecord(ws, rec, ERR_KIND_CONTINUATION, message, nullptr, 0);
    } else {
        writeRecord(ws, rec, ERR_KIND_CONTINUATION, "Currently active call:", nullptr, 0);
        fileName(ws, int32_t(exec->fileId), file, sizeof file);
        writeRecord(ws, rec, ERR_KIND_TRACEBACK, name, file, int32_t(exec->line));
    }
    writeRecord(ws, rec, ERR_KIND_CONTINUATION, "Traceback:", nullptr, 0);

    // Every call site from the innermost outwards, each with the procedure that contains it; of a
    // deep stack the innermost and outermost TRACEBACK_EDGE_FRAMES and the count between.
    const bool cut = d > 2 * TRACEBACK_EDGE_FRAMES + 1;
    for (int32_t k = d; k >= 1; --k) {
        if (cut && k == d - TRACEBACK_EDGE_FRAMES) {
            const int32_t skipped = d - 2 * TRACEBACK_EDGE_FRAMES;
            snprintf(message, sizeof message, "\t... %d more calls ...", skipped);
            writeRecord(ws, rec, ERR_KIND_CONTINUATION, message, nullptr, 0);
            k = TRACEBACK_EDGE_FRAMES + 1;
            continue;
        }
        const CallFrame* f = savedFrame(exec, k);
        procName(ws, f, name);
        snprintf(message, sizeof message, "%.*s", TRACEBACK_NAME_MAX, name);
        if (positions && f && f->callLine != 0) {
            fileName(ws, f->callFile, file, sizeof file);
            writeRecord(ws, rec, ERR_KIND_TRACEBACK, message, file, f->callLine);
        } else {
            writeRecord(ws, rec, ERR_KIND_TRACEBACK, message, nullptr, 0);
        }
    }
    free(rec);
}

void vmPrintCallTrace(Workspace* ws, ExecState* exec) {
    if (!exec) return;
    ws = workspaceOf(ws, exec);
    const int32_t d = callDepth(exec);
    if (d == 0) return;
    char name[SYM_NAME_BUF];
    char file[SRCFILE_NAME_BUF];
    char line[CALL_TRACE_LINE_LEN];

    procName(ws, exec->frame, name);
    if (exec->line != 0) {
        fileName(ws, int32_t(exec->fileId), file, sizeof file);
        snprintf(line, sizeof line, "Currently active call: %.*s [%d] %s\n", TRACE_PROC_NAME_MAX, name,
                 int32_t(exec->line), file);
    } else {
        snprintf(line, sizeof line, "Currently active call: %.*s\n", TRACE_PROC_NAME_MAX, name);
    }
    reportErrorf(ws, "%s", line);

    // The k-th call: made by the frame saved for level k, into the procedure of level k + 1's frame.
    for (int32_t k = d; k >= 1; --k) {
        procName(ws, k == d ? exec->frame : savedFrame(exec, k + 1), name);
        const CallFrame* site = savedFrame(exec, k);
        if (site && site->callLine != 0) {
            fileName(ws, site->callFile, file, sizeof file);
            snprintf(line, sizeof line, "   %s called from %s, line %d\n", name, file, site->callLine);
        } else {
            snprintf(line, sizeof line, "   %s\n", name);
        }
        reportErrorf(ws, "%s", line);
    }
}
