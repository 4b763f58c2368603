// Vector maths of the error function and the normal distribution: each vd call applies its scalar
// function to every element, so a block and the same values one by one give equal results.
// Not the distribution kernels of the built-ins (distcore.h, owent.h).
#pragma once

#include <cstdint>

// Scalars; NaN in gives NaN out, arguments outside the domain give NaN.
double vmlErf(double x);
double vmlErfc(double x);
double vmlErfInv(double x);     // -inf at -1, +inf at 1
double vmlErfcInv(double y);    // +inf at 0, -inf at 2
double vmlCdfNorm(double x);    // Phi(x)
double vmlCdfNormInv(double p); // AS 241 with one Halley step; -inf at 0, +inf at 1
// PPND16 of AS 241 (Wichura 1988) unpolished, about 16 digits; 0 < p < 1 expected.
double vmlAs241(double p);
// r[i] = vmlAs241(a[i]) for i < n, four at a time where the processor has the lanes; a and r may
// be the same array.
void vdAs241(int64_t n, const double* a, double* r);

// r[i] = f(a[i]) for i < n; a and r may be the same array.
void vdErf(int64_t n, const double* a, double* r);
void vdErfc(int64_t n, const double* a, double* r);
void vdErfInv(int64_t n, const double* a, double* r);
void vdErfcInv(int64_t n, const double* a, double* r);
void vdCdfNorm(int64_t n, const double* a, double* r);
void vdCdfNormInv(int64_t n, const double* a, double* r);
