// The printer spool of lprint and lshow: lines collected in a temporary file, copied to the
// printer device at a form feed or a flush. Not the output file of a run (outfile.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

// Creates the spool exclusively in the temporary folder unless it is open; false when it cannot be.
bool lprintOpenSpool(Workspace* ws);
// Closes and removes the spool.
void lprintCloseSpool(Workspace* ws);
// 0, 1 when the spool cannot be created, 2 when the printer cannot be opened at a form feed.
// A negative length writes the whole terminated text.
int32_t lprintWrite(Workspace* ws, ExecState* st, const char* text, int32_t field, int64_t len);
// Sends the pending line and the spool to the printer device.
void lprintFlush(Workspace* ws, ExecState* st);
