// The console front end's one process-wide record: the workspace "main", the held program, the
// batch log, the interrupt flag and the pending input. Not the hooks or commands that use it.
#pragma once

#include <atomic>
#include <cstdint>

struct WorkspaceHandle;
struct ProgramHandle;

constexpr int32_t CONSOLE_PATH_LEN = 1024;     // program folder, batch-log name and folder: 1023 characters
constexpr int32_t CONSOLE_PENDING_LEN = 2048;  // pending input: at most 2047 characters
constexpr int32_t CONSOLE_JOB_HEADER_LEN = 2 * CONSOLE_PATH_LEN + 128; // job name, folder and time

struct ConsoleState {
    WorkspaceHandle* workspace;
    ProgramHandle* held;                        // at most one program is held
    char programFolder[CONSOLE_PATH_LEN];
    char batchLogName[CONSOLE_PATH_LEN];
    char batchLogFolder[CONSOLE_PATH_LEN];
    char logWarned[CONSOLE_PATH_LEN];           // the log name whose failure was last reported
    std::atomic<int32_t> interrupt;             // written by the SIGINT handler only through this atomic
    char pending[CONSOLE_PENDING_LEN];
    int32_t pendingCount;
    std::atomic<int32_t> outputFailed;          // errno of the first failed write to standard output (thread tasks write too)
    char jobHeader[CONSOLE_JOB_HEADER_LEN];     // batch job info not yet in the log: written before its first error
    bool profiled;                              // profcollect: every run writes a collector file
};

static_assert(std::atomic<int32_t>::is_always_lock_free, "the SIGINT handler stores only lock-free atomics");

extern ConsoleState consoleState;

// Frees the held program (when one is held) and holds ph instead.
void consoleHold(ProgramHandle* ph);
// Holds an empty program of the workspace.
void consoleHoldEmpty();

// Ends the process after an exit request or a quit: the held program, the workspace, the engine.
[[noreturn]] void consoleExit(int32_t status);
