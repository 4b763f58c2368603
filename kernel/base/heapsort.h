// Heapsort of 1-based arrays under a comparator; needs no extra memory for 8-byte elements.
// The sift loop is a template: typed callers pass an inline comparison, the untyped entry points a
// function pointer; both make the same comparisons and so leave ties in the same order.
// Not a stable sort, and not the parallel sorts of the sorting built-ins.
#pragma once

#include <cstdint>

#include "base/stoppoll.h"


// Negative, zero or positive, as *a sorts before, with or after *b.
using SortComparator = int (*)(const void* a, const void* b);

constexpr int32_t HEAPSORT_DONE = 1;
constexpr int32_t HEAPSORT_FAILED = -1; // no memory for the held element
constexpr int32_t HEAPSORT_STOPPED = -2; // a stop request came (baseStopPoll); the order is partial

// Sift steps between stop polls: each takes about log2(n) comparisons.
constexpr int64_t HEAP_POLL_SIFTS = STOP_POLL_STEPS / 16;

// The sift loop over an element store e (at, take, put, move, held) of elements 1..n; cmp is
// three-way on what e.at and e.held give. HEAPSORT_DONE, or HEAPSORT_STOPPED at a stop request
// (baseStopPoll) with the elements reordered but not sorted.
template <typename E, typename Cmp>
int32_t heapSortLoop(E& e, int64_t n, Cmp cmp) {
    int64_t l = n / 2 + 1;
    int64_t r = n;
    for (int64_t sifts = 1;; ++sifts) {
        if (sifts % HEAP_POLL_SIFTS == 0 && baseStopPoll()) return HEAPSORT_STOPPED;
        if (l > 1) {
            e.take(--l);
        } else {
            e.take(r);
            e.move(r, 1);
            if (--r == 1) {
                e.put(1);
                return HEAPSORT_DONE;
            }
        }
        int64_t i = l;
        int64_t j = l + l;
        while (j <= r) {
            if (j < r && cmp(e.at(j), e.at(j + 1)) < 0) j++;
            if (cmp(e.held(), e.at(j)) >= 0) break;
            e.move(i, j);
            i = j;
            j += j;
        }
        e.put(i);
    }
}

// heapSortLoop's sort of the unsigned words words[1..n] under < of their keys (word >> keyShift),
// with the same moves: the low bits, which tell the words apart, are left out of the comparisons.
// A sift walks the larger children (the right one when its key is greater) down to a leaf, then
// climbs back above every word on that path whose key is not greater than the held one, which is
// where heapSortLoop's walk stops, and shifts the path above it up one step: about half the
// comparisons, none of them a branch on the way down, and the shift moves the words the walk has
// just read. The descendants five levels below are fetched ahead (lines of their own where words
// is on a 64-byte boundary).
template <typename W>
int32_t heapSortPackedBottomUp(W* words, int64_t n, int keyShift) {
    static_assert(W(-1) > W(0) && 32 * sizeof(W) % 64 == 0);
    if (n < 2) return HEAPSORT_DONE;
    constexpr int64_t AHEAD = 32, LINE = 64 / int64_t(sizeof(W));
    int64_t l = n / 2 + 1;
    int64_t r = n;
    for (int64_t sifts = 1;; ++sifts) {
        if (sifts % HEAP_POLL_SIFTS == 0 && baseStopPoll()) return HEAPSORT_STOPPED;
        W held;
        if (l > 1) {
            held = words[--l];
        } else {
            held = words[r];
            words[r] = words[1];
            if (--r == 1) {
                words[1] = held;
                return HEAPSORT_DONE;
            }
        }
        const int64_t i = l;
        int64_t t = i;
        while (2 * t < r) {
            const int64_t c = 2 * t;
            if (AHEAD * t <= r)
                for (int64_t q = 0; q < AHEAD; q += LINE) __builtin_prefetch(words + AHEAD * t + q);
            t = c + int64_t((words[c] >> keyShift) < (words[c + 1] >> keyShift));
        }
        if (2 * t == r) t = r;
        const W heldKey = held >> keyShift;
        while (t != i && !(heldKey < (words[t] >> keyShift))) t >>= 1;
        int depth = 0;
        for (int64_t u = t; u != i; u >>= 1) ++depth;
        for (int s = depth - 1; s >= 0; --s) {
            const int64_t u = t >> s;
            words[u >> 1] = words[u];
        }
        words[t] = held;
    }
}

// Typed elements base[1..n], moved by value.
template <typename T>
struct HeapTypedElements {
    T* base;
    T kept{};
    const T& at(int64_t i) const { return base[i]; }
    void take(int64_t i) { kept = base[i]; }
    void put(int64_t i) { base[i] = kept; }
    void move(int64_t to, int64_t from) { base[to] = base[from]; }
    const T& held() const { return kept; }
};

// Typed keys keys[1..n] with a parallel array of positions, moved together.
template <typename K, typename P = int64_t>
struct HeapTypedIndexed {
    K* keys;
    P* positions;
    K kept{};
    P keptPosition = 0;
    const K& at(int64_t i) const { return keys[i]; }
    void take(int64_t i) {
        kept = keys[i];
        keptPosition = positions[i];
    }
    void put(int64_t i) {
        keys[i] = kept;
        positions[i] = keptPosition;
    }
    void move(int64_t to, int64_t from) {
        keys[to] = keys[from];
        positions[to] = positions[from];
    }
    const K& held() const { return kept; }
};

// Sorts base[1..n] (base points one element before the first) under cmp(const T&, const T&).
template <typename T, typename Cmp>
int32_t heapSortTyped(T* base, int64_t n, Cmp cmp) {
    if (n < 2) return HEAPSORT_DONE;
    HeapTypedElements<T> e{base};
    return heapSortLoop(e, n, cmp);
}

// Sorts keys[1..n] under cmp, moving positions[1..n] with them.
template <typename K, typename Cmp>
int32_t heapSortTypedWithIndex(K* keys, int64_t* positions, int64_t n, Cmp cmp) {
    if (n < 2) return HEAPSORT_DONE;
    HeapTypedIndexed<K> e{keys, positions};
    return heapSortLoop(e, n, cmp);
}

// Sorts elements 1..n of the array whose element i lives at base + i x size (base is the address
// one element before the first). Fewer than two elements: returns at once. All three return
// HEAPSORT_DONE, or HEAPSORT_STOPPED.
int32_t heapSort(void* base, int64_t n, uint64_t size, SortComparator cmp);
// The byte-copy path for element sizes other than 8.
int32_t heapSortGeneric(void* base, int64_t n, uint64_t size, SortComparator cmp);
// The same order on the 8-byte keys keys[1..n] (1-based), moving positions[1..n] with them.
int32_t heapSortWithIndex(void* keys, int64_t* positions, int64_t n, SortComparator cmp);
