// Thread counts of the math kit: one count for the process and a local count per thread.
// Not a thread pool: OpenBLAS runs its own threads; this only tells it how many to use.
#include <atomic>
#include <mutex>

#include "linalgkit/lkopenblas.h"

namespace {
std::atomic<int32_t> lkProcessThreads{0};  // 0 until first asked: OpenBLAS's own default
thread_local int32_t lkLocalThreads = 0;    // 0: the thread follows the process count
std::mutex lkApplyMutex;
std::atomic<int32_t> lkAppliedThreads{0};   // the count OpenBLAS was last given
std::once_flag lkDefaultOnce;

int32_t lkProcessCount() {
    std::call_once(lkDefaultOnce, [] {
        int32_t def = openblas_get_num_threads();
        int32_t expected = 0;
        lkProcessThreads.compare_exchange_strong(expected, def > 0 ? def : 1);
        lkAppliedThreads.store(def > 0 ? def : 1);
    });
    return lkProcessThreads.load();
}

void lkSetOpenblas(int32_t n) {
    std::lock_guard<std::mutex> hold(lkApplyMutex);
    if (lkAppliedThreads.load() != n) {
        openblas_set_num_threads(n);
        lkAppliedThreads.store(n);
    }
}
} // namespace

// OpenBLAS holds one count for the whole process, so a thread with a local count sets it before
// each call; threads that run BLAS at the same time with different counts may see each other's,
// which changes only the speed of a call, never its result.
void lkApplyThreadCount() {
    int32_t want = lkLocalThreads > 0 ? lkLocalThreads : lkProcessCount();
    if (lkAppliedThreads.load(std::memory_order_relaxed) != want) lkSetOpenblas(want);
}

void MKL_Set_Num_Threads(int32_t n) {
    if (n < 1) return; // MKL ignores counts below 1
    lkProcessCount();
    lkProcessThreads.store(n);
    if (lkLocalThreads == 0) lkSetOpenblas(n);
}

int32_t MKL_Set_Num_Threads_Local(int32_t n) {
    int32_t previous = lkLocalThreads;
    lkLocalThreads = n > 0 ? n : 0;
    return previous;
}

int32_t MKL_Get_Max_Threads() { return lkLocalThreads > 0 ? lkLocalThreads : lkProcessCount(); }

void lkStopIdlePool() {
    static std::once_flag once;
    std::call_once(once, [] {
        lkProcessCount(); // the default count is read while the pool still stands
        blas_thread_shutdown_();
    });
}

void MKL_Free_Buffers() {}
void MKL_Thread_Free_Buffers() {}
