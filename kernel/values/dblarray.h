// Moves of double arrays and the widening of stored 16- and 32-bit integers to doubles.
// Not arithmetic on the values; words are moved unchanged.
#pragma once

#include <cstdint>

void dblMove(double* dst, const double* src, uint64_t n); // overlapping ranges allowed
// elemSize 2: signed 16-bit, 4: signed 32-bit; any other size writes nothing.
void intWidenToDouble(const void* src, double* dst, uint64_t n, int32_t elemSize);
