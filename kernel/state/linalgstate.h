// The linear-algebra fields of a run that the dense kernels share.
#pragma once

#include <cstdint>

constexpr double LINALG_DEFAULT_TOL = 1e-14;          // sparse-solve tolerance when a run starts
constexpr double LINALG_DEFAULT_IMAG_TOL = 2.23e-16;  // workspace default of the imaginary-part tolerance

struct LinalgState {
    double singularTol; // first layout, superseded by croutTol below
    double cholTol;     // Cholesky tolerance (chol_tol)
    double thirdTol;    // first layout, superseded by sparseSolveTol below
    double imagTol;     // largest imaginary part that counts as zero
    double detMantissa; // first layout, superseded by detReal below
    int32_t detExponent;

    double croutTol;       // singularity tolerance (crout_tol)
    double sparseSolveTol; // tolerance of the division operator's sparse solves
    int32_t detComplex;    // 1: the last determinant is detReal + i detImag
    double detReal;        // last determinant (real part)
    double detImag;        // last determinant, imaginary part
    double lastRcond;      // reciprocal condition estimate of the last complex inv or det
};
