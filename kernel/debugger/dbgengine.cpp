// The stepping loops over the one-word executor, the breakpoint tables and the run's set-up.
#include "debugger/dbgengine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/srcpaths.h"
#include "core/codewords.h"
#include "core/debugexec.h"
#include "core/dispatch.h"
#include "core/execcore.h"
#include "core/opcodes.h"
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

constexpr int32_t TABLE_STEP = 10; // entries added when a table is full

struct LineBreak {
    int32_t fileId;
    int32_t line;   // 0: every line of the file
    int32_t period;
    int32_t hits;
};

struct ProcBreak {
    char* name;     // owned
    int64_t symbol; // value offset of the procedure
    int32_t period;
    int32_t hits;
};

struct StopPoint {
    int32_t line;
    int32_t fileId;
    const CallFrame* frame;
};

struct EngineState {
    int32_t started;
    int32_t executed;
    StopPoint stop;
    SourceFileTable* files;
    LineBreak* lines;
    int32_t lineCount, lineCapacity;
    ProcBreak* procs;
    int32_t procCount, procCapacity;
    char fileName[DBG_NAME_BUF];
    char procName[DBG_PROC_BUF];
};

EngineState eng{};

enum class Mode { StepInto, StepOver, StepOut, ToLine, ToFileLine, ToProc, ToCount, ToBreak };

// What one stepping loop is after.
struct Target {
    Mode mode;
    bool countedOnly;       // breakpoints are counted but never stop the loop
    int32_t n;              // lines or calls to count
    int32_t line;           // ToLine, ToFileLine: 0 any line
    uint32_t fileId;        // ToLine
    const char* path;       // ToFileLine
    int64_t symbol;         // ToProc
    const CallFrame* frame; // StepOut
};

bool isLineMarker(uint32_t c) { return c >= OPC_T_SRCLINE && c <= OPC_T_LINE; }

bool sameAsStop(const ExecState* st) {
    return int32_t(st->line) == eng.stop.line && int32_t(st->fileId) == eng.stop.fileId;
}

bool fileNameIs(const ExecState* st, const char* path) {
    char name[SRCFILE_NAME_BUF];
    if (!eng.files || srcFileNameById(eng.files, int32_t(st->fileId), name, sizeof name) != 0) return false;
    return strcasecmp(name, path) == 0;
}

class Loop {
public:
    Loop(DbgRun& run, const Target& t) : run_(run), t_(t), pc_(run.pc), top_(run.top) {}

    int32_t go() {
        for (;;) {
            uint32_t code = *pc_++;
            if (code == OPC_GOTO) {
                pc_ = codeJumpTarget(pc_);
                continue;
            }
            if (int32_t r = execute(code)) return r;
            if (code == OPC_T_FILE || code == OPC_T_LINE) {
                while (isLineMarker(*pc_)) {
                    code = *pc_++;
                    if (int32_t r = execute(code)) return r;
                }
                if (atLine()) return stopHere();
            } else if (code == OPC_CALLPROC) {
                if (atCall()) return stopHere();
            }
        }
    }

private:
    // One word; 0 to go on, else the loop's result with the run written back.
    int32_t execute(uint32_t code) {
        ExecState* st = run_.exec;
        const int32_t r = vmExecuteOne(code, run_.handle, run_.body, st, run_.compiled, run_.stack, &run_.freed,
                                       &top_, &pc_);
        if (r != VM_ONE_CONTINUE) {
            // Any result but continue ends the run; the executor has reported what went wrong.
            writeBack();
            return st->programEnded ? DBG_ENDED : DBG_FAILED;
        }
        if (engInterruptPending(st)) {
            writeBack();
            printBreakMessage(st);
            return DBG_INTERRUPTED;
        }
        return 0;
    }

    // The checks of a line reached; true when the loop stops here.
    bool atLine() {
        ExecState* st = run_.exec;
        ++eng.executed;
        for (int32_t i = 0; i < eng.lineCount; ++i) {
            LineBreak& b = eng.lines[i];
            if (b.fileId != int32_t(st->fileId) || (b.line != 0 && b.line != int32_t(st->line))) continue;
            if (++b.hits < b.period) continue;
            b.hits = 0;
            if (!t_.countedOnly) return true; // the entries after it are not counted at this line
        }
        if (procHit_ && !t_.countedOnly) return true;
        switch (t_.mode) {
        case Mode::StepInto:
            return !sameAsStop(st) && ++counted_ >= t_.n;
        case Mode::StepOver:
            if (st->frame > eng.stop.frame || sameAsStop(st)) return false;
            return ++counted_ >= t_.n;
        case Mode::StepOut:
            return st->frame < t_.frame;
        case Mode::ToLine:
            if (st->fileId != t_.fileId || (t_.line != 0 && int32_t(st->line) != t_.line)) return false;
            return ++counted_ >= t_.n;
        case Mode::ToFileLine:
            if ((t_.line != 0 && int32_t(st->line) != t_.line) || !fileNameIs(st, t_.path)) return false;
            return ++counted_ >= t_.n;
        case Mode::ToProc:
            return targetHit_;
        case Mode::ToCount:
            return eng.executed == t_.n;
        case Mode::ToBreak:
            return false;
        }
        return false;
    }

    // The checks of a call just entered; never stops by itself (the stop comes at the next line).
    bool atCall() {
        const int64_t called = run_.exec->frame->symbol;
        for (int32_t i = 0; i < eng.procCount; ++i) {
            ProcBreak& b = eng.procs[i];
            if (b.symbol != called || ++b.hits < b.period) continue;
            b.hits = 0;
            procHit_ = true;
        }
        if (t_.mode == Mode::ToProc && called == t_.symbol && ++counted_ >= t_.n) targetHit_ = true;
        return false;
    }

    int32_t stopHere() {
        const ExecState* st = run_.exec;
        eng.stop = {int32_t(st->line), int32_t(st->fileId), st->frame};
        writeBack();
        return DBG_STOPPED;
    }

    void writeBack() {
        run_.pc = pc_;
        run_.top = top_;
    }

    DbgRun& run_;
    const Target t_;
    const uint32_t* pc_;
    int32_t top_;
    int32_t counted_ = 0;
    bool procHit_ = false;
    bool targetHit_ = false;
};

int32_t runLoop(DbgRun& run, const Target& t) { return Loop(run, t).go(); }

Target target(Mode m, bool countedOnly = false) {
    Target t{};
    t.mode = m;
    t.countedOnly = countedOnly;
    t.n = 1;
    return t;
}

// A command: the run started when none is, the loop, the run ended after a nonzero result.
int32_t command(DbgRun& run, const Target& t) {
    if (!eng.started) {
        if (int32_t r = dbgStartRun(run)) return r;
    }
    if (t.mode == Mode::ToCount && eng.executed >= t.n) return DBG_STOPPED;
    Target u = t;
    if (u.mode == Mode::StepOut) u.frame = run.exec->frame;
    if (u.mode == Mode::ToLine) u.fileId = run.exec->fileId;
    const int32_t r = runLoop(run, u);
    if (r != DBG_STOPPED) dbgEndRun(run);
    return r;
}

int32_t atLeastOne(int32_t n) { return n < 1 ? 1 : n; }

// A file name along src_path into found (SRCPATH_BUF bytes); false when it is not there.
bool findFile(Workspace* ws, const char* name, char* found) {
    if (!name || std::strlen(name) >= SRCPATH_BUF) return false;
    std::strcpy(found, name);
    return findFileOnPath(ws ? ws->srcPath : nullptr, found) != 0;
}

// The value offset of a procedure, function or keyword named name, or -1.
int64_t procSymbol(Workspace* ws, const char* name) {
    if (!ws || !name || !name[0]) return -1;
    const int64_t at = symLookup(ws, name, 0);
    const SymbolValue* v = at < 0 ? nullptr : symValueByOffset(ws, at);
    if (!v || (v->kind != VT_PROC && v->kind != VT_FUN && v->kind != VT_KEYWORD)) return -1;
    return at;
}

int32_t goTo(DbgRun& run, const char* file, int32_t line, int32_t count, bool countedOnly) {
    if (line < 0) return DBG_STOPPED;
    char found[SRCPATH_BUF];
    Target t = target(Mode::ToLine, countedOnly);
    if (file && file[0]) {
        if (!findFile(run.ws, file, found)) return DBG_STOPPED;
        t.mode = Mode::ToFileLine;
        t.path = found;
    }
    t.line = line;
    t.n = atLeastOne(count);
    return command(run, t);
}

int32_t goToProc(DbgRun& run, const char* name, int32_t count, bool countedOnly) {
    const int64_t symbol = procSymbol(run.ws, name);
    if (symbol < 0) return DBG_STOPPED;
    Target t = target(Mode::ToProc, countedOnly);
    t.symbol = symbol;
    t.n = atLeastOne(count);
    return command(run, t);
}

int32_t goToCount(DbgRun& run, int32_t count, bool countedOnly) {
    Target t = target(Mode::ToCount, countedOnly);
    t.n = count;
    return command(run, t);
}

// Grows a table by TABLE_STEP entries; false (table unchanged) when memory runs out.
template <typename T>
bool grow(T*& table, int32_t count, int32_t& capacity) {
    if (count < capacity) return true;
    auto* bigger = static_cast<T*>(std::realloc(table, sizeof(T) * size_t(capacity + TABLE_STEP)));
    if (!bigger) return false;
    table = bigger;
    capacity += TABLE_STEP;
    return true;
}

// The found path of file (the current file when null or empty), or false.
bool breakFile(const char* file, Workspace* ws, const ExecState* exec, char* found) {
    char current[SRCFILE_NAME_BUF] = "";
    if (!file || !file[0]) {
        if (ws && ws->sourceFiles && exec) srcFileNameById(ws->sourceFiles, int32_t(exec->fileId), current, sizeof current);
        file = current;
    }
    return findFile(ws, file, found);
}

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
    if (run.prepare) run.prepare(st);
    eng.executed = 0;
    eng.stop = {0, 0, st->frame};
    return 0;
}

int32_t dbgRunContextRelease(DbgRun& run) {
    if (run.top > 0) StackWhack(run.ws, run.stack, &run.freed, run.top);
    return 0;
}

int32_t dbgStartRun(DbgRun& run) {
    if (eng.started) {
        dbgRunContextRelease(run);
        vmReleaseRunBlocks(run.exec);
    }
    eng.started = 1;
    engClearInterruptList();
    dbgRunContextInit(run);
    run.top = 0;
    run.pc = run.compiled->code;
    const int32_t r = runLoop(run, target(Mode::StepInto));
    if (r != DBG_STOPPED) dbgEndRun(run);
    return r;
}

int32_t dbgEndRun(DbgRun& run) {
    if (eng.started) {
        run.top = dbgRunContextRelease(run);
        eng.started = 0;
    }
    return DBG_INTERRUPTED;
}

bool dbgRunStarted() { return eng.started != 0; }

int32_t dbgCmdStep(DbgRun& run, int32_t n) {
    Target t = target(Mode::StepInto);
    t.n = atLeastOne(n);
    return command(run, t);
}

int32_t dbgCmdNext(DbgRun& run, int32_t n) {
    Target t = target(Mode::StepOver);
    t.n = atLeastOne(n);
    return command(run, t);
}

int32_t dbgCmdOut(DbgRun& run) { return command(run, target(Mode::StepOut)); }
int32_t dbgCmdGo(DbgRun& run) { return command(run, target(Mode::ToBreak)); }

int32_t dbgCmdGoTo(DbgRun& run, const char* file, int32_t line, int32_t count) {
    return goTo(run, file, line, count, false);
}
int32_t dbgCmdJumpTo(DbgRun& run, const char* file, int32_t line, int32_t count) {
    return goTo(run, file, line, count, true);
}
int32_t dbgCmdGoToProc(DbgRun& run, const char* name, int32_t count) { return goToProc(run, name, count, false); }
int32_t dbgCmdJumpToProc(DbgRun& run, const char* name, int32_t count) { return goToProc(run, name, count, true); }
int32_t dbgCmdGoToCount(DbgRun& run, int32_t count) { return goToCount(run, count, false); }
int32_t dbgCmdJumpToCount(DbgRun& run, int32_t count) { return goToCount(run, count, true); }

int32_t dbgSetLineBreak(const char* file, int32_t line, int32_t period, Workspace* ws, ExecState* exec) {
    if (line < 0) return -1;
    char found[SRCPATH_BUF];
    if (!breakFile(file, ws, exec, found)) return -1;
    const int32_t id = ws->sourceFiles ? srcFileIdByName(ws->sourceFiles, found) : 0;
    if (period < 1) period = 1;
    for (int32_t i = 0; i < eng.lineCount; ++i) {
        LineBreak& b = eng.lines[i];
        if (b.fileId == id && b.line == line) {
            b.period = period;
            b.hits = 0;
            return i;
        }
    }
    if (id == 0) {
        std::printf("\nFile not used by current program\n\n");
        return -1;
    }
    if (!grow(eng.lines, eng.lineCount, eng.lineCapacity)) return -1;
    eng.lines[eng.lineCount++] = {id, line, period, 0};
    return eng.lineCount;
}

int32_t dbgDeleteLineBreak(const char* file, int32_t line, Workspace* ws, ExecState* exec) {
    if (line < 0) return -1;
    char found[SRCPATH_BUF];
    if (!breakFile(file, ws, exec, found)) return -1;
    const int32_t id = ws->sourceFiles ? srcFileIdByName(ws->sourceFiles, found) : 0;
    for (int32_t i = 0; i < eng.lineCount; ++i) {
        if (eng.lines[i].fileId != id || eng.lines[i].line != line) continue;
        std::memmove(&eng.lines[i], &eng.lines[i + 1], sizeof(LineBreak) * size_t(eng.lineCount - i - 1));
        --eng.lineCount;
        return 0;
    }
    return -1;
}

void dbgClearLineBreaks() { eng.lineCount = 0; }

void dbgFreeLineBreaks() {
    std::free(eng.lines);
    eng.lines = nullptr;
    eng.lineCount = eng.lineCapacity = 0;
}

int32_t dbgLineBreakCount() { return eng.lineCount; }

int32_t dbgGetLineBreak(int32_t i, char* name, size_t size, int32_t* line, int32_t* period, int32_t* hits) {
    if (i < 1 || i > eng.lineCount) return -1;
    const LineBreak& b = eng.lines[i - 1];
    char registered[SRCFILE_NAME_BUF] = "";
    if (eng.files) srcFileNameById(eng.files, b.fileId, registered, sizeof registered);
    copyOut(name, size, registered);
    if (line) *line = b.line;
    if (period) *period = b.period;
    if (hits) *hits = b.hits;
    return i;
}

int32_t dbgSetProcBreak(const char* name, int32_t period, Workspace* ws) {
    const int64_t symbol = procSymbol(ws, name);
    if (symbol < 0) return -1;
    if (period < 1) period = 1;
    for (int32_t i = 0; i < eng.procCount; ++i) {
        ProcBreak& b = eng.procs[i];
        if (strcasecmp(b.name, name) == 0) {
            b.symbol = symbol;
            b.period = period;
            b.hits = 0;
            return i;
        }
    }
    char* copy = strdup(name);
    if (!copy) return -1;
    if (!grow(eng.procs, eng.procCount, eng.procCapacity)) {
        std::free(copy);
        return -1;
    }
    eng.procs[eng.procCount++] = {copy, symbol, period, 0};
    return eng.procCount;
}

int32_t dbgDeleteProcBreak(const char* name) {
    if (!name || !name[0]) return -1;
    for (int32_t i = 0; i < eng.procCount; ++i) {
        if (strcasecmp(eng.procs[i].name, name) != 0) continue;
        std::free(eng.procs[i].name);
        std::memmove(&eng.procs[i], &eng.procs[i + 1], sizeof(ProcBreak) * size_t(eng.procCount - i - 1));
        --eng.procCount;
        return 0;
    }
    return -1;
}

void dbgClearProcBreaks() {
    for (int32_t i = 0; i < eng.procCount; ++i) std::free(eng.procs[i].name);
    eng.procCount = 0;
}

int32_t dbgProcBreakCount() { return eng.procCount; }

int32_t dbgGetProcBreak(int32_t i, char* name, size_t size, int32_t* period, int32_t* hits) {
    if (i < 1 || i > eng.procCount) return -1;
    const ProcBreak& b = eng.procs[i - 1];
    copyOut(name, size, b.name);
    if (period) *period = b.period;
    if (hits) *hits = b.hits;
    return i;
}

int32_t dbgCurrentLine(const ExecState* exec) { return int32_t(exec->line); }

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
    if (exec->frame > &exec->frames[0]) {
        name[0] = '\0';
        symNameByOffset(ws, exec->frame->symbol, name);
    }
    copyOut(buf, size, name);
    return buf;
}

int32_t dbgExecutedLines() { return eng.executed; }
