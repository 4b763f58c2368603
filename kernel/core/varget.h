// The built-ins that read and write variables by name: varget, vargetl, varput, varputl.
// Not the directory itself (symtable.h) nor the store (assign.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// Handler convention: the new top, or a negative result after the error exit.
int32_t intr_varget(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top);
int32_t intr_vargetl(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top);
int32_t intr_varput(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top);
int32_t intr_varputl(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top);
