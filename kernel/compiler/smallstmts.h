// Translators of the short statements: clear, clearg and the names of closeall, new, pop,
// setarray, ed, dos and ">", and the options of output and comlog. Not return, retp and keyword
// arguments (returnstmt.h), nor the run-time side of any of them.
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t ED_NAME_BUF = 1024;          // the remembered file name of `ed`, terminator included
constexpr int32_t NEW_SYMBOLS_MAX = 1000001;   // table entries `new n` may ask for (n + 1)

// Results as the statement translator's: 1, 0 after a reported error, -1 when the code buffer
// cannot grow.
int32_t transClear(CompileSession* cp, const char** cursor, uint8_t** code, int32_t global, int32_t fileId,
                   int32_t line);
int32_t transNew(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transPop(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transSetarray(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
// opcode: EDEX or DOS.
int32_t transEdDos(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                   int32_t line);
// opcode: OUTPUT or COMLOG.
int32_t transOutputOptions(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                           int32_t fileId, int32_t line);

// The process-wide file name that `ed` alone edits (empty until one is remembered).
const char* edRememberedName();
// Remembers name when it fits (at most ED_NAME_BUF - 1 characters); 0 when it does not.
int32_t edRememberName(const char* name);
