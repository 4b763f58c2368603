// The console debugger's run: its set-up, its commands over the stepping engine, its breakpoint
// tables and position queries. Not the stop rules (dbgstep.cpp).
#include "debugger/dbgengine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/srcpaths.h"
#include "core/dispatch.h"
#include "core/execcore.h"
#include "core/sourcefiles.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "core/traceback.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/program.h"
#include "state/interrupts.h"
#include "state/workspace.h"

namespace {

// State shared by the whole process, so one debug run at a time. Zeroed, it means no run started
// and both tables empty.
struct ConsoleState {
    int32_t started;
    DbgEngine engine; // the breakpoint tables, the executed-lines counter and the last stop
    // Taken from the run's workspace by dbgRunContextInit and kept after the run ends, so names
    // can still be looked up; null before the first run.
    SourceFileTable* files;
    char fileName[DBG_NAME_BUF];
    char procName[DBG_PROC_BUF];
};

ConsoleState eng{};

// Passes the addresses of freed, top and pc, so that stepping moves the run's own fields and the
// next command carries on from there.
DbgRunWords words(DbgRun& run) {
    return {run.handle, run.body, run.exec, run.compiled, run.stack, &run.freed, &run.top, &run.pc};
}

// A command: the run started when none is, the stepping, the run ended after a nonzero result.
int32_t command(DbgRun& run, const DbgTarget& t) {
    // Starting already carries the run to its first line, and the command then steps on from that
    // stop. If the start ends the run, its result is returned and nothing more is stepped.
    if (!eng.started) {
        if (int32_t r = dbgStartRun(run)) return r;
    }
    // The target is copied because callers build it before the run may have started, when the file
    // table is not yet known.
    DbgTarget u = t;
    u.files = eng.files; // the started run's
    const int32_t r = dbgStepTo(eng.engine, words(run), u);
    if (r != DBG_STOPPED) dbgEndRun(run);
    return r;
}

int32_t atLeastOne(int32_t n) { return n < 1 ? 1 : n; }

int32_t goTo(DbgRun& run, const char* file, int32_t line, int32_t count, bool countedOnly) {
    if (line < 0) return DBG_STOPPED;
    // t.path points into this buffer, so it has to live until command returns.
    char found[SRCPATH_BUF];
    DbgTarget t = dbgTarget(DbgMode::ToLine, atLeastOne(count), countedOnly);
    if (file && file[0]) {
        if (!dbgFindOnPath(run.ws, file, found)) return DBG_STOPPED;
        t.mode = DbgMode::ToFileLine;
        t.path = found;
    }
    t.line = line;
    return command(run, t);
}

int32_t goToProc(DbgRun& run, const char* name, int32_t count, bool countedOnly) {
    // The name is resolved before command is called, so an unknown one does not even start a run.
    const int64_t symbol = dbgProcSymbol(run.ws, name);
    if (symbol < 0) return DBG_STOPPED;
    DbgTarget t = dbgTarget(DbgMode::ToProc, atLeastOne(count), countedOnly);
    t.symbol = symbol;
    return command(run, t);
}

// count is a value of the executed-lines counter, not a number of further lines, hence no
// atLeastOne. With 40 lines executed, 50 asks for the line that makes the counter 50, while 40
// returns at once.
int32_t goToCount(DbgRun& run, int32_t count, bool countedOnly) {
    return command(run, dbgTarget(DbgMode::ToCount, count, countedOnly));
}

// The source-file id of file (the current file when null or empty); isThere as dbgFileIdOnPath.
int32_t breakFileId(const char* file, Workspace* ws, const ExecState* exec, bool& isThere) {
    // Declared outside the if because file may point to it until the lookup below is done.
    char current[SRCFILE_NAME_BUF] = "";
    if (!file || !file[0]) {
        if (ws && ws->sourceFiles && exec) srcFileNameById(ws->sourceFiles, int32_t(exec->fileId), current, sizeof current);
        file = current;
    }
    return dbgFileIdOnPath(ws, file, isThere);
}

// Cuts text to fit and always terminates it: "main" into 4 bytes becomes "mai". A null buffer or
// size 0 is left alone.
void copyOut(char* buf, size_t size, const char* text) {
    if (!buf || size == 0) return;
    const size_t n = strnlen(text, size - 1);
    std::memcpy(buf, text, n);
    buf[n] = '\0';
}

} // namespace

int32_t dbgRunContextInit(DbgRun& run) {
    vmInitDispatch(); // once per process; a debug run may be the first run
    ExecState* st = run.exec;
    *st = ExecState{};
    run.stopCode = 0;
    vmRunStateInit(st, run.handle, run.ws, &run.stopCode);
    eng.files = run.ws->sourceFiles;
    // The hook runs after vmRunStateInit, so it works on a state already set up and what it sets
    // is not reset by that call.
    if (run.prepare) run.prepare(st);
    // Needs the frame set up above: dbgCmdNext measures call depth against the frame of the last
    // stop.
    dbgEngineRestart(eng.engine, st->frame);
    return 0;
}

int32_t dbgRunContextRelease(DbgRun& run) {
    if (run.top > 0) StackWhack(run.ws, run.stack, &run.freed, run.top);
    return 0;
}

int32_t dbgStartRun(DbgRun& run) {
    // A start during a run begins again. The old stack and blocks must be released while run.exec
    // still describes them, before dbgRunContextInit overwrites that state.
    if (eng.started) {
        dbgRunContextRelease(run);
        vmReleaseRunBlocks(run.exec);
    }
    // Set before stepping, so that dbgEndRun does its release if the run ends before the first
    // stop.
    eng.started = 1;
    engClearInterruptList();
    dbgRunContextInit(run);
    run.top = 0;
    run.pc = run.compiled->code;
    const int32_t r = dbgStepTo(eng.engine, words(run), dbgTarget(DbgMode::Into));
    if (r != DBG_STOPPED) dbgEndRun(run);
    return r;
}

// Calling it again is harmless: the release is done only while started is set. The release's 0
// becomes the new top, marking the stack empty.
int32_t dbgEndRun(DbgRun& run) {
    if (eng.started) {
        run.top = dbgRunContextRelease(run);
        eng.started = 0;
    }
    return DBG_INTERRUPTED;
}

bool dbgRunStarted() { return eng.started != 0; }

int32_t dbgCmdStep(DbgRun& run, int32_t n) { return command(run, dbgTarget(DbgMode::Into, atLeastOne(n))); }
int32_t dbgCmdNext(DbgRun& run, int32_t n) { return command(run, dbgTarget(DbgMode::Over, atLeastOne(n))); }
// Begun at the main level there is no shallower frame to reach, so only a breakpoint or the end of
// the run stops it.
int32_t dbgCmdOut(DbgRun& run) { return command(run, dbgTarget(DbgMode::Out)); }
int32_t dbgCmdGo(DbgRun& run) { return command(run, dbgTarget(DbgMode::ToBreak)); }

int32_t dbgCmdGoTo(DbgRun& run, const char* file, int32_t line, int32_t count) {
    return goTo(run, file, line, count, false);
}
// Unlike dbgCmdGoTo, passes over breakpoints on the way, though their hits still count and their
// periods restart.
int32_t dbgCmdJumpTo(DbgRun& run, const char* file, int32_t line, int32_t count) {
    return goTo(run, file, line, count, true);
}
int32_t dbgCmdGoToProc(DbgRun& run, const char* name, int32_t count) { return goToProc(run, name, count, false); }
int32_t dbgCmdJumpToProc(DbgRun& run, const char* name, int32_t count) { return goToProc(run, name, count, true); }
int32_t dbgCmdGoToCount(DbgRun& run, int32_t count) { return goToCount(run, count, false); }
int32_t dbgCmdJumpToCount(DbgRun& run, int32_t count) { return goToCount(run, count, true); }

int32_t dbgSetLineBreak(const char* file, int32_t line, int32_t period, Workspace* ws, ExecState* exec) {
    if (line < 0) return -1;
    bool isThere;
    const int32_t id = breakFileId(file, ws, exec, isThere);
    if (!isThere) return -1;
    // The file exists but has no id in the workspace, so no line reached could match an entry for
    // it.
    if (id == 0) {
        std::printf("\nFile not used by current program\n\n");
        return -1;
    }
    return dbgBreakSetLine(eng.engine, id, line, period);
}

int32_t dbgDeleteLineBreak(const char* file, int32_t line, Workspace* ws, ExecState* exec) {
    if (line < 0) return -1;
    bool isThere;
    const int32_t id = breakFileId(file, ws, exec, isThere);
    // An id of 0 needs no test of its own: no stored entry has it, so the delete finds nothing and
    // gives -1.
    return isThere ? dbgBreakDeleteLine(eng.engine, id, line) : -1;
}

void dbgClearLineBreaks() { dbgBreakClearLines(eng.engine); }

// Releases the line table only; procedure breakpoints stay. The null pointer and zero capacity let
// the next dbgSetLineBreak allocate afresh.
void dbgFreeLineBreaks() {
    std::free(eng.engine.lineBreaks);
    eng.engine.lineBreaks = nullptr;
    eng.engine.lineBreakCount = eng.engine.lineBreakCapacity = 0;
}

int32_t dbgLineBreakCount() { return eng.engine.lineBreakCount; }

// Each output may be null when not wanted, and none is written when i is outside the table.
int32_t dbgGetLineBreak(int32_t i, char* name, size_t size, int32_t* line, int32_t* period, int32_t* hits) {
    const DbgLineBreak* b = dbgBreakLineAt(eng.engine, i);
    if (!b) return -1;
    char registered[SRCFILE_NAME_BUF] = "";
    if (eng.files) srcFileNameById(eng.files, b->fileId, registered, sizeof registered);
    copyOut(name, size, registered);
    if (line) *line = b->line;
    if (period) *period = b->period;
    if (hits) *hits = b->hits;
    return i;
}

int32_t dbgSetProcBreak(const char* name, int32_t period, Workspace* ws) {
    // An unresolved name yields symbol -1, which dbgBreakSetProc refuses before it touches the
    // name.
    return dbgBreakSetProc(eng.engine, name, dbgProcSymbol(ws, name), period);
}

int32_t dbgDeleteProcBreak(const char* name) { return dbgBreakDeleteProc(eng.engine, name); }
void dbgClearProcBreaks() { dbgBreakClearProcs(eng.engine); }
int32_t dbgProcBreakCount() { return eng.engine.procBreakCount; }

int32_t dbgGetProcBreak(int32_t i, char* name, size_t size, int32_t* period, int32_t* hits) {
    const DbgProcBreak* b = dbgBreakProcAt(eng.engine, i);
    if (!b) return -1;
    copyOut(name, size, b->name);
    if (period) *period = b->period;
    if (hits) *hits = b->hits;
    return i;
}

int32_t dbgCurrentLine(const ExecState* exec) { return int32_t(exec->line); }

// With a null buf the result lies in the shared buffer and lasts until the next such call.
char* dbgCurrentFileName(char* buf, size_t size, const ExecState* exec) {
    if (!buf) {
        buf = eng.fileName;
        size = sizeof eng.fileName;
    }
    char name[SRCFILE_NAME_BUF] = "";
    if (eng.files) srcFileNameById(eng.files, int32_t(exec->fileId), name, sizeof name);
    copyOut(buf, size, name);
    return buf;
}

char* dbgCurrentProcName(char* buf, size_t size, Workspace* ws, const ExecState* exec) {
    if (!buf) {
        buf = eng.procName;
        size = sizeof eng.procName;
    }
    char name[SYM_NAME_BUF] = "<mps>";
    // frames[0] is the base frame, so a current frame above it means a call is in progress.
    if (exec->frame > &exec->frames[0]) {
        // Clears the main-level text, so it cannot show inside a procedure if the lookup writes no
        // name.
        name[0] = '\0';
        symNameByOffset(ws, exec->frame->symbol, name);
    }
    copyOut(buf, size, name);
    return buf;
}

// Counts every line position reached, stopped at or not; it stays readable after the run ends,
// until the next start.
int32_t dbgExecutedLines() { return eng.engine.executed; }
