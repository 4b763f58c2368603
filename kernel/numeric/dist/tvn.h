// The trivariate normal distribution function by normal values, Owen's T values and six
// one-dimensional Legendre-rule integrals. Not the product-rule method (tvnproduct.h).
#pragma once

// P(X1 <= h1, X2 <= h2, X3 <= h3) for standard normals with correlations r12, r23, r13: -1 for an
// inadmissible correlation (|r| >= 1 or a determinant at most the floor), a NaN argument returned
// unchanged (h1, h2, h3, r12, r23, r13), otherwise within [2^-52, 1 - 2^-52].
double tvnCdf(double h1, double h2, double h3, double r12, double r23, double r13);
// One of the six second-kind terms: h the limit, alpha and beta the slopes, tau Owen's T(h, alpha),
// phi the normal value at h.
double mvnTvnTerm(double h, double alpha, double beta, double tau, double phi);
// (1/2pi) int_0^c Phi(a g(x)) / ((1 + x^2) g(x)) dx with g(x) = sqrt(1 + b^2 (1 + x^2)).
double mvnTvnQuad(double a, double b, double c);
