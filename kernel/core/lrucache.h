// The workspace's LRU cache of derived column metainfos: 64-bit keys to 32-bit metainfo ids.
// Not thread-safe; it is reached only through its workspace, under the workspace lock.
#pragma once

#include <cstdint>

#include "base/kresult.h"

struct Workspace;
struct LruNode;

constexpr int32_t LRU_MIN_CAPACITY = 2; // eviction relinks the least recent node behind a second one

struct LruEntry {
    uint32_t value; // metainfo id
    uint64_t key;
    LruEntry* prev; // bucket chain
    LruEntry* next;
    LruNode* node;  // place in the recency list, or null
};

struct LruNode {
    LruEntry* entry;
    LruNode* newer; // towards the most recent end
    LruNode* older; // towards the least recent end
};

// What a cached id does to its metainfo's reference count; lruCreate sets the registry's own.
using LruRefHook = void (*)(Workspace* ws, uint32_t id);

struct LruCache {
    LruEntry** buckets;
    uint64_t freeSlots;   // nodes that may still be added
    uint64_t bucketCount; // capacity x 4 / 3
    LruEntry* spare;      // one evicted entry kept for reuse
    LruNode* leastRecent;
    LruNode* mostRecent;  // null while the list has a single node
    LruRefHook retain;    // valRetainMetadataId
    LruRefHook release;   // valReleaseMetadataId
};

// A capacity below LRU_MIN_CAPACITY is raised to it. Null when memory runs out.
LruCache* lruCreate(int32_t capacity);
void lruFree(Workspace* ws);
// Writes the cached value and marks it most recent; output untouched when absent. 0.
int32_t lruGet(Workspace* ws, uint64_t key, uint32_t* out);
// Stores the value and marks it most recent. 0, or 30 when memory runs out (nothing stored).
int32_t lruPut(Workspace* ws, uint64_t key, uint32_t value);
// Moves the entry to the most recent end, inserting or evicting as needed. 0, or 30 when a new
// node cannot be allocated (the entry then stays out of the recency list).
int32_t lruTouch(Workspace* ws, LruEntry* entry);
