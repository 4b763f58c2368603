// The task pool over oneTBB: each pool is a task arena with its own task group, so joining one
// pool never waits for another's tasks. The pool threads get a large stack, set once for the process.
#include "hashpool/taskpool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

#include <sys/mman.h>
#include <sys/resource.h>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

namespace {

struct TaskPool {
    oneapi::tbb::task_arena arena;
    oneapi::tbb::task_group group;
};

// Worker threads started after this takes effect get the larger stack.
void ensureThreadStack() {
    static oneapi::tbb::global_control stack(oneapi::tbb::global_control::thread_stack_size,
                                             TBB_POOL_THREAD_STACK);
}

// Under an address-space limit the worker threads whose stacks fit in TBB_POOL_STACK_SHARE of it
// and in the room left now: the rest of the room is the program's.
constexpr uint64_t TBB_POOL_STACK_SHARE = 8; // at most an eighth of the limit for the stacks
bool addressSpaceLimited(rlimit& limit) {
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

int startableWorkers(int wanted) {
    rlimit limit{};
    if (!addressSpaceLimited(limit)) return wanted;
    const uint64_t stack = TBB_POOL_THREAD_STACK + (1u << 16); // and its guard pages
    int k = int(std::min<uint64_t>(uint64_t(wanted), uint64_t(limit.rlim_cur) / TBB_POOL_STACK_SHARE / stack));
    for (; k > 0; --k) { // room for them now, tried without taking it
        void* p = mmap(nullptr, size_t(k) * stack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            munmap(p, size_t(k) * stack);
            break;
        }
    }
    return k;
}

void startThreads() {
    ensureThreadStack(); // the threads started here serve the pools too
    rlimit limit{};
    if (!addressSpaceLimited(limit)) return; // room enough later: the library starts them on first use
    const int wanted = oneapi::tbb::this_task_arena::max_concurrency() - 1;
    const int workers = startableWorkers(wanted);
    // The library starts no more threads later; kept for the process.
    [[maybe_unused]] static oneapi::tbb::global_control* const fewer =
        workers < wanted ? new (std::nothrow) oneapi::tbb::global_control(
                               oneapi::tbb::global_control::max_allowed_parallelism, size_t(workers) + 1)
                         : nullptr;
    const int n = workers + 1;
    std::atomic<int> arrived{0};
    const auto until = std::chrono::steady_clock::now() + TBB_POOL_START_WAIT;
    try {
        oneapi::tbb::parallel_for(0, n, 1, [&](int) {
            ++arrived; // each task holds its thread until all have one or the wait is over
            while (arrived.load() < n && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        }, oneapi::tbb::simple_partitioner());
    } catch (...) { // a thread the library could not start here: the tasks ran on fewer
    }
}

} // namespace

void tbb_pool_start_threads() {
    static std::once_flag once;
    std::call_once(once, startThreads);
}

void tbb_pool_create(void** pool) {
    ensureThreadStack();
    *pool = new (std::nothrow) TaskPool();
}

void tbb_pool_run(TbbPoolFunction function, void* argument, void* pool) {
    auto* p = static_cast<TaskPool*>(pool);
    if (!p) return;
    p->arena.execute([p, function, argument] { p->group.run([function, argument] { function(argument); }); });
}

void tbb_pool_join(void* pool) {
    auto* p = static_cast<TaskPool*>(pool);
    if (!p) return;
    p->arena.execute([p] { p->group.wait(); });
}

void tbb_pool_destroy(void** pool) {
    auto* p = static_cast<TaskPool*>(*pool);
    if (p) {
        tbb_pool_join(p); // a task group must not be destroyed with tasks still scheduled
        delete p;
    }
    *pool = nullptr;
}

void tbb_affinity_partitioner_create(void** partitioner) {
    *partitioner = new (std::nothrow) oneapi::tbb::affinity_partitioner();
}

void tbb_affinity_partitioner_destroy(void** partitioner) {
    delete static_cast<oneapi::tbb::affinity_partitioner*>(*partitioner);
    *partitioner = nullptr;
}
