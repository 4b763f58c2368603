// Conversions between the split complex layout of values and the interleaved pairs of complex BLAS.
// Not arithmetic; copies with an optional transposition and conjugation.
#pragma once

#include <cstdint>

#include "linalgkit/linalgkit.h"

// Writes rows x cols pairs from the row-order split parts: 'N' in the same order, 'T' transposed to
// column order, 'H' transposed with negated imaginary parts. A null im gives zero imaginary parts.
void cplxSplitToInterleaved(char mode, const double* re, const double* im, lk_complex16* dst, uint64_t rows,
                            uint64_t cols);
// Writes the split layout (real block, then imaginary block) of height x width values from pairs:
// with 'T' the source is a column-order height x width matrix written in row order, 'H' the same
// with negated imaginary parts; otherwise a plain copy of width*height pairs.
void cplxInterleavedToSplit(char mode, double* dst, const lk_complex16* src, uint64_t width, uint64_t height);
// The same into two separate destination arrays.
void cplxInterleavedToSplitPair(char mode, double* re, double* im, const lk_complex16* src, uint64_t width,
                                uint64_t height);
