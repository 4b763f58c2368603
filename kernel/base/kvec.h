// Growable vectors of owned strings, of pointers and of 32-bit integers.
// Not the string list (one pool for all strings) nor value cells.
#pragma once

#include <cstdint>

#include "base/kcharbuf.h"
#include "base/kresult.h"

constexpr uint64_t KSTRVEC_DEFAULT_CAPACITY = 5;
constexpr uint64_t KINTVEC_DEFAULT_CAPACITY = 8;

// All three share the character buffer's layout: data, count, capacity.
struct KStrVec {
    char** data; // owned zero-terminated strings
    uint64_t count;
    uint64_t capacity;
};

struct KPtrVec {
    void** data;
    uint64_t count;
    uint64_t capacity;
};

struct KIntVec {
    int32_t* data;
    uint64_t count;
    uint64_t capacity;
};

int32_t kstrvecInit(KStrVec* vec);
int32_t kstrvecAppend(KStrVec* vec, const char* text); // appends a copy
const char* kstrvecLast(const KStrVec* vec);
void kstrvecFree(KStrVec* vec);      // every string and the array
void kstrvecFreeArray(KStrVec* vec); // the array only; the strings belong to someone else now

int32_t kptrvecInit(KPtrVec* vec, uint64_t capacity);
int32_t kptrvecShrink(KPtrVec* vec);

int32_t kintvecInit(KIntVec* vec, uint64_t capacity);
int32_t kintvecInitDefault(KIntVec* vec);
int32_t kintvecPush(KIntVec* vec, int32_t v);
// Shrinks the array to the count and returns it (the vector still owns it); null when the
// vector is null or empty or the shrink fails.
int32_t* kintvecShrink(KIntVec* vec);

// Frees the data block and empties the record; null-safe. A string vector's strings are not freed.
void kvecFree(KCharBuf* buf);
void kvecFree(KStrVec* vec);
void kvecFree(KPtrVec* vec);
void kvecFree(KIntVec* vec);
