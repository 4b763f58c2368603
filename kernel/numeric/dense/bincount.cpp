// Bin counts: the sorted carry-on scan, the linear scan and the halving search.
#include "numeric/dense/bincount.h"

#include <bit>

#include "base/stoppoll.h"

bool binIsMissing(double v) { return ((std::bit_cast<uint64_t>(v) >> 48) & 0x7fff) > 0x7ff0; }

namespace {

// First limit from `start` not below v, or -1; a missing limit never matches.
int64_t scanFrom(const double* limits, int64_t k, int64_t start, double v) {
    for (int64_t j = start; j < k; j++)
        if (!binIsMissing(limits[j]) && limits[j] >= v) return j;
    return -1;
}

int64_t halving(const double* limits, int64_t k, int64_t b, double v) {
    int64_t lo = b, hi = k - 1, mid = b;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        if (limits[mid] > v) hi = mid - 1;
        else if (limits[mid] < v) lo = mid + 1;
        else return mid; // equal, or not comparable
    }
    if (limits[mid] >= v) return mid;
    return mid == k - 1 ? -1 : mid + 1;
}

} // namespace

bool countsIntoBins(const double* values, int64_t n, const double* limits, int64_t k, double* counts, bool sorted,
                    int32_t threshold) {
    for (int64_t j = 0; j < k; j++) counts[j] = 0;
    if (k <= 0) return true;
    const bool nanClass = binIsMissing(limits[0]);
    const int64_t b = nanClass ? 1 : 0;
    int64_t start = 0;
    StopPollSteps poll;
    for (int64_t i = 0; i < n; i++) {
        if (poll()) return false;
        const double v = values[i];
        if (binIsMissing(v)) {
            if (nanClass) counts[0] += 1.0;
            continue;
        }
        int64_t bin;
        if (sorted) {
            bin = scanFrom(limits, k, start, v);
            if (bin >= 0) start = bin;
        } else if (k < threshold) {
            bin = scanFrom(limits, k, 0, v);
        } else {
            bin = b < k ? halving(limits, k, b, v) : -1;
        }
        if (bin >= 0) counts[bin] += 1.0;
    }
    return true;
}
