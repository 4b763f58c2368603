// Subplot layout and canvas-size state of the plot built-ins, and the resets the workspace clear calls.
// Not the plot built-ins that set them, nor the graph records.
#pragma once

#include <cstdint>

struct Workspace;

struct PlotLayout {
    int32_t mode;         // 1: one graph fills the canvas
    double originX;
    double originY;
    double widthFraction;
    double heightFraction;
};

struct PlotCanvasSize {
    int32_t units;        // 0: not set
    double width;
    double height;
    double dpi;
};

// Copies of the process's current layout and canvas size.
PlotLayout plotCurrentLayout();
PlotCanvasSize plotCurrentCanvasSize();

// Resets the subplot layout (mode 1, origin 0,0, fractions 1.0); returns top unchanged.
int32_t intr_plotclearlayout(Workspace* ws, int32_t top);
// Clears the canvas-size state.
void plotResetCanvasSize();
