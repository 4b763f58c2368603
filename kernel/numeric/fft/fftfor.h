// The FFT engine's loops over independent items: on the task pool when a transform is long enough,
// else in one plain loop. Every item computes the same operations either way, so the results are
// the same bits. Not the stages (fftstages.cpp) nor the engine's order of them (fftengine.cpp).
#pragma once

#include <atomic>
#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "base/stoppoll.h"
#include "numeric/fft/fft.h"

// The stop of a loop on the pool (a stage, a copy): the first task whose poll (baseStopPoll, once
// per block of work or per STOP_POLL_STEPS elements of short items) sees a stop request raises it,
// and every task then leaves its work; the data are left part way.
struct FftStop {
    std::atomic<bool> raised{false};
    bool operator()() {
        if (raised.load(std::memory_order_relaxed)) return true;
        if (!baseStopPoll()) return false;
        raised.store(true, std::memory_order_relaxed);
        return true;
    }
    // The same through a task's own count of elements done.
    bool operator()(StopPollSteps& steps, uint64_t elements) {
        if (raised.load(std::memory_order_relaxed)) return true;
        if (!steps(int64_t(elements))) return false;
        raised.store(true, std::memory_order_relaxed);
        return true;
    }
    int32_t status() const { return raised.load() ? FFT_STOPPED : 0; }
};

// Items of one task at least: a task of fewer costs more to schedule than it saves.
constexpr uint64_t FFT_TASK_MIN_ITEMS = 1024;

// Doubles of one piece of a long copy on the pool.
constexpr uint64_t FFT_COPY_PIECE = uint64_t(1) << 15;

// Whether a transform of `elements` complex numbers (all its sequences) runs on the task pool: long
// enough, and the pool has more than one thread.
inline bool fftParallel(uint64_t elements) {
    return elements >= fftParallelThreshold() && tbb::this_task_arena::max_concurrency() > 1;
}

// body(begin, end) over [0, n): split on the pool when parallel, tasks of at least minItems items.
template <class Body>
void fftFor(bool parallel, uint64_t n, uint64_t minItems, const Body& body) {
    if (!parallel || n < 2 * minItems) {
        if (n) body(uint64_t(0), n);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, n, minItems),
                      [&](const tbb::blocked_range<uint64_t>& r) { body(r.begin(), r.end()); });
}
