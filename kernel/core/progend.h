// The statements that end a program: `end`, `stop` and `system`, and the shared end mark.
// Not the executor's own end of the code (AUTOSTOP) nor the embedding interface's status mapping.
#pragma once

#include <cstdint>

#include "base/errortable.h"

struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

constexpr uint32_t STOP_LINE_MESSAGE = 1; // option bits of `stop`
constexpr uint32_t STOP_TRACEBACK = 2;

// Marks the program ended; -1.
int32_t vmSetProgramEnded(ExecState* exec);
// end: stop code 6, output file and files closed, printer line ended; -1.
int32_t stmt_end(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top);
// stop: stop code 7; pc at the operand word(s), moved past them; -1.
int32_t intr_stop(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                  int32_t top);
// __errorend(text): the library procedures' failure outside trap: the text written as errorlog
// writes it, then the run fails (VM_OWN_TEXT: no further message, the traceback of the calls).
int32_t intr_errorend(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
// system [code]: clears the workspace and asks the front end to exit with code; 0.
int32_t intr_system(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                    int32_t top);
