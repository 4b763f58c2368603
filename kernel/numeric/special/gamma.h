// The Lanczos gamma function, the factorial of the ! operator and the rounded remainder of %.
// Not the log-gamma functions of the distribution cores (numeric/dist/distcore.h).
#pragma once

#include <cstdint>

// Gamma(x) by the six-term Lanczos series; x <= 0 sets *error and returns x. Past the overflow
// point (about 171.62) the largest double.
double gammaLanczos(double x, int32_t* error);

constexpr int32_t FACT_TABLE_LAST = 19; // 0! .. 19! are exact doubles
constexpr double FACT_LAST_FINITE = 170; // 171! overflows

// Each element replaced by the factorial of its nearest integer (halves upward); NaNs stay.
// 0, or 1 at the first negative element (not -0, not a quiet NaN); earlier elements stay replaced.
int32_t factorialInPlace(double* values, int64_t count);

// x rounded to the nearest integer, a half up (2.5 gives 3, -2.5 gives -2), exactly; -0 gives +0.
double roundHalfUp(double x);
// The remainder of the operands rounded to integers (as roundHalfUp), with the sign of the first;
// NaN for a divisor that rounds to 0.
double roundedMod(double x, double y);
