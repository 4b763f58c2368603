// Entry points of the relational and logical operators and of maxv/minv, as the executors and tests call them.
// Not their kernels or rules; those stay inside this directory.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

// Element-by-element comparisons: 0/1 matrix in the left cell; 0 or an error number.
int32_t op_doteq(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotne(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotle(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotlt(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotge(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotgt(Workspace* ws, ValueCell* left, ValueCell* right);

// All-pairs comparisons: a static scalar 1.0 or 0.0 in the left cell.
int32_t op_eq(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_ne(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_le(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_lt(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_ge(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_gt(Workspace* ws, ValueCell* left, ValueCell* right);

// Sparse-result comparisons: a sparse 0/1 matrix in the left cell; at least one operand must be sparse.
int32_t op_dotspeq(ValueCell* left, ValueCell* right);
int32_t op_dotspne(ValueCell* left, ValueCell* right);
int32_t op_dotsplt(ValueCell* left, ValueCell* right);
int32_t op_dotsple(ValueCell* left, ValueCell* right);
int32_t op_dotspgt(ValueCell* left, ValueCell* right);
int32_t op_dotspge(ValueCell* left, ValueCell* right);

// Element-by-element logical operators.
int32_t op_dotand(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotor(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotxor(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_doteqv(Workspace* ws, ValueCell* left, ValueCell* right);

// N-dimensional dispatchers; the strict orderings and the logical ones take no workspace.
int32_t arrayDoteq(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayDotne(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayDotle(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayDotge(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayDotlt(ValueCell* left, ValueCell* right);
int32_t arrayDotgt(ValueCell* left, ValueCell* right);
int32_t arrayEq(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayNe(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayLe(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayGe(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t arrayLt(ValueCell* left, ValueCell* right);
int32_t arrayGt(ValueCell* left, ValueCell* right);
int32_t arrayDotand(ValueCell* left, ValueCell* right);
int32_t arrayDotor(ValueCell* left, ValueCell* right);
int32_t arrayDotxor(ValueCell* left, ValueCell* right);
int32_t arrayDoteqv(ValueCell* left, ValueCell* right);
int32_t arrayMaxv(ValueCell* left, ValueCell* right);
int32_t arrayMinv(ValueCell* left, ValueCell* right);

// Scalar logical operators: new stack top, or negative when the run stops.
int32_t op_and(Workspace* ws, ExecState* state, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_or(Workspace* ws, ExecState* state, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_xor(Workspace* ws, ExecState* state, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t op_eqv(Workspace* ws, ExecState* state, ValueCell* stack, FreedBlockSet** freed, int32_t top);

// maxv and minv: new stack top, or what StackWhackError returns.
int32_t intr_maxv(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
int32_t intr_minv(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
