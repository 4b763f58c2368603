// Heapsort of 1-based arrays under a comparator; needs no extra memory for 8-byte elements.
// Not a stable sort, and not the parallel sorts of the sorting built-ins.
#include "base/heapsort.h"

#include <cstdlib>
#include <cstring>

namespace {

// 8-byte elements: moved as words, the held element in a local.
struct WordElements {
    char* base;
    uint64_t kept;
    void* at(int64_t i) const { return base + i * 8; }
    void take(int64_t i) { std::memcpy(&kept, at(i), 8); }
    void put(int64_t i) { std::memcpy(at(i), &kept, 8); }
    void move(int64_t to, int64_t from) { std::memcpy(at(to), at(from), 8); }
    const void* held() const { return &kept; }
};

// Any other size: byte copies through one allocated element.
struct ByteElements {
    char* base;
    uint64_t size;
    char* kept;
    void* at(int64_t i) const { return base + uint64_t(i) * size; }
    void take(int64_t i) { std::memcpy(kept, at(i), size); }
    void put(int64_t i) { std::memcpy(at(i), kept, size); }
    void move(int64_t to, int64_t from) { std::memcpy(at(to), at(from), size); }
    const void* held() const { return kept; }
};

// 8-byte keys with a parallel array of positions, moved together.
struct IndexedElements {
    char* keys;
    int64_t* positions;
    uint64_t kept;
    int64_t keptPosition;
    void* at(int64_t i) const { return keys + i * 8; }
    void take(int64_t i) {
        std::memcpy(&kept, at(i), 8);
        keptPosition = positions[i];
    }
    void put(int64_t i) {
        std::memcpy(at(i), &kept, 8);
        positions[i] = keptPosition;
    }
    void move(int64_t to, int64_t from) {
        std::memcpy(at(to), at(from), 8);
        positions[to] = positions[from];
    }
    const void* held() const { return &kept; }
};

} // namespace

int32_t heapSortGeneric(void* base, int64_t n, uint64_t size, SortComparator cmp) {
    if (n < 2 || size == 0) return HEAPSORT_DONE; // nothing to order
    ByteElements e{static_cast<char*>(base), size, static_cast<char*>(std::malloc(size_t(size)))};
    if (!e.kept) return HEAPSORT_FAILED;
    const int32_t r = heapSortLoop(e, n, cmp);
    std::free(e.kept);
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
