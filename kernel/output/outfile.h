// Writes to the run's open output file (the file of the `output` statement).
// Not the output statement itself nor the print engine.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

// Writes text to the output file in slot handle, each line feed as CR LF. The two counts are the
// caller's bookkeeping and are not read. 1, or 0 when a write falls short or the slot is not open.
int32_t outfileWrite(Workspace* ws, ExecState* exec, int32_t handle, const char* text, int32_t n1, int32_t n2);
// Closes the run's output file when one is open and clears its handle; 1 (also when none is open),
// -1 after reporting error 153 when the close fails.
int32_t outfileClose(Workspace* ws, ExecState* exec);
