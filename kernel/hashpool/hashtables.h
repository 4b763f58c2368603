// Hash tables of the hash-table layer keyed by integers and texts, the seeded 64-bit hash of row
// keys, and the small sorts that go with them. Std containers underneath; handles are opaque and
// a create call gives null when memory runs out. Not the address sets (addressset.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "hashpool/sort.h" // SortStopTest

constexpr int32_t HASHPOOL_ABSENT = -2147483648; // Value and KeyFromValue of an absent key

// Seeded 64-bit hash of bytes: equal for equal input and seed. Row keys chain it, each field's
// result seeding the next, from the seed 0.
uint64_t hashpoolHash64(const void* bytes, size_t length, uint64_t seed);

// The bits of a word spread over all 64 (the murmur finaliser), so that doubles holding small
// integers (whose low bits are all zero) fill a power-of-two table evenly.
inline uint64_t hashpoolMix64(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Code to text (the label maps of category and string columns).
struct IntStrHash;
IntStrHash* tbbIntStrHashCreate();
IntStrHash* tbbIntStrHashCreateN(int64_t n);
// Keeps a copy of the text; a present code is replaced. 0, or 30 when memory runs out.
int32_t tbbIntStrHashInsert(IntStrHash* map, int32_t code, const char* text);
// The text of the code, or null.
const char* tbbIntStrHashValue(const IntStrHash* map, int32_t code);
int32_t tbbIntStrHashExists(const IntStrHash* map, int32_t code);
int64_t tbbIntStrHashSize(const IntStrHash* map);
// A deep copy, or null.
IntStrHash* tbbIntStrHashClone(const IntStrHash* map);
// The smallest code whose text equals the text byte for byte, or HASHPOOL_ABSENT.
int32_t tbbIntStrHashKeyFromValue(const IntStrHash* map, const char* text);
// The codes ascending and their texts (pointers into the map, valid while it is unchanged); the
// caller frees both arrays with free. 0, or 30.
int32_t tbbIntStrHashPairs(const IntStrHash* map, int32_t** codes, const char*** texts, int64_t* n);
// 1 when both maps hold the same codes with the same texts.
int32_t tbbIntStrHashEqual(const IntStrHash* a, const IntStrHash* b);
// A copy whose texts are the function's results (null from it: the copy fails); null when it fails.
using IntStrTransform = char* (*)(const char* text, void* context); // result freed with free
IntStrHash* tbbIntStrHashCopyApply(const IntStrHash* map, IntStrTransform fn, void* context);
void tbbIntStrHashFree(IntStrHash* map);

// Text to int.
struct StrIntHash;
StrIntHash* tbbGenericStrIntHashCreate();
// A present text keeps its first value. 0, or 30.
int32_t tbbGenericStrIntHashInsert(StrIntHash* map, const char* text, int32_t value);
int32_t tbbGenericStrIntHashValue(const StrIntHash* map, const char* text); // HASHPOOL_ABSENT when absent
int32_t tbbGenericStrIntHashExists(const StrIntHash* map, const char* text);
int64_t tbbGenericStrIntHashSize(const StrIntHash* map);
// Text to code of a label map (the smallest code of a text that appears twice); null when out of memory.
StrIntHash* tbbIntStrHashReverseMapShallow(const IntStrHash* map);
void tbbGenericStrIntHashFree(StrIntHash* map);

// n pairs of 32-bit integers ascending by the first (stable). SORT_DONE or SORT_STOPPED.
int32_t tbb_sort_struct_ints(int32_t (*pairs)[2], int64_t n, SortStopTest stop = nullptr);
// n text pointers ascending by their bytes. SORT_DONE or SORT_STOPPED.
int32_t tbb_sort_sa_list(const char** texts, int64_t n, SortStopTest stop = nullptr);
