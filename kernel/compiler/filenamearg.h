// File-name arguments of statements: a quoted string, `^` and a variable holding the name, or a
// bare word, written as code that leaves the name on the value stack. Not the save and load
// statements that also read them.
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t FILENAME_ARG_MAX = 1000;  // characters of a file name read by a statement

// 1, or 0 after a reported error (null code pointer: the buffer could not grow).
int32_t transFileNameArg(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc,
                         int32_t fileId, int32_t line);
// `^` name: the variable's reference (lookup only, procedures rejected); 6 global, 7 local,
// 0 after an error.
int32_t transSaveLoadSymbol(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc,
                            int32_t fileId, int32_t line);
// A double-quoted text with backslash escapes into out (FILENAME_ARG_MAX + 1 bytes); the cursor
// stands on the opening quote. 1, or 0 after error 97 or 13.
int32_t transReadQuoted(CompileSession* cp, const char** cursor, char* out, int32_t* len, int32_t fileId,
                        int32_t line);
