// The foreign-library table over dlopen/dlsym, the default libraries, the address cache and
// outf. Everything here is guarded by dlibMutex, which is never held while foreign code runs.
#include "engine/foreignlib.h"

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/messages.h"
#include "state/enginelog.h"
#include "engine/engineerror.h"
#include "base/enginepaths.h"
#include "engine/enginesetup.h"
#include "state/execstate.h"
#include "base/globallocks.h"
#include "state/threadslots.h"
#include "state/workspace.h"

std::atomic<int32_t> engNoDlclose{0};

namespace {
constexpr const char* DEFAULT_LIBRARIES[2] = {"orvex.so", "sheetio.so"};
constexpr int32_t DLIB_DEFAULT_COUNT = 2;

struct DefaultSlot {
    char name[DLIB_NAME_LEN];
    void* handle;
};

DlibTable table{nullptr, 0, 0, -1};
DlibCache cache{nullptr, 0, 0, -1};
DefaultSlot defaults[DLIB_DEFAULT_COUNT];
uint32_t cacheGeneration = 1;    // advanced at every clear; sites compile with 0
uint32_t cacheSerial = 0;        // one per entry ever made

int32_t callsInFlight = 0;       // guarded by dlibMutex
std::condition_variable callsDone;
thread_local int32_t ownCallsInFlight = 0;

const char* loaderError() {
    const char* e = dlerror();
    return e ? e : "unknown";
}

// Reports a numbered error of the statement at the run's position.
void dlibReport(ExecState* state, int32_t errnum, const char* detail) {
    if (state)
        vmRaiseError(state, nullptr, errnum, detail, int32_t(state->fileId), int32_t(state->line), state->srcFile,
                     int32_t(state->srcLine), &state->errorCounter);
    else
        vmRaiseError(nullptr, nullptr, errnum, detail, 0, 0, nullptr, 0, nullptr);
}

void freeTable() {
    std::free(table.entries);
    table = DlibTable{nullptr, 0, 0, -1};
}

// Caller holds the lock; returns with it held once no other thread runs a foreign function.
void waitForCalls(std::unique_lock<std::mutex>& g) {
    callsDone.wait(g, [] { return callsInFlight - ownCallsInFlight <= 0; });
}

// Unloads the libraries of the table (not the defaults) and empties it and the cache.
void unloadTable(Workspace* ws, ExecState* state) {
    for (int32_t i = 0; i <= table.last; ++i) {
        DlibEntry& e = table.entries[i];
        if (!e.handle) continue;
        if (dlclose(e.handle) != 0) {
            reportErrorf(ws, "FreeLibrary() error %.900s occurred\n", loaderError());
            dlibReport(state, ERR_ERROR_CLOSING_DYNAMIC_LIBRARY, e.name);
        }
        e.handle = nullptr;
    }
    freeTable();
    dlibCacheClear();
}

bool nameHasSeparator(const char* name, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        if (name[i] == '/' || name[i] == '\\') return true;
    return false;
}

bool nameHasPeriod(const char* name, int32_t len) { return std::memchr(name, '.', size_t(len)) != nullptr; }

// Builds "<folder><name>" into out; false when it does not fit.
bool joinName(char* out, const char* folder, const char* name, int32_t len, const char* prefix,
              const char* suffix) {
    int n = std::snprintf(out, DLIB_NAME_LEN, "%s%s%.*s%s", folder, prefix, int(len), name, suffix);
    return n >= 0 && n < DLIB_NAME_LEN;
}

enum LoadResult { LOAD_OK, LOAD_FAILED, LOAD_STOP };

// Loads one name of the statement; a failure is reported. LOAD_STOP: no memory for the table.
LoadResult loadOne(Workspace* ws, ExecState* state, const char* name, int32_t len) {
    if (table.last + 1 >= table.capacity) {
        auto* grown = static_cast<DlibEntry*>(
            std::realloc(table.entries, sizeof(DlibEntry) * size_t(table.capacity + DLIB_TABLE_STEP)));
        if (!grown) {
            dlibReport(state, ERR_NOMEM, nullptr);
            return LOAD_STOP;
        }
        std::memset(grown + table.capacity, 0, sizeof(DlibEntry) * DLIB_TABLE_STEP);
        table.entries = grown;
        table.capacity += DLIB_TABLE_STEP;
    }
    DlibEntry& slot = table.entries[table.last + 1];
    const char* folder = ws && ws->dlibPath[0] ? ws->dlibPath : "./";

    // Candidates: as written when it names a folder or has a period; else lib<name>.so, <name>.so.
    char candidates[2][DLIB_NAME_LEN];
    int32_t nCandidates = 0;
    bool fits = true;
    if (nameHasSeparator(name, len))
        fits = joinName(candidates[nCandidates++], "", name, len, "", "");
    else if (nameHasPeriod(name, len))
        fits = joinName(candidates[nCandidates++], folder, name, len, "", "");
    else
        fits = joinName(candidates[nCandidates++], folder, name, len, "lib", ".so") &&
               joinName(candidates[nCandidates++], folder, name, len, "", ".so");
    if (!fits) { // never overrun the name field: refuse the name
        char shown[DLIB_NAME_LEN];
        std::snprintf(shown, sizeof shown, "%.*s", int(len), name);
        dlibReport(state, ERR_CHARACTER_ARGUMENT_TOO_LONG, shown);
        return LOAD_FAILED;
    }
    for (int32_t c = 0; c < nCandidates; ++c) {
        engPathToNative(candidates[c]);
        engPathMakeAbsolute(candidates[c]);
        for (int32_t i = 0; i <= table.last; ++i)
            if (std::strcmp(table.entries[i].name, candidates[c]) == 0) return LOAD_OK; // already loaded
    }
    for (int32_t c = 0; c < nCandidates; ++c) {
        void* h = dlopen(candidates[c], RTLD_NOW | RTLD_LOCAL);
        if (h) {
            std::strcpy(slot.name, candidates[c]);
            slot.handle = h;
            ++table.count;
            ++table.last;
            return LOAD_OK;
        }
    }
    reportErrorf(ws, "LoadLibrary error %.900s occurred\n", loaderError());
    dlibReport(state, ERR_ERROR_OPENING_DYNAMIC_LIBRARY, candidates[nCandidates - 1]);
    return LOAD_FAILED;
}

void listLibraries(Workspace* ws, ExecState* state) {
    if (ws && ws->dlibPath[0])
        outf(ws, state, "Dynamic library path: %s\n\n", ws->dlibPath);
    else
        outf(ws, state, "Dynamic library path: ./\n\n");
    outf(ws, state, "Libraries:");
    bool first = true;
    for (int32_t i = 0; i <= table.last; ++i) {
        if (!table.entries[i].handle) continue;
        outf(ws, state, first ? "   %s\n" : "             %s\n", table.entries[i].name);
        first = false;
    }
    bool tableListed = !first;
    for (const DefaultSlot& d : defaults) {
        if (!d.handle) continue;
        outf(ws, state, tableListed ? "             %s\n" : "   %s\n", d.name);
        first = false;
    }
    if (first) outf(ws, state, "   (none)\n");
}
} // namespace

void dlibLoadDefaults() {
    char home[ENG_HOME_LEN];
    engCopyHome(home);
    std::lock_guard<std::mutex> g(dlibMutex);
    for (int32_t i = 0; i < DLIB_DEFAULT_COUNT; ++i) {
        DefaultSlot& d = defaults[i];
        int n = std::snprintf(d.name, sizeof d.name, "%s%s", home, DEFAULT_LIBRARIES[i]);
        if (d.handle) continue; // already loaded by an earlier initialisation
        d.handle = (n > 0 && n < int(sizeof d.name)) ? dlopen(d.name, RTLD_NOW | RTLD_LOCAL) : nullptr;
        // A default library that is not installed is simply absent; one that is there but fails to load is an error.
        if (!d.handle && access(d.name, F_OK) == 0) {
            char msg[2 * DLIB_NAME_LEN];
            std::snprintf(msg, sizeof msg, "ERROR: Opening default dynamic library %.1023s\n", d.name);
            mtengLog(0, msg);
            std::snprintf(msg, sizeof msg, "LoadLibrary error %.900s occurred\n", loaderError());
            mtengLog(0, msg);
        }
    }
}

void dlibReleaseAll() {
    if (engNoDlclose) return;
    std::unique_lock<std::mutex> g(dlibMutex);
    waitForCalls(g);
    dlibCacheClear();
    for (DefaultSlot& d : defaults) {
        if (d.handle) dlclose(d.handle);
        d.handle = nullptr;
    }
    for (int32_t i = 0; i <= table.last; ++i)
        if (table.entries[i].handle) dlclose(table.entries[i].handle);
    freeTable();
}

int32_t stmt_dlibrary(Workspace* ws, ExecState* state, const uint32_t** pc) {
    const uint32_t* p = *pc;
    const int32_t count = int32_t(p[0]);
    const uint32_t mode = p[1];
    if (mode > uint32_t(DLIB_MODE_UNLOAD)) {
        return vmInternalError(ws, VM_INTERNAL_DLIB_MODE);
    }
    const uint32_t* names = p + 2;
    const uint32_t* end = names;
    for (int32_t i = 0; i < count; ++i) end += 1 + (end[0] + 3) / 4; // length word, bytes, filler

    std::unique_lock<std::mutex> g(dlibMutex);
    if (mode == uint32_t(DLIB_MODE_LIST)) {
        listLibraries(ws, state);
        g.unlock();
        outf(ws, state, "\n");
        *pc = names;
        return 0;
    }
    if ((mode == uint32_t(DLIB_MODE_REPLACE) || mode == uint32_t(DLIB_MODE_UNLOAD)) && !engNoDlclose) {
        if (ownCallsInFlight > 0) { // a foreign function of this thread would be unloaded under itself
            dlibReport(state, ERR_ERROR_CLOSING_DYNAMIC_LIBRARY, "library in use by a running foreign call");
            *pc = mode == uint32_t(DLIB_MODE_UNLOAD) ? names : end;
            return -1;
        }
        waitForCalls(g);
        unloadTable(ws, state);
    }
    if (mode == uint32_t(DLIB_MODE_UNLOAD)) {
        *pc = names;
        return 0;
    }
    int32_t result = 0;
    for (const uint32_t* q = names; q < end; q += 1 + (q[0] + 3) / 4) {
        LoadResult r = loadOne(ws, state, reinterpret_cast<const char*>(q + 1), int32_t(q[0]));
        if (r == LOAD_FAILED) result = -1;
        if (r == LOAD_STOP) break; // the remaining names are skipped
    }
    *pc = end;
    return result;
}

void* dlibCacheLookup(int32_t index, uint32_t generation, uint32_t serial) {
    if (index < 0 || index > cache.last) return nullptr;
    const DlibCacheEntry& e = cache.entries[index];
    if (e.stampGeneration != generation || e.stampSerial != serial) return nullptr;
    return e.address;
}

void dlibCacheAdd(const DlibCallSite& site, void* address) {
    if (cache.last + 1 >= cache.capacity) {
        auto* grown = static_cast<DlibCacheEntry*>(
            std::realloc(cache.entries, sizeof(DlibCacheEntry) * size_t(cache.capacity + DLIB_CACHE_STEP)));
        if (!grown) return; // the site searches again next time
        cache.entries = grown;
        cache.capacity += DLIB_CACHE_STEP;
    }
    ++cache.count;
    ++cache.last;
    DlibCacheEntry& e = cache.entries[cache.last];
    if (++cacheSerial == 0) ++cacheSerial; // 0 is what a compiled site carries
    e = DlibCacheEntry{cacheGeneration, cacheSerial, address};
    *site.index = cache.last;
    *site.stampGeneration = e.stampGeneration;
    *site.stampSerial = e.stampSerial;
}

void dlibCacheClear() {
    std::free(cache.entries);
    cache = DlibCache{nullptr, 0, 0, -1};
    if (++cacheGeneration == 0) ++cacheGeneration;
}

void* dlibFindFunction(const char* name) {
    for (int32_t i = 0; i <= table.last; ++i)
        if (table.entries[i].handle)
            if (void* f = dlsym(table.entries[i].handle, name)) return f;
    for (const DefaultSlot& d : defaults)
        if (d.handle)
            if (void* f = dlsym(d.handle, name)) return f;
    return nullptr;
}

void dlibCallEnter() {
    ++callsInFlight;
    ++ownCallsInFlight;
}

void dlibCallLeave() {
    std::lock_guard<std::mutex> g(dlibMutex);
    --callsInFlight;
    --ownCallsInFlight;
    callsDone.notify_all();
}

int32_t dlibTableCount() {
    std::lock_guard<std::mutex> g(dlibMutex);
    return table.count;
}

bool dlibDefaultLoaded(int32_t slot) {
    std::lock_guard<std::mutex> g(dlibMutex);
    return slot >= 0 && slot < DLIB_DEFAULT_COUNT && defaults[slot].handle != nullptr;
}
