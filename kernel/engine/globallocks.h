// The process-wide mutexes and flags of the engine.
// Not the engine's start and shutdown, which only reset what these guard.
#pragma once

#include <atomic>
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

// Set by stop requests; read without a lock by the executors' quick test.
extern std::atomic<int32_t> interruptPending;
