// A workspace's subplot layout and canvas size.
#include "graphics/plotlayout.h"

#include "core/wsnew.h"
#include "state/workspace.h"

// Puts a workspace's subplot layout and canvas size back to their starting values, through the
// layout built-in or the registered reset service, which runs both resets without a value stack.
int32_t intr_plotclearlayout(Workspace* ws, ValueCell* stack, int32_t top) {
    ws->plotLayout = PlotLayoutState{1, 0.0, 0.0, 1.0, 1.0};
    return stack ? top : 0;
}

void plotResetCanvasSize(Workspace* ws) { ws->plotCanvas = PlotCanvasSize{0, 0.0, 0.0, 0.0}; }

static void resetPlots(Workspace* ws) {
    intr_plotclearlayout(ws, nullptr, 0);
    plotResetCanvasSize(ws);
}

void graphicsRegisterServices() { wsRegisterServices({.resetPlots = resetPlots}); }
