// The struct statement: structure definitions and structure declarations of a program.
// Not the structure records and their table (structdef.h, structtable.h).
#pragma once

#include <cstdint>

struct CompileSession;

// The text after `struct` (or after `declare struct `) at *cursor; 1 translated, 0 after an error.
int32_t transStruct(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line);
