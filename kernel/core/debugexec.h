// The debugger's executor: carries out one code word of a debugged run and says whether to go on.
// Not the debugger's stepping loops (breakpoints, step targets, interrupts); they call this per word.
#pragma once

#include <cstdint>

struct WorkspaceHandle;
struct ProgramBody;
struct ExecState;
struct CompiledProgram;
struct ValueCell;
struct FreedBlockSet;

constexpr int32_t VM_ONE_CONTINUE = 0; // top and code position stored; fetch the next word there
constexpr int32_t VM_ONE_STOP = -1;    // the debugged run cannot or must not go on

// Executes the code word code (already consumed: *pc points just past it) with the state of the
// debugged run. top and pc are read at entry and written back as the result requires.
int32_t vmExecuteOne(uint32_t code, WorkspaceHandle* handle, ProgramBody* program, ExecState* state,
                     CompiledProgram* compiled, ValueCell* stack, FreedBlockSet** freed, int32_t* top,
                     const uint32_t** pc);

// What vmDebugAdvance stopped at.
constexpr int32_t VM_DBG_LINE = 1; // a line position is complete: the line markers after a T_FILE or T_LINE ran
constexpr int32_t VM_DBG_CALL = 2; // a CALLPROC entered its procedure; the new frame is current
// How vmDebugAdvance ends the run instead.
constexpr int32_t VM_DBG_ENDED = -1;       // the program ended
constexpr int32_t VM_DBG_FAILED = -2;      // it stopped on an error, already reported
constexpr int32_t VM_DBG_INTERRUPTED = -3; // interrupted, the break message written

// The word loop of the debuggers' step commands: carries out code words from *pc (GOTO jumps
// itself, every other word through vmExecuteOne, an interrupt test after each) until an event
// above, or one of the ends above.
int32_t vmDebugAdvance(WorkspaceHandle* handle, ProgramBody* program, ExecState* state, CompiledProgram* compiled,
                       ValueCell* stack, FreedBlockSet** freed, int32_t* top, const uint32_t** pc);
