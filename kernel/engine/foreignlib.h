// The process-wide foreign libraries: the two default libraries of the home folder, the
// libraries of the dlibrary statement, the function-address cache and formatted output.
// Not the calls themselves (dllcall).
#pragma once

#include <atomic>
#include <cstdint>

#include "compiler/dllstmt.h" // the dlibrary modes of the compiled statement

struct Workspace;
struct ExecState;

constexpr int32_t DLIB_NAME_LEN = 1024;     // full path name of a library
constexpr int32_t DLIB_TABLE_STEP = 10;     // table growth
constexpr int32_t DLIB_CACHE_STEP = 50;     // cache growth

struct DlibEntry {
    void* handle;                // null when free
    char name[DLIB_NAME_LEN];    // as passed to the loader
};

struct DlibTable {
    DlibEntry* entries;
    int32_t count;
    int32_t capacity;
    int32_t last;                // count - 1; -1 when empty
};

// A resolved function. The stamp pairs the cache's generation (advanced at every clear) with
// a serial number unique within the process, so a stale call site never takes another's entry.
struct DlibCacheEntry {
    uint32_t stampGeneration;
    uint32_t stampSerial;
    void* address;
};

struct DlibCache {
    DlibCacheEntry* entries;
    int32_t count;
    int32_t capacity;
    int32_t last;
};

// The three words of a compiled dllcall site that belong to the cache.
struct DlibCallSite {
    int32_t* index;              // -1 as compiled
    uint32_t* stampGeneration;   // 0 as compiled
    uint32_t* stampSerial;       // 0 as compiled
};

// Process-wide: foreign libraries are not released at shutdown or by dlibrary.
extern std::atomic<int32_t> engNoDlclose;

void dlibLoadDefaults();
void dlibReleaseAll();
int32_t stmt_dlibrary(Workspace* ws, ExecState* state, const uint32_t** pc);

// Caller holds dlibMutex.
void* dlibCacheLookup(int32_t index, uint32_t generation, uint32_t serial);
void dlibCacheAdd(const DlibCallSite& site, void* address);
void dlibCacheClear();
// Searches the table's libraries in load order, then the two default libraries.
void* dlibFindFunction(const char* name);

// A foreign call in flight: unloading waits for calls on other threads to return.
// dlibCallEnter is called with dlibMutex held, right after the address was found.
void dlibCallEnter();
void dlibCallLeave();

// For tests and listings: copies of the default slots' and table's state under dlibMutex.
int32_t dlibTableCount();
bool dlibDefaultLoaded(int32_t slot);
