// Counting values into bins given by their inclusive upper limits.
#pragma once

#include <cstdint>

// Bin-list length from which unsorted values are placed by a halving search (sysstate 23).
constexpr int32_t BIN_SEARCH_THRESHOLD_DEFAULT = 15;

// counts[j] (k elements, zeroed here) gets the number of values v with limits[j-1] < v <= limits[j];
// a missing value counts in bin 0 only when limits[0] is missing. sorted: the values ascend, and
// the search carries on from the last bin found; otherwise bin lists of at least `threshold`
// limits are searched by halving. False when a stop request came (baseStopPoll), the counts partial.
bool countsIntoBins(const double* values, int64_t n, const double* limits, int64_t k, double* counts, bool sorted,
                    int32_t threshold);

// The missing-element test of the counts: top 16 bits, sign cleared, above 0x7ff0.
bool binIsMissing(double v);
