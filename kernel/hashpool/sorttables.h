// Hash tables of the grouping, set and counting built-ins: doubles to ints, counted doubles with
// their mode, counters per pair of ints, texts to doubles and text sets with a string-array key
// listing. Std containers underneath; a create call gives null when memory runs out. Doubles are
// told apart by their bits, except that -0 and +0 are one key.
#pragma once

#include <cstdint>

#include "hashpool/sort.h"

// Doubles to 32-bit values.
struct DoubleIntHash;
DoubleIntHash* tbbGenericDoubleIntHashCreate();
// A present key gets the new value. 0, or 30.
int32_t tbbGenericDoubleIntHashInsert(DoubleIntHash* t, double key, int32_t value);
// The key's value, or HASHPOOL_ABSENT (hashtables.h).
int32_t tbbGenericDoubleIntHashValue(const DoubleIntHash* t, double key);
// A new array of the distinct keys (any order) freed with free; null when empty or out of memory
// (*count tells which).
double* tbbGenericDoubleIntHashKeys(const DoubleIntHash* t, int64_t* count);
void tbbGenericDoubleIntHashFree(DoubleIntHash* t);

// Occurrence counts of doubles.
struct DoubleCountedDoubleHash;
DoubleCountedDoubleHash* tbbGenericDoubleCountedDoubleHashCreate();
void tbbGenericDoubleCountedDoubleHashClear(DoubleCountedDoubleHash* t);
// One more occurrence of x (the weight is unused). 0, or 30.
int32_t tbbGenericDoubleCountedDoubleHashInsert(DoubleCountedDoubleHash* t, double x, double weight);
// A most frequent value (of equally frequent ones the first in sort order) and *found 1, or
// *found 0 when the table is empty.
void tbbGenericDoubleCountedDoubleHashMode(const DoubleCountedDoubleHash* t, double* mode, int32_t* found);
void tbbGenericDoubleCountedDoubleHashFree(DoubleCountedDoubleHash* t);
DoubleCountedDoubleHash* tbbDoubleCountedDoubleHashCreate();
int32_t tbbDoubleCountedDoubleHashInsert(DoubleCountedDoubleHash* t, double x, double weight);
void tbbDoubleCountedDoubleHashMode(const DoubleCountedDoubleHash* t, double* mode, int32_t* found);
void tbbDoubleCountedDoubleHashFree(DoubleCountedDoubleHash* t);

// Counters per pair of 32-bit integers.
struct IntToIntIntMapHash;
IntToIntIntMapHash* tbbGenericIntToIntIntMapHashCreate();
// Adds 1 (an absent pair counts 0). 0, or 30.
int32_t tbbGenericIntToIntIntMapHashIncrement(IntToIntIntMapHash* t, int32_t a, int32_t b);
int32_t tbbGenericIntToIntIntMapHashValueExists(const IntToIntIntMapHash* t, int32_t a, int32_t b);
int32_t tbbGenericIntToIntIntMapHashValueDefault(const IntToIntIntMapHash* t, int32_t a, int32_t b, int32_t d);
int32_t tbbGenericIntToIntIntMapHashValue(const IntToIntIntMapHash* t, int32_t a, int32_t b); // 0 when absent
int32_t tbbGenericIntToIntIntMapHashInsert(IntToIntIntMapHash* t, int32_t a, int32_t b, int32_t v); // 0 or 30
void tbbGenericIntToIntIntMapHashFree(IntToIntIntMapHash* t);

// Terminated texts to doubles.
struct StrDoubleHash;
StrDoubleHash* tbbGenericStrDoubleHashCreate();
// A present text gets the new value. 0, or 30.
int32_t tbbGenericStrDoubleHashInsert(StrDoubleHash* t, const char* text, double x);
double tbbGenericStrDoubleHashValueDefault(const StrDoubleHash* t, const char* text, double d);
void tbbGenericStrDoubleHashFree(StrDoubleHash* t);

// Sets of texts.
struct StrHash;
StrHash* tbbGenericStrHashCreateN(int64_t n);
int32_t tbbGenericStrHashInsert(StrHash* t, const char* text); // 0, or 30
void tbbGenericStrHashFree(StrHash* t);

// A string-array block and its shape: rows x cols pairs {offset, length with terminator}, then the
// terminated texts; words is the block's size in 8-byte words.
struct StrHashKeyList {
    void* data;
    int64_t rows;
    int64_t cols;
    uint64_t words;
};
// Each distinct text once, as a column in byte order. The caller adopts data and frees the record
// with free; null when out of memory or empty, or with *stopped set when the walk over the keys,
// their sort or their copy ended at a stop request (stop as tbb_sort_sa_list's; null: never).
StrHashKeyList* tbbGenericStrHashKeys(const StrHash* t, SortStopTest stop, bool* stopped);
