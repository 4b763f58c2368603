// The linear-algebra fields of a run that the dense kernels share.
#pragma once

constexpr double LINALG_DEFAULT_TOL = 1e-14;

struct LinalgState {
    double singularTol; // singularity tolerance (crout_tol)
    double cholTol;     // Cholesky tolerance (chol_tol)
    double thirdTol;
    double imagTol;     // imaginary-part tolerance of the run
    double detMantissa; // determinant results of the last decomposition
    int32_t detExponent;
};
