// The plot built-ins' resets of a workspace's subplot layout and canvas size.
// Not the records (state/plotstate.h) nor the graph records.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;

// Resets the subplot layout; with no value stack it only resets and returns 0.
int32_t intr_plotclearlayout(Workspace* ws, ValueCell* stack, int32_t top);
void plotResetCanvasSize(Workspace* ws);
