// The final clamp of the distribution kernels' probabilities. Internal to the numeric subsystem.
#pragma once

// A result in (-1, 0) becomes 0 and one above 1 becomes 1; the code -1 and NaN pass unchanged.
inline double distClampProbability(double p) {
    if (p > -1.0 && p < 0.0) return 0.0;
    if (p > 1.0) return 1.0;
    return p;
}
