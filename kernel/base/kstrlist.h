// String list: many strings in one character pool, turned into a string or string-array value by moving blocks.
// Not a value; the table and pool take the layout of a string-array block only at conversion.
#pragma once

#include <cstdint>

#include "core/kresult.h"

struct ValueCell;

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

// A rows x (count / rows) owned string array; the list becomes empty. 100 for an empty list or
// a row count that does not divide the count; on 30 the list is unchanged.
int32_t kstrlistToStringArray(KStrList* list, ValueCell* cell, int64_t rows);
int32_t kstrlistToColumn(KStrList* list, ValueCell* cell);
// One string: a string value (on 30 the list is given up); otherwise as kstrlistToStringArray.
int32_t kstrlistToValue(KStrList* list, ValueCell* cell, int64_t rows);
