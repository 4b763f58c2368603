// Labels, goto, gosub and loopnextindex: the label table of the procedure or main program being
// compiled and the jumps written before their label. Not the block jumps (blocks.h).
#pragma once

#include <cstdint>

struct CompileSession;

// The cursor stands after the `:`; 1, or 0 after an error or when the tables are full.
int32_t transLabel(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int32_t inProc,
                   int32_t fileId, int32_t line);
// opcode GOTO or GOSUB; results TRANS_OK, TRANS_ERROR, TRANS_STOP.
int32_t transGotoGosub(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t inProc,
                       int32_t fileId, int32_t line);
int32_t transLoopNextIndex(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                           int32_t inProc, int32_t fileId, int32_t line);
