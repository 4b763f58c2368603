// The upper tail of the central F distribution and the incomplete beta ratio under it.
// Not the TOMS 708 beta ratio itself (distBetaRatio) nor the F kernels of the non-central family.
#pragma once

#include <cstdint>

// P(F > x) with n1 and n2 degrees of freedom; a NaN argument is returned (x, n1, n2); -1 for x < 0,
// n1 <= 0, n2 <= 0 or both infinite; 1 at x = 0.
double fDistComplement(double x, double n1, double n2);
// I_x(a, b) (upper 0) or 1 - I_x(a, b) (upper non-zero): the TOMS 708 ratio, the incomplete gamma
// limit for a parameter above 1e40; -1 for invalid arguments.
double betaIncomplete(double x, double a, double b, int32_t upper);
