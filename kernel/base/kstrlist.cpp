// String list: many strings in one character pool, turned into a string or string-array value by moving blocks.
// Not a value; the table and pool take the layout of a string-array block only at conversion.
#include "base/kstrlist.h"

#include <cstdlib>
#include <cstring>

#include "base/kgrow.h"

static void kstrlistClear(KStrList* list) { *list = KStrList{}; }

int32_t kstrlistInitSized(KStrList* list, uint64_t count, uint64_t poolSize) {
    if (!list) return ERR_INTERNAL;
    kstrlistClear(list);
    if (count == 0) count = 1;
    if (poolSize == 0) poolSize = 1;
    auto* table = static_cast<KStrEntry*>(kgrowRealloc(nullptr, count, sizeof(KStrEntry)));
    auto* pool = static_cast<char*>(kgrowRealloc(nullptr, poolSize, 1));
    if (!table || !pool) {
        std::free(table);
        std::free(pool);
        return ERR_NOMEM;
    }
    list->table = table;
    list->tableCapacity = count;
    list->pool = pool;
    list->poolCapacity = poolSize;
    return 0;
}

int32_t kstrlistInit(KStrList* list, uint64_t count) {
    return kstrlistInitSized(list, count, KSTRLIST_DEFAULT_POOL);
}

int32_t kstrlistInitDefault(KStrList* list) {
    return kstrlistInitSized(list, KSTRLIST_DEFAULT_COUNT, KSTRLIST_DEFAULT_POOL);
}

int32_t kstrlistAppendN(KStrList* list, const char* text, int64_t length) {
    if (!list || !text) return ERR_INTERNAL;
    if (!list->table || !list->pool) {
        std::free(list->table);
        std::free(list->pool);
        if (kstrlistInitDefault(list) != 0) return ERR_NOMEM;
    }
    uint64_t len = length < 0 ? std::strlen(text) : uint64_t(length);

    if (list->count == list->tableCapacity) {
        uint64_t cap = kgrowCapacity(list->tableCapacity);
        if (cap <= list->count) cap = list->count + 1;
        void* p = kgrowRealloc(list->table, cap, sizeof(KStrEntry));
        if (!p) return ERR_NOMEM; // the list keeps what it held
        list->table = static_cast<KStrEntry*>(p);
        list->tableCapacity = cap;
    }
    uint64_t need;
    if (!kgrowSum(list->poolUsed, len, 1, &need)) return ERR_NOMEM;
    if (need > list->poolCapacity) {
        uint64_t base;
        if (!kgrowSum(list->poolCapacity, len, 1, &base)) return ERR_NOMEM;
        uint64_t cap = kgrowCapacity(base);
        void* p = cap ? kgrowRealloc(list->pool, cap, 1) : nullptr;
        if (!p) return ERR_NOMEM;
        list->pool = static_cast<char*>(p);
        list->poolCapacity = cap;
    }
    KStrEntry& e = list->table[list->count];
    e.offset = list->count ? list->table[list->count - 1].offset + list->table[list->count - 1].length : 0;
    e.length = len + 1;
    if (len) std::memcpy(list->pool + e.offset, text, size_t(len));
    list->pool[e.offset + len] = '\0';
    list->poolUsed += len + 1;
    list->count++;
    return 0;
}

int32_t kstrlistAppend(KStrList* list, const char* text) { return kstrlistAppendN(list, text, -1); }

void kstrlistFree(KStrList* list) {
    if (!list) return;
    std::free(list->table);
    std::free(list->pool);
    kstrlistClear(list);
}
