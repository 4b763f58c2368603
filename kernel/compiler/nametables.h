// The compiler's lookups in the language's name tables (statement keywords, built-ins, opcode
// names). Not the tables themselves: those live once, in core/opcodes.h.
#pragma once

#include <cstdint>

constexpr int32_t NAME_COPY_LEN = 64; // destination size for opcodeNameCopy

// The statement opcode of a keyword (without regard to case), or -1.
int32_t stmtKeywordLookup(const char* name);
// The index of the built-in entry (without regard to case), or -1.
int32_t builtinLookup(const char* name);
int32_t builtinEntryOpcode(int32_t index);
int32_t builtinEntryPrecedence(int32_t index);
// The language name of an opcode: first built-in entry, else first statement entry.
char* opcodeNameCopy(int32_t opcode, char* dest);
const char* opcodeNameFind(int32_t opcode);
// 1 for the built-ins whose calls carry a MARKER record.
int32_t builtinTakesCountMarker(int32_t opcode);
// The argument count of a built-in that takes a fixed one, else -1.
int32_t builtinFixedArity(int32_t opcode);
// 1 for the scalar logical operators.
int32_t exprIsScalarLogicalOp(int32_t opcode);
// The name of a code word for listings: the symbolic name, the records' own names for the
// unnamed compiler words, else the language name; "" when it has none.
const char* codeWordName(int32_t word);
