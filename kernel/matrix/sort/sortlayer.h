// The sort layer that sorting, ranking, set and grouping built-ins share: element comparators,
// sorts of plain arrays into positions and keyed records, and the row drivers of the row sorts.
// The engines underneath: the parallel sorts of hashpool/sort.h, qsort and base/heapsort.h.
#pragma once

#include <cstdint>

#include "base/heapsort.h" // SortComparator, heapSort, heapSortWithIndex
#include "hashpool/sort.h" // SortKeyRecord, sortKeyClass, tbb_sort

struct Workspace;
struct ExecState;
struct ValueCell;

// A string-array element to compare: its text and its length with the terminator.
struct SortTextRef {
    const char* text;
    uint64_t length;
};
static_assert(sizeof(SortTextRef) == 16);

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

// The parallel sorts below stop at a stop request (engStopPoll) with ERR_USER_INTERRUPT, their
// output then unsorted.
// heapSort of base/heapsort.h that reports error 30 at the run's position when it runs out of memory.
int32_t sortHeap(Workspace* ws, ExecState* es, void* base, int64_t n, uint64_t size, SortComparator cmp);
// Sorts n doubles in place in the numeric order with the parallel sort. 0 or ERR_USER_INTERRUPT.
int32_t sortDoubles(double* data, int64_t n);
// data[j] becomes the 1-based position of the j-th smallest element. 0, 30, or ERR_USER_INTERRUPT
// (data untouched).
int32_t sortIndexDoubles(double* data, int64_t n);
// records[i] = {values[i], -, i+1}, then sorted by key; the robust form keeps equal keys in
// position order by contract. Both return 0 or ERR_USER_INTERRUPT.
int32_t sortKeyRecordsFill(const double* values, int64_t n, SortKeyRecord* records);
int32_t sortKeyRecordsFillRobust(const double* values, int64_t n, SortKeyRecord* records);

// How a row sort orders its key column.
struct SortRowMode {
    bool character; // 8-byte character elements instead of numbers
    bool heap;      // the heapsort instead of the parallel sort (numbers) or qsort (texts)
};

// Rows of the matrix x (more than one row) reordered on the 0-based column k; x then owns its
// block. 0, 30, ERR_USER_INTERRUPT, or -1 when the error has been reported.
int32_t sortMatrixRows(Workspace* ws, ExecState* es, ValueCell* x, int64_t k, SortRowMode mode);
// Rows of the string array x reordered on column k, the texts laid out again in the new order.
int32_t sortStringArrayRows(Workspace* ws, ExecState* es, ValueCell* x, int64_t k, SortRowMode mode);
