// The workspace's table of source-file names and their small integer ids.
// Not the compiler that registers files, nor the path helpers beyond the directory literal.
#pragma once

#include <cstddef>
#include <cstdint>

struct SourceFileTable;

constexpr size_t SRCFILE_NAME_BUF = 1024;   // the buffer callers pass for names and literals
constexpr size_t SRCFILE_LITERAL_PATH = 999; // characters of a path taken into its literal

SourceFileTable* srcFileTableCreate();       // null when memory runs out
void srcFileTableFree(SourceFileTable* table);

// The id of the name, registering it when new (ids 1, 2, ... in registration order).
// 0 for a null table, a null name or when memory runs out.
int32_t srcFileRegister(SourceFileTable* table, const char* name);
// The id of a registered name, compared exactly (letter case kept); 0 when absent.
int32_t srcFileIdByName(SourceFileTable* table, const char* name);
// Copies the name of the id into buf (cut to size); id 0 gives "". 0, or 1 when the table
// is null or empty or has no such id (buf is then left as it was).
int32_t srcFileNameById(SourceFileTable* table, int32_t id, char* buf, size_t size);
// Calls fn(context, id, name) for every registered file in the table's order (names ascending),
// under the table's lock; nothing for a null or empty table.
void srcFileForEachNode(SourceFileTable* table, void (*fn)(void*, int32_t, const char*), void* context);
template <class F>
void srcFileForEach(SourceFileTable* table, F&& f) {
    srcFileForEachNode(
        table, [](void* c, int32_t id, const char* name) { (*static_cast<F*>(c))(id, name); },
        const_cast<void*>(static_cast<const void*>(&f)));
}
// The directory of the file with the id, as the body of a string literal (see pathQuoteEscaped).
void srcFileDirById(SourceFileTable* table, int32_t id, char* buf, size_t size, int32_t quoted);
// Rewrites the path in buf as a literal: optional quotes, separators as '/', a trailing '/',
// every backslash written twice.
void pathQuoteEscaped(char* buf, size_t size, int32_t quoted);
