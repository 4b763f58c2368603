// The block translator: if/elseif/else/endif, do while/until ... endo, for ... endfor, break and
// continue as jumps over the block stack. Not the thread blocks' own steps, nor labels (jumps.h).
#pragma once

#include <cstdint>

struct CompileSession;
struct CompThreadBody;

// Keyword codes of the block-mismatch report besides the opcodes.
constexpr int32_t BLOCK_END_OF_FILE = -1;
constexpr int32_t BLOCK_END_OF_PROC = -2;
constexpr int32_t BLOCK_MISMATCH_ERRNUM = 1001;

// 0, or 1 after error 4 when COMP_BLOCK_MAX blocks are open (the block is not opened).
int32_t blockPush(CompileSession* cp, int32_t keyword, int64_t pos, int32_t line, int32_t fileId);
// The innermost thread block above the floor: its body, or number 0 outside every one.
CompThreadBody blockThreadBody(const CompileSession* cp);
// Open for and threadfor blocks above the floor.
int32_t blockCountLoops(const CompileSession* cp);
// Whether a threadfor block is open at any level.
bool blockInsideThreadfor(const CompileSession* cp);
// Whether the statement being compiled lies inside a for or do loop.
bool blockInsideLoop(const CompileSession* cp);
// Reports a closing statement that does not fit the top block (once per compile); returns 0.
int32_t blockMismatchReport(CompileSession* cp, int32_t found, int32_t nameFromFileId, int32_t fileId,
                            int32_t line, const char* name);
// `vfor ( n )` or `vfor ( $ n )`: the level, or 0 after error 8; the cursor moves after `)`.
int32_t exprReadLoopLevel(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line);

// Translators: the cursor stands after the keyword; results TRANS_OK, TRANS_ERROR, TRANS_STOP.
int32_t transIf(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transElseif(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transElse(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transEndif(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transDo(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transEndo(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transBreak(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transContinue(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
// opcode: ITERINIT, or the threadfor code; transEndfor: ITERATE, or the threadendfor code.
int32_t transFor(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                 int32_t line);
int32_t transEndfor(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                    int32_t line);
// Drops the thread loop on top of the block stack without closing code (after its body failed the
// parallel-safety check), so the end of the compile reports no unclosed block.
void blockDropThreadfor(CompileSession* cp);

// Jump slots, shared with the label translator: an 8-byte offset, aligned to 8, counted from the
// slot's own position to the target.
// Writes an open slot; its code address in *slot. 0, or 1 when the buffer cannot grow.
int32_t codeEmitOpenSlot(CompileSession* cp, uint8_t** code, int64_t* slot);
// Writes a slot pointing at target at once. 0 or 1.
int32_t codeEmitSlotTo(CompileSession* cp, uint8_t** code, int64_t target);
void codeFillSlot(int64_t slot, int64_t target);
