// The workspace's symbol directory (sorted names) and value table (creation order): lookup, insertion,
// reverse lookup and the purge of undefined symbols. Not the symbol built-ins nor the workspace clear.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/symbols.h"
#include "state/workspace.h"

// Case-insensitive order of two names on at most SYM_NAME_LEN bytes (each may lack a terminator there).
int32_t symNameCompare(const char* a, const char* b);

// Allocates both tables, cleared, for capacity entries and sets the count to 1 (the reserved entry).
// 0, or 30 when memory runs out (the workspace's tables are then unchanged).
int32_t symTablesCreate(Workspace* ws, int32_t capacity);
// Frees both tables (not the values they hold).
void symTablesFree(Workspace* ws);

// Value offset of name (read up to its terminator or SYM_NAME_LEN bytes), or -1. With create set an
// absent name is inserted with a cleared value entry of kind matrix; -1 when the directory is full.
int64_t symLookup(Workspace* ws, const char* name, int32_t create);
// The search alone.
int64_t symFind(Workspace* ws, const char* name);

// The value entry at a value offset, or null when the offset names no live entry.
inline SymbolValue* symValueByOffset(Workspace* ws, int64_t offset) {
    if (!ws->values || offset < 0) return nullptr;
    const uint64_t index = uint64_t(offset) / uint64_t(SYM_VALUE_BYTES); // unsigned: a multiply, no sign fix-up
    if (index * uint64_t(SYM_VALUE_BYTES) != uint64_t(offset)) return nullptr;
    // Unlocked: thread tasks read it while another inserts a name (symLookup publishes the count last).
    const int32_t count = std::atomic_ref<int32_t>(ws->symbolCount).load(std::memory_order_acquire);
    return int64_t(index) < count ? &ws->values[index] : nullptr;
}

// Writes the name of the entry with that value offset into out (SYM_NAME_BUF bytes, terminated);
// out is left untouched when no entry has it.
void symNameByOffset(Workspace* ws, int64_t offset, char* out);

// Releases the value of directory entry index (1 or more) and removes the entry and its value entry;
// the value offsets after it move down one entry.
void symRemoveEntry(Workspace* ws, int32_t index);

constexpr int32_t SYM_PURGE_REPORT = 0; // list procedures without definition
constexpr int32_t SYM_PURGE_DELETE = 1; // delete undefined symbols; renumbers value offsets

// Must not run in delete mode while a program of the workspace holds call frames. In delete mode only
// entries whose value entry lies at firstValue or after are examined (new symbols are appended there).
void symPurgeUndefined(Workspace* ws, int32_t mode, int32_t firstValue = 1);
