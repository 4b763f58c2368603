// The call machinery: procedure entry and return, the procedure trace, gosub and return, the
// `call` statement, the conditional jumps and the built-ins that look at the current call.
// Not the push-frame instruction that prepares a call (stackops.h) nor the frame records (callframe.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;
struct SymbolValue;

constexpr int32_t TRACE_LINE_BUF = 4096; // one procedure-trace line with its terminator
constexpr int32_t SYM_TYPE_NAME_BUF = 10; // a type's display name: 9 characters and the terminator

// Enters the procedure, function or keyword of the pending frame; pc moves to its first code word.
// The new top, or a negative failure result.
int32_t vmCallProc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                   int32_t top);
// Leaves the current procedure with its results; pc moves back to the caller.
int32_t vmReturnProc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                     int32_t top);
// Whether the procedure whose value is v runs, or waits for a callee, in any run of this thread:
// its code block must stay as it is until that call returns.
bool vmProcedureActive(const Workspace* ws, const SymbolValue* v);
// One trace line for entering (entering != 0) or leaving the current frame's procedure.
void vmTraceProc(Workspace* ws, ExecState* st, int32_t entering);
// The display name of a type code into out (SYM_TYPE_NAME_BUF bytes); returns out.
char* symTypeName(char* out, int32_t type);

// Subroutine jump and return: 0, or -1 after reporting.
int32_t stmt_gosub(Workspace* ws, ExecState* st, const uint32_t*& pc);
int32_t stmt_return(Workspace* ws, ExecState* st, const uint32_t*& pc);

// Drops a statement's operands down to the frame top, releasing the blocks they own outright.
// Returns the frame top (the top itself when it is not above it).
int32_t stmt_call(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top);

// Conditional jumps on the one value above the frame top; each returns top - 1.
int32_t intr_if(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                const uint32_t*& pc, int32_t top);
int32_t intr_while(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                   const uint32_t*& pc, int32_t top);
int32_t intr_until(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                   const uint32_t*& pc, int32_t top);

// Built-ins that look at the current call.
int32_t intr_currentprocname(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                             int32_t markerCode);
int32_t intr_dynargscount(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                          const CallFrame* frame, int32_t top);
int32_t intr_dynargsget(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                        const CallFrame* frame, int32_t top);
int32_t intr_dynargstypes(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                          const CallFrame* frame, int32_t top);
int32_t intr_threadself(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                        int32_t top);

// Enter this module's handlers in the dispatch table.
void callsRegister();
