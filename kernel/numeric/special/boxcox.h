// The Box-Cox transform of one element. Not the built-in over matrices.
#pragma once

// (x^lambda - 1) / lambda, ln x for lambda = 0, to about an ulp from 1e-300 to 1e300; the missing
// value for a NaN argument or x <= 0.
double boxcoxValue(double x, double lambda);
