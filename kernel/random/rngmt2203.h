// The MT2203 family: a Mersenne Twister of period 2^2203 - 1 (69 words, parameters chosen and
// verified here, rngmt2203.cpp), its sets 1..6023 as disjoint stretches of that period, and
// jump-ahead by polynomial arithmetic. Not a stream itself: rngstream.cpp keeps the state.
#pragma once

#include <cstdint>

#include "random/rnggf2.h"

constexpr int MT2203_N = 69;                     // state words
constexpr int MT2203_M = 34;
constexpr uint32_t MT2203_UPPER = 0xFFFFFFE0u;   // 69 * 32 - 5 = 2203 state bits
constexpr uint32_t MT2203_LOWER = 0x0000001Fu;
constexpr int MT2203_SET_SPACING_LOG2 = 1024;    // set N starts (N - 1) * 2^1024 outputs on

constexpr uint32_t MT2203_MATRIX_A = 0x9908B57Fu; // the first full-period value from 0x9908B0DF up

// The state is w[0..68] used as a ring; pos is the word the next output replaces.
inline uint32_t mt2203Next(uint32_t* w, int32_t* pos) {
    const int p = *pos;
    const int p1 = p + 1 < MT2203_N ? p + 1 : 0;
    const int pm = p + MT2203_M < MT2203_N ? p + MT2203_M : p + MT2203_M - MT2203_N;
    const uint32_t y = (w[p] & MT2203_UPPER) | (w[p1] & MT2203_LOWER);
    uint32_t z = w[pm] ^ (y >> 1) ^ ((y & 1u) ? MT2203_MATRIX_A : 0u);
    w[p] = z;
    *pos = p1;
    z ^= z >> 11; // the tempering of MT19937
    z ^= (z << 7) & 0x9d2c5680u;
    z ^= (z << 15) & 0xefc60000u;
    z ^= z >> 18;
    return z;
}

// The state of set `set` (1..6023) for a seed: MT19937's initialisation of 69 words, then the
// jump to the set's stretch. pos becomes 0.
void mt2203Seed(uint32_t* w, int32_t* pos, uint32_t set, uint32_t seed);
// Advances the state by n outputs.
void mt2203Skip(uint32_t* w, int32_t* pos, uint64_t n);
// Clears the bits that no later output depends on (the low bits of the word at pos), so that two
// states with the same future have the same words.
void mt2203Canonical(uint32_t* w, int32_t pos);
// The characteristic polynomial of the recurrence (degree 2203).
const Gf2Poly& mt2203CharPoly();
