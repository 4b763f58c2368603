// Engine initialisation and shutdown, and the kernel information keys.
// Not the process-wide set-up that comes before (enginesetup.h).
#pragma once

#include <atomic>
#include <cstdint>

// The companion library that must lie in the home folder.
constexpr const char* ENG_COMPANION_LIBRARY = "orvex.so";

// 1 from a successful ORVEX_Initialize until ORVEX_Shutdown; written under initMutex.
extern std::atomic<int32_t> engEngineInitialized;
extern int32_t engDefaultMathThreads;
extern int32_t engDefaultTaskThreads;

// The seed of the process-wide random stream, fixed once by the first ORVEX_Initialize;
// the math kit seeds its global stream from it.
extern std::atomic<uint32_t> engRandomStreamSeed;
extern std::atomic<int32_t> engRandomStreamCreated;
