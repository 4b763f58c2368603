// The engine lock: a recursive, writer-preferring reader/writer lock inside every handle
// and some workspace tables. Not the handles' calling pattern (see handles.h).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct EngineLock {
    std::mutex guard;                       // protects the counters below
    std::condition_variable readersWake;
    std::condition_variable writersWake;
    int32_t readers;                        // threads holding it shared
    int32_t waitingWriters;                 // asking exclusively, not yet inside
    int32_t writerDepth;                    // holds of the owning writer
    std::thread::id owner;                  // default id when no writer holds it
    int32_t waitingReaders;                 // asking shared, not yet inside (observation only)
};

void engLockInit(EngineLock* lock);
int32_t engLockDestroy(EngineLock* lock);
int32_t engLockShared(EngineLock* lock);
// As engLockShared where it would not wait: true with the lock taken, else false with nothing taken.
bool engLockTryShared(EngineLock* lock);
// As engLockExclusive where it would not wait (no reader inside, no other writer): true with the
// lock taken, else false with nothing taken.
bool engLockTryExclusive(EngineLock* lock);
int32_t engLockExclusive(EngineLock* lock);
int32_t engLockRelease(EngineLock* lock);

// A consistent copy of the counters, for tests and diagnostics.
struct EngineLockCounts {
    int32_t readers;
    int32_t waitingWriters;
    int32_t writerDepth;
    int32_t waitingReaders;
};
EngineLockCounts engLockCounts(EngineLock* lock);
