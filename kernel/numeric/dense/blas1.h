// Level-1 BLAS on raw double vectors (the reference routines' stride conventions) and the EISPACK
// support routines the own LINPACK- and EISPACK-style kernels call. Not the math kit's BLAS
// (linalgkit/), and nothing here allocates or touches interpreter state.
#pragma once

#include <cstdint>

// Sum of x[k]*y[k] in index order; 0 when n <= 0.
double blasDot(int64_t n, const double* x, int64_t incx, const double* y, int64_t incy);
// Euclidean norm without destructive underflow or overflow; 0 when n <= 0.
double blasNrm2(int64_t n, const double* x, int64_t incx);
void blasScal(int64_t n, double a, double* x, int64_t incx);
// y += a*x; nothing when n <= 0 or a == 0 (so NaNs in x never reach y then).
void blasAxpy(int64_t n, double a, const double* x, int64_t incx, double* y, int64_t incy);
// Givens rotation of (a, b): on return a holds r and b the reconstruction value z.
void blasRotg(double* a, double* b, double* c, double* s);
void blasRot(int64_t n, double* x, int64_t incx, double* y, int64_t incy, double c, double s);
void blasSwap(int64_t n, double* x, int64_t incx, double* y, int64_t incy);

// (cr, ci) = (ar + i ai) / (br + i bi), scaled by |br| + |bi|.
void eispComplexDiv(double ar, double ai, double br, double bi, double* cr, double* ci);
// Principal square root: yr >= 0, yi with the sign of xi.
void eispComplexSqrt(double xr, double xi, double* yr, double* yi);
// |x| times the double precision 2^-52.
double eispEpsilon(double x);

// Entry i (0..10) of the integer machine constants; 0 for an index outside the table.
int32_t machIntConstant(const int32_t* i);
