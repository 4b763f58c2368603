// The built-ins that run other programs: `dos` and `ed` (one handler), `exec` and `execbg`.
// Not the program search or the process start (process.h).
#pragma once

#include <cstdint>

#include "base/errortable.h"

struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

constexpr int64_t RUN_STRING_MAX = 1020;  // longest program, command or argument string taken

// Modes that the compiler writes after the ed and dos opcodes.
enum EdMode : uint32_t {
    ED_DOS_WINDOW = 0, // dos alone: the command window
    ED_DOS_COMMAND = 1,
    ED_EDIT_FILE = 2,  // ed with a file name, or alone
    ED_SET_EDITOR = 3, // ed = name
    ED_SHOW_EDITOR = 4 // ed = alone
};

// pc at the mode word; moved past it. The stack is released to the frame's top row.
int32_t intr_ed(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                const uint32_t*& pc, int32_t top);
// exec (wait true) and execbg: program, argument text -> the result code; top - 1.
int32_t execProgram(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                    int32_t top, bool wait);
int32_t intr_exec(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                  int32_t top);
int32_t intr_execbg(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed,
                    const CallFrame* frame, int32_t top);

// Starts the editor setting (split at blanks) with the file name as one more argument, waiting for it;
// failures and a non-zero exit status are written as messages. Never through a shell.
void edStartEditor(const char* editor, const char* file);
