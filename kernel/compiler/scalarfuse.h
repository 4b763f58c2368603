// The guarded scalar assignment word in front of a plain assignment's code.
#pragma once

#include <cstdint>

struct CompileSession;

// Puts the guarded scalar word in front of the assignment compiled from byte offset start (of
// the code buffer) to *code when its value is one the word computes; the code is left as it was
// otherwise. 0, or 1 when the buffer cannot grow (*code is then null, fatal flag set).
int32_t scalarFuseAssignment(CompileSession* cp, uint8_t** code, int64_t start);
