// The thread statements at run time: thread blocks (THREADBEGIN), the thread loop (threadfor) split
// into chunks, and the join (THREADJOIN) that waits for the tasks and copies changed locals back.
// Not the executor that dispatches them nor the task pool (hashpool/taskpool.h).
#pragma once

#include <cstdint>

struct VmContext;
struct WorkspaceHandle;
struct ProgramBody;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct ThreadTaskRecord;

// A task that starts at code with a copy of the cells 1..top of stack; null when memory runs out.
ThreadTaskRecord* threadTaskCreate(const VmContext& ctx, const uint32_t* code, int32_t top);
// Frees the task's state, its loop stacks, its stack copy and the record; null is accepted.
void threadTaskFree(ThreadTaskRecord* task);

// Handlers (see the dispatch table's contract).
int32_t stmt_threadbegin(VmContext& ctx, int32_t top);
int32_t stmt_threadfor(VmContext& ctx, int32_t top);
int32_t stmt_threadjoin(VmContext& ctx, int32_t top);

// The chunk sizes of n iterations over at most tasks tasks: the first n mod b one longer.
int32_t threadforChunks(int64_t n, int32_t tasks, int64_t* sizes, int32_t capacity);
