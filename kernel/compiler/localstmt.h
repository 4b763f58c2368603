// The local statement inside a procedure: declared locals with their types, and `local *`.
// Not the lookup of locals in expressions (symdeclare.h).
#pragma once

#include <cstdint>

struct CompileSession;

// 1 on success, else 0 (errors reported).
int32_t compLocalStatement(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line);
