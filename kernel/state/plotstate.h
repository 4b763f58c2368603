// A workspace's subplot layout, canvas size and the last graph's date axis, as the plot built-ins
// keep them.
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

// The x axis of the last graph drawn, on which added items are placed: numbers (form 0), or dates
// in the forms of the built-in that drew it.
enum PlotDateForm : int32_t { PLOT_NUMBER_AXIS = 0, PLOT_DATE_SCALARS = 1, PLOT_POSIX_SECONDS = 2 };
struct PlotDateAxis {
    int32_t form;
    int16_t unit; // the curves' time-series unit
};
