// The output file of a run (output file=... on/off/reset): a line-buffered writer that turns
// every line end into CR LF. Not the statements that switch it, nor the printer spool (lprint.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

constexpr int32_t OUT_WIDTH_UNBROKEN = 256; // an output width that never breaks lines

// 1, or 0 when a write to the file fell short (the rest of the text is not written).
// A negative length writes the whole terminated text.
int32_t outfileWrite(Workspace* ws, ExecState* st, int32_t handle, const char* text, int32_t field, int64_t len);
// 1 (also with no file open), or -1 after reporting error 153.
int32_t outfileClose(Workspace* ws, ExecState* st);
// Opens st->outputFileName for appending; 1, or -1 after reporting error 87.
int32_t outfileOpen(Workspace* ws, ExecState* st);
// Deletes and creates st->outputFileName anew; 1, or -1 after reporting error 87.
int32_t outfileReset(Workspace* ws, ExecState* st);
// Turns a name into a full path in place (relative names against the current folder).
void outMakeAbsolute(char* path, uint64_t size);

#include "output/lprint.h"

// Reports an error at the run's current file and line.
void outRaise(ExecState* st, int32_t err, const char* detail);
