// A workspace's subplot layout and canvas size for the plot built-ins.
// Not the graph records themselves.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;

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

// Resets the subplot layout; with no value stack it only resets and returns 0.
int32_t intr_plotclearlayout(Workspace* ws, ValueCell* stack, int32_t top);
void plotResetCanvasSize(Workspace* ws);
