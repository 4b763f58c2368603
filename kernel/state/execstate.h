// The state of one run on one thread; thread tasks and the debugger run on full copies of it.
// Not the run starter that fills it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "state/callframe.h"
#include "state/linalgstate.h"

struct Workspace;
struct WorkspaceHandle;

constexpr int32_t EXEC_NAME_LEN = 1024;
constexpr int32_t EXEC_OUTPUT_LINE_LEN = 260; // output-file line: up to 256 characters and CR LF

struct LoopLevel {
    double current;
    double limit;
    double step;
};

// Bits of ExecState::trapFlags.
constexpr int32_t TRAP_RETURN_CODES = 1 << 0; // trapped built-ins give error-code values
constexpr int32_t TRAP_EXTRA_CHECKS = 1 << 1; // extra checks and warnings; least squares counts missing values as 0

// Bits of ExecState::traceFlags.
constexpr uint32_t TRACE_PROCS = 1u << 0;      // procedure entries and exits
constexpr uint32_t TRACE_LINES = 1u << 1;      // source lines
constexpr uint32_t TRACE_TO_SCREEN = 1u << 3;
constexpr uint32_t TRACE_TO_PRINTER = 1u << 4;
constexpr uint32_t TRACE_TO_OUTFILE = 1u << 5;
constexpr uint32_t TRACE_TO_ERROR = 1u << 6;

// Bits of ExecState::outputUsed.
constexpr uint32_t USED_PRINTER = 1u << 0;     // the printer was written
constexpr uint32_t USED_OUTFILE = 1u << 1;     // the output file was written

struct ExecState {
    WorkspaceHandle* handle;
    Workspace* ws;

    // Location of the code being run.
    uint32_t line;
    uint32_t fileId;
    uint32_t srcLine;                // set by #srcline
    char srcFile[EXEC_NAME_LEN];     // set by #srcfile
    int32_t programEnded;
    int32_t* stopCode;               // the run's stop code (engInterruptPending reads it)
    int32_t errorCounter;            // at most three reports per counter
    int32_t errLineOverride;         // error-location override taken by vmRaiseError
    char errNameOverride[EXEC_NAME_LEN];

    // Calls.
    int32_t callDepth;
    // In a thread loop's pass: the call depth of the procedures it calls (0 elsewhere); their
    // stores into globals race with the other passes and are refused.
    int32_t loopPassCallDepth;
    // In a thread loop's pass whose step is not a whole number: two passes' counters may round to
    // one element, so the body's element writes into shared matrices are refused.
    int32_t loopPassFractional;
    // In a thread task: the call depth of the procedures it calls (its starter's depth + 1; 0
    // elsewhere). There a cell with both ownership marks is a view of the starter's variable.
    int32_t taskCallDepth;
    int32_t frameCount;
    CallFrame frames[VM_MAX_FRAMES];
    CallFrame* frame;                // current frame
    const void* procHeader;          // ProcHeader of the executing procedure, null in main
    CallFrame* savedFrame[VM_MAX_FRAMES];
    int32_t savedGosubDepth[VM_MAX_FRAMES];
    LoopLevel* savedLoopStack[VM_MAX_FRAMES];
    int32_t savedLoopLevel[VM_MAX_FRAMES];

    int32_t gosubDepth;
    int64_t gosubStack[VM_GOSUB_DEPTH];
    LoopLevel* loopStack;            // VM_LOOP_LEVELS entries, allocated on first use
    int32_t loopLevel;

    // Trap and trace.
    int32_t trapFlags;               // TRAP_ bits
    uint32_t traceFlags;             // TRACE_ bits
    int32_t traceIndent;

    // Output.
    int32_t outputWidth;
    int32_t outputFile;              // handle, 0 when none
    int32_t outputFileOn;
    char outputFileName[EXEC_NAME_LEN];
    int32_t pendingLineLength;
    uint32_t outputUsed;             // USED_ bits

    int32_t lastExecResult;
    int32_t lastFileError;           // errno of the last failed stream open
    LinalgState linalg;

    char outputLine[EXEC_OUTPUT_LINE_LEN]; // pending output-file line; pendingLineLength counts it

    ExecState* outerRun;             // the run on this thread that this nested run started in, or null
    FILE* profileFile;               // the profiled run's record stream; null in every other run
};

// Whether a procedure that a thread loop's pass called is running: it may not store into globals.
inline bool execInLoopPassCall(const ExecState* st) {
    return st->loopPassCallDepth > 0 && st->callDepth >= st->loopPassCallDepth;
}
// Whether a thread loop's pass is running (its body or a procedure it called).
inline bool execInLoopPass(const ExecState* st) { return st->loopPassCallDepth > 0; }
// Whether a procedure that a thread task called is running.
inline bool execInTaskCall(const ExecState* st) {
    return st->taskCallDepth > 0 && st->callDepth >= st->taskCallDepth;
}
