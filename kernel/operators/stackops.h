// The stack-form operator handlers (products, solves, powers, unary operators, transposes, x'y, chains).
// Not the element-wise binary operators, which the executor calls with two cells.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

int32_t op_mult(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_div(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_power(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t powerElementwise(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_kp(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
int32_t op_hdp(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
int32_t op_negate(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
int32_t op_dotnot(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
int32_t op_transpose(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
int32_t op_dottranspose(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
int32_t op_not(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_fact(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_xprimey(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_chainedplusminus(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                            const uint32_t** pc, int32_t top);

// Enters the stack handlers above.
void opRegisterStackHandlers();

// Operands above the frame's base: at least n, else the handler fails with 105.
bool opHasOperands(const ExecState* exec, int32_t top, int32_t n);
