// The two inner steps of Crout's method: the permuted dot product and the pivot search.
// Not the factorisation itself (reallu.cpp).
#pragma once

#include <cstdint>

// Sum over i < count, i ascending, of column[perm[i]] * x[i * stride].
double croutDot(int64_t count, int64_t stride, const int64_t* perm, const double* column, const double* x);
// Moves the first largest |column[perm[i]]|, i in j..n-1, to position j of perm, toggling the parity
// on a swap; a later entry wins only when strictly larger, so a NaN is never chosen over position j.
void croutPivot(int64_t n, int64_t j, int64_t* perm, const double* column, int32_t* parity);
