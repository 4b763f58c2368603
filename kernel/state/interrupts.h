// Stop requests (all, workspace, program, thread list), run stop codes and the two polling
// tests. Not the executors' polling points, which call these, nor the embedding interface's
// stop calls, which set them.
#pragma once

#include <atomic>
#include <cstdint>

#include <pthread.h>

#include "base/globallocks.h"
#include "base/stoppoll.h"

struct WorkspaceBody;
struct ProgramBody;
struct ExecState;

// Stop codes of a run.
constexpr int32_t ENG_STOP_ERROR = 5;
constexpr int32_t ENG_STOP_END = 6;
constexpr int32_t ENG_STOP_STOP = 7;

// Results of engCheckInterrupt besides a stop code.
constexpr int32_t ENG_INTR_STOP_ALL = 1;
constexpr int32_t ENG_INTR_WORKSPACE = 2;
constexpr int32_t ENG_INTR_PROGRAM = 3;
constexpr int32_t ENG_INTR_THREAD = 4;

struct InterruptEntry {
    InterruptEntry* previous;
    InterruptEntry* next;
    pthread_t thread;
    int64_t entryTime; // seconds since 1970
};

extern std::atomic<int32_t> engStopAll;

int32_t engInterruptPending(const ExecState* state);
int32_t engInterruptFlag();
int32_t engStopAllRequested();
int32_t engCheckInterrupt(WorkspaceBody* wb, ProgramBody* pb, const ExecState* state, pthread_t thread);

void engSetStopCode(ExecState* state, int32_t code);
int32_t engGetStopCode(const ExecState* state);
void engClearStopCode(ExecState* state);

int64_t engInterruptListFind(pthread_t thread);
int32_t engClearThreadInterrupt(pthread_t thread);
int32_t engClearInterruptList();
int32_t engInterruptListRemove(pthread_t thread); // caller holds interruptMutex
// Enters the thread; its entry time when already listed, 0 when added, -1 without memory.
int64_t engInterruptListAdd(pthread_t thread);    // caller holds interruptMutex

// Sets the pending flag from every request still set; caller holds interruptMutex.
void engRecomputePending();
// Whether a workspace or program handle has its stop flag set; the handle registry installs it.
using AnyStopTest = bool (*)();
void engSetAnyStopTest(AnyStopTest test);

// Whether every run or this thread is asked to stop: the full test behind engStopPoll.
bool engStopRequested();

// The poll of a built-in's long loop, taken every ENG_STOP_POLL_STEPS steps or so: one relaxed
// load of the pending flag; only a raised flag pays for the full test (the registered one, so that
// tests can raise a stop at a chosen poll). A loop that stops gives
// ERR_USER_INTERRUPT, which the error exit turns into the executor's interrupt report.
inline bool engStopPoll() { return baseStopPoll(); }
constexpr int64_t ENG_STOP_POLL_STEPS = STOP_POLL_STEPS;
// engStopPoll at steps 0, ENG_STOP_POLL_STEPS, 2 x ENG_STOP_POLL_STEPS ... of a loop.
inline bool engStopPollAt(int64_t step) {
    return step % ENG_STOP_POLL_STEPS == 0 && engStopPoll();
}

// Clears both flags; ORVEX_Initialize calls it.
void engResetInterruptFlags();
