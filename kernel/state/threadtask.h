// The record of one thread task: what the starting run hands the worker that runs the task.
// Not the thread statements that fill it, nor the task pool.
#pragma once

#include <cstdint>

#include "state/threadslots.h"

struct WorkspaceHandle;
struct ProgramBody;
struct ExecState;
struct CompiledProgram;
struct ValueCell;
struct FreedBlockSet;
struct GraphLaneTask;

// What a profiled task's records cost it, for the thread that joins it (profrecords.h). Times in
// ns; start and end on the monotonic clock.
struct ProfTaskFigures {
    int64_t startNs;  // 0: the task never ran
    int64_t endNs;
    int64_t cpuNs;    // processor time it used
    int64_t queuedNs; // time it waited for a processor; -1 where the system does not tell
    int64_t costNs;   // its records' cost taken out of its times
    int64_t measuredNs; // of that, wall time measured as it passed: its writes, probes, and what
                        // the tasks it joined in turn cost it while it waited
    uint64_t thread;  // the thread that ran it
};

struct ThreadTaskRecord {
    // The hooks of the thread that started the task.
    OutputHook programOutput;
    OutputHook errorOutput;
    FormattedErrorHook formattedError;
    FlushHook flushOutput;
    InputStringHook inputString;
    InputCharHook inputChar;
    InputCharHook inputCharWait;
    InputCharHook inputCheck;
    CursorHook cursorPosition;

    WorkspaceHandle* handle;
    ProgramBody* program;
    ExecState* state;            // the task's own clone of the starting run's state
    CompiledProgram* compiled;   // always none for a task
    const uint32_t* codeStart;
    const uint32_t* taskCode;    // first word of the task's code
    ValueCell* stack;            // the task's copy; its base is the count of copied cells
    FreedBlockSet** freed;       // the starting run's set, shared by its tasks
    int32_t codeLength;
    int32_t top;                 // in: the count of copied cells; out: the task's final top
    int32_t status;              // written by vmThreadTaskMain
    int32_t altExecutor;         // the starting run's program selects the alternative build
    int32_t baseDepth;           // call depth at the start: deeper loop stacks are the task's own
    int32_t block;               // a thread block's task (counted in liveThreadBlocks until joined)
    const GraphLaneTask* graphParent; // the starting task's graph lane record (graphics/graphlane.h)
    ProfTaskFigures prof;        // a profiled task's figures for the join
};
