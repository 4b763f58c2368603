// The counted loop's instructions: ITERINIT (for), ITERATE (endfor), ITERVAL (the counter),
// ENDITER (continue) and ITERBREAK (break) over the loop stack of the procedure activation.
// Not the translation of for loops, nor the thread loop that shares the loop stack.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct LoopLevel;

// Code layout (offsets are i64 at the next 8-byte boundary after the preceding words):
//   ITERINIT  level, [pad], exit offset     exit = address of the offset word (the anchor) + offset;
//                                            the body starts at anchor + 8
//   ITERATE   [pad], back offset            body start = address of the offset word + 8 + offset
//   ITERVAL   level
//   ENDITER   [pad], offset                 anchor = address of the offset word + offset
//   ITERBREAK [pad], offset                 as ENDITER

// A bound of a loop: a number, read as a double (a matrix by its first element); 0 or the error.
int32_t forBoundValue(const ValueCell* c, double* out);

// A loop stack of VM_LOOP_LEVELS zeroed levels (C heap), or null.
LoopLevel* loopStackCreate();

// pc: at the word after the opcode. Each returns the new top, or a negative handler result.
int32_t stmt_for(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                 const uint32_t** pc);
// Pushes the counter of its level (-1 without a loop stack); 31 when the value stack is full.
int32_t intr_vfor(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t** pc,
                  int32_t top);
// pc: at the word after the opcode; each returns the position of the next instruction.
const uint32_t* stmt_endfor(ExecState* st, const uint32_t* pc);
const uint32_t* stmt_forcontinue(ExecState* st, const uint32_t* pc);
const uint32_t* stmt_forbreak(ExecState* st, const uint32_t* pc);
