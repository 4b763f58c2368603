// Capacity growth shared by the kernel containers: grow by half, rounded up, with checked sizes.
// Not a container itself; each container decides when to grow and what it starts from.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/dblconvert.h"

constexpr double KGROW_FACTOR = 1.5;

// ceil(base x 1.5) as a count; 0 when it would not fit 64 bits.
inline uint64_t kgrowCapacity(uint64_t base) {
    double grown = std::ceil(double(base) * KGROW_FACTOR);
    if (!(grown < DBL_TWO_POW_64)) return 0;
    return uint64_t(grown);
}

// realloc of count elements of elemSize bytes; null on overflow or failure, the old block kept.
inline void* kgrowRealloc(void* block, uint64_t count, uint64_t elemSize) {
    if (count == 0 || elemSize == 0 || count > UINT64_MAX / elemSize) return nullptr;
    return std::realloc(block, size_t(count * elemSize));
}

// a + b + c, or false on overflow.
inline bool kgrowSum(uint64_t a, uint64_t b, uint64_t c, uint64_t* out) {
    uint64_t s;
    if (__builtin_add_overflow(a, b, &s) || __builtin_add_overflow(s, c, &s)) return false;
    *out = s;
    return true;
}
