// The value range that chart managers and graph windows give for an axis. Not the axes
// themselves (chartsaxis.h).
#pragma once

#include <cmath>
#include <limits>

struct Range {
    // One end of a range: its value, a count the caller attaches, and the share of the span
    // added as room beyond the value.
    struct Bound {
        double value = std::numeric_limits<double>::quiet_NaN();
        int n = -1;
        double margin = DEFAULT_MARGIN;
    };
    static constexpr double DEFAULT_MARGIN = 0.025; // room around data so marks do not touch the frame

    Range() = default;
    Range(double minimum, double maximum, int n) : min{minimum, n, DEFAULT_MARGIN}, max{maximum, n, DEFAULT_MARGIN} {}

    bool isUnset() const { return std::isnan(min.value) && std::isnan(max.value); }

    Bound min;
    Bound max;
};
