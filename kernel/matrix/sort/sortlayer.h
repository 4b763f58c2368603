// The sort layer that sorting, ranking, set and grouping built-ins share: element comparators,
// sorts of plain arrays into positions and keyed records, and the row drivers of the row sorts.
// The engines underneath: the parallel sorts of hashpool/sort.h, the record sort of
// base/stopsort.h and base/heapsort.h.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "base/heapsort.h" // SortComparator, heapSort, heapSortWithIndex
#include "hashpool/sort.h" // SortKeyRecord, sortKeyClass, tbb_sort
#include "values/relclass.h"

struct Workspace;
struct ExecState;
struct ValueCell;

// A string-array element to compare: its text and its length with the terminator.
struct SortTextRef {
    const char* text;
    uint64_t length;
};
static_assert(sizeof(SortTextRef) == 16);

// The orders of 8-byte keys, compared inline by the heapsorts and through the pointer
// comparators below by the record sort.
enum class SortKeyKind {
    Numeric,    // the default NaN, other NaNs, numbers ascending
    Char8,      // 8-byte texts: missing texts first (all equal), else strncmp of 8 bytes
    Char8Bytes, // the same, else memcmp of all 8 bytes
};

namespace sortkeys {

// Missing texts first; 2 when neither is missing (the caller compares the bytes).
inline int missingFirst(double a, double b) {
    const bool ma = relIsNanClass(a), mb = relIsNanClass(b);
    if (ma || mb) return ma == mb ? 0 : (ma ? -1 : 1);
    return 2;
}

// The 8 bytes of a key as one big-endian number, so that integer order is memcmp order.
inline uint64_t bytesInOrder(double x) {
    uint64_t w;
    std::memcpy(&w, &x, 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
}

inline int compareBytes(double a, double b) {
    const uint64_t x = bytesInOrder(a), y = bytesInOrder(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// strncmp of 8 bytes: the bytes after the first terminator of a (where b matches a) are left out.
inline int compareText8(double a, double b) {
    unsigned char p[8], q[8];
    std::memcpy(p, &a, 8);
    std::memcpy(q, &b, 8);
    for (int i = 0; i < 8; i++) {
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
        if (p[i] == 0) return 0;
    }
    return 0;
}

} // namespace sortkeys

template <SortKeyKind K>
inline int sortKeyCompareAs(double a, double b) {
    if constexpr (K == SortKeyKind::Numeric) {
        return sortKeyCompare(a, b);
    } else {
        const int m = sortkeys::missingFirst(a, b);
        if (m != 2) return m;
        return K == SortKeyKind::Char8 ? sortkeys::compareText8(a, b) : sortkeys::compareBytes(a, b);
    }
}

// Two doubles (or the keys of two SortKeyRecords): the default NaN, other NaNs, numbers ascending.
int sortCompareNumeric(const void* a, const void* b);
// Two 8-byte character elements: missing texts first (all equal), else strncmp of 8 bytes.
int sortCompareChar8(const void* a, const void* b);
// The same, else memcmp of all 8 bytes.
int sortCompareChar8Bytes(const void* a, const void* b);
// The same, else memcmp of the 8 bytes folded to ASCII upper case.
int sortCompareChar8NoCase(const void* a, const void* b);
// Two SortTextRefs: unsigned bytes over the shorter length, then the shorter first.
int sortCompareStrings(const void* a, const void* b);

// The sorts below stop at a stop request (engStopPoll) with ERR_USER_INTERRUPT, their output then
// not sorted.
// heapSort of base/heapsort.h that reports error 30 at the run's position when it runs out of memory.
int32_t sortHeap(Workspace* ws, ExecState* es, void* base, int64_t n, uint64_t size, SortComparator cmp);
// The heapsort of d[1..n] (d one before the first) in the order of kind; needs no memory.
// 0 or ERR_USER_INTERRUPT.
int32_t sortHeapKeys(double* d, int64_t n, SortKeyKind kind);
// The heapsort's order of d[0..n-1] by kind, through the parallel sort when that order is provably
// the same (sortHeapOrder). 0, 30 or ERR_USER_INTERRUPT (d untouched).
int32_t sortHeapKeysInPlace(double* d, int64_t n, SortKeyKind kind);
// Whether n keys (values[i * step]) may have one order only, so that the parallel sort is worth
// trying: numbers without a NaN nor both zeros, and no tie among a sample of the keys.
bool sortKeysMayHaveOneOrder(const double* values, int64_t n, int64_t step, SortKeyKind kind);
// records[i] = {values[i * step], -, i} (0-based i) sorted by the parallel sort; *done when no two
// neighbours then compare equal, so that the keys have one order only and this is the heapsort's.
// 0 or ERR_USER_INTERRUPT.
int32_t sortKeyRecordsIfOneOrder(const double* values, int64_t n, int64_t step, SortKeyKind kind,
                                 SortKeyRecord* records, bool* done);
// The heapsort's order of n keys as their 0-based positions, in one of three forms: narrow words
// (narrow[1..n], the rank above placeBits bits that number the key among its rank's keys; the
// positions of rank r's keys ascending at members[rankStart[r]...]), wide words (wide[1..n], the
// position in the low 32 bits), or records.
struct SortHeapOrder {
    std::unique_ptr<void, void (*)(void*)> block{nullptr, std::free}; // holds the words
    uint32_t* narrow = nullptr;
    uint64_t* wide = nullptr;
    int placeBits = 0;
    std::unique_ptr<uint32_t[]> rankStart, members;
    std::unique_ptr<SortKeyRecord, void (*)(void*)> records{nullptr, std::free};

    int64_t narrowPosition(int64_t j) const {
        const uint32_t w = narrow[j + 1];
        return members[rankStart[w >> placeBits] + (w & ((uint32_t(1) << placeBits) - 1))];
    }
    // The position of the j-th key in order (0-based j).
    int64_t position(int64_t j) const {
        if (narrow) return narrowPosition(j);
        return wide ? int64_t(uint32_t(wide[j + 1])) : records.get()[j].position;
    }
};
// The order of values[i * step] (0 <= i < n) that the heapsort of records by kind gives: the
// parallel sort where that order is provably the same, else the heapsort of the keys' ranks, else
// that of the records. 0, 30 or ERR_USER_INTERRUPT.
int32_t sortHeapOrder(const double* values, int64_t n, int64_t step, SortKeyKind kind, SortHeapOrder& order);
// The same on keys[1..n], moving positions[1..n] with them.
int32_t sortHeapKeysWithIndex(double* keys, int64_t* positions, int64_t n, SortKeyKind kind);
// Sorts n doubles in place in the numeric order with the parallel sort. 0 or ERR_USER_INTERRUPT.
int32_t sortDoubles(double* data, int64_t n);
// data[j] becomes the 1-based position of the j-th smallest element. 0, 30, or ERR_USER_INTERRUPT
// (data untouched).
int32_t sortIndexDoubles(double* data, int64_t n);
// records[i] = {values[i], -, i+1}, then sorted by key; the robust form keeps equal keys in
// position order by contract. Both return 0 or ERR_USER_INTERRUPT.
int32_t sortKeyRecordsFill(const double* values, int64_t n, SortKeyRecord* records);
int32_t sortKeyRecordsFillRobust(const double* values, int64_t n, SortKeyRecord* records);
// n records of `width` bytes sorted stably by cmp (qsort's order). 0, 30, or ERR_USER_INTERRUPT
// (the records untouched).
int32_t sortRecordsInOrder(void* records, int64_t n, size_t width, SortComparator cmp);

// How a row sort orders its key column.
struct SortRowMode {
    bool character; // 8-byte character elements instead of numbers
    bool heap;      // the heapsort instead of the parallel sort (numbers) or the record sort (texts)
};

// Rows of the matrix x (more than one row) reordered on the 0-based column k; x then owns its
// block. 0, 30, ERR_USER_INTERRUPT, or -1 when the error has been reported.
int32_t sortMatrixRows(Workspace* ws, ExecState* es, ValueCell* x, int64_t k, SortRowMode mode);
// Rows of the string array x reordered on column k, the texts laid out again in the new order.
int32_t sortStringArrayRows(Workspace* ws, ExecState* es, ValueCell* x, int64_t k, SortRowMode mode);
