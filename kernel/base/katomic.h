// Spin-loop atomic counters on plain 32-bit integers (the column-metadata reference counts).
// Not a lock; the counters are the one piece of shared state here that several threads change.
#pragma once

#include <cstdint>

int32_t atomicAddInt(int32_t* counter, int32_t amount); // returns the previous value
int32_t atomicSubInt(int32_t* counter, int32_t amount); // returns the previous value
