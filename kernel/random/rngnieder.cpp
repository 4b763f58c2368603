// Niederreiter generator matrices (Bratley, Fox and Niederreiter's base-2 construction). Not the
// stream's state (rngstream.cpp).
//
// Coordinate j uses p_j, the j-th irreducible polynomial over GF(2) in increasing order of its
// coefficient bits (x, x+1, x^2+x+1, x^3+x+1, ...), of degree e. Output digit k (k = 1..32, the
// most significant first) with k - 1 = q e + u, 0 <= u < e, takes row k of the matrix from the
// sequence V_q: V_q(0..qe-1) = 0, V_q(qe..(q+1)e-1) = 1, continued by the linear recurrence whose
// characteristic polynomial is p_j^(q+1); the entry in column r is V_q(r + u).
#include "random/rngnieder.h"

#include <array>
#include <mutex>

#include "random/rngstream.h"

namespace {

constexpr int NIEDER_MAX_TERMS = NIEDER_BITS + 16; // r + u stays below 32 + the largest degree

int degreeOf(uint64_t p) { return p ? 63 - __builtin_clzll(p) : -1; }

uint64_t clmul(uint64_t a, uint64_t b) {
    uint64_t r = 0;
    for (; b; b >>= 1, a <<= 1)
        if (b & 1u) r ^= a;
    return r;
}

uint64_t polyMod(uint64_t a, uint64_t m) {
    const int dm = degreeOf(m);
    for (int d = degreeOf(a); d >= dm; d = degreeOf(a)) a ^= m << (d - dm);
    return a;
}

bool irreducible(uint64_t p) {
    const int d = degreeOf(p);
    for (uint64_t q = 2; degreeOf(q) <= d / 2; ++q)
        if (polyMod(p, q) == 0) return false;
    return d >= 1;
}

struct NiederTable {
    std::array<uint32_t, RNG_NIEDER_MAX_DIM> poly;
    std::array<std::array<uint32_t, NIEDER_BITS>, RNG_NIEDER_MAX_DIM> col;
};

void build(NiederTable& t) {
    uint32_t j = 0;
    for (uint64_t p = 2; j < RNG_NIEDER_MAX_DIM; ++p)
        if (irreducible(p)) t.poly[j++] = uint32_t(p);
    for (j = 0; j < RNG_NIEDER_MAX_DIM; ++j) {
        const uint64_t p = t.poly[j];
        const int e = degreeOf(p);
        t.col[j].fill(0);
        uint64_t b = 1; // p^(q+1)
        uint8_t v[NIEDER_MAX_TERMS] = {};
        for (uint32_t k = 1; k <= NIEDER_BITS; ++k) {
            const int q = int(k - 1) / e, u = int(k - 1) % e;
            if (u == 0) {
                b = clmul(b, p);
                const int m = (q + 1) * e;
                for (int i = 0; i < NIEDER_MAX_TERMS; ++i) v[i] = i < q * e ? 0 : i < m ? 1 : 0;
                for (int i = m; i < NIEDER_MAX_TERMS; ++i) {
                    uint8_t s = 0;
                    for (int t2 = 0; t2 < m; ++t2) s ^= uint8_t((b >> t2) & 1u) & v[i - m + t2];
                    v[i] = s;
                }
            }
            for (uint32_t r = 0; r < NIEDER_BITS; ++r)
                if (v[r + uint32_t(u)]) t.col[j][r] |= 1u << (NIEDER_BITS - k);
        }
    }
}

const NiederTable& table() {
    static NiederTable t;
    static std::once_flag once;
    std::call_once(once, [] { build(t); });
    return t;
}

} // namespace

uint32_t niederColumn(uint32_t j, uint32_t r) { return table().col[j][r]; }
uint32_t niederPolynomial(uint32_t j) { return table().poly[j]; }

uint32_t niederCoordinate(uint32_t j, uint32_t p) {
    const auto& c = table().col[j];
    const uint32_t gray = p ^ (p >> 1);
    uint32_t x = 0;
    for (uint32_t r = 0; r < NIEDER_BITS; ++r)
        if ((gray >> r) & 1u) x ^= c[r];
    return x;
}

uint32_t niederStep(uint32_t j, uint32_t p) { return table().col[j][uint32_t(__builtin_ctz(~p))]; }
