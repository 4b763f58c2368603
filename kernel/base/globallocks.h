// The process-wide mutexes and flags of the engine.
// Not the engine's start and shutdown, which only reset what these guard.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// Stop codes, interrupt flags and list, traceback output, the runs' freed-block sets.
extern std::recursive_mutex interruptMutex;
// Whole release passes of StackWhack; always taken before interruptMutex.
extern std::recursive_mutex stackReleaseMutex;
// The workspace's thread count and limit.
extern std::mutex threadSettingsMutex;
// One scan and parse of the second parser at a time.
extern std::mutex parserMutex;
// Dataloop translation.
extern std::mutex dataloopMutex;

// The engine log stream and file name.
extern std::mutex logMutex;
// The home folder, its explicit flag, the home variable's name, workspace names.
extern std::mutex homeMutex;
// The foreign-library table, the default libraries and the function-address cache.
extern std::mutex dlibMutex;
// The engine's initialised state.
extern std::mutex initMutex;
// Stores into globals: thread blocks that assign the same global take turns.
extern std::mutex globalStoreMutex;
// One compilation at a time in the process.
extern std::mutex compileMutex;
// The old graphics engine.
extern std::mutex graphicsMutex;
// The sparse eigenvalue solver, Cholesky/LDL and LU factorisations.
extern std::mutex eigenMutex;
extern std::mutex cholMutex;
extern std::mutex luMutex;
// Another name of threadSettingsMutex.
inline std::mutex& threadCountMutex = threadSettingsMutex;

// Thread tasks started and not yet finished, in every workspace: while any runs, no store grows a
// block in place that a task may be reading.
extern std::atomic<int32_t> liveThreadTasks;
// Thread blocks (threadbegin, threadstat) started and not yet joined: while any is, the stores
// into globals and the reads of them take turns (a thread loop's passes store none as a whole).
extern std::atomic<int32_t> liveThreadBlocks;
// Set by stop requests; read without a lock by the executors' quick test.
extern std::atomic<int32_t> interruptPending;
inline std::atomic<int32_t>& engIntrPending = interruptPending;
