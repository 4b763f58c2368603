// The call instruction that takes its procedure from a local variable (CALL_LOC).
// Not the procedure entry that follows it.
#pragma once

#include <cstdint>

#include "base/errortable.h"

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;

// pc at the operand word (the local's index); opens a pending frame whose symbol is the local's
// value. The top is unchanged.
int32_t vmCallLocalPointer(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed,
                           const uint32_t*& pc, int32_t top);
