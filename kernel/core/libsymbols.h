// The records of a library index (the files and symbols that .lcg files list) and the lookup by name.
// Not the index reader, the active list or the lib tool (compiler/libindex.h).
#pragma once

#include <cstdint>

struct EngineLock;

constexpr int32_t LIB_PATH_LEN = 1024;
constexpr int32_t LIB_LINE_BUF = 1024;      // 1023 characters and the terminator
constexpr int32_t LIB_NAME_LEN = 32;
constexpr int32_t LIB_SYMBOL_GROW = 32;
constexpr int32_t LIB_FILE_GROW = 8;

// Type codes of index entries.
constexpr int32_t LIB_UNTYPED = 1;
constexpr int32_t LIB_STRUCT_DEF = 40;

struct LibFileEntry {
    char path[LIB_PATH_LEN];
    int64_t mtime;      // seconds since 1970, 0 when unknown (make mode only)
    int32_t used;       // the compiler took a symbol from this file
    int32_t library;    // number of the index file that named it
};

struct LibSymbolEntry {
    char name[LIB_NAME_LEN + 1];
    char structName[LIB_NAME_LEN + 1];
    uint8_t type;
    int32_t line;
    int32_t file;       // index into the file list
};

struct LibraryIndex {
    char (*paths)[LIB_PATH_LEN]; // the active index files in search order
    int32_t count;
    double stamp;                // time of day in hundredths when the list was last set
    LibFileEntry* files;
    LibSymbolEntry* symbols;     // sorted by name without case
    LibSymbolEntry* defs;
    int32_t symbolCount, defCount, fileCount;
    int32_t symbolCapacity, defCapacity, fileCapacity;
    EngineLock* lock;            // the workspace's library lock
    char usedFile[LIB_PATH_LEN]; // the used-files list, created on first write
};

// Position of name (first LIB_NAME_LEN characters, without case) in a list sorted that way, or
// -(insertion point) - 1 when absent.
int32_t libSymbolSlot(const LibSymbolEntry* list, int32_t count, const char* name);
const LibSymbolEntry* libIndexFindSymbol(const LibraryIndex* li, const char* name);
