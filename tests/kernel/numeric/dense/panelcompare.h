// What the tests of the stepped factorisations share: the difference of a result from the one
// call's, relative to the largest magnitude of the one call's.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

inline double relativeDifference(const std::vector<double>& got, const std::vector<double>& want) {
    double scale = 0.0, diff = 0.0;
    for (size_t i = 0; i < want.size(); ++i) {
        scale = std::max(scale, std::fabs(want[i]));
        diff = std::max(diff, std::fabs(got[i] - want[i]));
    }
    return diff / scale;
}
