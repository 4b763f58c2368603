// 1-based views of the row-order matrices and vectors that the EISPACK-type kernels index as the
// reference routines do. Internal to kernel/numeric; no bounds checks.
#pragma once

#include <cstdint>

// Element (i, j) of a row-order matrix with row stride nm.
struct EispMat {
    double* p;
    int64_t nm;
    double& operator()(int64_t i, int64_t j) const { return p[(i - 1) * nm + (j - 1)]; }
};

// Element i of a vector.
struct EispVec {
    double* p;
    double& operator[](int64_t i) const { return p[i - 1]; }
};

// |a| with the sign of b: negative only when b < 0 (so +0, -0 and NaN count as positive).
inline double eispSign(double a, double b) {
    const double m = a < 0.0 ? -a : a;
    return b < 0.0 ? -m : m;
}
