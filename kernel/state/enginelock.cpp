// The engine lock: many readers or one re-entrant writer; a waiting writer keeps new readers
// out unless readers are already inside, and a release wakes a writer before any reader.
#include "state/enginelock.h"

#include <new>

void engLockInit(EngineLock* lock) {
    new (&lock->guard) std::mutex();
    new (&lock->readersWake) std::condition_variable();
    new (&lock->writersWake) std::condition_variable();
    lock->readers = 0;
    lock->waitingWriters = 0;
    lock->writerDepth = 0;
    lock->owner = std::thread::id();
    lock->waitingReaders = 0;
}

int32_t engLockDestroy(EngineLock* lock) {
    lock->writersWake.~condition_variable();
    lock->readersWake.~condition_variable();
    lock->guard.~mutex();
    return 0;
}

int32_t engLockShared(EngineLock* lock) {
    std::unique_lock<std::mutex> g(lock->guard);
    if (lock->readers == 0) {                 // readers already inside admit a newcomer at once
        ++lock->waitingReaders;
        while ((lock->writerDepth > 0 || lock->waitingWriters > 0) && lock->readers == 0)
            lock->readersWake.wait(g);
        --lock->waitingReaders;
    }
    ++lock->readers;
    return 0;
}

bool engLockTryShared(EngineLock* lock) {
    std::lock_guard<std::mutex> g(lock->guard);
    if (lock->readers == 0 && (lock->writerDepth > 0 || lock->waitingWriters > 0)) return false;
    ++lock->readers;
    return true;
}

bool engLockTryExclusive(EngineLock* lock) {
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> g(lock->guard);
    if (lock->readers > 0 || (lock->writerDepth > 0 && lock->owner != self)) return false;
    ++lock->writerDepth;
    lock->owner = self;
    return true;
}

int32_t engLockExclusive(EngineLock* lock) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> g(lock->guard);
    ++lock->waitingWriters;
    for (;;) {
        if (lock->readers > 0) { lock->writersWake.wait(g); continue; }
        if (lock->writerDepth == 0 || lock->owner == self) break;
        lock->writersWake.wait(g);
    }
    ++lock->writerDepth;
    lock->owner = self;
    if (--lock->waitingWriters == 0)
        lock->readersWake.notify_all();
    else
        lock->writersWake.notify_one();
    return 0;
}

int32_t engLockRelease(EngineLock* lock) {
    std::lock_guard<std::mutex> g(lock->guard);
    if (lock->writerDepth > 0) {
        if (--lock->writerDepth == 0) {
            lock->owner = std::thread::id();
            if (lock->waitingWriters != 0)
                lock->writersWake.notify_one();
            else
                lock->readersWake.notify_all();
        }
    } else if (lock->readers > 0) {
        if (--lock->readers == 0 && lock->waitingWriters > 0)
            lock->writersWake.notify_one();
    }
    return 0;
}

EngineLockCounts engLockCounts(EngineLock* lock) {
    std::lock_guard<std::mutex> g(lock->guard);
    return {lock->readers, lock->waitingWriters, lock->writerDepth, lock->waitingReaders};
}
