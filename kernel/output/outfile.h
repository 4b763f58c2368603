// The output file of a run (output file=... on/off/reset) and the printer spool: line-buffered
// writers that turn every line end into CR LF. Not the statements that switch them.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

constexpr int32_t OUT_WIDTH_UNBROKEN = 256; // an output width that never breaks lines

// 1, or 0 when a write to the file fell short (the rest of the text is not written).
int32_t outfileWrite(Workspace* ws, ExecState* st, int32_t handle, const char* text, int32_t field, uint64_t len);
// 1 (also with no file open), or -1 after reporting error 153.
int32_t outfileClose(Workspace* ws, ExecState* st);
// Opens st->outputFileName for appending; 1, or -1 after reporting error 87.
int32_t outfileOpen(Workspace* ws, ExecState* st);
// Deletes and creates st->outputFileName anew; 1, or -1 after reporting error 87.
int32_t outfileReset(Workspace* ws, ExecState* st);
// Turns a name into a full path in place (relative names against the current folder).
void outMakeAbsolute(char* path, uint64_t size);

// 0, 1 when the spool cannot be created, 2 when the printer cannot be opened at a form feed.
int32_t lprintWrite(Workspace* ws, ExecState* st, const char* text, int32_t field, uint64_t len);
// Sends the pending line and the spool to the printer device.
void lprintFlush(Workspace* ws, ExecState* st);

// Reports an error at the run's current file and line.
void outRaise(ExecState* st, int32_t err, const char* detail);
