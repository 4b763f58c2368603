// Polynomials over GF(2) as bit vectors: products and powers modulo a polynomial, the minimal
// polynomial of a bit sequence, the irreducibility test for prime degree. Used to jump the
// twisters ahead and to verify their period; not a generator itself.
#pragma once

#include <cstdint>
#include <vector>

// Bit k of w is the coefficient of x^k; deg is -1 for the zero polynomial.
struct Gf2Poly {
    std::vector<uint64_t> w;
    int deg = -1;
};

bool gf2Coefficient(const Gf2Poly& p, int k);
// The minimal polynomial of the linear recurrence that generates bits (Berlekamp-Massey).
Gf2Poly gf2MinimalPolynomial(const std::vector<uint8_t>& bits);
// a * b mod m (deg a, deg b < deg m).
Gf2Poly gf2MulMod(const Gf2Poly& a, const Gf2Poly& b, const Gf2Poly& m);
// a^e mod m.
Gf2Poly gf2PowMod(const Gf2Poly& a, uint64_t e, const Gf2Poly& m);
// x^(2^k) mod m.
Gf2Poly gf2XPow2kMod(int k, const Gf2Poly& m);
// x^e mod m.
Gf2Poly gf2XPowMod(uint64_t e, const Gf2Poly& m);
// m of prime degree p is irreducible: x^(2^p) = x mod m and m has no root.
bool gf2IrreduciblePrimeDegree(const Gf2Poly& m);
