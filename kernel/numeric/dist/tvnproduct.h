// Normal orthant-type probabilities by products of half-range Hermite rules on whitened variables,
// summed by inclusion-exclusion over the positive limits (any dimension up to 20). Not the
// trivariate Owen's T method (tvn.h).
#pragma once

#include <cstdint>

constexpr int32_t MVN_PRODUCT_MAX_DIM = 20;
constexpr int32_t MVN_PRODUCT_MIN_ORDER = 2;
constexpr int32_t MVN_PRODUCT_MAX_ORDER = 10;
// Fault codes of the kernels.
constexpr int32_t MVN_FAULT_DIMENSION = 98; // more than MVN_PRODUCT_MAX_DIM variables
constexpr int32_t MVN_FAULT_SINGULAR = 99;  // not positive definite, or determinant below 1e-30

// Working storage of one kernel call; a local of the caller.
struct MvnProductWork {
    int32_t code[MVN_PRODUCT_MAX_DIM];
    int32_t kept[MVN_PRODUCT_MAX_DIM];
    int32_t ruleIndex[MVN_PRODUCT_MAX_DIM];
    double limit[MVN_PRODUCT_MAX_DIM];
    double sub[MVN_PRODUCT_MAX_DIM * MVN_PRODUCT_MAX_DIM];
    double factor[MVN_PRODUCT_MAX_DIM * MVN_PRODUCT_MAX_DIM];
    double scale[MVN_PRODUCT_MAX_DIM];
    double scaled[MVN_PRODUCT_MAX_DIM];
    double offset[MVN_PRODUCT_MAX_DIM];
};

// P(X <= h) for n standard normals with correlation matrix R (n x n, row order): the missing value
// when a fault is set, a NaN limit or correlation of a term returned unchanged.
double mvnInclusionExclusion(int32_t n, int32_t order, const double* h, const double* R, int32_t* fault,
                             MvnProductWork* work);
// P(X <= s) of one term by the order-q product rule (accurate for limits <= 0); 0 with a fault.
double mvnProductRule(int32_t m, int32_t order, const double* s, const double* R, int32_t* fault,
                      MvnProductWork* work);
// a holds the upper Cholesky factor of a matrix (m x m, row order); replaced by the upper triangle
// of the matrix's inverse. The determinant is mantissa * 10^power, mantissa in [1, 10) or 0.
void cholInverseDet(double* a, int32_t m, double* mantissa, double* power);
