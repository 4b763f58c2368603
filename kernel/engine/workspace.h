// One interpreter instance's data, and the handles through which the embedding interface reaches it.
// Not the workspace operations (creation, configuration, clearing).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "files/filehandle.h"

struct SymbolEntry;
struct SymbolValue;
struct StructDef;
struct SourceFileTable;
struct LruCache;
struct AddressSet;

constexpr int32_t WS_PATH_LEN = 1024;
constexpr int32_t WS_INITIAL_SYMBOLS = 1501;    // symbol capacity before the configuration is read
constexpr int32_t WS_INITIAL_STACK = 2000;      // value-stack cells before the configuration is read
constexpr int32_t WS_DEFAULT_LRU_CAPACITY = 1024;

struct Workspace {
    // Symbols.
    SymbolEntry* symbols;
    SymbolValue* values;
    int32_t symbolCapacity;
    int32_t symbolCount;
    int32_t structCount;
    StructDef* structs;
    SourceFileTable* sourceFiles;
    int32_t stackSize;

    char errorFile[WS_PATH_LEN];
    char logFile[WS_PATH_LEN];
    int32_t screenOn;
    int32_t lpWidth;
    int32_t lpColumn;
    int32_t pagingGuard;
    char missingPrint[10];
    double coreleft;
    int32_t autoloadState;
    int32_t complexNumbers;
    char complexChar;

    char homeDir[WS_PATH_LEN];
    char loadexePath[WS_PATH_LEN];
    char savePath[WS_PATH_LEN];
    char loadmPath[WS_PATH_LEN];
    char loadpPath[WS_PATH_LEN];
    char loadsPath[WS_PATH_LEN];
    char dlibPath[WS_PATH_LEN];
    char tmpPath[WS_PATH_LEN];
    char* srcPath;
    char scratchPrefix[WS_PATH_LEN];

    int32_t exitRequest;
    int32_t exitCode;
    double croutTol;
    double cholTol;
    double imagTol;   // 2.23e-16 at creation
    int32_t binCountThreshold;
    uint32_t policy;
    char fredApiKey[33];

    int32_t lruCapacity; // df_lru_cache_size
    LruCache* lruCache;
    AddressSet* cleanupHandlers;

    FileHandleRecord files[FILE_HANDLE_SLOTS + 1]; // slots 1-100

    void* dbHandle;      // database connections of the workspace (sqlgate)
    FILE* printerSpool;  // lprint/lshow spool file, opened on first use
};

struct WorkspaceBody {
    Workspace* ws;
    std::atomic<int32_t> stopFlag;
};

struct WorkspaceHandle {
    uint32_t magic; // WS_HANDLE_MAGIC
    WorkspaceBody* body;
};

struct ProgramBody {
    std::atomic<int32_t> stopFlag;
};

constexpr uint32_t WS_HANDLE_MAGIC = 0x7abcdef7u;
constexpr uint32_t PROG_HANDLE_MAGIC = 0x8abcdef8u;
constexpr uint32_t PROG_HANDLE_FREED = 0x2fedcba2u;
