// Symbol directory entries and value-table entries of a workspace.
// Not the directory operations (lookup, insertion, listing); those live in symtable.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/valuecell.h"

constexpr int32_t SYM_NAME_LEN = 32;      // names compared without case; not terminated when 32 long
constexpr int32_t SYM_NAME_BUF = 33;      // a name with its terminator
constexpr int64_t SYM_VALUE_BYTES = 56;   // value offset = entry index x this

// An entry of the sorted symbol directory; entry 0 is reserved for the main program.
struct SymbolEntry {
    char name[SYM_NAME_LEN];
    int64_t valueOffset; // byte offset of its SymbolValue in the value table
};
static_assert(sizeof(SymbolEntry) == 40);
static_assert(offsetof(SymbolEntry, valueOffset) == 32);

// An entry of the value table, in creation order; compiled code and call frames hold its offset.
struct SymbolValue {
    int16_t kind;   // the symbol's type code (VT_*); kept equal to the cell's by the stores
    int16_t pad16;
    int32_t pad32;
    ValueCell cell; // for a procedure: counts in the flags, compiled code in the block
};
static_assert(sizeof(SymbolValue) == SYM_VALUE_BYTES);
static_assert(offsetof(SymbolValue, cell) == 8);

// Flags of a procedure, function or keyword value beyond its type code.
constexpr uint32_t PROC_REFERS_GLOBALS = 0x100;   // bit 8: the body references a global
constexpr uint32_t PROC_RETURNS_SHIFT = 9;        // bits 9-18: number of returns
constexpr uint32_t PROC_ARGS_SHIFT = 19;          // bits 19-28: number of arguments
constexpr uint32_t PROC_COUNT_MASK = 0x3ff;
constexpr uint32_t PROC_VARARGS = 0x20000000;     // bit 29: variable arguments

inline uint32_t procReturnCount(const ValueCell* c) { return (c->flags >> PROC_RETURNS_SHIFT) & PROC_COUNT_MASK; }
inline uint32_t procArgCount(const ValueCell* c) { return (c->flags >> PROC_ARGS_SHIFT) & PROC_COUNT_MASK; }
