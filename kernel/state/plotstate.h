// A workspace's subplot layout and canvas size, as the plot built-ins keep them.
// Not the graph records themselves, nor the built-ins (graphics/plotlayout.h).
#pragma once

#include <cstdint>

struct PlotLayoutState {
    int32_t mode;          // 1 after a reset
    double originX;
    double originY;
    double widthFraction;  // 1.0 after a reset
    double heightFraction;
};

struct PlotCanvasSize {
    int32_t units;
    double width;
    double height;
    double dotsPerInch;
};
