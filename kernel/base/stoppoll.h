// The stop poll of long loops in libraries below the run state: the pending flag, then the full
// test that the run state registers at start. Not the executors' own polls.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/globallocks.h"

// Steps of a long loop between polls: well under a millisecond.
constexpr int64_t STOP_POLL_STEPS = 1 << 16;

// Whether every run or this thread is asked to stop.
using StopRequestTest = bool (*)();
extern std::atomic<StopRequestTest> stopRequestTest;
void baseSetStopRequestTest(StopRequestTest test);

// One relaxed load of the pending flag; only a raised flag pays for the registered test.
inline bool baseStopPoll() {
    if (interruptPending.load(std::memory_order_relaxed) == 0) return false;
    const StopRequestTest test = stopRequestTest.load(std::memory_order_relaxed);
    return test && test();
}
