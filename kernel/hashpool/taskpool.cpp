// The task pool over oneTBB: each pool is a task arena with its own task group, so joining one
// pool never waits for another's tasks. The pool threads get a large stack, set once for the process.
#include "hashpool/taskpool.h"

#include <new>

#include <oneapi/tbb/global_control.h>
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

} // namespace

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
