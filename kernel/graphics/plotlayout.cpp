// Subplot layout and canvas-size state of the plot built-ins, one per process under its own lock.
// Not the layout built-ins' argument handling.
#include "graphics/plotlayout.h"

#include <mutex>

namespace {
constexpr PlotLayout kFullCanvas{1, 0.0, 0.0, 1.0, 1.0};

std::mutex gPlotStateLock;
PlotLayout gLayout = kFullCanvas;
PlotCanvasSize gCanvas{};
} // namespace

PlotLayout plotCurrentLayout() {
    std::lock_guard<std::mutex> guard(gPlotStateLock);
    return gLayout;
}

PlotCanvasSize plotCurrentCanvasSize() {
    std::lock_guard<std::mutex> guard(gPlotStateLock);
    return gCanvas;
}

int32_t intr_plotclearlayout(Workspace*, int32_t top) {
    std::lock_guard<std::mutex> guard(gPlotStateLock);
    gLayout = kFullCanvas;
    return top;
}

void plotResetCanvasSize() {
    std::lock_guard<std::mutex> guard(gPlotStateLock);
    gCanvas = PlotCanvasSize{};
}
