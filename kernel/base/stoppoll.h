// The stop poll of long loops in libraries below the run state: the pending flag, then the full
// test that the run state registers at start. Not the executors' own polls.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/globallocks.h"

// Steps of a long loop between polls: well under a millisecond.
constexpr int64_t STOP_POLL_STEPS = 1 << 16;

// Whether every run or this thread is asked to stop. The run state registers its test at start;
// tests put one in front of it (to raise a stop at a chosen poll) and get the previous one back.
using StopRequestTest = bool (*)();
extern std::atomic<StopRequestTest> stopRequestTest;
StopRequestTest baseSetStopRequestTest(StopRequestTest test);

// One relaxed load of the pending flag; only a raised flag pays for the registered test.
inline bool baseStopPoll() {
    if (interruptPending.load(std::memory_order_relaxed) == 0) return false;
    const StopRequestTest test = stopRequestTest.load(std::memory_order_relaxed);
    return test && test();
}

// The steps of a long loop counted, and a poll (baseStopPoll) once STOP_POLL_STEPS of them have
// passed since the last; a step of more work weighs more. The first step polls.
class StopPollSteps {
public:
    bool operator()(int64_t weight = 1) {
        steps_ += weight;
        if (steps_ < STOP_POLL_STEPS) return false;
        steps_ = 0;
        return baseStopPoll();
    }

private:
    int64_t steps_ = STOP_POLL_STEPS;
};

// A wait in a system call that only a signal breaks (the open of a pipe that no program has open
// at its other end). While it lasts, a stop request (baseWakeStopWaiters) sends the waiting thread
// a signal whose handler does nothing, so that the call fails with EINTR and the waiter polls the
// stop; in a process of more than one thread, as long as the stop is pending and a waiter is
// left, the signal is sent again every few milliseconds (a waiter that had polled just before the
// request but not yet entered the call).
// A full table of waiters leaves a wait as it was.
class StopWakeableWait {
public:
    StopWakeableWait();
    ~StopWakeableWait();
    StopWakeableWait(const StopWakeableWait&) = delete;
    StopWakeableWait& operator=(const StopWakeableWait&) = delete;

private:
    int slot_ = -1;
};

// Breaks every StopWakeableWait of the process; async-signal-safe. Called by every stop request
// after its flags are set.
void baseWakeStopWaiters();
