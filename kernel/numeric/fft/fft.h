// The mixed-radix FFT engine: in-place, self-sorting transforms of split complex rows whose length
// has the prime factors 2, 3, 5 and at most one 7, a real mode over rows of N+1 slots, and the
// length rules that tell callers how far to pad. Not the built-ins (linalg/fft*.cpp).
#pragma once

#include <cstdint>

constexpr int32_t FFT_INVERSE = 0;   // x(n) = sum X(k) exp(+2 pi i kn/N), no factor
constexpr int32_t FFT_FORWARD = 1;   // X(k) = (1/N) sum x(n) exp(-2 pi i kn/N)
constexpr int32_t FFT_NO_MEMORY = 2; // a stage could not get its twiddle table
constexpr int32_t FFT_STOPPED = 3;   // a stop request (baseStopPoll) within or between the stages

// Transforms data in place: the real block (rows x cols, or rows x (cols+1) in real mode) followed
// by the imaginary block of the same shape. Without real mode a single row or column is one
// sequence of length rows x cols, otherwise every row is a sequence of length cols. In real mode
// every row holds z(n) = x(2n) + i x(2n+1) of a real row of length 2N (N = cols) in its first N
// slots and the highest frequency in slot N+1. 0, or FFT_NO_MEMORY or FFT_STOPPED with the data
// partly done.
int32_t fftMixedRadix(double* data, uint64_t rows, uint64_t cols, int32_t direction, int32_t realMode);

// Transforms of at least this many complex numbers (all their sequences together) run their stages
// on the task pool, with the same results bit for bit. Tests set it to compare both ways; 0 restores
// the default.
constexpr uint64_t FFT_PARALLEL_DEFAULT = uint64_t(1) << 16;
uint64_t fftParallelThreshold();
void fftSetParallelThreshold(uint64_t elements);

// The smallest m >= n whose prime factors are 2, 3, 5 and at most one 7; n <= 10 unchanged.
uint64_t fftGoodLength(uint64_t n);
// An even length for a real transform: n rounded up to even; above 20 the half length is raised
// to fftGoodLength of it and doubled.
uint64_t rfftGoodLength(uint64_t n);

// The stages: n_f = p^m with cofactor M = N / n_f, over `rows` sequences of length N (row stride N,
// or N+1 in real mode). 0, FFT_NO_MEMORY when the stage's table cannot be allocated, or FFT_STOPPED
// at a stop request (polled by blocks of the stage's loops; the data then part way).
int32_t fftRadix2Stage(double* data, uint64_t N, uint64_t M, uint64_t nf, uint32_t m, uint64_t rows,
                       int32_t direction, int32_t realMode);
int32_t fftRadix3Stage(double* data, uint64_t N, uint64_t M, uint64_t nf, uint32_t m, uint64_t rows,
                       int32_t direction, int32_t realMode);
int32_t fftRadix5Stage(double* data, uint64_t N, uint64_t M, uint64_t nf, uint32_t m, uint64_t rows,
                       int32_t direction, int32_t realMode);
int32_t fftRadix3Single(double* data, uint64_t N, uint64_t M, uint64_t rows, int32_t direction, int32_t realMode);
int32_t fftRadix5Single(double* data, uint64_t N, uint64_t M, uint64_t rows, int32_t direction, int32_t realMode);
int32_t fftRadix7Single(double* data, uint64_t N, uint64_t M, uint64_t rows, int32_t direction, int32_t realMode);
// The radix-2 butterflies of a single factor 2.
int32_t fftRadix2Single(double* data, uint64_t N, uint64_t M, uint64_t rows, int32_t realMode);

// The split step of real mode over `rows` rows of N+1 slots: direction 1 after the forward complex
// transform, 0 before the inverse one. 0 or FFT_NO_MEMORY.
int32_t fftRealSplit(double* data, uint64_t rows, uint64_t N, int32_t direction);
