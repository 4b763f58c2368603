// Scalar distribution helpers of the multivariate normal and t integration: the normal cdf and
// its inverse, Student t, the chi inverse, bivariate normal and t rectangles, the uniform source.
// Not the interpreter's own normal kernels (distcore.h) nor the cdfbvn kernel (bvn.h).
#pragma once

#include <cstdint>

// L'Ecuyer's combined multiple recursive generator: x10, x11, x12 of the first component,
// x20, x21, x22 of the second.
struct MvtRngState {
    int32_t x10, x11, x12;
    int32_t x20, x21, x22;
};

// The fixed start every call of the integration built-in uses.
constexpr MvtRngState MVT_RNG_START{15485857, 17329489, 36312197, 55911127, 75906931, 96210113};

// Limit flags of a variable: negative (-inf, inf), 0 (-inf, upper], 1 [lower, inf), 2 [lower, upper].
constexpr int32_t MVT_UPPER_ONLY = 0;
constexpr int32_t MVT_LOWER_ONLY = 1;
constexpr int32_t MVT_BOTH = 2;

double mvtPhi(double x);    // standard normal cdf; 0 or 1 beyond |x| > 37
double mvtPhiInv(double p); // AS 241; -9 or 9 where min(p, 1 - p) is not positive
double mvtStudentCdf(int32_t nu, double t); // nu < 1: normal
// r with P(chi_nu > r) = p; the log constant of nu is cached in (*cacheNu, *cacheLog).
double mvtChiInv(int32_t nu, double p, int32_t* cacheNu, double* cacheLog);
double mvtChiCorrect(double logConst, int32_t nu, double p, double r);
double mvtBvnUpper(double h, double k, double rho); // P(X > h, Y > k)
double mvtBvn(const double* lower, const double* upper, const int32_t* flags, double rho);
double mvtBvt(int32_t nu, const double* lower, const double* upper, const int32_t* flags, double rho);
double mvtBvtLower(int32_t nu, double h, double k, double rho); // P(X < h, Y < k), nu >= 1, |rho| < 1
double mvtUniform(MvtRngState* s); // in (0, 1)
