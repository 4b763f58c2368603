// The Sobol quasi-random sequence in up to 40 dimensions, Gray-code order, direction numbers of
// Joe and Kuo (new-joe-kuo-6.21201). Not a stream itself: rngstream.cpp keeps its state.
#pragma once

#include <cstdint>

constexpr uint32_t SOBOL_BITS = 32;

// Direction numbers V[k], k = 1..32, of coordinate j (0-based) into v[1..32]; v[0] is unused.
void sobolDirections(uint32_t j, uint32_t* v);
// Coordinate j of point p (p = 0 is the origin), computed directly from the Gray code of p.
uint32_t sobolCoordinate(uint32_t j, uint32_t p);
// The direction number that takes point p to point p + 1 in coordinate j.
uint32_t sobolStep(uint32_t j, uint32_t p);
