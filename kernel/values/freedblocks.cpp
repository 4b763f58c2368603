// The freed-block set: a run's record of freed data blocks over a hashpool address set.
// Not a reference count: it only answers "freed already?" for the duration of one release pass.
#include "values/freedblocks.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "base/globallocks.h"
#include "hashpool/addressset.h"

int32_t freedBlockSetCreate(FreedBlockSet** setVar) {
    std::lock_guard<std::recursive_mutex> guard(interruptMutex);
    if (*setVar) return FBS_ERR_EXISTS;
    auto* set = new (std::nothrow) FreedBlockSet{nullptr};
    if (!set) return ERR_NOMEM;
    set->blocks = tbbAddressHashCreate();
    if (!set->blocks) {
        delete set;
        return ERR_NOMEM;
    }
    *setVar = set;
    return 0;
}

void freedBlockSetDestroy(FreedBlockSet** setVar) {
    std::lock_guard<std::recursive_mutex> guard(interruptMutex);
    FreedBlockSet* set = *setVar;
    if (!set) return;
    tbbAddressHashFree(set->blocks);
    delete set;
    *setVar = nullptr;
}

namespace {

// Holds the interrupt mutex while the set in use is the run's set, shared by its thread tasks.
class RunSetLock {
public:
    RunSetLock(FreedBlockSet** setVar, FreedBlockSet* inUse)
        : held_(setVar && inUse && *setVar == inUse) {
        if (held_) interruptMutex.lock();
    }
    ~RunSetLock() {
        if (held_) interruptMutex.unlock();
    }
    RunSetLock(const RunSetLock&) = delete;
    RunSetLock& operator=(const RunSetLock&) = delete;

private:
    bool held_;
};

} // namespace

void freedBlockSetAdd(FreedBlockSet** setVar, FreedBlockSet* inUse, const void* block) {
    if (!inUse || !block) return;
    RunSetLock guard(setVar, inUse);
    tbbAddressHashInsert(inUse->blocks, block);
}

int32_t freedBlockSetContains(FreedBlockSet** setVar, FreedBlockSet* inUse, const void* block) {
    if (!inUse || !block) return 0;
    RunSetLock guard(setVar, inUse);
    return tbbAddressHashExists(inUse->blocks, block);
}

void freedBlockSetLocalNotice() {
    static const char* const kNotice =
        "==================================================\n"
        "==================================================\n"
        "=========== local free list encountered ==========\n"
        "==================================================\n"
        "==================================================\n";
    std::lock_guard<std::recursive_mutex> guard(interruptMutex);
    fputs(kNotice, stdout);
    fflush(stdout);
}

int32_t freedBlockSetFreeOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, void* block) {
    if (!block) return 1;
    if (!inUse) return 1; // no set at all: freeing could free a shared block twice
    if (!setVar || *setVar != inUse) freedBlockSetLocalNotice();
    int32_t inserted;
    {
        RunSetLock guard(setVar, inUse);
        inserted = tbbAddressHashInsert(inUse->blocks, block);
    }
    if (inserted == 0) return 1;
    // Out of memory for the record: leaking the block is safer than risking a second free of it.
    if (inserted < 0) return 1;
    free(block);
    return 0;
}

void freedBlockSetForget(FreedBlockSet** setVar, FreedBlockSet* inUse) {
    if (!inUse) return;
    RunSetLock guard(setVar, inUse);
    tbbAddressHashClear(inUse->blocks);
}
