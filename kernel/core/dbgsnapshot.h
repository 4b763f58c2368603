// The debugger page's view of a run: a snapshot of the call chain, variable lookup by level and name,
// structure member paths, structure pointers and the stack position of a local.
// Not the printers (traceback.h); nothing here changes the run.
#pragma once

#include <cstdint>

#include "engine/orvexconf.h" // CallStackLevel, CallStackSnapshot

struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;

constexpr int32_t DBG_EXPR_BUF = 1024;      // an expression given to dbgLookupVariable, with its terminator
constexpr int32_t DBG_MEMBER_NAME_BUF = 40; // a member name inside a path, with its terminator

// A new snapshot of the run, or null when memory runs out. It points into ws, exec and stack.
CallStackSnapshot* dbgCallStackSnapshot(Workspace* ws, ExecState* exec, ValueCell* stack);
// Frees the snapshot and everything it holds; null does nothing.
void dbgCallStackFree(CallStackSnapshot* snapshot);

// The cell that expr (name, name[r,c].member...) names at level, or null. scalarMember (may be
// null) is set to 0, then to 1 when expr ends in a scalar member.
ValueCell* dbgLookupVariable(CallStackSnapshot* snapshot, int32_t level, const char* expr, int32_t* scalarMember);
// The member cell that path names inside the structure value, or null (also for indices outside
// the structure array). The path's first name is the structure's own and is not looked at.
ValueCell* dbgResolveMemberPath(const char* path, ValueCell* structCell, int32_t* scalarMember);
// Whether the index "[r,c]" of path's first name (absent or 0: 1) names an element inside the
// structure array; false for an unreadable index or a cell that is no structure with members.
bool dbgPathIndexInside(const char* path, const ValueCell* structCell);
// The cell a structure pointer points at; any other cell (and a pointer whose target is not
// there) comes back unchanged.
ValueCell* dbgDerefStructPointer(ValueCell* cell, Workspace* ws, ValueCell* stack);
// The value-stack cell of the local or argument name of the frame's procedure, or null.
ValueCell* dbgLocalCell(Workspace* ws, ExecState* exec, const CallFrame* frame, ValueCell* stack, const char* name);
// The 1-based position of name among the frame's procedure's arguments and locals, or -1.
int32_t dbgLocalIndex(Workspace* ws, ExecState* exec, CallFrame* frame, const char* name);
