// The console debugger's side of the interface: a debug run's storage, the stepping engine's
// operations under the program's locks, breakpoints and the run's position.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/execcore.h"
#include "values/freedblocks.h"
#include "debugger/dbgengine.h"
#include "engine/consoleapi.h"
#include "engine/handles.h"
#include "engine/progrun.h"
#include "state/execstate.h"
#include "state/program.h"
#include "state/workspace.h"

// Keeps a debug run's execution state and value stack alive between console commands and hands the
// commands to the stepping engine. Creation fills the DbgRun, which the engine works on, from the
// program's compiled body. After that, run commands and the setting of breakpoints enter the
// program for one call and leave it again. The breakpoint tables and the executed-lines counter
// are reached without a run, so they do not belong to a particular one. exec owns the state, while
// run.exec is a plain pointer to the same object.
struct ConsoleDebugRun {
    ProgramHandle* ph;
    DbgRun run;
    std::unique_ptr<ExecState> exec;
};

namespace {

// Installed as the run's prepare callback at creation. finishRun is the opposite copy, made when
// the run is freed.
void prepareRun(ExecState* st) { engOutputStateCopyIn(*st); }
void finishRun(const ExecState* st) { engOutputStateCopyOut(*st); }

// The program's locks for the scope, as a run takes them.
class InRun {
public:
    // A null ph gives ok() false without trying the lock. The destructor leaves only after a
    // successful enter, so a refused one is not followed by an unmatched leave.
    explicit InRun(ProgramHandle* ph) : ph_(ph), ok_(ph && engProgramEnterRun(ph, EngLockMode::Shared) == 0) {}
    ~InRun() {
        if (ok_) engProgramLeave(ph_);
    }
    // A copy would leave the program a second time for one enter.
    InRun(const InRun&) = delete;
    InRun& operator=(const InRun&) = delete;
    bool ok() const { return ok_; }

private:
    ProgramHandle* ph_;
    bool ok_;
};

// Copies at most size - 1 characters and always terminates: with size 8, a text of 10 characters
// gives 7 and the terminator at dest[7]. text must not be null.
void cut(char* dest, int32_t size, const char* text) {
    if (!dest || size <= 0) return;
    const size_t n = strnlen(text, size_t(size) - 1);
    std::memcpy(dest, text, n);
    dest[n] = '\0';
}

} // namespace

ConsoleDebugRun* consoleDebugRunCreate(ProgramHandle* ph) {
    if (!ph || !ph->body || !ph->body->compiled || !ph->body->workspaceHandle) return nullptr;
    auto* r = new (std::nothrow) ConsoleDebugRun{};
    if (!r) return nullptr;
    r->exec.reset(new (std::nothrow) ExecState{});
    // The stack is only made when the state exists, so one null test covers both failures, and
    // delete then frees the state through exec.
    ValueCell* stack = r->exec ? engRunStackCreate(ph) : nullptr;
    if (!stack) {
        delete r;
        return nullptr;
    }
    r->ph = ph;
    DbgRun& d = r->run;
    d.handle = ph->body->workspaceHandle;
    d.body = ph->body;
    d.compiled = ph->body->compiled;
    // The workspace, body and code pointers are borrowed from ph, which therefore has to outlive
    // the run.
    d.ws = d.handle->body->ws;
    d.exec = r->exec.get();
    d.stack = stack;
    d.pc = d.compiled->code;
    d.prepare = prepareRun;
    // The code of a failed set goes to the notice and the run is still returned.
    if (int32_t code = freedBlockSetCreate(&d.freed)) engRunSetFailureNotice(code);
    return r;
}

void consoleDebugRunFree(ConsoleDebugRun* r) {
    if (!r) return;
    {
        // The inner scope gives the locks back before the storage is released. Ending the run and
        // releasing its blocks come first because both still use the state and the stack.
        InRun in(r->ph);
        if (dbgRunStarted()) dbgEndRun(r->run);
        vmReleaseRunBlocks(r->exec.get());
        if (r->exec->stopCode) finishRun(r->exec.get()); // the run was set up
    }
    // Only the line breakpoints go with the run; procedure breakpoints stay in their table.
    dbgFreeLineBreaks();
    freedBlockSetDestroy(&r->run.freed);
    // The stack is released with free, so engRunStackCreate has to keep allocating it to match.
    std::free(r->run.stack);
    delete r;
}

int32_t consoleDebugCommand(ConsoleDebugRun* r, ConsoleDebugCmd cmd, const char* name, int32_t line, int32_t count) {
    InRun in(r->ph);
    // When the program cannot be entered, the engine is not called and the run stays where it was.
    if (!in.ok()) return DBG_FAILED;
    DbgRun& d = r->run;
    switch (cmd) {
    case ConsoleDebugCmd::Start: return dbgStartRun(d);
    case ConsoleDebugCmd::End: return dbgEndRun(d);
    case ConsoleDebugCmd::Step: return dbgCmdStep(d, count);
    case ConsoleDebugCmd::Next: return dbgCmdNext(d, count);
    case ConsoleDebugCmd::Out: return dbgCmdOut(d);
    case ConsoleDebugCmd::Go: return dbgCmdGo(d);
    case ConsoleDebugCmd::GoTo: return dbgCmdGoTo(d, name, line, count);
    case ConsoleDebugCmd::JumpTo: return dbgCmdJumpTo(d, name, line, count);
    case ConsoleDebugCmd::GoToProc: return dbgCmdGoToProc(d, name, count);
    case ConsoleDebugCmd::JumpToProc: return dbgCmdJumpToProc(d, name, count);
    case ConsoleDebugCmd::GoToCount: return dbgCmdGoToCount(d, count);
    case ConsoleDebugCmd::JumpToCount: return dbgCmdJumpToCount(d, count);
    }
    // Reached only by a cmd value outside the enumerators, since the cases above all return.
    return DBG_STOPPED;
}

int32_t consoleDebugSetLineBreak(ConsoleDebugRun* r, const char* file, int32_t line, int32_t period) {
    InRun in(r->ph);
    return in.ok() ? dbgSetLineBreak(file, line, period, r->run.ws, r->run.exec) : -1;
}

int32_t consoleDebugDeleteLineBreak(ConsoleDebugRun* r, const char* file, int32_t line) {
    InRun in(r->ph);
    return in.ok() ? dbgDeleteLineBreak(file, line, r->run.ws, r->run.exec) : -1;
}

int32_t consoleDebugSetProcBreak(ConsoleDebugRun* r, const char* name, int32_t period) {
    InRun in(r->ph);
    return in.ok() ? dbgSetProcBreak(name, period, r->run.ws) : -1;
}

int32_t consoleDebugDeleteProcBreak(const char* name) { return dbgDeleteProcBreak(name); }

void consoleDebugClearBreaks() {
    dbgClearProcBreaks();
    dbgClearLineBreaks();
}

int32_t consoleDebugLineBreakCount() { return dbgLineBreakCount(); }
int32_t consoleDebugProcBreakCount() { return dbgProcBreakCount(); }

int32_t consoleDebugGetLineBreak(int32_t i, char* file, int32_t size, int32_t* line, int32_t* period, int32_t* hits) {
    // A negative size becomes 0 before the cast; converted directly, -1 would become the largest
    // size_t.
    return dbgGetLineBreak(i, file, size > 0 ? size_t(size) : 0, line, period, hits);
}

int32_t consoleDebugGetProcBreak(int32_t i, char* name, int32_t size, int32_t* period, int32_t* hits) {
    return dbgGetProcBreak(i, name, size > 0 ? size_t(size) : 0, period, hits);
}

int32_t consoleDebugLine(ConsoleDebugRun* r) { return dbgCurrentLine(r->run.exec); }

void consoleDebugFileName(ConsoleDebugRun* r, char* name, int32_t size) {
    // The engine gets no buffer here; the text it returns is cut to the caller's size instead.
    cut(name, size, dbgCurrentFileName(nullptr, 0, r->run.exec));
}

void consoleDebugProcName(ConsoleDebugRun* r, char* name, int32_t size) {
    InRun in(r->ph);
    // A program that cannot be entered is reported like the main level.
    cut(name, size, in.ok() ? dbgCurrentProcName(nullptr, 0, r->run.ws, r->run.exec) : "<mps>");
}

int32_t consoleDebugExecutedLines() { return dbgExecutedLines(); }
// This pointer and the stack below stay owned by the run and are invalid after
// consoleDebugRunFree.
ExecState* consoleDebugExec(ConsoleDebugRun* r) { return r->run.exec; }
ValueCell* consoleDebugStack(ConsoleDebugRun* r) { return r->run.stack; }
