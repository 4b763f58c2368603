// Sequential sorts that end at a stop request: std::sort and std::stable_sort under a comparison
// that polls baseStopPoll, and a stable sort of fixed-width records under a three-way comparator
// (the drop-in for qsort, whose merge sort it matches for comparators that order consistently).
// Not the parallel sorts (hashpool/sort.h) nor the heapsort (heapsort.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/heapsort.h"
#include "base/stoppoll.h"

constexpr int32_t STOPSORT_DONE = 0;
constexpr int32_t STOPSORT_STOPPED = 1; // the elements are reordered but not sorted
constexpr int32_t STOPSORT_NO_MEMORY = 2;

namespace stopsort_detail {
struct Stop {};
// less, asking baseStopPoll every STOP_POLL_STEPS comparisons.
template <typename Less>
auto polling(Less less, int64_t* compares) {
    return [less, compares](const auto& a, const auto& b) {
        if (++*compares % STOP_POLL_STEPS == 0 && baseStopPoll()) throw Stop{};
        return less(a, b);
    };
}
} // namespace stopsort_detail

// sorter(first, last, less') with less' the polling form of less; STOPSORT_DONE or STOPSORT_STOPPED.
template <typename It, typename Less, typename Sorter>
int32_t sortStoppableBy(It first, It last, Less less, Sorter sorter) {
    int64_t compares = 0;
    try {
        sorter(first, last, stopsort_detail::polling(less, &compares));
    } catch (const stopsort_detail::Stop&) {
        return STOPSORT_STOPPED;
    }
    return STOPSORT_DONE;
}

// std::sort of [first, last) by less; STOPSORT_DONE or STOPSORT_STOPPED.
template <typename It, typename Less>
int32_t sortStoppable(It first, It last, Less less) {
    return sortStoppableBy(first, last, less, [](It f, It l, auto lt) { std::sort(f, l, lt); });
}

// std::stable_sort of [first, last) by less; STOPSORT_DONE or STOPSORT_STOPPED.
template <typename It, typename Less>
int32_t stableSortStoppable(It first, It last, Less less) {
    return sortStoppableBy(first, last, less, [](It f, It l, auto lt) { std::stable_sort(f, l, lt); });
}

// n records of `width` bytes at base, sorted stably by cmp. STOPSORT_DONE, STOPSORT_STOPPED (the
// records unchanged) or STOPSORT_NO_MEMORY (unchanged).
int32_t sortRecordsStoppable(void* base, size_t n, size_t width, SortComparator cmp);
