// Parallel sorts of doubles and keyed records: NaN classes moved to the front, the numbers after
// them sorted by a radix sort of their bits (long runs) or oneTBB parallel_sort.
#include "hashpool/sort.h"
#include "hashpool/hashtables.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>
#include <oneapi/tbb/task_arena.h>

namespace {

bool keyLess(const SortKeyRecord& a, const SortKeyRecord& b) {
    int32_t c = sortKeyCompare(a.key, b.key);
    return c < 0 || (c == 0 && a.position < b.position);
}

// Thrown out of a comparison to end the parallel sort, which cancels its other workers.
struct SortStop {};

// sorter(first, last, less), with the stop test asked every SORT_STOP_COMPARES comparisons of a
// worker.
template <typename T, typename Less, typename Sorter>
int32_t stoppableSortBy(T* first, T* last, Less less, SortStopTest stop, Sorter sorter) {
    if (!stop) {
        sorter(first, last, less);
        return SORT_DONE;
    }
    try {
        sorter(first, last, [less, stop](const T& a, const T& b) {
            thread_local int64_t compares = 0;
            if (++compares % SORT_STOP_COMPARES == 0 && stop()) throw SortStop{};
            return less(a, b);
        });
    } catch (const SortStop&) {
        return SORT_STOPPED;
    }
    return SORT_DONE;
}

template <typename T, typename Less>
int32_t stoppableSort(T* first, T* last, Less less, SortStopTest stop) {
    return stoppableSortBy(first, last, less, stop,
                           [](T* f, T* l, auto lt) { oneapi::tbb::parallel_sort(f, l, lt); });
}

// The radix sort of numbers: each double's bits mapped to an unsigned key in the order of its value
// (negatives complemented, the sign of the others set), then split by their highest varying digit
// into buckets, each bucket split again by its own next digit until it is short enough for an
// insertion sort. A key is its number's bits, so equal keys are equal numbers and the result is
// the one order of the numbers (only -0 and +0 could change places, which the caller avoids).
// After the first split of a long array a bucket stays in cache while its splits go on. Below
// RADIX_MIN_COUNT the comparison sort is as fast.
constexpr int64_t RADIX_MIN_COUNT = 1 << 16;
constexpr int RADIX_MAX_BITS = 11;      // a split's counters stay in the first-level cache
constexpr int RADIX_MIN_BITS = 4;
constexpr int RADIX_SPREAD_BITS = 3;    // a split aims at buckets of about 2^this keys
constexpr int64_t RADIX_INSERTION_MAX = 24; // shorter buckets are sorted by insertion
constexpr int RADIX_STACK_BITS = 8;     // serial splits of this many bits or fewer keep their tables on the stack

inline uint64_t radixKey(double x) {
    const uint64_t b = std::bit_cast<uint64_t>(x);
    return b >> 63 ? ~b : b | (uint64_t(1) << 63);
}

inline double radixValue(uint64_t k) { return std::bit_cast<double>(k >> 63 ? k & ~(uint64_t(1) << 63) : ~k); }

// A split of a long range counts and places its keys in pieces on the pool, at most
// RADIX_MAX_PIECES of at least RADIX_PIECE_MIN keys, and sorts its buckets on the pool. Each
// (digit, piece) gets its place in digit order then piece order, so the split is stable.
constexpr int64_t RADIX_PIECE_MIN = 1 << 16;
constexpr int64_t RADIX_MAX_PIECES = 64;

// A range of keys to sort: read from keys, split into scratch (the two swap at each split), and
// written as numbers to out at its leaves.
struct RadixRange {
    uint64_t* keys;
    uint64_t* scratch; // as long, its contents lost
    double* out;
    int64_t n;
};

// The stop test, asked before each bucket is sorted; once it says stop no further bucket is.
struct RadixStop {
    SortStopTest test;
    std::atomic<bool> stopped{false};
    bool ask() {
        if (stopped.load(std::memory_order_relaxed)) return true;
        if (test && test()) stopped = true;
        return stopped.load(std::memory_order_relaxed);
    }
};

inline uint64_t keyOf(uint64_t k) { return k; }
inline uint64_t keyOf(double x) { return radixKey(x); }

// The bits in which some keys differ, over pieces of the range on the pool where it is long.
template <class T>
uint64_t varyingBits(const T* k, int64_t n) {
    auto part = [k](int64_t begin, int64_t end) {
        uint64_t o = 0, a = ~uint64_t(0);
        for (int64_t i = begin; i < end; ++i) o |= keyOf(k[i]), a &= keyOf(k[i]);
        return std::pair{o, a};
    };
    if (n < 2 * RADIX_PIECE_MIN || tbb::this_task_arena::max_concurrency() < 2) {
        const auto [o, a] = part(0, n);
        return o ^ a;
    }
    const int64_t pieces = std::clamp<int64_t>(n / RADIX_PIECE_MIN, 1, RADIX_MAX_PIECES), span = (n + pieces - 1) / pieces;
    std::vector<std::pair<uint64_t, uint64_t>> oa(static_cast<size_t>(pieces));
    tbb::parallel_for(int64_t(0), pieces, [&](int64_t p) { oa[size_t(p)] = part(p * span, std::min(n, (p + 1) * span)); });
    uint64_t o = 0, a = ~uint64_t(0);
    for (const auto& [po, pa] : oa) o |= po, a &= pa;
    return o ^ a;
}

void radixSortRange(RadixRange r, uint64_t varying, bool parallel, RadixStop* stop);

// Places the keys of src (numbers or keys) into r.keys by the digit of `bits` bits at `shift`,
// then sorts each bucket with r.scratch as its scratch.
template <class T>
void radixSplit(const T* src, RadixRange r, int shift, int bits, bool parallel, RadixStop* stop) {
    const uint64_t buckets = uint64_t(1) << bits, mask = buckets - 1;
    // A serial split gathers no varying bits: a short bucket is a leaf (insertion-sorted), a
    // longer one scans its own bits before its split.
    const bool leaves = !parallel;
    const int64_t pieces = parallel ? std::clamp<int64_t>(r.n / RADIX_PIECE_MIN, 1, RADIX_MAX_PIECES) : 1;
    const int64_t span = (r.n + pieces - 1) / pieces;
    // Counters, bucket starts and each bucket's bits (or, and) per piece; a short serial split,
    // of which there are many, keeps them on the stack.
    const size_t cells = size_t(pieces) * buckets;
    const bool small = pieces == 1 && bits <= RADIX_STACK_BITS;
    constexpr size_t STACK_CELLS = size_t(1) << RADIX_STACK_BITS;
    int64_t stackCounts[2 * STACK_CELLS + 1];
    uint64_t stackBits[2 * STACK_CELLS];
    std::vector<int64_t> heapCounts(small ? 0 : cells + buckets + 1);
    std::vector<uint64_t> heapBits(small || leaves ? 0 : 2 * cells);
    int64_t* count = small ? stackCounts : heapCounts.data();
    int64_t* start = count + cells;
    uint64_t* ors = small ? stackBits : heapBits.data();
    uint64_t* ands = ors ? ors + cells : nullptr;
    std::fill(count, count + cells, 0);
    if (!leaves) {
        std::fill(ors, ors + cells, 0);
        std::fill(ands, ands + cells, ~uint64_t(0));
    }
    auto eachPiece = [&](auto body) {
        auto one = [&](int64_t p) { body(count + p * int64_t(buckets), p * span, std::min(r.n, (p + 1) * span)); };
        if (pieces == 1) return one(0);
        tbb::parallel_for(int64_t(0), pieces, one);
    };
    eachPiece([&](int64_t* c, int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) ++c[(keyOf(src[i]) >> shift) & mask];
    });
    int64_t at = 0;
    for (uint64_t b = 0; b < buckets; ++b) {
        start[b] = at;
        for (int64_t p = 0; p < pieces; ++p) {
            int64_t& c = count[size_t(p) * buckets + b];
            const int64_t m = c;
            c = at;
            at += m;
        }
    }
    start[buckets] = at;
    // The scatter also gathers each bucket's varying bits (the bits some of its keys have and
    // some lack), which its own split needs; a serial split leaves that to its buckets.
    eachPiece([&](int64_t* c, int64_t begin, int64_t end) {
        if (leaves) {
            for (int64_t i = begin; i < end; ++i) {
                const uint64_t k = keyOf(src[i]);
                r.keys[c[(k >> shift) & mask]++] = k;
            }
            return;
        }
        const int64_t p = (c - count) / int64_t(buckets);
        uint64_t* o = ors + p * int64_t(buckets);
        uint64_t* a = ands + p * int64_t(buckets);
        for (int64_t i = begin; i < end; ++i) {
            const uint64_t k = keyOf(src[i]), d = (k >> shift) & mask;
            r.keys[c[d]++] = k;
            o[d] |= k, a[d] &= k;
        }
    });
    auto bucket = [&](uint64_t b) {
        const int64_t m = start[b + 1] - start[b];
        if (m == 0) return;
        if (leaves) { // any nonzero bits make a short bucket an insertion sort
            const RadixRange leaf{r.keys + start[b], r.scratch + start[b], r.out + start[b], m};
            if (m <= RADIX_INSERTION_MAX) return radixSortRange(leaf, 1, false, stop);
            if (!stop->ask()) radixSortRange(leaf, varyingBits(leaf.keys, m), false, stop);
            return;
        }
        if (stop->ask()) return;
        uint64_t o = 0, a = ~uint64_t(0);
        for (int64_t p = 0; p < pieces; ++p) o |= ors[size_t(p) * buckets + b], a &= ands[size_t(p) * buckets + b];
        radixSortRange({r.keys + start[b], r.scratch + start[b], r.out + start[b], m}, o ^ a, parallel, stop);
    };
    if (!parallel) {
        for (uint64_t b = 0; b < buckets; ++b) bucket(b);
        return;
    }
    tbb::parallel_for(uint64_t(0), buckets, bucket);
}

void insertionSort(uint64_t* k, int64_t n) {
    for (int64_t i = 1; i < n; ++i) {
        const uint64_t v = k[i];
        int64_t j = i;
        for (; j > 0 && k[j - 1] > v; --j) k[j] = k[j - 1];
        k[j] = v;
    }
}

// The digit a range of n keys whose highest varying bit is top splits on: enough bits for buckets
// of about 2^RADIX_SPREAD_BITS keys, within the split's limits and the varying bits.
int splitBits(int64_t n, int top) {
    return std::min(top + 1, std::clamp(int(std::bit_width(uint64_t(n))) - RADIX_SPREAD_BITS, RADIX_MIN_BITS,
                                        RADIX_MAX_BITS));
}

void radixSortRange(RadixRange r, uint64_t varying, bool parallel, RadixStop* stop) {
    if (varying != 0 && r.n <= RADIX_INSERTION_MAX) {
        insertionSort(r.keys, r.n);
        varying = 0;
    }
    if (varying == 0) { // sorted, or all equal
        for (int64_t i = 0; i < r.n; ++i) r.out[i] = radixValue(r.keys[i]);
        return;
    }
    const int top = 63 - std::countl_zero(varying), bits = splitBits(r.n, top);
    radixSplit(r.keys, {r.scratch, r.keys, r.out, r.n}, top + 1 - bits, bits, parallel && r.n >= 2 * RADIX_PIECE_MIN,
               stop);
}

// Sorts n numbers (no NaN, not zeros of both signs) in place; SORT_DONE, SORT_STOPPED with the
// numbers reordered, or -1 without memory (nothing changed). The first split reads the numbers
// themselves; the leaves write them back.
int32_t radixSortNumbers(double* data, int64_t n, SortStopTest stop) {
    const bool parallel = tbb::this_task_arena::max_concurrency() > 1;
    uint64_t* keys = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * 2 * size_t(n)));
    if (!keys) return -1;
    RadixStop asked{stop};
    const uint64_t varying = varyingBits(data, n);
    if (varying != 0 && !asked.ask()) {
        const int top = 63 - std::countl_zero(varying), bits = splitBits(n, top);
        radixSplit(data, {keys, keys + n, data, n}, top + 1 - bits, bits, parallel, &asked);
    }
    const bool stopped = asked.ask();
    std::free(keys);
    return stopped ? SORT_STOPPED : SORT_DONE;
}

} // namespace

int32_t tbb_sort(double* data, int64_t n, int32_t /*hasNan*/, SortStopTest stop) {
    if (n < 2) return SORT_DONE;
    // One pass finds whether there are NaNs to move and whether zeros of both signs occur.
    bool nan = false, positive = false, negative = false;
    for (int64_t i = 0; i < n; ++i) {
        const double x = data[i];
        if (x == 0) (std::signbit(x) ? negative : positive) = true;
        nan |= x != x;
    }
    // NaNs first (default NaN before the others), then the numbers by value.
    double* numbers = data;
    if (nan) {
        numbers = std::partition(data, data + n, [](double x) { return sortKeyClass(x) != 2; });
        std::partition(data, numbers, [](double x) { return sortKeyClass(x) == 0; });
    }
    const int64_t m = data + n - numbers;
    // The radix sort keeps equal numbers as they came; the comparison sort may swap -0 and +0, so
    // where both occur it keeps that order of old.
    if (m >= RADIX_MIN_COUNT && !(positive && negative)) {
        const int32_t rc = radixSortNumbers(numbers, m, stop);
        if (rc >= 0) return rc;
    }
    return stoppableSort(numbers, data + n, [](double a, double b) { return a < b; }, stop);
}

int32_t tbb_sort_struct(SortKeyRecord* records, int64_t n, int32_t /*flags*/, SortStopTest stop) {
    if (n < 2) return SORT_DONE;
    return stoppableSort(records, records + n, keyLess, stop);
}

int32_t tbb_sort_struct_by(SortKeyRecord* records, int64_t n, SortKeyOrder order, SortStopTest stop) {
    if (n <= 1) return SORT_DONE;
    return stoppableSort(records, records + n, [order](const SortKeyRecord& a, const SortKeyRecord& b) {
        const int c = order(a.key, b.key);
        return c < 0 || (c == 0 && a.position < b.position);
    }, stop);
}

int32_t tbb_sort_struct_robust(SortKeyRecord* records, int64_t n, int32_t flags, SortStopTest stop) {
    return tbb_sort_struct(records, n, flags, stop);
}

int32_t tbb_sort_struct_ints(int32_t (*pairs)[2], int64_t n, SortStopTest stop) {
    if (!pairs || n <= 1) return SORT_DONE;
    struct Pair {
        int32_t a, b;
    };
    auto* p = reinterpret_cast<Pair*>(pairs);
    return stoppableSortBy(p, p + n, [](const Pair& x, const Pair& y) { return x.a < y.a; }, stop,
                           [](Pair* f, Pair* l, auto lt) { std::stable_sort(f, l, lt); });
}

int32_t tbb_sort_sa_list(const char** texts, int64_t n, SortStopTest stop) {
    if (!texts || n <= 1) return SORT_DONE;
    return stoppableSortBy(texts, texts + n, [](const char* x, const char* y) { return std::strcmp(x, y) < 0; },
                           stop, [](const char** f, const char** l, auto lt) { std::sort(f, l, lt); });
}
