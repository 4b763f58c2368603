// The console debugger's face of the stepping engine: one process-wide debug run carried by its
// commands (step, next, out, go, go to or jump to a line, procedure or count), its line and
// procedure breakpoint tables and the position queries. Not the command reading or the listings
// (the console's), nor the stop rules (dbgstep.h) or the one-word executor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "debugger/dbgstep.h" // the results of every run operation; DBG_INTERRUPTED after dbgEndRun

struct Workspace;

constexpr size_t DBG_NAME_BUF = 1024;   // a file name the engine fills
constexpr size_t DBG_PROC_BUF = 33;     // a procedure name with its terminator

// One debug run; its owner keeps it between commands and passes it to every run operation.
struct DbgRun {
    WorkspaceHandle* handle;
    ProgramBody* body;
    CompiledProgram* compiled;
    Workspace* ws;
    ExecState* exec;          // the run's state; dbgRunContextInit fills it
    ValueCell* stack;         // cell 0 holds the release floor 0
    FreedBlockSet* freed;
    int32_t top;
    const uint32_t* pc;       // the next code word
    int32_t stopCode;
    // The owner's part of setting up a run's state (the process-wide output state); may be null.
    void (*prepare)(ExecState* exec);
};

// A fresh state for run: the base frame current, tolerances from the workspace, the stop code
// linked, the owner's prepare hook; the counter and the last stop point back to 0.
int32_t dbgRunContextInit(DbgRun& run);
// Releases the value stack down to its base; 0.
int32_t dbgRunContextRelease(DbgRun& run);

// Run control; the results above.
int32_t dbgStartRun(DbgRun& run);
int32_t dbgEndRun(DbgRun& run); // always DBG_INTERRUPTED
bool dbgRunStarted();
int32_t dbgCmdStep(DbgRun& run, int32_t n);
int32_t dbgCmdNext(DbgRun& run, int32_t n);
int32_t dbgCmdOut(DbgRun& run);
int32_t dbgCmdGo(DbgRun& run);
// file null or "" means the current file; a line below 0 or a file not on src_path runs nothing.
int32_t dbgCmdGoTo(DbgRun& run, const char* file, int32_t line, int32_t count);
int32_t dbgCmdJumpTo(DbgRun& run, const char* file, int32_t line, int32_t count);
// A name that is no procedure, function or keyword runs nothing.
int32_t dbgCmdGoToProc(DbgRun& run, const char* name, int32_t count);
int32_t dbgCmdJumpToProc(DbgRun& run, const char* name, int32_t count);
int32_t dbgCmdGoToCount(DbgRun& run, int32_t count);
int32_t dbgCmdJumpToCount(DbgRun& run, int32_t count);

// Line breakpoints (file null or "" means the current file): an index or count, or -1.
int32_t dbgSetLineBreak(const char* file, int32_t line, int32_t period, Workspace* ws, ExecState* exec);
int32_t dbgDeleteLineBreak(const char* file, int32_t line, Workspace* ws, ExecState* exec);
void dbgClearLineBreaks();
void dbgFreeLineBreaks(); // count and capacity 0
int32_t dbgLineBreakCount();
// i from 1: i, or -1 outside the table; name gets the file's registered name (size bytes).
int32_t dbgGetLineBreak(int32_t i, char* name, size_t size, int32_t* line, int32_t* period, int32_t* hits);

// Procedure breakpoints: an index or count, or -1.
int32_t dbgSetProcBreak(const char* name, int32_t period, Workspace* ws);
int32_t dbgDeleteProcBreak(const char* name);
void dbgClearProcBreaks();
int32_t dbgProcBreakCount();
int32_t dbgGetProcBreak(int32_t i, char* name, size_t size, int32_t* period, int32_t* hits);

// Queries. A null buffer means the engine's own (DBG_NAME_BUF and DBG_PROC_BUF bytes).
int32_t dbgCurrentLine(const ExecState* exec);
char* dbgCurrentFileName(char* buf, size_t size, const ExecState* exec);
// The called procedure's name inside a procedure, "<mps>" at the main level.
char* dbgCurrentProcName(char* buf, size_t size, Workspace* ws, const ExecState* exec);
int32_t dbgExecutedLines();
