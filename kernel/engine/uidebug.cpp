// The desktop debugger's sessions: creation, run options, start and stop, and the step commands
// over the stepping engine. Not the stop rules (debugger/), nor the breakpoint lists and watches
// (uidebugbreaks.cpp, uidebugwatch.cpp).
#include "engine/uidebugsession.h"
#include "debugger/dbgbreaks.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/dispatch.h"
#include "core/execcore.h"
#include "values/freedblocks.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "engine/progrun.h"
#include "state/program.h"
#include "state/workspace.h"

static_assert(std::is_trivially_copyable_v<uidebugSession>, "the session is a zeroed plain record");

namespace {

// One debug session runs at a time in the process: its freed-block set and its stop code.
FreedBlockSet* debuggerFreedSet = nullptr;
int32_t debuggerStopCode = 0;

// The autoload mode byte of a workspace.
constexpr int32_t AUTOLOAD_OFF = 0;
constexpr int32_t AUTOLOAD_DELETE = 1;
constexpr int32_t AUTOLOAD_KEEP = 2;

// A step command: a count below 1 never stops the command by itself.
int32_t step(uidebugSession* s, DbgMode mode, int32_t count) {
    if (!s) return -3;
    if (!s->active) return -1; // nothing to step: the session ended or never started
    uidebugRunBlock& r = s->run;
    const DbgRunWords words{r.workspace, r.program->body, &r.exec, r.compiled, r.stack, r.freed, &r.top, &r.pc};
    const bool counts = mode == DbgMode::Into || mode == DbgMode::Over;
    return dbgStepTo(r, words, dbgTarget(counts && count < 1 ? DbgMode::ToBreak : mode, count));
}

// The session's part of a start: breakpoints, counters, error record and the run state.
void initExecState(uidebugSession* s) {
    uidebugRunBlock& r = s->run;
    dbgBreakFree(r);
    r.top = 0;
    r.stack[0].size = 0; // release floor
    memset(&r.error, 0, sizeof r.error);
    memset(&r.exec, 0, sizeof r.exec);
    vmRunStateInit(&r.exec, r.workspace, uidebugWorkspace(s), &debuggerStopCode);
    engOutputStateCopyIn(r.exec);
    dbgEngineRestart(r, r.exec.frame);
}

} // namespace

Workspace* uidebugWorkspace(const uidebugSession* s) {
    if (!s || !s->workspace || !s->workspace->body) return nullptr;
    return s->workspace->body->ws;
}

extern "C" uidebugSession* uidebugSessionCreate(WorkspaceHandle* wh, const RunOptions* options, int32_t skipTest) {
    auto* s = static_cast<uidebugSession*>(calloc(1, sizeof(uidebugSession)));
    if (!s) return nullptr;
    s->workspace = wh;
    uidebugSetRunOptions(s, options);
    if (!skipTest) {
        ProgramHandle* test = ORVEX_CompileString(wh, "", 0, 0);
        if (!test) {
            free(s);
            return nullptr;
        }
        ORVEX_FreeProgram(test);
    }
    return s;
}

extern "C" void uidebugSessionFree(uidebugSession* s) {
    if (!s) return;
    if (s->active) {
        uidebugReleaseValues(s);
        uidebugStop(s);
    }
    dbgBreakFree(s->run);
    uidebugFreeLibraryIndex(s);
    free(s);
}

extern "C" int32_t uidebugSetRunOptions(uidebugSession* s, const RunOptions* o) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws || !o) return -3;
    ws->userLib = o->user_lib;
    ws->orvexLib = o->orvex_lib;
    ws->translator = o->translator;
    ws->transtrack = o->transtrack;
    ws->lineNumbers = o->line_numbers;
    int32_t mode = o->autoload ? AUTOLOAD_KEEP : AUTOLOAD_OFF;
    if (o->autodelete) mode = AUTOLOAD_DELETE;
    ws->autoloadState = mode;
    ws->declareWarn = o->declare_warn;
    ws->compilerTrace = uint8_t(o->compiler_trace & 0xff);
    return 0;
}

extern "C" int32_t uidebugGetRunOptions(uidebugSession* s, RunOptions* o) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws || !o) return -3;
    o->user_lib = ws->userLib;
    o->orvex_lib = ws->orvexLib;
    o->translator = ws->translator;
    o->transtrack = ws->transtrack;
    o->line_numbers = ws->lineNumbers;
    o->declare_warn = ws->declareWarn;
    o->autoload = ws->autoloadState == AUTOLOAD_DELETE || ws->autoloadState == AUTOLOAD_KEEP ? 1 : 0;
    o->autodelete = ws->autoloadState == AUTOLOAD_DELETE ? 1 : 0;
    return 0;
}

extern "C" int32_t uidebugStart(uidebugSession* s, ProgramHandle* ph) {
    if (!s || !ph || ph->magic != PROG_HANDLE_MAGIC || !ph->body || !ph->body->compiled) return -3;
    if (s->active) { // a start without a stop: the earlier run is ended first
        uidebugReleaseValues(s);
        uidebugStop(s);
    }
    if (ph->body->workspaceHandle != s->workspace) return 1; // a program of another workspace
    vmInitDispatch(); // once per process
    uidebugRunBlock& r = s->run;
    ValueCell* stack = engRunStackCreate(ph);
    if (!stack) return 1;
    r.self = s;
    r.program = ph;
    r.workspace = s->workspace;
    r.compiled = ph->body->compiled;
    r.pc = r.compiled->code;
    r.stack = stack;
    r.freed = &debuggerFreedSet;
    s->active = 1;
    Workspace* ws = uidebugWorkspace(s);
    r.savedLineNumbers = ws->lineNumbers;
    ws->lineNumbers = 1;
    ORVEX_ClearStopAll();
    initExecState(s);
    debuggerStopCode = 0;
    freedBlockSetCreate(&debuggerFreedSet);
    if (uidebugStepInto(s, 1) == 0) return 0;
    uidebugReleaseValues(s);
    uidebugStop(s);
    return 1;
}

extern "C" int32_t uidebugStepInto(uidebugSession* s, int32_t count) { return step(s, DbgMode::Into, count); }
extern "C" int32_t uidebugStepOver(uidebugSession* s, int32_t count) { return step(s, DbgMode::Over, count); }
extern "C" int32_t uidebugStepOut(uidebugSession* s) { return step(s, DbgMode::Out, 0); }
extern "C" int32_t uidebugResume(uidebugSession* s) { return step(s, DbgMode::ToBreak, 0); }

extern "C" int32_t uidebugRunToLine(uidebugSession* s, const char* file, int32_t line, int32_t count) {
    if (!s) return -3;
    // A user breakpoint on the target line shares its entry: it gets its period and count back.
    int32_t period = 0, hits = 0;
    const bool held = file && uidebugFindLineBreak(s, file, line, &period, &hits) > 0;
    uidebugSetLineBreak(s, file, line, count);
    const int32_t result = uidebugResume(s);
    if (held) {
        bool found;
        const int32_t i = dbgBreakFindLine(s->run, dbgFileIdOnPath(uidebugWorkspace(s), file, found), line);
        if (i >= 0) s->run.lineBreaks[i] = DbgLineBreak{s->run.lineBreaks[i].fileId, line, period, hits};
    } else if (file) {
        uidebugClearLineBreak(s, file, line);
    }
    return result;
}

extern "C" void uidebugReleaseValues(uidebugSession* s) {
    if (!s || !s->run.stack || s->run.top <= 0) return;
    StackWhack(uidebugWorkspace(s), s->run.stack, s->run.freed, s->run.top);
    s->run.top = 0;
}

extern "C" void uidebugStop(uidebugSession* s) {
    if (!s || !s->active) return;
    uidebugRunBlock& r = s->run;
    s->active = 0;
    engOutputStateCopyOut(r.exec);
    vmReleaseRunBlocks(&r.exec); // the loop stacks the debugged procedures made
    memset(&r.exec, 0, sizeof r.exec);
    r.stop.frame = nullptr;
    if (Workspace* ws = uidebugWorkspace(s)) ws->lineNumbers = r.savedLineNumbers;
    freedBlockSetDestroy(&debuggerFreedSet);
    free(r.stack);
    r.stack = nullptr;
    r.pc = nullptr;
}
