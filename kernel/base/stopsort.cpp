// The stable record sort of stopsort.h: positions sorted under the comparator, then the records
// moved once. Not the typed sorts (templates in the header).
#include "base/stopsort.h"

#include <cstring>
#include <new>
#include <numeric>
#include <vector>

int32_t sortRecordsStoppable(void* base, size_t n, size_t width, SortComparator cmp) {
    if (n <= 1) return STOPSORT_DONE;
    auto* bytes = static_cast<char*>(base);
    std::vector<size_t> order;
    std::vector<char> moved;
    try {
        order.resize(n);
        moved.resize(n * width);
    } catch (const std::bad_alloc&) {
        return STOPSORT_NO_MEMORY;
    }
    std::iota(order.begin(), order.end(), size_t(0));
    const int32_t r = stableSortStoppable(order.begin(), order.end(), [bytes, width, cmp](size_t a, size_t b) {
        return cmp(bytes + a * width, bytes + b * width) < 0;
    });
    if (r != STOPSORT_DONE) return r;
    for (size_t i = 0; i < n; i++) std::memcpy(moved.data() + i * width, bytes + order[i] * width, width);
    std::memcpy(bytes, moved.data(), n * width);
    return STOPSORT_DONE;
}
