// The Niederreiter base-2 quasi-random sequence in up to 318 dimensions, Gray-code order, generator
// matrices from the irreducible polynomials over GF(2). Not a stream itself: rngstream.cpp keeps
// its state.
#pragma once

#include <cstdint>

constexpr uint32_t NIEDER_BITS = 32;

// Column r (0..31) of coordinate j's (0-based) generator matrix: bit 31 is the first output digit.
uint32_t niederColumn(uint32_t j, uint32_t r);
// The irreducible polynomial of coordinate j, bit k the coefficient of x^k.
uint32_t niederPolynomial(uint32_t j);
// Coordinate j of point p (p = 0 is the origin), computed directly from the Gray code of p.
uint32_t niederCoordinate(uint32_t j, uint32_t p);
// The column that takes point p to point p + 1 in coordinate j.
uint32_t niederStep(uint32_t j, uint32_t p);
