// Where a run is: the break message, the traceback of the active calls and the two call listings.
// Not the snapshot and lookups of the debugger page (dbgsnapshot.h); these only print.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;

constexpr int32_t BREAK_MESSAGE_LEN = 512;      // the break message, cut at 511 characters
constexpr int32_t TRACEBACK_NAME_MAX = 1500;    // characters of a procedure name in a traceback line
constexpr int32_t TRACE_PROC_NAME_MAX = 32;     // characters of a name in the "Currently active call" lines

// "<Break in line n>, file, tid=[id]" (or "<Break> tid=[id]" at line 0) to the program output; the
// thread id in decimal, or in hexadecimal with hex_tid on.
void printBreakMessage(ExecState* exec);
// The traceback of the active calls as report records, under the interrupt mutex; with withBreak
// the break message first. Ends a partly written output-file line first.
void vmPrintTraceback(Workspace* ws, ExecState* exec, int32_t withBreak);
// The short listing of the active calls, one message per line.
void vmPrintCallTrace(Workspace* ws, ExecState* exec);
// The long listing: every level with its arguments, locals (globals for the main program) and
// their values, to the program output.
void vmPrintCallStack(Workspace* ws, ExecState* exec, ValueCell* stack);
