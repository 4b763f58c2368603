// Parallel sorts of the hash-table layer over oneTBB parallel_sort: doubles and keyed records in
// the element order the sorting built-ins share (the default NaN, other NaNs, then numbers).
// Not the comparators of texts nor the heapsorts.
#pragma once

#include <bit>
#include <cstdint>

// One key with its position (1-based element positions or 0-based row numbers).
struct SortKeyRecord {
    double key;      // a number or an 8-byte character element
    uint64_t spare;  // never set
    int64_t position;
};
static_assert(sizeof(SortKeyRecord) == 24);

// Class of a double by its top 16 bits, sign cleared: 0 the default NaN (0x7ff8), 1 other NaNs
// (above 0x7ff0, missing values and error codes among them), 2 numbers (infinities included).
inline int32_t sortKeyClass(double x) {
    constexpr uint32_t TOP_DEFAULT_NAN = 0x7ff8, TOP_INFINITY = 0x7ff0;
    const uint32_t t = uint32_t(std::bit_cast<uint64_t>(x) >> 48) & 0x7fff;
    if (t == TOP_DEFAULT_NAN) return 0;
    return t > TOP_INFINITY ? 1 : 2;
}
// Three-way: the default NaN first, other NaNs next, numbers ascending; members of one NaN class
// are equal, and so are equal numbers (-0 and +0 too).
inline int32_t sortKeyCompare(double a, double b) {
    if (a < b) return -1; // two numbers: no NaN compares
    if (b < a) return 1;
    if (a == b) return 0;
    const int32_t ca = sortKeyClass(a), cb = sortKeyClass(b);
    if (ca != cb) return ca < cb ? -1 : 1;
    return 0;
}

// Whether the sort is to stop (a user's stop request); asked every SORT_STOP_COMPARES comparisons
// of each worker. nullptr: never.
using SortStopTest = bool (*)();
constexpr int64_t SORT_STOP_COMPARES = 1 << 16; // well under a millisecond of comparisons
constexpr int32_t SORT_DONE = 0;
constexpr int32_t SORT_STOPPED = 1; // the elements are reordered but not sorted

// Sorts n doubles in place in the order of sortKeyCompare. hasNan is a hint (1: some element is a
// quiet NaN); NaNs are placed correctly without it. SORT_DONE or SORT_STOPPED.
int32_t tbb_sort(double* data, int64_t n, int32_t hasNan, SortStopTest stop = nullptr);
// Sorts n records by key in the order of tbb_sort; equal keys stay in position order.
int32_t tbb_sort_struct(SortKeyRecord* records, int64_t n, int32_t flags, SortStopTest stop = nullptr);
// Three-way order of two keys (negative, zero, positive), a strict weak order.
using SortKeyOrder = int (*)(double a, double b);
// Sorts n records by order; equal keys stay in position order. SORT_DONE or SORT_STOPPED.
int32_t tbb_sort_struct_by(SortKeyRecord* records, int64_t n, SortKeyOrder order, SortStopTest stop = nullptr);
// The same, keeping records of equal keys in position order by contract.
int32_t tbb_sort_struct_robust(SortKeyRecord* records, int64_t n, int32_t flags, SortStopTest stop = nullptr);
