// String list: many strings in one character pool, turned into a string or string-array value by moving blocks.
// Not a value; the table and pool take the layout of a string-array block only at conversion.
#pragma once

#include <cstdint>

#include "base/kresult.h"


constexpr uint64_t KSTRLIST_DEFAULT_COUNT = 5;
constexpr uint64_t KSTRLIST_DEFAULT_POOL = 1024;

struct KStrEntry {
    uint64_t offset; // into the pool
    uint64_t length; // with the terminator
};
static_assert(sizeof(KStrEntry) == 16, "entries become a string array's element table");

struct KStrList {
    KStrEntry* table;
    uint64_t count;
    uint64_t tableCapacity;
    char* pool;
    uint64_t poolUsed;
    uint64_t poolCapacity;
};

int32_t kstrlistInit(KStrList* list, uint64_t count);
int32_t kstrlistInitSized(KStrList* list, uint64_t count, uint64_t poolSize);
int32_t kstrlistInitDefault(KStrList* list);
int32_t kstrlistAppend(KStrList* list, const char* text);
// length < 0: up to the terminator.
int32_t kstrlistAppendN(KStrList* list, const char* text, int64_t length);
void kstrlistFree(KStrList* list);

