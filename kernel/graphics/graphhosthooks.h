// The host program's hooks behind plotsave and showpqg, and those two built-ins.
// Not the graph windows or the viewer: the host program that installs the hooks draws and shows.
#pragma once

#include <cstdint>

#include "engine/orvexconf.h" // GraphSaveHook, GraphViewerHook

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// GraphSaveHook and GraphViewerHook: engine/orvexconf.h.
// Process-wide: one host per process; null removes the hook.
void graphSetSaveHook(GraphSaveHook hook);
void graphSetViewerHook(GraphViewerHook hook);

// plotsave(file, size [, unit [, dpi]]): size holds two elements, width then height.
int32_t intr_plotsave(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top);
// showpqg(file, options)
int32_t intr_showpqg(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top);

// Registers plotsave and showpqg (called by the plot built-ins' registration).
void graphHostRegister();
