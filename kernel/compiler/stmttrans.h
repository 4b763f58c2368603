// The statement translator: dispatches one statement on its first character and leading word,
// writes short statements itself and hands expressions to the expression translator.
// Not the translators of the other statement kinds.
#pragma once

#include <cstdint>

struct CompileSession;

// Results of statement translators.
constexpr int32_t TRANS_OK = 1;
constexpr int32_t TRANS_ERROR = 0;
constexpr int32_t TRANS_STOP = -1;

// Compile kinds as the driver passes them.
constexpr int32_t COMP_KIND_TEXT = 1;
constexpr int32_t COMP_KIND_FILE = 2;

int32_t transStatement(void* context, CompileSession* cp, char* text, int32_t fileId, int32_t line,
                       uint8_t** code, int32_t kind);
// One operand expression, then the opcode when it is not 0.
int32_t transExprStatement(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                           int32_t fileId, int32_t line);
