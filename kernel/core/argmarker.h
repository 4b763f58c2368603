// Argument markers: the marker a cell carries taken off it, and the search of a frame's arguments for one.
// Not the argument readers of built-ins (values/builtincall.h).
#pragma once

#include <cstdint>

struct CallFrame;
struct ValueCell;

int32_t valTakeArgMarker(ValueCell* c);
int32_t valFindArgMarker(int32_t first, int32_t last, int32_t code, const CallFrame* frame,
                         ValueCell* stack, int32_t top);
