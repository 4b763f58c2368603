// The bivariate normal lower-orthant probability through Owen's T function.
// Not the rectangle probabilities with error bounds, nor the built-in's broadcasting.
#pragma once

// P(X <= h, Y <= k) for standard normal X, Y with correlation rho. -1 for |rho| > 1; a NaN argument
// is returned unchanged (h, then k, then rho); otherwise within [2^-52, 1 - 2^-52].
double mvnBivariateCdf(double h, double k, double rho);
