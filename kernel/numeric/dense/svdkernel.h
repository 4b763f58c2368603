// Singular value decomposition by Householder bidiagonalisation and implicit-shift QR (LINPACK
// dsvdc and zsvdc). Not the LAPACK paths (linalgkit/). At most 100 sweeps without a converging value.
// A stop request (baseStopPoll) ends either kernel early with its output partial; callers ask
// engStopPoll after it and drop the result.
#pragma once

#include <cstdint>

// Column order, LINPACK's arguments: x (ldx x p, destroyed), s (min(n+1, p)), e (p), u (ldu x ncu),
// v (ldv x p), work (n). job: tens digit 0 no U, 1 n columns, 2 min(n, p) columns; units digit V.
// info 0, or the number of singular values not found. Non-finite input is refused with info = m
// (all values outstanding) before any work.
void linpackSvdReal(double* x, int64_t ldx, int64_t n, int64_t p, double* s, double* e, double* u, int64_t ldu,
                    double* v, int64_t ldv, double* work, int32_t job, int64_t* info);
// Row-order split complex (real block, imaginary block): x n x p, s min(n+1, p) and e p and work n
// complex numbers (real block then imaginary block), u n x n (job/10 = 1) or n x min(n, p)
// (job/10 = 2) with its imaginary block at n*n or n*min(n, p), v p x p with its imaginary block at p*p.
// info 0, or one less than the number of values not found (at least 1); non-finite input is
// refused the same way before any work.
void linpackSvdComplex(double* x, int64_t n, int64_t p, double* s, double* e, double* u, double* v, double* work,
                       int32_t job, int64_t* info);
