// The code buffer of a compiled program: growth, the emitters and the operand records.
// Not the translators that decide what to emit.
#pragma once

#include <cstdint>

struct CompileSession;
struct SymbolValue;
struct Workspace;

// Allocates the first buffer (1 MiB, zero-filled); 0, or 1 when memory runs out.
int32_t codeBufCreate(CompileSession* cp);
// Room for n more bytes at p: p moved with the buffer, or null when it cannot grow (fatal 1).
uint8_t* codeBufReserve(CompileSession* cp, uint8_t* p, int64_t n);
// The position aligned to 8 from the buffer's base; padding is skipped, not written.
uint8_t* codeAlign8(const CompileSession* cp, uint8_t* p);
uint8_t* codeAlign4(const CompileSession* cp, uint8_t* p);
// Code addresses as kept in the label, jump and block tables.
inline int64_t codeAddr(const uint8_t* p) { return int64_t(reinterpret_cast<intptr_t>(p)); }
inline uint8_t* codePtr(int64_t addr) { return reinterpret_cast<uint8_t*>(intptr_t(addr)); }

// Emitters: 0, or 1 when the buffer cannot grow (the code pointer is then null, fatal flag 1).
int32_t codeEmitWord(CompileSession* cp, uint8_t** p, int32_t value);
int32_t codeEmitByte(CompileSession* cp, uint8_t** p, uint8_t value);
int32_t codeEmitQword(CompileSession* cp, uint8_t** p, int64_t value);
int32_t codeEmitDouble(CompileSession* cp, uint8_t** p, double value);
// Operand record; `[` at textAtEnd marks it indexed, bit 0 of target marks it a target.
int32_t codeEmitOperand(CompileSession* cp, uint8_t** p, const char* textAtEnd, const char* name,
                        int32_t target, int64_t ref, int32_t kind, int32_t fileId, int32_t line);
// CONSTELEM record: an element taken by a constant index (counted from 0).
int32_t codeEmitConstIndex(CompileSession* cp, uint8_t** p, const char* name, int64_t ref,
                           int32_t kind, int32_t index0, int32_t fileId, int32_t line);
// STRCON_ORVEX record of len bytes of text.
int32_t codeEmitString(CompileSession* cp, uint8_t** p, const char* text, int64_t len);
// MARKER record before a built-in that takes a variable number of arguments.
int32_t codeEmitMarker(CompileSession* cp, uint8_t** p, int32_t builtinOpcode);

// Stores the length bytes of a compiled body as the code block of ws's symbol v (reused when its size fits):
// 0, ERR_NOMEM, or activeErr when a run is inside v's old code or waits in it for a callee (the
// old block then stays as it is).
int32_t codeInstallBody(Workspace* ws, SymbolValue* v, const void* body, int64_t length, int32_t activeErr);

// 1 for the opcodes that leave a value without an operand after them.
int32_t exprYieldsOperand(int32_t opcode);

// Reads back: the words of a record at p (for listings and tests).
inline int32_t codeWordAt(const uint8_t* p) {
    int32_t v;
    __builtin_memcpy(&v, p, 4);
    return v;
}
