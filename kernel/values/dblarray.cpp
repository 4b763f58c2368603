// Moves of double arrays and the widening of stored 16- and 32-bit integers to doubles.
// Not arithmetic on the values; words are moved unchanged.
#include "values/dblarray.h"

#include <cstring>

void dblMove(double* dst, const double* src, uint64_t n) {
    if (n) std::memmove(dst, src, size_t(n * sizeof(double)));
}

template <typename I>
static void widen(const void* src, double* dst, uint64_t n) {
    auto* s = static_cast<const unsigned char*>(src);
    for (uint64_t k = 0; k < n; k++) {
        I v;
        std::memcpy(&v, s + k * sizeof(I), sizeof(I)); // stored integers need not be aligned
        dst[k] = double(v);
    }
}

void intWidenToDouble(const void* src, double* dst, uint64_t n, int32_t elemSize) {
    if (elemSize == 2) widen<int16_t>(src, dst, n);
    else if (elemSize == 4) widen<int32_t>(src, dst, n);
}
