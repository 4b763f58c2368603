// GF(2) polynomial arithmetic for the twisters' jump-ahead and period checks.
// Not the generators (rngstream.cpp).
#include "random/rnggf2.h"

#include <algorithm>

namespace {

// Packs polynomials 64 coefficients to a word, with XOR as addition, and builds powers from
// squarings and shifts. Products are formed in raw word vectors, reduce() brings their degree
// below the modulus, and fromWords() trims them so that deg and the word count match the top set
// bit. That trimmed form lets two polynomials be compared by their words. There is no shared
// state.
int wordsFor(int deg) { return deg < 0 ? 0 : deg / 64 + 1; }

void normalize(Gf2Poly& p) {
    int d = int(p.w.size()) * 64 - 1;
    while (d >= 0 && !((p.w[size_t(d / 64)] >> (d % 64)) & 1u)) --d;
    p.deg = d;
    p.w.resize(size_t(wordsFor(d)));
}

void flip(std::vector<uint64_t>& w, int k) { w[size_t(k / 64)] ^= uint64_t(1) << (k % 64); }

// r ^= m * x^shift, r long enough.
void xorShifted(std::vector<uint64_t>& r, const Gf2Poly& m, int shift) {
    const int ws = shift / 64, bs = shift % 64;
    const size_t n = m.w.size();
    for (size_t i = 0; i < n; ++i) {
        // When bs is 0 the spill into the next word must be skipped, since a shift by 64 is
        // undefined.
        r[i + size_t(ws)] ^= m.w[i] << bs;
        if (bs && i + size_t(ws) + 1 < r.size()) r[i + size_t(ws) + 1] ^= m.w[i] >> (64 - bs);
    }
}

// r (any degree) reduced modulo m in place.
void reduce(std::vector<uint64_t>& r, const Gf2Poly& m) {
    // Goes from the top down: each XOR clears bit k and changes only lower bits, which are visited
    // later. Modulo x^3 + x + 1, x^3 becomes x + 1.
    for (int k = int(r.size()) * 64 - 1; k >= m.deg; --k)
        if ((r[size_t(k / 64)] >> (k % 64)) & 1u) xorShifted(r, m, k - m.deg);
}

Gf2Poly fromWords(std::vector<uint64_t> w) {
    Gf2Poly p;
    p.w = std::move(w);
    normalize(p);
    return p;
}

// Cross terms cancel over GF(2), so squaring just moves bit k to bit 2k: x^2 + x becomes x^4 +
// x^2.
Gf2Poly sqrMod(const Gf2Poly& a, const Gf2Poly& m) {
    std::vector<uint64_t> r(a.w.size() * 2 + 1, 0);
    for (size_t i = 0; i < a.w.size(); ++i)
        for (int b = 0; b < 64; ++b)
            if ((a.w[i] >> b) & 1u) flip(r, int(i) * 128 + 2 * b);
    reduce(r, m);
    r.resize(std::min(r.size(), size_t(wordsFor(m.deg - 1))));
    return fromWords(std::move(r));
}

Gf2Poly monomialX(const Gf2Poly& m) {
    std::vector<uint64_t> r(size_t(wordsFor(std::max(1, m.deg))), 0);
    flip(r, 1);
    reduce(r, m);
    return fromWords(std::move(r));
}

} // namespace

bool gf2Coefficient(const Gf2Poly& p, int k) {
    return k >= 0 && k <= p.deg && ((p.w[size_t(k / 64)] >> (k % 64)) & 1u);
}

// The input should be at least twice as long as the recurrence's degree to determine it. Bits
// 1,1,0,1,1,0 give x^2 + x + 1; all zeros give the constant 1.
Gf2Poly gf2MinimalPolynomial(const std::vector<uint8_t>& bits) {
    const size_t n = bits.size();
    std::vector<uint8_t> c(n + 1, 0), b(n + 1, 0), t;
    c[0] = b[0] = 1;
    size_t len = 0;
    int m = 1;
    for (size_t i = 0; i < n; ++i) {
        uint8_t d = bits[i];
        // d becomes the actual bit XOR the one the current recurrence predicts; zero means c still
        // fits.
        for (size_t k = 1; k <= len; ++k) d ^= c[k] & bits[i - k];
        if (!d) {
            ++m;
            continue;
        }
        // Saved before the update because b must keep the polynomial from before the last length
        // change.
        t = c;
        for (size_t k = 0; k + size_t(m) <= n; ++k) c[k + size_t(m)] ^= b[k];
        if (2 * len <= i) {
            len = i + 1 - len;
            b = t;
            m = 1;
        } else {
            ++m;
        }
    }
    // c is the connection polynomial 1 + c1 x + ... + cL x^L; the characteristic one is its reverse.
    std::vector<uint64_t> w(size_t(wordsFor(int(len))), 0);
    for (size_t k = 0; k <= len; ++k)
        if (c[k]) flip(w, int(len - k));
    return fromWords(std::move(w));
}

Gf2Poly gf2MulMod(const Gf2Poly& a, const Gf2Poly& b, const Gf2Poly& m) {
    std::vector<uint64_t> r(a.w.size() + b.w.size() + 1, 0);
    for (int k = 0; k <= a.deg; ++k)
        if (gf2Coefficient(a, k)) {
            const int ws = k / 64, bs = k % 64;
            for (size_t i = 0; i < b.w.size(); ++i) {
                r[i + size_t(ws)] ^= b.w[i] << bs;
                if (bs) r[i + size_t(ws) + 1] ^= b.w[i] >> (64 - bs);
            }
        }
    reduce(r, m);
    return fromWords(std::move(r));
}

Gf2Poly gf2PowMod(const Gf2Poly& a, uint64_t e, const Gf2Poly& m) {
    Gf2Poly result = fromWords({1});
    Gf2Poly base = a;
    while (e) {
        // Low bit first: e = 5 multiplies in a and a^4. An exponent of 0 returns 1.
        if (e & 1u) result = gf2MulMod(result, base, m);
        e >>= 1;
        if (e) base = sqrMod(base, m);
    }
    return result;
}

Gf2Poly gf2XPow2kMod(int k, const Gf2Poly& m) {
    Gf2Poly p = monomialX(m);
    for (int i = 0; i < k; ++i) p = sqrMod(p, m);
    return p;
}

Gf2Poly gf2XPowMod(uint64_t e, const Gf2Poly& m) {
    // Left to right: square, then multiply by x where the exponent has a one.
    Gf2Poly p = fromWords({1});
    // For e = 5 the leading zeros leave 1 unchanged, then p runs x, x^2, x^4, x^5.
    for (int bit = 63; bit >= 0; --bit) {
        if (p.deg >= 0) p = sqrMod(p, m);
        if ((e >> bit) & 1u) {
            std::vector<uint64_t> r = p.w;
            // The added word leaves room for the bit shifted out of the top.
            r.resize(size_t(wordsFor(m.deg)) + 1, 0);
            uint64_t carry = 0;
            for (uint64_t& x : r) {
                const uint64_t next = x >> 63;
                x = (x << 1) | carry;
                carry = next;
            }
            reduce(r, m);
            p = fromWords(std::move(r));
        }
    }
    return p;
}

// The degree must be prime: x^(2^p) = x then allows only factors of degree 1 or p, and the two
// early tests exclude degree 1. For x^2 + x + 1, x^4 reduces to x, so it passes.
bool gf2IrreduciblePrimeDegree(const Gf2Poly& m) {
    if (m.deg < 2 || !gf2Coefficient(m, 0)) return false; // x divides it
    int ones = 0;
    for (uint64_t x : m.w) ones += __builtin_popcountll(x);
    if (ones % 2 == 0) return false; // x + 1 divides it
    const Gf2Poly p = gf2XPow2kMod(m.deg, m);
    const Gf2Poly x = monomialX(m);
    return p.deg == x.deg && p.w == x.w;
}
