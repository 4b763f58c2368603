// The pieces the run loop and the debugger's one-word executor share, out of their hot paths.
// Not either executor's dispatch.
#include "core/execcore.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/messages.h"
#include "core/opcodes.h"
#include "core/sourcefiles.h"
#include "state/enginelog.h"
#include "state/execstate.h"
#include "base/globallocks.h"

namespace {
// Setup, wind-down and error reporting around a run. vmRunStateInit fills the state before the
// first code word; the thread helpers serve thread statements, and vmReleaseRunBlocks clears up
// afterwards. Report text is built in fixed local buffers, so snprintf cuts what does not fit.
constexpr size_t VM_MESSAGE_LEN = 2048; // the undefined-code line
} // namespace

int32_t vmThreadLoopWorkers(Workspace* ws) {
    std::lock_guard<std::mutex> lock(threadSettingsMutex);
    int32_t workers = ws->taskThreads;
    // A cap of zero or less means no cap: 8 task threads give 3 workers under cap 3, but 8 under
    // cap 0.
    if (ws->taskThreadCap > 0 && ws->taskThreadCap < workers) workers = ws->taskThreadCap;
    return workers;
}

int32_t vmWindDownTasks(VmContext& ctx, int32_t r) {
    const VmDispatchEntry& join = vmDispatchTable[OPC_THREADJOIN];
    if (!join.handler) return r;
    // Marks this join as a wind-down; the run loop sets 0 for an ordinary join.
    ctx.joinAbort = -1;
    const int32_t j = join.handler(ctx, r);
    // A successful join must not hide the earlier failure, so the result stays negative.
    return j < 0 ? j : VM_REPORTED;
}

void vmReleaseRunBlocks(ExecState* st) {
    free(st->loopStack);
    st->loopStack = nullptr;
    for (int32_t i = 1; i < VM_MAX_FRAMES; ++i) {
        free(st->savedLoopStack[i]);
        // Cleared so that a second call frees null, not the same block twice.
        st->savedLoopStack[i] = nullptr;
    }
}

void vmSourceFileName(Workspace* ws, uint32_t id, char* buf, size_t size) {
    // Needs size of at least 1.
    buf[0] = '\0';
    srcFileNameById(ws ? ws->sourceFiles : nullptr, int32_t(id), buf, size);
}

void vmReportUndefined(Workspace* ws, const ExecState* st, uint32_t c, const uint32_t* pc, bool toOutput) {
    char desc[OPC_TRACE_SHORT];
    char file[SRCFILE_NAME_BUF];
    char msg[VM_MESSAGE_LEN];
    opcodeTraceName(ws, int32_t(c), desc, sizeof desc, pc);
    if (desc[0] && st->line) {
        vmSourceFileName(ws, st->fileId, file, sizeof file);
        snprintf(msg, sizeof msg, "[ %d ] Opcode Not Defined! ( %-26s ) at line %4d in file %s\n", int32_t(c), desc,
                 int32_t(st->line), file);
    } else if (desc[0]) {
        snprintf(msg, sizeof msg, "[ %d ] Opcode Not Defined! ( %-26s )\n", int32_t(c), desc);
    } else {
        snprintf(msg, sizeof msg, "[ %d ] Opcode Not Defined!\n", int32_t(c));
    }
    if (toOutput) writeOutputText(msg);
    mtengLog(0, msg);
}

void vmRunStateInit(ExecState* st, WorkspaceHandle* handle, Workspace* ws, int32_t* stopCode) {
    st->handle = handle;
    st->ws = ws;
    st->stopCode = stopCode;
    // Points into the state itself, so a byte copy of it would still use the old frames.
    st->frame = &st->frames[0];
    st->linalg.croutTol = ws->croutTol;
    st->linalg.singularTol = ws->croutTol;
    st->linalg.cholTol = ws->cholTol;
    st->linalg.imagTol = ws->imagTol;
    st->linalg.sparseSolveTol = LINALG_DEFAULT_TOL;
}
