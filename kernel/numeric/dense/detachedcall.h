// One long call of the math kit that cannot be split into steps (the Hessenberg QR iteration, QZ, an
// SVD driver, dstemr...), run on a thread of its own while the calling thread polls the stop request
// (panelPollNow) every DETACHED_POLL. At a stop the caller returns LU_STOPPED at once and the call
// finishes on its thread into memory that only the call holds, then frees it (its cores stay busy
// until then); the process waits at its exit for calls still running unless its host chose not to
// (detachedEndWithoutWaiting). The results are those of
// the call made directly, bit for bit: the call runs the same code at the caller's thread count
// (and the caller's dimension limit of the math kit's layer).
//
// Memory: the call holds its own blocks. A block the caller allocated with malloc for the call alone
// is adopted (no copy). Any other block the call reads or writes is copied for it (in bytes, as
// much again as the block) and copied back when the call ends without a stop; work arrays are the
// call's own. A copy that cannot be made refuses the call with LU_NO_MEMORY before it starts.
//
// A stepped job (one that polls panelPollNow between its steps) runs the same way by runSteps: at a
// stop the caller leaves at once and marks the job abandoned; the job's next poll sees the mark
// (whatever the stop flags say by then) and ends it, so at most one step runs on after the stop.
// A DetachedCall made on the thread of a detached call runs its call directly: the outer job
// already holds its blocks and its caller does not wait for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

constexpr std::chrono::milliseconds DETACHED_POLL{10};
// Work (in multiply-adds, n^3 for a square problem of order n) from which a call is worth its
// thread and its copies: order 400, where the long drivers take about 0.1 s.
constexpr double DETACHED_MIN_WORK = 400.0 * 400.0 * 400.0;

// Whether a call of m x n x k work runs detached.
bool detachedPays(int64_t m, int64_t n, int64_t k);
// Tests lower the work from which calls run detached, to see them at small orders; 0 restores
// DETACHED_MIN_WORK. Returns the previous setting (0 for the default).
double detachedInstallMinWork(double work);

class DetachedCall {
public:
    // detach false: run calls directly on the calling thread, adopt and copy hand back the caller's own blocks.
    explicit DetachedCall(bool detach);
    ~DetachedCall();
    DetachedCall(const DetachedCall&) = delete;
    DetachedCall& operator=(const DetachedCall&) = delete;

    // The malloc'd block *p becomes the call's for its duration. After a stop the call frees it when
    // it ends and *p is set to null here; otherwise *p is the caller's again when run returns.
    template <class T>
    void adopt(T** p) {
        adoptBlock(reinterpret_cast<void**>(p));
    }
    // The vector *v becomes the call's for its duration, its elements where they are (no copy): after
    // a stop *v is left empty, else it is the caller's again when run returns.
    template <class T>
    void adopt(std::vector<T>* v) {
        if (!job_ || refused_) return;
        std::shared_ptr<std::vector<T>> own;
        try {
            own = std::make_shared<std::vector<T>>();
        } catch (const std::bad_alloc&) {
            refused_ = true;
            return;
        }
        own->swap(*v);
        try {
            keepVector([own, v] { v->swap(*own); });
        } catch (const std::bad_alloc&) { // no room for the hand-back: the vector stays the caller's
            v->swap(*own);
            refused_ = true;
        }
    }
    // The call's copy of p[0..count) (null p: null); copied back into p when the call ends without a
    // stop unless back is false. Null when the copy cannot be made: run then gives LU_NO_MEMORY.
    template <class T>
    T* copy(T* p, size_t count, bool back = true) {
        return static_cast<T*>(copyBlock(p, sizeof(T) * count, back));
    }

    // Runs call (which reaches only the blocks above and values it captured) and waits for it. 0
    // when it ended (the blocks are the caller's again), LU_STOPPED at a stop request, LU_NO_MEMORY
    // when a copy or the thread could not be had (call not made). One run per object.
    int32_t run(std::function<void()> call);
    // The same for a stepped job: its status when it ended, LU_STOPPED at a stop request (the job
    // abandoned, its blocks its own), LU_NO_MEMORY as run.
    int32_t runSteps(std::function<int32_t()> job);

private:
    struct Job;
    void adoptBlock(void** p);
    void* copyBlock(void* p, size_t bytes, bool back);
    // Keeps handBack (which holds a vector for the call) to give the vector back when the call ends
    // without a stop; calls it at once when it cannot be kept (the call is then refused).
    void keepVector(const std::function<void()>& handBack);
    std::shared_ptr<Job> job_;
    bool refused_ = false;
};

// On the thread of a detached call: whether its caller has left it at a stop (its polls then stop
// it). False on any other thread.
bool detachedCallAbandoned();
// Whether the calling thread is that of a detached call.
bool detachedOnCallThread();

// The calls still running (after a stop), and the calls started since the process began. Tests
// wait for the running ones with detachedWaitIdle.
int32_t detachedCallsRunning();
uint64_t detachedCallsStarted();
void detachedWaitIdle();
// Copies beyond bytes in all are refused (tests: the refusal of a copy that cannot be made); 0
// removes the limit. Returns the previous limit.
size_t detachedInstallCopyLimit(size_t bytes);
// At the process's exit, with calls still running, it ends at once with status (their results are
// of no use any more) instead of waiting for them; the output is flushed first. For a host that
// ends the process itself (the console); others wait.
void detachedEndWithoutWaiting(int32_t status);
// Tests run hook on the thread of each detached call before the call (null: none); returns the previous one.
using DetachedStartHook = void (*)();
DetachedStartHook detachedInstallStartHook(DetachedStartHook hook);
