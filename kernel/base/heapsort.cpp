// Heapsort of 1-based arrays under a comparator; needs no extra memory for 8-byte elements.
// Not a stable sort, and not the parallel sorts of the sorting built-ins.
#include "base/heapsort.h"

#include <cstdlib>
#include <cstring>

#include "base/stoppoll.h"

namespace {

// 8-byte elements: moved as words, the held element in a local.
struct WordElements {
    char* base;
    uint64_t held;
    void* at(int64_t i) const { return base + i * 8; }
    void take(int64_t i) { std::memcpy(&held, at(i), 8); }
    void put(int64_t i) { std::memcpy(at(i), &held, 8); }
    void move(int64_t to, int64_t from) { std::memcpy(at(to), at(from), 8); }
    const void* heldPtr() const { return &held; }
};

// Any other size: byte copies through one allocated element.
struct ByteElements {
    char* base;
    uint64_t size;
    char* held;
    void* at(int64_t i) const { return base + uint64_t(i) * size; }
    void take(int64_t i) { std::memcpy(held, at(i), size); }
    void put(int64_t i) { std::memcpy(at(i), held, size); }
    void move(int64_t to, int64_t from) { std::memcpy(at(to), at(from), size); }
    const void* heldPtr() const { return held; }
};

// 8-byte keys with a parallel array of positions, moved together.
struct IndexedElements {
    char* keys;
    int64_t* positions;
    uint64_t held;
    int64_t heldPosition;
    void* at(int64_t i) const { return keys + i * 8; }
    void take(int64_t i) {
        std::memcpy(&held, at(i), 8);
        heldPosition = positions[i];
    }
    void put(int64_t i) {
        std::memcpy(at(i), &held, 8);
        positions[i] = heldPosition;
    }
    void move(int64_t to, int64_t from) {
        std::memcpy(at(to), at(from), 8);
        positions[to] = positions[from];
    }
    const void* heldPtr() const { return &held; }
};

// Sift steps between stop polls: each takes about log2(n) comparisons.
constexpr int64_t HEAP_POLL_SIFTS = STOP_POLL_STEPS / 16;

// HEAPSORT_DONE, or HEAPSORT_STOPPED with the elements reordered but not sorted.
template <typename E>
int32_t heapSortLoop(E& e, int64_t n, SortComparator cmp) {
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
            if (cmp(e.heldPtr(), e.at(j)) >= 0) break;
            e.move(i, j);
            i = j;
            j += j;
        }
        e.put(i);
    }
}

} // namespace

int32_t heapSortGeneric(void* base, int64_t n, uint64_t size, SortComparator cmp) {
    if (n < 2 || size == 0) return HEAPSORT_DONE; // nothing to order
    ByteElements e{static_cast<char*>(base), size, static_cast<char*>(std::malloc(size_t(size)))};
    if (!e.held) return HEAPSORT_FAILED;
    const int32_t r = heapSortLoop(e, n, cmp);
    std::free(e.held);
    return r;
}

int32_t heapSort(void* base, int64_t n, uint64_t size, SortComparator cmp) {
    if (n < 2) return HEAPSORT_DONE; // the loop below needs two elements
    if (size != 8) return heapSortGeneric(base, n, size, cmp);
    WordElements e{static_cast<char*>(base), 0};
    return heapSortLoop(e, n, cmp);
}

int32_t heapSortWithIndex(void* keys, int64_t* positions, int64_t n, SortComparator cmp) {
    if (n < 2) return HEAPSORT_DONE;
    IndexedElements e{static_cast<char*>(keys), positions, 0, 0};
    return heapSortLoop(e, n, cmp);
}
