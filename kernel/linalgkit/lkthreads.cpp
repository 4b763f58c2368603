// Thread counts of the math kit: one count for the process and a local count per thread.
// Not a thread pool: OpenBLAS runs its own threads; this only tells it how many to use.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include <sys/mman.h>
#include <sys/resource.h>

#include "linalgkit/lkopenblas.h"

namespace {
std::atomic<int32_t> lkProcessThreads{0};  // 0 until first asked: OpenBLAS's own default
thread_local int32_t lkLocalThreads = 0;    // 0: the thread follows the process count
std::mutex lkApplyMutex;
std::atomic<int32_t> lkAppliedThreads{0};   // the count OpenBLAS was last given
std::once_flag lkDefaultOnce;

// The count OpenBLAS takes at load without OPENBLAS_NUM_THREADS: GOTO_NUM_THREADS, else
// OMP_NUM_THREADS, at most the processors it finds; else those processors.
int32_t lkLoadDefault() {
    const int32_t procs = std::max(openblas_get_num_procs(), 1);
    for (const char* name : {"GOTO_NUM_THREADS", "OMP_NUM_THREADS"}) {
        const char* v = std::getenv(name);
        const long n = v ? std::strtol(v, nullptr, 10) : 0;
        if (n > 0) return int32_t(std::min<long>(n, procs));
    }
    return procs;
}

int32_t lkProcessCount() {
    std::call_once(lkDefaultOnce, [] {
        int32_t def = openblas_get_num_threads(); // 1 while the pool is held: OpenBLAS runs one
        if (lkPoolHeld) {
            lkAppliedThreads.store(def > 0 ? def : 1);
            def = lkLoadDefault();
            int32_t expected = 0;
            lkProcessThreads.compare_exchange_strong(expected, def);
            return;
        }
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
        if (!lkPoolHeld) blas_thread_shutdown_();
    });
}

void MKL_Free_Buffers() {}
void MKL_Thread_Free_Buffers() {}

namespace {
std::atomic<int32_t> lkBuffersHeld{0}; // the most threads a call was given under a limit

// Whether count buffers (and one to spare) can be mapped now; the room is tried, not taken.
bool lkBuffersFit(int32_t count) {
    const size_t bytes = size_t(count + 1) * LK_THREAD_BUFFER_BYTES;
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, bytes);
    return true;
}
} // namespace

int32_t lkThreadsThatFit(int32_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    const int32_t held = lkBuffersHeld.load();
    if (wanted <= held) return wanted;
    int32_t extra = wanted - held;
    while (extra > 0 && !lkBuffersFit(extra)) --extra;
    const int32_t threads = held + extra;
    int32_t seen = held;
    while (threads > seen && !lkBuffersHeld.compare_exchange_weak(seen, threads)) {
    }
    return threads;
}
