// Chebyshev error function, the standard normal distribution function on it, Owen's T function with
// its Simpson-rule integrator, and the sign helper of the bivariate and trivariate normal kernels.
// Not the interpreter's own normalCdf (numeric/distcore.h).
#pragma once

#include <cstdint>

double mvnErfc(double x);    // erfc(x); exactly 2 at x <= -4.5 and 0 above 4.5
double mvnNormCdf(double x); // Phi(x); exactly 0.5 at 0, exactly 0 or 1 where |x|/sqrt(2) >= 4.5
// Owen's T(h, a) = (1/2pi) int_0^a exp(-h^2 (1 + t^2) / 2) / (1 + t^2) dt; even in h, odd in a.
double mvnOwensT(double h, double a);
// Simpson's rule for T(h, a) over panels (an even whole number) panels.
double mvnOwensTSimpson(double h, double a, int32_t panels);
double mvnSign(double x); // 1 for x >= 0 (also -0), else -1 (also for NaN)
