// Bessel functions of integer order: J and Y (rational and asymptotic forms with recurrences)
// and the modified K (Cody's rational Chebyshev forms). Not the built-ins' argument handling.
#pragma once

#include <cstdint>

constexpr int32_t BESSEL_BAD_ARGUMENT = -1; // K kernels: x < 0

double besselJ0(double x);
double besselJ1(double x);
double besselJn(int64_t n, double x); // n >= 2
double besselY0(double x);            // x > 0
double besselY1(double x);
double besselYn(int64_t n, double x); // n < 2 gives Y1
int32_t besselK0(const double& x, double* result);
int32_t besselK1(const double& x, double* result); // x >= 0; the caller excludes x < 0
int32_t besselKn(int64_t n, const double& x, double* result);

// The value of an overflowing Kn: high word 0x7fffffff, low word 0xffffffff.
double besselOverflowMarker();
