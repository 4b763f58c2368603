// The code-stream format: how compiled code lays out its words, for the compiler's emitters and
// every decoder. Not the opcodes (opcodes.h), nor what each instruction does.
//
// Code is a sequence of 32-bit words in host byte order in a buffer that starts 8-byte aligned.
//
//   item               layout
//   -----------------  ------------------------------------------------------------------------
//   word               an opcode or a 32-bit operand
//   64-bit operand     at the next 8-byte boundary after the words before it; a word skipped to
//                      reach it is padding, never read
//   jump operand       a 64-bit operand: a byte offset counted from the operand's own address
//   string constant    STRCON_ORVEX, 64-bit word count, 64-bit byte count (with the NUL), the
//                      bytes, padded to the next word
//   source-file record T_SRCFILE, n, n bytes of name (NUL padded, n a multiple of 4), n, T_SRCFILE
#pragma once

#include <cstdint>
#include <cstring>

#include "core/opcodes.h"

constexpr int64_t CODE_WORD_BYTES = 4;
constexpr int64_t CODE_QWORD_BYTES = 8;

// Padding bytes before an item aligned to 8 (or 4) at byte offset off from the buffer's start.
inline constexpr int64_t codePad8(int64_t off) { return (CODE_QWORD_BYTES - (off & 7)) & 7; }
inline constexpr int64_t codePad4(int64_t off) { return (CODE_WORD_BYTES - (off & 3)) & 3; }

// Where the 64-bit operand after the words before pc lies.
inline const char* codeQwordAt(const uint32_t* pc) {
    return reinterpret_cast<const char*>((reinterpret_cast<uintptr_t>(pc) + 7) & ~uintptr_t(7));
}

inline int64_t codeReadQword(const char* at) {
    int64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The temporaries table of a thread loop, the words before its THREADJOIN: per temporary its local
// kind, a flag word and a structure definition index (for a local structure, else
// THREADFOR_NO_STRUCT), then the count of temporaries. The flag word's low bit marks local structures
// and sparse matrices; its bits from THREADFOR_TEMP_LOCAL_SHIFT hold the number of the enclosing
// procedure's local that the temporary stands for (0: none), which the join gives the temporary's
// value of the task started last that assigned it.
constexpr int32_t THREADFOR_DESC_WORDS = 3;
constexpr uint32_t THREADFOR_TEMP_FLAGGED = 1;
constexpr int32_t THREADFOR_TEMP_LOCAL_SHIFT = 8;
constexpr int32_t THREADFOR_NO_STRUCT = -1;

// The enclosing local a temporaries-table flag word names; 0 for none.
inline int32_t codeThreadforTempLocal(uint32_t flagWord) { return int32_t(flagWord >> THREADFOR_TEMP_LOCAL_SHIFT); }

// The first word after the 64-bit operand at pc.
inline const uint32_t* codeAfterQword(const uint32_t* pc) {
    return reinterpret_cast<const uint32_t*>(codeQwordAt(pc) + CODE_QWORD_BYTES);
}

// Reads the 64-bit operand at pc and moves pc past it.
inline int64_t codeTakeQword(const uint32_t*& pc) {
    const char* at = codeQwordAt(pc);
    pc = reinterpret_cast<const uint32_t*>(at + CODE_QWORD_BYTES);
    return codeReadQword(at);
}

// The target of the jump operand at pc.
inline const uint32_t* codeJumpTarget(const uint32_t* pc) {
    const char* at = codeQwordAt(pc);
    return reinterpret_cast<const uint32_t*>(at + codeReadQword(at));
}

// The target of the jump operand at pc; pc moves past the operand.
inline const uint32_t* codeTakeJump(const uint32_t*& pc) {
    const char* at = codeQwordAt(pc);
    pc = reinterpret_cast<const uint32_t*>(at + CODE_QWORD_BYTES);
    return reinterpret_cast<const uint32_t*>(at + codeReadQword(at));
}

// The jump operand's value that reaches target from an operand at slot.
inline int64_t codeJumpOffset(int64_t slotAddr, int64_t targetAddr) { return targetAddr - slotAddr; }

// Reads the source-file record after its first T_SRCFILE word at pc into name (cut to size and
// NUL-ended); the word after the record, or null when the record does not close as it opened.
inline const uint32_t* codeReadSrcFileRecord(const uint32_t* pc, char* name, size_t size) {
    const uint32_t n = pc[0];
    if (n % CODE_WORD_BYTES != 0 || pc[1 + n / 4] != n || pc[2 + n / 4] != OPC_T_SRCFILE) return nullptr;
    const char* text = reinterpret_cast<const char*>(pc + 1);
    size_t len = strnlen(text, n);
    if (len > size - 1) len = size - 1;
    std::memcpy(name, text, len);
    name[len] = '\0';
    return pc + 3 + n / 4;
}
