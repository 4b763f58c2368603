// Parallel sorts of doubles and keyed records: NaN classes moved to the front, the numbers after
// them sorted by oneTBB parallel_sort.
#include "hashpool/sort.h"

#include <algorithm>
#include <bit>

#include <oneapi/tbb/parallel_sort.h>

namespace {

bool keyLess(const SortKeyRecord& a, const SortKeyRecord& b) {
    int32_t c = sortKeyCompare(a.key, b.key);
    return c < 0 || (c == 0 && a.position < b.position);
}

} // namespace

void tbb_sort(double* data, int64_t n, int32_t /*hasNan*/) {
    if (n < 2) return;
    // NaNs first (default NaN before the others), then the numbers by value.
    double* numbers = std::partition(data, data + n, [](double x) { return sortKeyClass(x) != 2; });
    std::partition(data, numbers, [](double x) { return sortKeyClass(x) == 0; });
    oneapi::tbb::parallel_sort(numbers, data + n, [](double a, double b) { return a < b; });
}

void tbb_sort_struct(SortKeyRecord* records, int64_t n, int32_t /*flags*/) {
    if (n < 2) return;
    oneapi::tbb::parallel_sort(records, records + n, keyLess);
}

void tbb_sort_struct_robust(SortKeyRecord* records, int64_t n, int32_t flags) { tbb_sort_struct(records, n, flags); }
