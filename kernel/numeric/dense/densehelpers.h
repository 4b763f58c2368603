// Small dense helpers: square transpose in place, identity fill, sign flip of nonzeros, safe modulus.
// Not the split-complex vector kernels (cplxvec.h).
#pragma once

#include <cstdint>

void matTransposeSquareInPlace(double* A, int64_t n);
// matTransposeCopy of the row-order rows x cols src by bands of rows, a stop poll (panelPollNow)
// before each, the tiles of a band on the task pool (a long copy is bound by memory, which one
// thread does not fill); false at a stop request (dst part way). Every element is copied, bits
// unchanged.
bool matTransposePolled(const void* src, uint64_t rows, uint64_t cols, void* dst);
void matSetIdentity(double* A, int64_t n);
// Flips the sign bit of every element but +0 and -0 (NaNs included), on the bit pattern.
void vecNegateNonzero(double* x, int64_t count);
// sqrt(a^2 + b^2) without overflow or underflow on the way.
double hypotSafe(double a, double b);
// |re + i im|: the plain root where the sum of the squares is a normal double, else hypotSafe, so
// that a finite modulus never overflows to infinity or underflows to 0; an infinite part gives inf.
double complexModulus(double re, double im);
