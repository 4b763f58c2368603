// Address sets of the hash-table layer over std::unordered_set, each with its own mutex.
// Not a lock-free table: callers that already serialise (the freed-block set) pay one uncontended lock.
#include "hashpool/addressset.h"

#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

struct AddressSet {
    std::mutex lock;
    std::unordered_set<const void*> keys;
};

AddressSet* tbbAddressHashCreate() {
    return new (std::nothrow) AddressSet();
}

int32_t tbbAddressHashExists(AddressSet* set, const void* key) {
    if (!set) return 0;
    std::lock_guard<std::mutex> guard(set->lock);
    return set->keys.count(key) ? 1 : 0;
}

int32_t tbbAddressHashInsert(AddressSet* set, const void* key) {
    if (!set) return -1;
    try {
        std::lock_guard<std::mutex> guard(set->lock);
        return set->keys.insert(key).second ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

void tbbAddressHashIterate(AddressSet* set, AddressSetVisitor visit, void* context) {
    if (!set || !visit) return;
    std::vector<const void*> snapshot;
    try {
        std::lock_guard<std::mutex> guard(set->lock);
        snapshot.assign(set->keys.begin(), set->keys.end());
    } catch (const std::bad_alloc&) {
        return; // nothing visited rather than a partial walk under the lock
    }
    for (const void* key : snapshot) visit(key, context);
}

void tbbAddressHashClear(AddressSet* set) {
    if (!set) return;
    std::lock_guard<std::mutex> guard(set->lock);
    set->keys.clear();
}

void tbbAddressHashFree(AddressSet* set) {
    delete set;
}
