// Integers of a data set wider than a double's significand (int64 and uint64 sets: ids past
// 2^53), read as their nearest doubles with each one that rounds told. The reader program and
// the interpreter's in-process read use it alike. Not the reading itself.
#pragma once

#include <bit>
#include <cstdint>

// Bits a double's significand holds: every whole number of at most this many significant bits
// is exact.
constexpr int H5_DOUBLE_SIGNIFICAND_BITS = 53;

// Whether a whole number of this magnitude changes when it is read as a double.
constexpr bool h5WholeRounds(uint64_t magnitude) {
    return magnitude > (uint64_t(1) << H5_DOUBLE_SIGNIFICAND_BITS) &&
           std::bit_width(magnitude) - std::countr_zero(magnitude) > H5_DOUBLE_SIGNIFICAND_BITS;
}

// The nearest double of an integer, as the library converts it; *rounds is set when it is not
// the same number.
inline double h5WideToDouble(int64_t v, bool* rounds) {
    *rounds = h5WholeRounds(v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v));
    return double(v);
}
inline double h5WideToDouble(uint64_t v, bool* rounds) {
    *rounds = h5WholeRounds(v);
    return double(v);
}

