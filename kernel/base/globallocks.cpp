// The process-wide mutexes and flags of the engine.
#include "base/globallocks.h"

// A thread may lock the two recursive mutexes again while holding them; the plain ones must not be
// relocked by their holder, so code under one cannot call code that takes it.
std::recursive_mutex interruptMutex;
std::recursive_mutex stackReleaseMutex;
std::mutex threadSettingsMutex;
std::mutex parserMutex;
std::mutex dataloopMutex;
std::atomic<int32_t> interruptPending{0};
std::atomic<int32_t> liveThreadTasks{0};
std::atomic<int32_t> liveThreadBlocks{0};
std::mutex logMutex;
std::mutex homeMutex;
std::mutex dlibMutex;
std::mutex initMutex;
std::mutex globalStoreMutex;
std::mutex compileMutex;
std::mutex graphicsMutex;
std::mutex eigenMutex;
std::mutex cholMutex;
std::mutex luMutex;
