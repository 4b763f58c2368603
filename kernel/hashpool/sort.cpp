// Parallel sorts of doubles and keyed records: NaN classes moved to the front, the numbers after
// them sorted by a radix sort of their bits (long runs) or oneTBB parallel_sort.
#include "hashpool/sort.h"
#include "hashpool/hashtables.h"

#include <algorithm>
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
// (negatives complemented, the sign of the others set), then sorted a digit at a time from the
// lowest, each pass stable, so equal numbers keep their bits and only -0 and +0 could change
// places. Below RADIX_MIN_COUNT the comparison sort is as fast; digits of RADIX_BITS keep a pass's
// counters in the first-level cache.
constexpr int64_t RADIX_MIN_COUNT = 1 << 16;
constexpr int RADIX_BITS = 11;
constexpr int RADIX_DIGITS = (64 + RADIX_BITS - 1) / RADIX_BITS;
constexpr uint64_t RADIX_BUCKETS = uint64_t(1) << RADIX_BITS;

inline uint64_t radixKey(double x) {
    const uint64_t b = std::bit_cast<uint64_t>(x);
    return b >> 63 ? ~b : b | (uint64_t(1) << 63);
}

inline double radixValue(uint64_t k) { return std::bit_cast<double>(k >> 63 ? k & ~(uint64_t(1) << 63) : ~k); }

// Pieces of the array that count and place their keys on their own, at most RADIX_MAX_PIECES of at
// least RADIX_PIECE_MIN keys. The sort is stable, so its result is the same whatever the pieces.
constexpr int64_t RADIX_PIECE_MIN = 1 << 16;
constexpr int64_t RADIX_MAX_PIECES = 64;

// Sorts n numbers (no NaN, not zeros of both signs) in place; SORT_DONE, SORT_STOPPED with the
// numbers reordered, or -1 without memory (nothing changed). Each pass counts the digit in every
// piece, gives each (digit, piece) its place in digit order then piece order, and moves the keys.
int32_t radixSortNumbers(double* data, int64_t n, SortStopTest stop) {
    const int64_t pieces = tbb::this_task_arena::max_concurrency() > 1
                               ? std::clamp<int64_t>(n / RADIX_PIECE_MIN, 1, RADIX_MAX_PIECES) : 1;
    const int64_t span = (n + pieces - 1) / pieces;
    uint64_t* keys = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * 2 * size_t(n)));
    if (!keys) return -1;
    std::vector<uint64_t> count(size_t(pieces) * RADIX_BUCKETS), ors(size_t(pieces), 0), ands(size_t(pieces), ~uint64_t(0));
    auto eachPiece = [&](auto body) {
        tbb::parallel_for(int64_t(0), pieces, [&](int64_t p) { body(p, p * span, std::min(n, (p + 1) * span)); });
    };
    eachPiece([&](int64_t p, int64_t begin, int64_t end) {
        uint64_t o = 0, a = ~uint64_t(0);
        for (int64_t i = begin; i < end; ++i) {
            const uint64_t k = radixKey(data[i]);
            keys[i] = k, o |= k, a &= k;
        }
        ors[size_t(p)] = o, ands[size_t(p)] = a;
    });
    uint64_t varying = 0; // the bits that differ between some keys
    for (int64_t p = 0; p < pieces; ++p) varying |= ors[size_t(p)] ^ ands[size_t(p)];
    for (int64_t p = 1; p < pieces; ++p) varying |= ors[0] ^ ors[size_t(p)];
    uint64_t* src = keys;
    uint64_t* dst = keys + n;
    int32_t rc = SORT_DONE;
    for (int d = 0; d < RADIX_DIGITS; ++d) {
        const int shift = d * RADIX_BITS;
        if (((varying >> shift) & (RADIX_BUCKETS - 1)) == 0) continue; // one digit for all
        if (stop && stop()) {
            rc = SORT_STOPPED;
            break;
        }
        eachPiece([&](int64_t p, int64_t begin, int64_t end) {
            uint64_t* c = count.data() + p * RADIX_BUCKETS;
            std::fill(c, c + RADIX_BUCKETS, 0);
            for (int64_t i = begin; i < end; ++i) ++c[(src[i] >> shift) & (RADIX_BUCKETS - 1)];
        });
        uint64_t at = 0;
        for (uint64_t b = 0; b < RADIX_BUCKETS; ++b)
            for (int64_t p = 0; p < pieces; ++p) {
                uint64_t& c = count[size_t(p) * RADIX_BUCKETS + b];
                const uint64_t m = c;
                c = at;
                at += m;
            }
        eachPiece([&](int64_t p, int64_t begin, int64_t end) {
            uint64_t* c = count.data() + p * RADIX_BUCKETS;
            for (int64_t i = begin; i < end; ++i) {
                const uint64_t k = src[i];
                dst[c[(k >> shift) & (RADIX_BUCKETS - 1)]++] = k;
            }
        });
        std::swap(src, dst);
    }
    eachPiece([&](int64_t, int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) data[i] = radixValue(src[i]);
    });
    std::free(keys);
    return rc;
}

// Whether n numbers hold zeros of both signs.
bool bothZeros(const double* x, int64_t n) {
    bool positive = false, negative = false;
    for (int64_t i = 0; i < n; ++i)
        if (x[i] == 0) (std::signbit(x[i]) ? negative : positive) = true;
    return positive && negative;
}

} // namespace

int32_t tbb_sort(double* data, int64_t n, int32_t /*hasNan*/, SortStopTest stop) {
    if (n < 2) return SORT_DONE;
    // NaNs first (default NaN before the others), then the numbers by value.
    double* numbers = std::partition(data, data + n, [](double x) { return sortKeyClass(x) != 2; });
    std::partition(data, numbers, [](double x) { return sortKeyClass(x) == 0; });
    const int64_t m = data + n - numbers;
    // The radix sort keeps equal numbers as they came; the comparison sort may swap -0 and +0, so
    // where both occur it keeps that order of old.
    if (m >= RADIX_MIN_COUNT && !bothZeros(numbers, m)) {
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
