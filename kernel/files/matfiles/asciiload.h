// Plain text files of numbers read into a column vector: a fast scanner over a read-only mapping
// for blank-separated numbers, words, missing values and comments, and a second pass with the
// constant parser for everything else.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct VmContext;

// The fast scanner: 0 with out set (an N x 1 matrix, or the empty matrix), or 1 when the file
// cannot be opened or holds a character it does not accept (out untouched); ERR_USER_INTERRUPT
// when a stop request ended the scan.
int32_t asciiNumberScan(Workspace* ws, ValueCell* out, const char* path);
// Both passes: 0 with out set, 14 no such file, 30 no memory, ERR_USER_INTERRUPT stopped.
int32_t asciiReadFile(Workspace* ws, ExecState* st, const char* path, ValueCell* out);

int32_t intr_asciiload(VmContext& ctx, int32_t top);
void asciiLoadRegister();
