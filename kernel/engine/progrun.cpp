// Runs of a program handle: ORVEX_Execute under the handle and workspace locks, the run's value
// stack and freed-block set, and the run state built fresh for every run. Not the executor.
#include "engine/progrun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "state/program.h"
#include "core/structtable.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/execcore.h"
#include "core/executor.h"
#include "core/profrecords.h"
#include "values/freedblocks.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "engine/engineerror.h"
#include "state/execstate.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"
#include "state/workspace.h"
#include "state/linalgstate.h"

namespace {

// Runs on several threads copy the state in and out; the mutex keeps each copy whole.
std::mutex outputStateMutex;
OutputFileState outputState = [] {
    OutputFileState s{};
    s.width = OUTFILE_DEFAULT_WIDTH;
    strcpy(s.name, "output.out");
    return s;
}();

} // namespace

void engOutputStateCopyIn(ExecState& st) {
    OutputFileState s = engOutputFileStateGet();
    st.outputFile = s.handle;
    st.outputFileOn = s.on;
    st.pendingLineLength = s.column;
    static_assert(sizeof st.outputLine == sizeof s.line);
    memcpy(st.outputLine, s.line, sizeof s.line);
    st.outputWidth = s.width;
    static_assert(sizeof st.outputFileName >= sizeof s.name);
    memcpy(st.outputFileName, s.name, sizeof s.name);
    st.outputFileName[sizeof st.outputFileName - 1] = '\0';
}

void engOutputStateCopyOut(const ExecState& st) {
    OutputFileState s = engOutputFileStateGet();
    s.handle = st.outputFile;
    s.on = st.outputFileOn;
    s.column = st.pendingLineLength;
    memcpy(s.line, st.outputLine, sizeof s.line);
    s.width = st.outputWidth;
    size_t n = strnlen(st.outputFileName, sizeof s.name - 1);
    memcpy(s.name, st.outputFileName, n);
    s.name[n] = '\0';
    engOutputFileStateSet(s);
}

OutputFileState engOutputFileStateGet() {
    std::lock_guard<std::mutex> g(outputStateMutex);
    return outputState;
}

void engOutputFileStateSet(const OutputFileState& state) {
    std::lock_guard<std::mutex> g(outputStateMutex);
    outputState = state;
}

ValueCell* engRunStackCreate(ProgramHandle* ph) {
    const Workspace* ws = ph->body->workspaceHandle->body->ws;
    int32_t cells = ws->stackSize > 0 ? ws->stackSize + RUN_STACK_EXTRA : RUN_STACK_EXTRA;
    auto* stack = static_cast<ValueCell*>(calloc(size_t(cells), sizeof(ValueCell)));
    if (stack) stack[0].size = 0; // release floor
    return stack;
}

void engRunSetFailureNotice(int32_t code) {
    printf("What me boyo, sgflr = %d, Aye, we canna 'ave that, can we now?\n", code);
}

int32_t engRunStatusError(int32_t status) {
    switch (status) {
    case VM_STATUS_DONE: return 0;
    case VM_STATUS_FAILED: return ERR_PROGRAM_EXECUTE_FAILED;
    case VM_STATUS_STOPPED: return ERR_USER_INTERRUPT;
    case VM_STATUS_END: return ERR_PROGRAM_TERMINATED_END;
    case VM_STATUS_STOP: return ERR_PROGRAM_TERMINATED_STOP;
    default: return status;
    }
}

int32_t engRunProgram(ProgramHandle* ph, ValueCell* stack, FreedBlockSet** freed, int32_t* top, FILE* profile) {
    ProgramBody* body = ph->body;
    WorkspaceHandle* wh = body->workspaceHandle;
    Workspace* ws = wh->body->ws;
    CompiledProgram* cp = body->compiled;
    vmInitDispatch(); // once per process; every later call returns at once

    // The run's own storage: no heap block but the loop stacks its procedures make.
    auto st = std::make_unique<ExecState>();
    int32_t stopCode = 0;
    vmRunStateInit(st.get(), wh, ws, &stopCode);
    st->profileFile = profile;
    engOutputStateCopyIn(*st);

    int32_t runTop = *top;
    const uint32_t* code = cp->code;
    int32_t status = cp->altExecutor == 1
                         ? vmExecuteAlt(wh, body, st.get(), cp, code, cp->codeLength, code, stack, freed, &runTop)
                         : vmExecute(wh, body, st.get(), cp, code, cp->codeLength, code, stack, freed, &runTop);
    engOutputStateCopyOut(*st);
    structDefsPublish(ws, &ws->structDefs); // a run may have read definitions from data files

    vmReleaseRunBlocks(st.get());
    *top = runTop;
    return status;
}

int32_t engExecuteProgram(ProgramHandle* ph, FILE* profile) {
    ValueCell* stack = engRunStackCreate(ph);
    if (!stack) {
        engSetError(ERR_NOMEM);
        return ERR_NOMEM;
    }
    FreedBlockSet* freed = nullptr;
    if (int32_t code = freedBlockSetCreate(&freed)) {
        engRunSetFailureNotice(code);
        free(stack);
        engSetError(code);
        return code;
    }
    int32_t top = 0;
    int32_t status = engRunProgram(ph, stack, &freed, &top, profile);
    // Values a program leaves behind (an expression run as a program) would be lost with the stack.
    if (top > 0) StackWhack(ph->body->workspaceHandle->body->ws, stack, &freed, top);
    freedBlockSetDestroy(&freed);
    free(stack);
    return status;
}

namespace {

// The host's run under the handle and workspace locks; profile: the record stream or null.
int32_t executeLocked(ProgramHandle* ph, FILE* profile, bool writeMain) {
    if (int32_t rc = engProgramEnterRun(ph, EngLockMode::Shared)) return rc; // 496 or 495 recorded
    int32_t result;
    if (writeMain) {
        profileClockStart();
        profileWriteFailuresReset();
        profMainRecord(profile, true);
    }
    try {
        int32_t status = engExecuteProgram(ph, profile);
        result = engRunStatusError(status);
        if (status != VM_STATUS_DONE && result != status) engSetError(result);
    } catch (...) {
        result = ERR_NOMEM;
        engSetError(result);
    }
    if (writeMain) profMainRecord(profile, false); // whatever the run's result
    engProgramLeave(ph);
    return result;
}

} // namespace

extern "C" int32_t ORVEX_Execute(ProgramHandle* ph) { return executeLocked(ph, nullptr, false); }

int32_t executeProfiled(ProgramHandle* ph, FILE* profile, int32_t writeMain) {
    if (!profile) {
        engSetError(ERR_CANT_CREATE_PROFILER_DATA);
        return ERR_CANT_CREATE_PROFILER_DATA;
    }
    return executeLocked(ph, profile, writeMain != 0);
}

extern "C" int32_t ORVEX_ExecuteProfiled(ProgramHandle* ph, FILE* profile) { return executeProfiled(ph, profile, 1); }
