// The host program's hooks behind plotsave and showpqg, and those two built-ins.
// Not the graph windows or the viewer: the host program that installs the hooks draws and shows.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// Saves the host's last graph: file, the size vector's second and first elements, unit, dpi.
using GraphSaveHook = int32_t (*)(const char* file, double second, double first, int32_t unit, int32_t dpi);
// Shows a TKF graphics file with the option words: 0 shown or handed over, 1 no viewer program.
using GraphViewerHook = int32_t (*)(const char* file, const char* options);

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
