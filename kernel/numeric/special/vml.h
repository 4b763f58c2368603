// Vector maths over the C library: exp, natural and decimal logarithm of n doubles. Each result
// equals the scalar function of its element; long blocks are split over the task threads.
#pragma once

#include <cstdint>

// y[i] = f(a[i]) for i < n; y may be a (in place). n <= 0 does nothing.
void vdExp(int64_t n, const double* a, double* y);
void vdLn(int64_t n, const double* a, double* y);
void vdLog10(int64_t n, const double* a, double* y);
