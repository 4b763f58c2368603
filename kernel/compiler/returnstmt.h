// The return statements: `return` and `retp` with their optional expression list, and the one
// string argument of a keyword call. Not the call machinery that runs them.
#pragma once

#include <cstdint>

struct CompileSession;

// opcode RET (`return`) or PROCRET (`retp`); TRANS_OK, TRANS_ERROR or TRANS_STOP.
int32_t transReturn(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                    int32_t line);
// The rest of a keyword call's statement as its string argument.
int32_t transKeywordArgument(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId,
                             int32_t line);
