// The pivot vector of the symmetric indefinite factor (LAPACK's 'L' form, 1-based, a 2x2 block of D
// marked by two equal negative entries): where the blocks close, and the check of a stored copy.
#pragma once

#include <cstdint>

#include "linalgkit/linalgkit.h"

// closes[k] = 1 when position k ends a 2x2 block (ipiv[k] < 0 equal to ipiv[k-1], which does not
// itself end one), else 0.
void ldlPairEnds(const lk_int* ipiv, int64_t n, lk_int* closes);

// Reads n pivots stored as doubles into ipiv (truncated). False unless every entry is an integer-valued
// number with magnitude 1..n and each negative entry opens a pair whose second entry equals it.
bool ldlPivotsFromRow(const double* row, int64_t n, lk_int* ipiv);
