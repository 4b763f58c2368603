// LU kernels of dense complex square matrices in the split layout: factor, condition estimate,
// determinant and inverse. Not the real kernels (reallu.h); the level-1 steps live in cplxvec.h.
#pragma once

#include <cstdint>

// Determinant and inverse requests of cplxLuDetInverse (job / 10 and job % 10).
constexpr int32_t CPLX_JOB_DET = 10;
constexpr int32_t CPLX_JOB_INVERSE = 1;

// Each returns early at a stop request (baseStopPoll), leaving A part way; the caller asks for the
// stop again and drops the result.
// A is n x n complex: real parts in row order, then the imaginary parts (offset n*n). Pivots 0-based.
// info: 0, or the 1-based index of the last step whose pivot was exactly zero.
void cplxLuFactor(double* A, int64_t n, int64_t* pivots, int64_t* info);
// Factors A and estimates its reciprocal condition number; z is 2n doubles of work.
void cplxLuFactorCond(double* A, int64_t n, int64_t* pivots, double* rcond, double* z);
// det (four doubles): det1 re, det2 re, det1 im, det2 im, det = det1 * 10^det2. work is 2n doubles.
void cplxLuDetInverse(double* A, int64_t n, const int64_t* pivots, double* det, double* work, int32_t job);
