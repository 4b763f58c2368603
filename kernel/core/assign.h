// The store of an assignment: the entry that `=`, `pop`, the multiple assignment and the callers
// that build a target cell themselves share. Not the indexed store.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// Stores value into the place that target names; returns top - 2 - (run-time index operands), or a
// negative handler result after the error exit.
int32_t vmAssign(Workspace* ws, ExecState* exec, int32_t depth, ValueCell* stack, FreedBlockSet** freed,
                 CallFrame* frame, ValueCell* target, ValueCell* value, int32_t top);
