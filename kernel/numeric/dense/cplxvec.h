// Level-1 kernels of complex LINPACK on split-complex vectors.
// Not dense matrix code: a vector is (base, stride, offset); element i has its real part at
// base[i*stride] and its imaginary part at base[i*stride + offset]. Counts below 1 do nothing.
#pragma once

#include <cstdint>

double cplxVecNorm2(int64_t n, const double* x, int64_t stride, int64_t offset);
void cplxDivide(double* qr, double* qi, double a, double b, double c, double d);
void cplxVecAxpy(int64_t n, double tr, double ti, const double* x, int64_t xs, int64_t xo, double* y, int64_t ys,
                 int64_t yo);
void cplxVecDotConj(double* rr, double* ri, int64_t n, const double* x, int64_t xs, int64_t xo, const double* y,
                    int64_t ys, int64_t yo);
void cplxVecRotate(int64_t n, double* x, int64_t xs, int64_t xo, double* y, int64_t ys, int64_t yo, double c,
                   double s);
void cplxVecScale(int64_t n, double tr, double ti, double* x, int64_t stride, int64_t offset);
void cplxVecSwap(int64_t n, double* x, int64_t xs, int64_t xo, double* y, int64_t ys, int64_t yo);
// First element with the largest |re| + |im|; 0 when n < 2.
int64_t cplxVecMaxIndex(int64_t n, const double* x, int64_t stride, int64_t offset);
// Both parts of x_0 .. x_{n-1} (stride 1) times s.
void cplxVecScaleReal(int64_t n, double s, double* x, int64_t offset);
