// Parallel sorts of doubles and keyed records: NaN classes moved to the front, the numbers after
// them sorted by oneTBB parallel_sort.
#include "hashpool/sort.h"
#include "hashpool/hashtables.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <oneapi/tbb/parallel_sort.h>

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

} // namespace

int32_t tbb_sort(double* data, int64_t n, int32_t /*hasNan*/, SortStopTest stop) {
    if (n < 2) return SORT_DONE;
    // NaNs first (default NaN before the others), then the numbers by value.
    double* numbers = std::partition(data, data + n, [](double x) { return sortKeyClass(x) != 2; });
    std::partition(data, numbers, [](double x) { return sortKeyClass(x) == 0; });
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
