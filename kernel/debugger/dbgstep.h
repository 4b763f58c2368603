// The debuggers' stepping engine: a debugged run carried through the one-word executor's word
// loop to the stop a command asks for (into, over, out, to a line, a procedure, a count or the
// next breakpoint), counting lines and breakpoint hits on the way. Both debuggers step through
// it. Not the run's set-up and release, nor either debugger's commands, names or messages.
#pragma once

#include <cstdint>

#include "core/debugexec.h"
#include "debugger/dbgbreaks.h"

struct CallFrame;
struct SourceFileTable;

// Results of every stepping command.
constexpr int32_t DBG_STOPPED = 0;                       // the run stopped and can go on
constexpr int32_t DBG_ENDED = VM_DBG_ENDED;              // the program ended
constexpr int32_t DBG_FAILED = VM_DBG_FAILED;            // it stopped on an error, already reported
constexpr int32_t DBG_INTERRUPTED = VM_DBG_INTERRUPTED;  // interrupted, or the run was ended

struct DbgStopPoint {
    int32_t line;
    int32_t fileId;
    const CallFrame* frame;
};

// One debugger's engine: its breakpoint tables, the lines reached since the run began and where
// the last command stopped. A zeroed record is an engine with empty tables.
struct DbgEngine : DbgBreakTables {
    int32_t executed;
    DbgStopPoint stop;
};

// What the word loop carries the run with: the one-word executor's arguments.
struct DbgRunWords {
    WorkspaceHandle* handle;
    ProgramBody* body;
    ExecState* exec;
    CompiledProgram* compiled;
    ValueCell* stack;
    FreedBlockSet** freed;
    int32_t* top;
    const uint32_t** pc;
};

enum class DbgMode {
    Into,       // the n-th line other than the one stopped at
    Over,       // the same, not counting lines in deeper calls
    Out,        // the first line in a shallower call than the command began in
    ToLine,     // the n-th pass of a line (0 any) of the file the command began in
    ToFileLine, // the n-th pass of a line (0 any) of the file registered under path
    ToProc,     // the line after the n-th call of symbol
    ToCount,    // the line that brings the counter to n; one at or below it runs nothing
    ToBreak,    // the next breakpoint only
};

// What one command is after.
struct DbgTarget {
    DbgMode mode;
    bool countedOnly;       // breakpoints are counted but never stop the command
    int32_t n;              // lines or calls to count; at least 1 but for ToCount
    int32_t line;           // ToLine, ToFileLine
    const char* path;       // ToFileLine
    SourceFileTable* files; // ToFileLine: where the registered names are
    int64_t symbol;         // ToProc
};

DbgTarget dbgTarget(DbgMode mode, int32_t n = 1, bool countedOnly = false);

// A run's start: the counter 0, the last stop at no line of frame.
void dbgEngineRestart(DbgEngine& e, const CallFrame* frame);

// Carries the run to the target's stop: DBG_STOPPED with the stop recorded, else the run's end
// (DBG_ENDED, DBG_FAILED, DBG_INTERRUPTED). Line breakpoints stop at the line they hit,
// procedure breakpoints at the first line after the call.
int32_t dbgStepTo(DbgEngine& e, const DbgRunWords& run, const DbgTarget& t);
