// Kernels of the band built-ins on compact band storage: an n x w row-order block whose row i
// holds A(i, i-k) .. A(i, i), k = w - 1, the diagonal last. Not the built-ins (bandbuiltins.cpp).
#pragma once

#include <cstdint>

// bandCholFactor results.
constexpr int32_t BAND_CHOL_OK = 0;
constexpr int32_t BAND_CHOL_ZERO_PIVOT = 1;
constexpr int32_t BAND_CHOL_NEGATIVE_PIVOT = 2;
constexpr int32_t BAND_CHOL_STOPPED = 3; // a stop request came (baseStopPoll)

// L (same storage, first k rows' unused corner left as it is) with C = L L'; det receives the
// product of the pivots, kept as mantissa and power of 2 while it is formed. BAND_CHOL_...
int32_t bandCholFactor(const double* C, int64_t n, int64_t w, double* L, double* det);
// Solves L L' x = b for one vector; x and b may be the same array.
void bandCholSolve(double* x, const double* b, const double* L, int64_t n, int64_t w);
// Overwrites the n x m block B with the solution of A X = B, A a compact lower-triangular band;
// false when a stop request came (B part way).
bool bandLowerSolve(double* B, const double* A, int64_t n, int64_t m, int64_t w);
