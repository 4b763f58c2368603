// Checked conversions of doubles to unsigned 64-bit counts, without undefined conversions.
// Not the interpreter's integer readers (valGetInt and the like), which report their own errors.
#pragma once

#include <cstdint>

constexpr double DBL_TWO_POW_64 = 18446744073709551616.0; // 2^64: first double outside the u64 range

// An order or count stored as a double, truncated toward zero: 0 for NaN and negatives, UINT64_MAX from 2^64 up.
inline uint64_t truncU64(double x) {
    if (!(x >= 0.0)) return 0;
    if (x >= DBL_TWO_POW_64) return UINT64_MAX;
    return uint64_t(x);
}
