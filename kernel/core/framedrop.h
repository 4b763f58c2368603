// Dropping a statement's operands down to the current frame's top row, as the `call` statement does.
// Not the procedure call machinery.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct CallFrame;

// Frees the blocks that the cells above the frame's top own outright (structures and sparse
// matrices through their own release) and returns the frame's top; top itself when not above it.
int32_t vmDropToFrameTop(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top);
