// The task pool of the thread statements over oneTBB (a task arena and a task group per pool) and
// the affinity partitioner handle. Handles are opaque; a create call stores null when memory runs out.
// Not the thread tasks themselves.
#pragma once

#include <chrono>
#include <cstddef>

// Stack of each pool thread: room for a task's cloned run state and the executor under it.
constexpr size_t TBB_POOL_THREAD_STACK = 16u << 20;

// Under an address-space limit, starts the library's worker threads now, while the address space
// has room (a worker thread that the library starts later, with the data taking the room, fails on
// a thread of the library's own and ends the process): only as many as fit well in it, and no more
// later. Without a limit the library starts them when work first needs them, so a short run starts
// none. Waits at most TBB_POOL_START_WAIT for the threads; called once, at start.
void tbb_pool_start_threads();
constexpr std::chrono::milliseconds TBB_POOL_START_WAIT{200};

using TbbPoolFunction = void (*)(void* argument);

void tbb_pool_create(void** pool);
// Schedules function(argument) on a pool thread and returns at once.
void tbb_pool_run(TbbPoolFunction function, void* argument, void* pool);
// Returns when every function scheduled on the pool has returned.
void tbb_pool_join(void* pool);
void tbb_pool_destroy(void** pool);

void tbb_affinity_partitioner_create(void** partitioner);
void tbb_affinity_partitioner_destroy(void** partitioner);
