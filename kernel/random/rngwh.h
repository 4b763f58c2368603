// The Wichmann-Hill family: 271 combined generators of four multiplicative congruential
// components each, parameters chosen here (rngwh.cpp). Not a stream itself: rngstream.cpp keeps
// the state.
#pragma once

#include <cstdint>

constexpr int WH_COMPONENTS = 4;

struct WhComponent {
    uint64_t m; // prime modulus below 2^24
    uint64_t a; // primitive root of m: the component's period is m - 1
};

// The components of set `set` (1..271).
const WhComponent* whComponents(uint32_t set);
// Starting values for a seed: the first component seed mod m1 (1 when that is 0), the others 1.
void whSeed(uint64_t* x, uint32_t set, uint32_t seed);
// Advances every component once and returns the combined output in [0, 1).
double whNext(uint64_t* x, const WhComponent* c);
// Advances every component by n steps (multiplier powers).
void whSkip(uint64_t* x, const WhComponent* c, uint64_t n);
