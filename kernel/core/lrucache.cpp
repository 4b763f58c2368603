// The workspace's LRU cache of derived column metainfos: 64-bit keys to 32-bit metainfo ids.
// Not thread-safe; it is reached only through its workspace, under the workspace lock.
#include "core/lrucache.h"

#include <cstdio>
#include <cstdlib>

#include "state/workspace.h"
#include "values/valuekinds.h"

// Each id held by a node of the recency list owns one reference to its metainfo.

LruCache* lruCreate(int32_t capacity) {
    if (capacity < LRU_MIN_CAPACITY) capacity = LRU_MIN_CAPACITY;
    auto* cache = static_cast<LruCache*>(std::calloc(1, sizeof(LruCache)));
    if (!cache) {
        std::perror("LRU Cache unable to create cache object");
        return nullptr;
    }
    cache->freeSlots = uint64_t(capacity);
    cache->bucketCount = uint64_t(capacity) * 4 / 3;
    cache->buckets = static_cast<LruEntry**>(std::calloc(size_t(cache->bucketCount), sizeof(LruEntry*)));
    if (!cache->buckets) {
        std::free(cache);
        std::perror("LRU Cache unable to create cache hash table");
        return nullptr;
    }
    cache->retain = valRetainMetadataId;
    cache->release = valReleaseMetadataId;
    return cache;
}

static LruEntry** lruChain(LruCache* cache, uint64_t key) { return &cache->buckets[key % cache->bucketCount]; }

static LruEntry* lruFind(LruCache* cache, uint64_t key) {
    for (LruEntry* e = *lruChain(cache, key); e; e = e->next)
        if (e->key == key) return e;
    return nullptr;
}

static void lruChainAppend(LruCache* cache, LruEntry* entry) {
    LruEntry** head = lruChain(cache, entry->key);
    entry->next = nullptr;
    entry->prev = nullptr;
    if (!*head) {
        *head = entry;
        return;
    }
    LruEntry* tail = *head;
    while (tail->next) tail = tail->next;
    tail->next = entry;
    entry->prev = tail;
}

static void lruChainRemove(LruCache* cache, LruEntry* entry) {
    if (entry->prev) entry->prev->next = entry->next;
    else *lruChain(cache, entry->key) = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    entry->prev = nullptr;
    entry->next = nullptr;
}

// Puts a node that is in no list at the most recent end.
static void lruLinkNewest(LruCache* cache, LruNode* node) {
    node->newer = nullptr;
    if (!cache->leastRecent) { // the first node is the least recent node alone
        node->older = nullptr;
        cache->leastRecent = node;
        return;
    }
    node->older = cache->mostRecent ? cache->mostRecent : cache->leastRecent;
    node->older->newer = node;
    cache->mostRecent = node;
}

// Takes a node of a list of at least two nodes out of it.
static void lruUnlink(LruCache* cache, LruNode* node) {
    if (node == cache->leastRecent) {
        cache->leastRecent = node->newer;
        cache->leastRecent->older = nullptr;
    } else {
        node->older->newer = node->newer;
        node->newer->older = node->older;
    }
    node->newer = nullptr;
    node->older = nullptr;
}

static int32_t lruTouchIn(Workspace* ws, LruCache* cache, LruEntry* entry) {
    if (LruNode* node = entry->node) {
        if (!cache->mostRecent || node == cache->mostRecent) return 0;
        lruUnlink(cache, node);
        lruLinkNewest(cache, node);
        return 0;
    }
    if (cache->freeSlots > 0) {
        auto* node = static_cast<LruNode*>(std::calloc(1, sizeof(LruNode)));
        if (!node) return ERR_NOMEM;
        node->entry = entry;
        entry->node = node;
        lruLinkNewest(cache, node);
        cache->freeSlots--;
        cache->retain(ws, entry->value);
        return 0;
    }
    // Full: the least recent node moves to the new end and carries the new entry.
    LruNode* node = cache->leastRecent;
    LruEntry* old = node->entry;
    lruUnlink(cache, node);
    lruLinkNewest(cache, node);
    lruChainRemove(cache, old);
    cache->release(ws, old->value);
    *old = LruEntry{};
    std::free(cache->spare);
    cache->spare = old;
    node->entry = entry;
    entry->node = node;
    cache->retain(ws, entry->value);
    return 0;
}

int32_t lruTouch(Workspace* ws, LruEntry* entry) {
    if (!ws || !ws->lruCache || !entry) return 0;
    return lruTouchIn(ws, ws->lruCache, entry);
}

int32_t lruGet(Workspace* ws, uint64_t key, uint32_t* out) {
    if (!ws || !ws->lruCache) return 0;
    LruEntry* e = lruFind(ws->lruCache, key);
    if (!e) return 0;
    if (out) *out = e->value;
    lruTouchIn(ws, ws->lruCache, e); // a found entry has its node: nothing to allocate
    return 0;
}

int32_t lruPut(Workspace* ws, uint64_t key, uint32_t value) {
    if (!ws || !ws->lruCache) return 0;
    LruCache* cache = ws->lruCache;
    if (LruEntry* e = lruFind(cache, key)) {
        if (e->value != value && e->node) { // the node's reference moves to the new id
            cache->retain(ws, value);
            cache->release(ws, e->value);
        }
        e->value = value;
        return lruTouchIn(ws, cache, e);
    }
    LruEntry* e = cache->spare;
    cache->spare = nullptr;
    if (!e) e = static_cast<LruEntry*>(std::calloc(1, sizeof(LruEntry)));
    if (!e) return ERR_NOMEM;
    *e = LruEntry{};
    e->value = value;
    e->key = key;
    lruChainAppend(cache, e);
    if (lruTouchIn(ws, cache, e) != 0) {
        lruChainRemove(cache, e);
        std::free(e);
        return ERR_NOMEM;
    }
    return 0;
}

// References held by cached ids are left alone: the registry is cleared as a whole when this runs.
void lruFree(Workspace* ws) {
    if (!ws || !ws->lruCache) return;
    LruCache* cache = ws->lruCache;
    for (uint64_t b = 0; b < cache->bucketCount; b++) {
        LruEntry* e = cache->buckets[b];
        while (e) {
            LruEntry* next = e->next;
            std::free(e);
            e = next;
        }
    }
    LruNode* n = cache->leastRecent;
    while (n) {
        LruNode* newer = n->newer;
        std::free(n);
        n = newer;
    }
    std::free(cache->spare);
    std::free(cache->buckets);
    std::free(cache);
    ws->lruCache = nullptr;
}
