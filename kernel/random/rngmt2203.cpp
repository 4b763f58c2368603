// MT2203 parameters, the characteristic polynomial, and jumps. Not the stream's state or image
// (rngstream.cpp).
//
// No table of the family's parameter sets is published, and searching 6023 full-period parameter
// sets takes days, so one parameter set is chosen here and the sets are disjoint stretches of its
// period. Parameters: word size 32, n = 69, m = 34, r = 5, MT19937's tempering, and the matrix
// word a the first value from 0x9908B0DF upward whose characteristic polynomial is irreducible (its
// degree 2203 is the exponent of a Mersenne prime, so irreducible means primitive and the period
// is 2^2203 - 1); the tests check that polynomial. Set N starts at the seeded state advanced by
// (N - 1) * 2^1024 outputs.
#include "random/rngmt2203.h"

#include <cstring>
#include <mutex>
#include <vector>


namespace {

constexpr uint32_t MT2203_POLY_SEED = 5489u;
// Shorter skips run the recurrence; longer ones use x^n mod the characteristic polynomial.
constexpr uint64_t MT2203_DIRECT_SKIP = 20000;

void initWords(uint32_t* w, uint32_t seed) {
    w[0] = seed;
    for (int i = 1; i < MT2203_N; ++i) w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + uint32_t(i);
}

struct Mt2203Polys {
    Gf2Poly phi;     // characteristic polynomial
    Gf2Poly spacing; // x^(2^1024) mod phi
};

const Mt2203Polys& polys() {
    static Mt2203Polys p;
    static std::once_flag once;
    std::call_once(once, [] {
        // The top bit of successive words is a linear sequence of the state: its minimal
        // polynomial is the characteristic polynomial when it reaches degree 2203.
        uint32_t w[MT2203_N];
        int32_t pos = 0;
        initWords(w, MT2203_POLY_SEED);
        std::vector<uint8_t> bits(2 * 2203 + 64);
        for (uint8_t& b : bits) {
            mt2203Next(w, &pos);
            b = uint8_t(w[pos == 0 ? MT2203_N - 1 : pos - 1] >> 31);
        }
        p.phi = gf2MinimalPolynomial(bits);
        p.spacing = gf2XPow2kMod(MT2203_SET_SPACING_LOG2, p.phi);
    });
    return p;
}

// One step of the recurrence on the state read in order from the word at pos (v[0] oldest).
void stepOrdered(uint32_t* v) {
    const uint32_t y = (v[0] & MT2203_UPPER) | (v[1] & MT2203_LOWER);
    const uint32_t z = v[MT2203_M] ^ (y >> 1) ^ ((y & 1u) ? MT2203_MATRIX_A : 0u);
    std::memmove(v, v + 1, (MT2203_N - 1) * sizeof(uint32_t));
    v[MT2203_N - 1] = z;
}

// The state replaced by g(T) applied to it, T the one-step map (Horner's rule); the ring is
// written so that its position becomes newPos.
void applyPolynomial(uint32_t* w, int32_t* pos, const Gf2Poly& g, int32_t newPos) {
    uint32_t s[MT2203_N], acc[MT2203_N] = {};
    for (int i = 0; i < MT2203_N; ++i) s[i] = w[(*pos + i) % MT2203_N];
    for (int k = g.deg; k >= 0; --k) {
        stepOrdered(acc);
        if (gf2Coefficient(g, k))
            for (int i = 0; i < MT2203_N; ++i) acc[i] ^= s[i];
    }
    for (int i = 0; i < MT2203_N; ++i) w[(newPos + i) % MT2203_N] = acc[i];
    *pos = newPos;
    mt2203Canonical(w, newPos);
}

} // namespace

void mt2203Canonical(uint32_t* w, int32_t pos) { w[pos] &= MT2203_UPPER; }

const Gf2Poly& mt2203CharPoly() { return polys().phi; }

void mt2203Seed(uint32_t* w, int32_t* pos, uint32_t set, uint32_t seed) {
    initWords(w, seed);
    *pos = 0;
    if (set > 1) {
        const Mt2203Polys& p = polys();
        applyPolynomial(w, pos, gf2PowMod(p.spacing, set - 1, p.phi), 0);
    }
    mt2203Canonical(w, *pos);
}

void mt2203Skip(uint32_t* w, int32_t* pos, uint64_t n) {
    if (n <= MT2203_DIRECT_SKIP) {
        for (uint64_t i = 0; i < n; ++i) mt2203Next(w, pos);
        mt2203Canonical(w, *pos);
        return;
    }
    const Mt2203Polys& p = polys();
    applyPolynomial(w, pos, gf2XPowMod(n, p.phi), int32_t((uint64_t(*pos) + n % MT2203_N) % MT2203_N));
}
