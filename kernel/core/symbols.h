// Symbol directory entries and value-table entries of a workspace.
// Not the directory operations (lookup, insertion, listing).
#pragma once

#include <cstdint>

#include "core/valuecell.h"

constexpr int32_t SYM_NAME_LEN = 32; // names compared without case

// An entry of the sorted symbol directory; entry 0 is reserved for the main program.
struct SymbolEntry {
    char name[SYM_NAME_LEN + 1];
    int64_t valueOffset; // byte offset of its SymbolValue in the value table
};

// An entry of the value table, in creation order.
struct SymbolValue {
    int32_t type;   // the symbol's type code
    int32_t pad;
    ValueCell cell; // for a procedure: counts in the flags, compiled code in the block
};
static_assert(sizeof(SymbolValue) == 56);
