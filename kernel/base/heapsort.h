// Heapsort of 1-based arrays under a comparator; needs no extra memory for 8-byte elements.
// Not a stable sort, and not the parallel sorts of the sorting built-ins.
#pragma once

#include <cstdint>


// Negative, zero or positive, as *a sorts before, with or after *b.
using SortComparator = int (*)(const void* a, const void* b);

constexpr int32_t HEAPSORT_DONE = 1;
constexpr int32_t HEAPSORT_FAILED = -1; // no memory for the held element
constexpr int32_t HEAPSORT_STOPPED = -2; // a stop request came (baseStopPoll); the order is partial

// Sorts elements 1..n of the array whose element i lives at base + i x size (base is the address
// one element before the first). Fewer than two elements: returns at once. All three return
// HEAPSORT_DONE, or HEAPSORT_STOPPED.
int32_t heapSort(void* base, int64_t n, uint64_t size, SortComparator cmp);
// The byte-copy path for element sizes other than 8.
int32_t heapSortGeneric(void* base, int64_t n, uint64_t size, SortComparator cmp);
// The same order on the 8-byte keys keys[1..n] (1-based), moving positions[1..n] with them.
int32_t heapSortWithIndex(void* keys, int64_t* positions, int64_t n, SortComparator cmp);
