// One interpreter instance's data, and the handles through which the embedding interface reaches it.
// Not the workspace operations (creation, configuration, clearing).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "state/enginelock.h"
#include "state/filehandle.h"
#include "state/plotstate.h"
#include "values/structdef.h"

struct SymbolEntry;
struct SymbolValue;
struct SourceFileTable;
struct LruCache;
struct AddressSet;
struct CompiledProgram;
struct ColumnMetaRegistry;

constexpr int32_t WS_PATH_LEN = 1024;
constexpr int32_t WS_INITIAL_SYMBOLS = 1501;    // symbol capacity before the configuration is read
constexpr int32_t WS_INITIAL_STACK = 2000;      // value-stack cells before the configuration is read
constexpr int32_t WS_DEFAULT_LRU_CAPACITY = 1024;
constexpr int32_t WS_NAME_LEN = 1024;
constexpr int32_t WS_LPRINT_LEN = 256;        // printer line buffer
constexpr int32_t WS_SHELL_LEN = 256;         // unix_shell setting
constexpr int32_t WS_PRINTER_DEVICE_LEN = 80;  // win_printer_device setting
constexpr int32_t WS_MISSING_TEXT_LEN = 10;
constexpr int32_t WS_FRED_KEY_LEN = 32;       // fred_api_key keeps at most this many characters

// One rule of the compiler's chained operators (a + b - c as one n-ary operation).
struct ChainedOpRule {
    int32_t chainedOpcode;
    int32_t precedence;
    int32_t memberCount;
    int32_t members[4];
    int32_t enabled;
};
constexpr uint64_t WS_DEFAULT_MUL_PANEL_WIDTH = 5;   // packed product kernels: columns per panel
constexpr uint64_t WS_DEFAULT_MUL_BLOCK_COLS = 128;  // columns per block of the blocked product
constexpr uint64_t WS_DEFAULT_MUL_BLOCK_DEPTH = 128; // depth per block of the blocked product

// Bits of Workspace::policy, set from the policy_... configuration keys.
constexpr uint32_t POLICY_ALLOW_FN_ITER = 1;
constexpr uint32_t POLICY_SCALAR_DF_INDEXING = 2;
constexpr uint32_t POLICY_CHECK_DF_HEADER_DUPES = 4;
constexpr uint32_t POLICY_FORMULA_AUTO_INFER = 8;

// Values of Workspace::compilerTrace, the compiler_trace configuration key.
constexpr uint8_t COMPILER_TRACE_OFF = 0;
constexpr uint8_t COMPILER_TRACE_FILE = 1;
constexpr uint8_t COMPILER_TRACE_LINE = 2;
constexpr uint8_t COMPILER_TRACE_SYMBOL = 3;

struct Workspace {
    // Symbols.
    SymbolEntry* symbols;
    SymbolValue* values;
    int32_t symbolCapacity;
    int32_t symbolCount;
    StructDefTable structDefs;       // the live structure definitions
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
    uint32_t policy; // POLICY_... bits
    char fredApiKey[33];

    int32_t lruCapacity; // df_lru_cache_size
    LruCache* lruCache;
    AddressSet* cleanupHandlers;

    FileHandleRecord files[FILE_HANDLE_SLOTS + 1]; // slots 1-100

    // Library list, library index and published structure definitions, each with its lock.
    char (*libraries)[WS_PATH_LEN];
    int32_t libraryCount;
    double libraryStamp;             // 1.0 at creation
    EngineLock libraryLock;
    void* libIndex;                  // the library module's index lists
    EngineLock libIndexLock;
    StructDefTable publishedStructDefs; // a copy of structDefs for the snapshots
    EngineLock structLock;           // the definition lock over publishedStructDefs

    // Compiler settings.
    int32_t compilerSetting20;       // 20 at creation
    int32_t libToolFlags;            // the lib statement's flags word in its scratch workspace
    char* libSiblingSources;         // the lib statement's scratch workspace: the library's other sources,
                                     // one a line, compiled in turn while a name stays undefined
    int32_t declBufferSize;          // twice maxdeclet
    int32_t compilerSettingA;        // 25 after the configuration is read
    int32_t compilerSettingB;        // 0 after the configuration is read
    int32_t compilerSettingC;        // 1 after the configuration is read
    int32_t sysstate23;              // 15 at creation
    int32_t datFmtVersion;           // 92 or 96
    int32_t signedZeros;
    int32_t traceFiles;
    int32_t filePermissions;         // 0666 at creation
    int32_t procLocalsLimit;         // maxproclocals
    int32_t make;
    int32_t singleNumericIndex;      // atomic_elem_single_numeric_index
    ChainedOpRule chainedOps[3];

    // Print formats: matrices, strings, string arrays.
    uint32_t printFormat[3];

    // Linear congruential generator.
    uint32_t lcgSeed;
    uint32_t lcgMultiplier;
    uint32_t lcgIncrement;

    // Printer and spool.
    char lprintLine[WS_LPRINT_LEN];
    char unixShell[WS_SHELL_LEN];
    char tempFileName[WS_PATH_LEN];
    FILE* tempFile;
    FILE* printerSpool;
    char spoolFileName[WS_PATH_LEN];
    char spoolerCommand[WS_PATH_LEN];
    char printerDevice[WS_PRINTER_DEVICE_LEN];

    // Folders and files.
    char currentDir[WS_PATH_LEN];
    char currentErrorFile[WS_PATH_LEN];
    char errPath[WS_PATH_LEN];
    char libPath[WS_PATH_LEN];
    char* extraLibPath;              // effective
    char* extraLibPathConfigured;
    char* srcPathConfigured;
    char* includeDirs;
    char* packageDir;
    char editor[WS_PATH_LEN];
    char runFileName[WS_PATH_LEN];
    std::mutex filesMutex;           // the table of open files
    std::mutex symbolsMutex;         // the sorted symbol directory, for lookups and inserts by name

    // Switches.
    int32_t translator;
    int32_t transtrack;
    int32_t lineNumbers;
    int32_t userLib;
    int32_t orvexLib;
    uint8_t declareWarn;
    uint8_t compilerTrace;           // COMPILER_TRACE_ value
    double missingEqual;             // 1.0 at creation
    double missingSecond;
    int32_t baseYear;                // 1900 at creation

    // Command log.
    int32_t comlogOn;
    char comlogFile[WS_PATH_LEN];
    int32_t logFlags;                // 2 at creation

    // Tuning of the packed product kernels (sysstate case 38).
    uint64_t mulPanelWidth;
    uint64_t mulBlockCols;
    uint64_t mulBlockDepth;

    // Threads.
    int32_t mathThreads;
    int32_t mathThreadsInTask;
    int32_t taskThreads;
    int32_t taskThreadCap;
    int32_t affinity;

    // Identity, keys, column metadata.
    int64_t serial;
    char caBundle[WS_PATH_LEN];
    ColumnMetaRegistry* columnMeta;

    // Plot layout and canvas of the plot built-ins.
    PlotLayoutState plotLayout;
    PlotCanvasSize plotCanvas;
    PlotDateAxis plotDates;

    void* dbHandle;                  // database connections of the workspace (sqlgate)
};

struct WorkspaceBody {
    Workspace* ws;
    std::atomic<int32_t> stopFlag;
    char name[WS_NAME_LEN];
};

struct WorkspaceHandle {
    uint32_t magic; // WS_HANDLE_MAGIC
    WorkspaceBody* body;
    EngineLock lock;
};

struct ProgramBody {
    std::atomic<int32_t> stopFlag;
    CompiledProgram* compiled;        // owned
    WorkspaceHandle* workspaceHandle; // not owned
};

struct ProgramHandle {
    uint32_t magic; // PROG_HANDLE_MAGIC
    ProgramBody* body;
    EngineLock lock;
};

constexpr uint32_t WS_HANDLE_MAGIC = 0x7abcdef7u;
constexpr uint32_t PROG_HANDLE_MAGIC = 0x8abcdef8u;
constexpr uint32_t PROG_HANDLE_FREED = 0x2fedcba2u;
