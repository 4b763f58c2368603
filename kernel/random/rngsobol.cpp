// Sobol direction numbers and the Gray-code step. Not the stream's state (rngstream.cpp).
#include "random/rngsobol.h"

#include <array>
#include <mutex>

#include "random/rngstream.h"

namespace {

// Joe and Kuo's primitive polynomials and initial numbers for coordinates 2..40: degree s, the
// polynomial's inner coefficients a, then m_1..m_s.
struct SobolPoly {
    uint32_t s, a;
    // Sized for the largest degree in the table, 8. Entries past m_s stay zero and are not read,
    // because build takes only the first s of them.
    uint32_t m[8];
};

constexpr SobolPoly SOBOL_POLYS[RNG_SOBOL_MAX_DIM - 1] = {
    {1, 0, {1}}, {2, 1, {1, 3}}, {3, 1, {1, 3, 1}}, {3, 2, {1, 1, 1}}, {4, 1, {1, 1, 3, 3}},
    {4, 4, {1, 3, 5, 13}}, {5, 2, {1, 1, 5, 5, 17}}, {5, 4, {1, 1, 5, 5, 5}}, {5, 7, {1, 1, 7, 11, 19}},
    {5, 11, {1, 1, 5, 1, 1}}, {5, 13, {1, 1, 1, 3, 11}}, {5, 14, {1, 3, 5, 5, 31}},
    {6, 1, {1, 3, 3, 9, 7, 49}}, {6, 13, {1, 1, 1, 15, 21, 21}}, {6, 16, {1, 3, 1, 13, 27, 49}},
    {6, 19, {1, 1, 1, 15, 7, 5}}, {6, 22, {1, 3, 1, 15, 13, 25}}, {6, 25, {1, 1, 5, 5, 19, 61}},
    {7, 1, {1, 3, 7, 11, 23, 15, 103}}, {7, 4, {1, 3, 7, 13, 13, 15, 69}}, {7, 7, {1, 1, 3, 13, 7, 35, 63}},
    {7, 8, {1, 3, 5, 9, 1, 25, 53}}, {7, 14, {1, 3, 1, 13, 9, 35, 107}}, {7, 19, {1, 3, 1, 5, 27, 61, 31}},
    {7, 21, {1, 1, 5, 11, 19, 41, 61}}, {7, 28, {1, 3, 5, 3, 3, 13, 69}}, {7, 31, {1, 1, 7, 13, 1, 19, 1}},
    {7, 32, {1, 3, 7, 5, 13, 19, 59}}, {7, 37, {1, 1, 3, 9, 25, 29, 41}}, {7, 41, {1, 3, 5, 13, 23, 1, 55}},
    {7, 42, {1, 3, 7, 3, 13, 59, 17}}, {7, 50, {1, 3, 1, 3, 5, 53, 69}}, {7, 55, {1, 1, 5, 5, 23, 33, 13}},
    {7, 56, {1, 1, 7, 7, 1, 61, 123}}, {7, 59, {1, 1, 7, 9, 13, 61, 49}}, {7, 62, {1, 3, 3, 5, 3, 55, 33}},
    {8, 14, {1, 3, 1, 15, 31, 13, 49, 245}}, {8, 21, {1, 3, 5, 15, 31, 59, 63, 97}},
    {8, 22, {1, 3, 1, 11, 11, 11, 77, 249}},
};

using DirectionTable = std::array<std::array<uint32_t, SOBOL_BITS + 1>, RNG_SOBOL_MAX_DIM>;

void build(DirectionTable& t) {
    // Coordinate 0 has no polynomial: V[k] is the single bit 32 - k, so V[1] = 0x80000000. This is
    // why coordinate j reads row j - 1 of SOBOL_POLYS.
    for (uint32_t k = 1; k <= SOBOL_BITS; ++k) t[0][k] = 1u << (SOBOL_BITS - k);
    for (uint32_t j = 1; j < RNG_SOBOL_MAX_DIM; ++j) {
        const SobolPoly& p = SOBOL_POLYS[j - 1];
        uint32_t* v = t[j].data();
        for (uint32_t k = 1; k <= SOBOL_BITS && k <= p.s; ++k) v[k] = p.m[k - 1] << (SOBOL_BITS - k);
        for (uint32_t k = p.s + 1; k <= SOBOL_BITS; ++k) {
            // Each later number depends on the s before it, so k must rise. For j = 2 (s = 2, a =
            // 1, m = 1, 3), V[1] = 0x80000000 and V[2] = 0xC0000000 give V[3] = 0x80000000 ^
            // 0x20000000 ^ 0xC0000000 = 0x60000000.
            v[k] = v[k - p.s] ^ (v[k - p.s] >> p.s);
            for (uint32_t i = 1; i < p.s; ++i)
                if ((p.a >> (p.s - 1 - i)) & 1u) v[k] ^= v[k - i];
        }
    }
}

const DirectionTable& table() {
    static DirectionTable t;
    static std::once_flag once;
    // Concurrent first callers wait here until the table is complete; afterwards it is only read.
    std::call_once(once, [] { build(t); });
    return t;
}

} // namespace

void sobolDirections(uint32_t j, uint32_t* v) {
    const auto& row = table()[j];
    // Copies 33 words, slot 0 included, so v needs room for SOBOL_BITS + 1 entries.
    for (uint32_t k = 0; k <= SOBOL_BITS; ++k) v[k] = row[k];
}

uint32_t sobolCoordinate(uint32_t j, uint32_t p) {
    const auto& v = table()[j];
    // Neighbouring Gray codes differ in one bit, which lets sobolStep reach the same value with
    // one XOR. In coordinate 0, p = 2 gives V[1] ^ V[2] = 0xC0000000 and p = 3 gives V[2] =
    // 0x40000000.
    const uint32_t gray = p ^ (p >> 1);
    uint32_t x = 0;
    for (uint32_t k = 0; k < SOBOL_BITS; ++k)
        if ((gray >> k) & 1u) x ^= v[k + 1];
    return x;
}

uint32_t sobolStep(uint32_t j, uint32_t p) {
    // p must not be 0xFFFFFFFF, since __builtin_ctz is undefined for 0; quasiNext stops before
    // that point. For p = 7 the result is V[4].
    const uint32_t c = 1 + uint32_t(__builtin_ctz(~p)); // 1 + the trailing ones of p
    return table()[j][c];
}
