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

// The variable cell that the plain target at stack[top - 2] names, when its block is view's and its
// own alone: no other cell of the stack below top - 1 borrows it, and no thread task runs (a task
// may hold a view of it). Null otherwise. A caller that
// changes the block in place (so that `s = s $+ t` appends) then keeps every other value intact.
ValueCell* vmAssignSolePlace(Workspace* ws, ExecState* exec, ValueCell* stack, int32_t top, const ValueCell* view);

// Whether the plain store of the string at stack[top] into the target at stack[top - 1] would
// change nothing: the value is a view of the variable's own block with its shape and kind (so after
// `s = s $+ t` has grown s in place). The executor then only drops the two cells.
bool vmAssignChangesNothing(Workspace* ws, const ExecState* exec, const ValueCell* stack, int32_t top);

// The fused append before an assignment: with the target of a plain string variable v at
// stack[top - 2], a view of v's own block at stack[top - 1] and a string at stack[top] (or, in the
// kept form of a chain, the target at stack[top - 3], the view at stack[top - 2] and two strings
// above it), appends the strings to v in place, as the joins and the store that follow would
// leave v, and releases them. The cells the append took (3, or 4 in the kept form); 0, with
// nothing changed, when any of that does not hold: v another kind or a string array, its block
// shared with another cell of the stack, the store changing more than the block, a thread task
// running, no memory to grow.
int32_t vmStrAppendInPlace(Workspace* ws, ExecState* exec, ValueCell* stack, int32_t top);

// The joins of a chain `v = v $+ a $+ b ...` find [target, left, right] while they run as written,
// or [target, left, texts, right] once a join kept its right operand: left a single string and
// texts a text value, so that the chain's value is left $+ (texts $+ right $+ ...) and every
// later join joins the right operands among themselves. Whether the stack holds the kept form.
bool vmStrChainKept(const ExecState* exec, const ValueCell* stack, int32_t top);

// ASSIGN (`=`): the value at top, the target (or an index list and the target) below it.
int32_t op_assign(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
// POP: the target (or an index list above the target) at top, the value below.
int32_t stmt_pop(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
// MASSIGN: k targets, then k values; the operand word k follows the opcode.
int32_t op_massign(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                   int32_t top);

// Enters ASSIGN, POP, MASSIGN and the variable built-ins that store through vmAssign.
void assignRegister();
