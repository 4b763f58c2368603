// Translators of save and of the load family (load, loadm, loadf, loadp, loads, loadk, loadarray).
// Not the file-name arguments they read (filenamearg.h) nor the handlers that write and read files.
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t LOAD_RESHAPE_MAX = 191; // characters of the dimensions of a load item

// 1, or 0 after a reported error (code of earlier items stays).
int32_t transSaveStatement(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc,
                           int32_t fileId, int32_t line);
// opcode: the statement's load opcode; type: the kind its items receive (matrix, string, array,
// procedure, function or keyword).
int32_t transLoadStatement(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                           int32_t type, int32_t inProc, int32_t fileId, int32_t line);
// The item type of a load opcode, or 0 for another opcode.
int32_t loadItemType(int32_t opcode);
