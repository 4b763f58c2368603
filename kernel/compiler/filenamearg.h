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
// The full form: the symbol of a save or load item. declare: the global is found or created
// (outside procedures) and given type when it holds no data; otherwise looked up. *ref receives the
// offset or local number. 6 global, 7 local, 0 after an error; nothing is written.
int32_t transSaveLoadSymbolRef(CompileSession* cp, const char** cursor, int32_t declare, int32_t type,
                               int32_t rejectProcs, int32_t inProc, int64_t* ref, int32_t fileId, int32_t line);
// A string (codes 10/13) or matrix (7/6) variable named by a statement: local first, then the global
// (created only when create is set and outside a procedure). *code receives the operand code;
// the offset or local number, or -1 after a reported error.
int64_t transStringSymbolRef(CompileSession* cp, const char* name, int32_t create, int32_t* code,
                             int32_t fileId, int32_t line);
int64_t transMatrixSymbolRef(CompileSession* cp, const char* name, int32_t create, int32_t* code,
                             int32_t fileId, int32_t line);
// A double-quoted text with backslash escapes into out (FILENAME_ARG_MAX + 1 bytes); the cursor
// stands on the opening quote. 1, or 0 after error 97 or 13.
int32_t transReadQuoted(CompileSession* cp, const char** cursor, char* out, int32_t* len, int32_t fileId,
                        int32_t line);
