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
