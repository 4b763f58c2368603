// Classification of a double's bit pattern for the number formatter.
// Not a test for missing values alone; every NaN-coded value falls in the quiet-NaN class.
#pragma once

#include <cstdint>

// The class of *x; the sign of the result is the sign of x except for the quiet NaNs.
constexpr int32_t DBL_CLASS_QNAN = -1;  // any sign
constexpr int32_t DBL_CLASS_ZERO = 0;   // +0 and -0
constexpr int32_t DBL_CLASS_NORMAL = 2;
constexpr int32_t DBL_CLASS_OTHER_NAN = 5; // exponent all set, top four mantissa bits clear
constexpr int32_t DBL_CLASS_INF = 7;
constexpr int32_t DBL_CLASS_SUBNORMAL = 9;

int32_t dblClassify(const double* x);
