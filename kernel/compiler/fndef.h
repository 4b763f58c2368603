// Function definitions: the fn statement compiled into a code block of its own that becomes the
// value of a global of kind fn. Not the wrapper that keeps a procedure's state (procdef.h).
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int64_t FN_SCRATCH_BYTES = 1048576;
constexpr int64_t FN_BLOCK_MAX = 65536;     // header, code and descriptors stay below this
constexpr int32_t FN_MAX_ARGS = 1023;

// 1 when the function was defined; 0 after an error; -1 when memory or the code area ran out.
int32_t transFnDefinition(CompileSession* cp, const char** cursor, int32_t inProc, int32_t fileId, int32_t line);
// The argument count of the list at p, or -1 after an error.
int32_t fnCountArguments(CompileSession* cp, const char* p, int32_t fileId, int32_t line);
