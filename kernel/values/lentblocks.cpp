// The record of blocks lent to foreign code: only these may become values' data.
// Not the allocator; a mutex guards the record, which foreign calls on any thread reach.
#include "values/lentblocks.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

std::mutex lentMutex;

std::unordered_map<uintptr_t, size_t>& lentTable() {
    static auto* table = new std::unordered_map<uintptr_t, size_t>(); // outlives static destructors
    return *table;
}

} // namespace

void lentBlockRecord(void* block, size_t bytes) {
    if (!block) return;
    std::lock_guard<std::mutex> lock(lentMutex);
    try {
        lentTable()[reinterpret_cast<uintptr_t>(block)] = bytes;
    } catch (const std::bad_alloc&) {
        // unrecorded: the block can still be used and freed, only not adopted
    }
}

void lentBlockForget(void* block) {
    if (!block) return;
    std::lock_guard<std::mutex> lock(lentMutex);
    lentTable().erase(reinterpret_cast<uintptr_t>(block));
}

bool lentBlockTake(const void* block, size_t* bytes) {
    std::lock_guard<std::mutex> lock(lentMutex);
    auto& table = lentTable();
    auto it = table.find(reinterpret_cast<uintptr_t>(block));
    if (it == table.end()) return false;
    *bytes = it->second;
    table.erase(it);
    return true;
}
