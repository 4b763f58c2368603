// Handlers of the index opcodes (DOT, SPACE, COLONOP, COMMAOP, RBRK, SIRBRK, SICOMMAOP).
// Not the extraction routines or the concatenation operators.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

// Each returns the new top or the error exit's value; the comma and colon forms read (and may
// advance past an RBRK) the code position.
int32_t op_dot(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t op_space(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t op_colonop(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   const uint32_t** pc);
int32_t op_commaop(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   const uint32_t** pc);
int32_t op_sicommaop(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                     const uint32_t** pc);
int32_t op_sirbrk(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t op_rbrk(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
