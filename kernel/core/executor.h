// The executor: runs one compiled program's code words on one thread and dispatches them.
// Not the handlers it dispatches to, nor the run set-up of the embedding interface.
#pragma once

#include <cstdint>

struct WorkspaceHandle;
struct ProgramBody;
struct ExecState;
struct CompiledProgram;
struct ValueCell;
struct FreedBlockSet;
struct ThreadTaskRecord;

// Run statuses.
constexpr int32_t VM_STATUS_DONE = 0;      // reached its end, no stop pending
constexpr int32_t VM_STATUS_FAILED = 1;    // any other ending, or stop code 5
constexpr int32_t VM_STATUS_STOPPED = 2;   // a stop was requested
constexpr int32_t VM_STATUS_END = 6;       // `end`
constexpr int32_t VM_STATUS_STOP = 7;      // `stop`

// Runs from pc until the program ends. top: the starting top in, the final top (or a
// negative value after an error) out. codeLength is in bytes and only passed on.
int32_t vmExecute(WorkspaceHandle* handle, ProgramBody* program, ExecState* state, CompiledProgram* compiled,
                  const uint32_t* codeStart, int64_t codeLength, const uint32_t* pc, ValueCell* stack,
                  FreedBlockSet** freed, int32_t* top);
// The alternative build: element-wise operators at the main level, no thread slots.
int32_t vmExecuteAlt(WorkspaceHandle* handle, ProgramBody* program, ExecState* state, CompiledProgram* compiled,
                     const uint32_t* codeStart, int64_t codeLength, const uint32_t* pc, ValueCell* stack,
                     FreedBlockSet** freed, int32_t* top);

// Body of one thread task on a worker thread; stores the status and final top in the record.
ThreadTaskRecord* vmThreadTaskMain(ThreadTaskRecord* task);
// Releases the math kit's per-thread buffers of the calling thread.
void taskFreeThreadBuffers();
