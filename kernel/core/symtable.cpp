// Symbol directory and value table of a workspace: binary search on names, insertion that keeps the
// directory sorted while the value table grows at its end, and the purge. Not the listing or built-ins.
#include "core/symtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/messages.h"
#include "values/valuekinds.h"
#include "state/workspace.h"

namespace {

inline int lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

inline int64_t indexToOffset(int32_t index) { return int64_t(index) * SYM_VALUE_BYTES; }

// Binary search; the entry index when found (result true), else the insertion point in *at.
bool symSearch(const Workspace* ws, const char* name, int32_t* at) {
    int32_t lo = 0;
    int32_t hi = ws->symbolCount - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int32_t cmp = symNameCompare(name, ws->symbols[mid].name);
        if (cmp < 0) {
            hi = mid - 1;
        } else if (cmp > 0) {
            lo = mid + 1;
        } else {
            *at = mid;
            return true;
        }
    }
    *at = lo;
    return false;
}

bool isProcKind(int32_t kind) { return kind == VT_PROC || kind == VT_FUN || kind == VT_KEYWORD; }

bool purgeDeletes(const SymbolValue& v) {
    switch (v.kind) {
    case VT_SCALAR:
        return false;
    case VT_STRING:
        return v.cell.cols == 0;
    case VT_PROC:
    case VT_FUN:
    case VT_KEYWORD:
        return v.cell.rows == 0 || (v.cell.flags & PROC_REFERS_GLOBALS) != 0;
    default:
        return v.cell.rows == 0;
    }
}

void freeSymbolData(Workspace* ws, ValueCell* c) { valFreeBlock(ws, c, ValMeta::Keep); }

// Removes directory entry i and its value entry; later value entries move down one place.
void symRemoveAt(Workspace* ws, int32_t i) {
    int64_t removed = ws->symbols[i].valueOffset;
    int32_t vindex = int32_t(removed / SYM_VALUE_BYTES);
    SymbolValue* v = &ws->values[vindex];
    freeSymbolData(ws, &v->cell);

    int32_t n = ws->symbolCount;
    memmove(&ws->symbols[i], &ws->symbols[i + 1], size_t(n - 1 - i) * sizeof(SymbolEntry));
    memmove(&ws->values[vindex], &ws->values[vindex + 1], size_t(n - 1 - vindex) * sizeof(SymbolValue));
    --ws->symbolCount;
    memset(&ws->symbols[ws->symbolCount], 0, sizeof(SymbolEntry));
    memset(&ws->values[ws->symbolCount], 0, sizeof(SymbolValue));
    for (int32_t k = 0; k < ws->symbolCount; ++k)
        if (ws->symbols[k].valueOffset > removed) ws->symbols[k].valueOffset -= SYM_VALUE_BYTES;
}

} // namespace

int32_t symNameCompare(const char* a, const char* b) {
    for (int32_t k = 0; k < SYM_NAME_LEN; ++k) {
        int ca = lowerAscii(static_cast<unsigned char>(a[k]));
        int cb = lowerAscii(static_cast<unsigned char>(b[k]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

int32_t symTablesCreate(Workspace* ws, int32_t capacity) {
    if (capacity < 1) capacity = 1;
    auto* entries = static_cast<SymbolEntry*>(calloc(size_t(capacity), sizeof(SymbolEntry)));
    auto* values = static_cast<SymbolValue*>(calloc(size_t(capacity), sizeof(SymbolValue)));
    if (!entries || !values) {
        free(entries);
        free(values);
        return ERR_NOMEM;
    }
    ws->symbols = entries;
    ws->values = values;
    ws->symbolCapacity = capacity;
    ws->symbolCount = 1;
    return 0;
}

void symTablesFree(Workspace* ws) {
    free(ws->symbols);
    free(ws->values);
    ws->symbols = nullptr;
    ws->values = nullptr;
    ws->symbolCapacity = 0;
    ws->symbolCount = 0;
}

int64_t symLookup(Workspace* ws, const char* name, int32_t create) {
    if (!ws->symbols || !ws->values || !name) return -1;
    // Thread tasks create globals by name (varput, callbacks) while others look names up.
    std::lock_guard<std::mutex> hold(ws->symbolsMutex);
    int32_t at = 0;
    if (symSearch(ws, name, &at)) return ws->symbols[at].valueOffset;
    if (!create) return -1;
    if (ws->symbolCount > ws->symbolCapacity - 1) return -1; // directory full
    int32_t n = ws->symbolCount;
    memmove(&ws->symbols[at + 1], &ws->symbols[at], size_t(n - at) * sizeof(SymbolEntry));
    SymbolEntry& e = ws->symbols[at];
    memset(e.name, 0, sizeof e.name);
    memcpy(e.name, name, strnlen(name, SYM_NAME_LEN)); // a shorter buffer is never read past its end
    e.valueOffset = indexToOffset(n);
    memset(&ws->values[n], 0, sizeof(SymbolValue)); // may be a stale entry left by the workspace clear
    ws->values[n].kind = VT_MAT;
    // The new entry is live once counted: symValueByOffset reads the count without the lock.
    std::atomic_ref<int32_t>(ws->symbolCount).store(n + 1, std::memory_order_release);
    return e.valueOffset;
}

int64_t symFind(Workspace* ws, const char* name) { return symLookup(ws, name, 0); }

void symNameByOffset(Workspace* ws, int64_t offset, char* out) {
    if (!ws->symbols) return;
    for (int32_t k = 0; k < ws->symbolCount; ++k) {
        if (ws->symbols[k].valueOffset != offset) continue;
        memset(out, 0, SYM_NAME_BUF);
        memcpy(out, ws->symbols[k].name, strnlen(ws->symbols[k].name, SYM_NAME_LEN));
        return;
    }
}

void symRemoveEntry(Workspace* ws, int32_t index) {
    if (!ws->symbols || !ws->values || index < 1 || index >= ws->symbolCount) return;
    symRemoveAt(ws, index);
}

void symPurgeUndefined(Workspace* ws, int32_t mode, int32_t firstValue) {
    if (!ws->symbols || !ws->values) return;
    int32_t i = 1; // entry 0 is the main program
    while (i < ws->symbolCount) {
        const SymbolEntry& e = ws->symbols[i];
        SymbolValue* v = symValueByOffset(ws, e.valueOffset);
        if (!v) {
            ++i;
            continue;
        }
        if (mode == SYM_PURGE_REPORT) {
            if (isProcKind(v->kind) && !v->cell.data) {
                char line[SYM_NAME_BUF + 40];
                snprintf(line, sizeof line, "Procedure has no definition: %.32s\n", e.name);
                writeOutputText(line);
            }
            ++i;
            continue;
        }
        if (e.valueOffset >= indexToOffset(firstValue) && purgeDeletes(*v)) {
            symRemoveAt(ws, i); // the next entry has moved into place i
        } else {
            ++i;
        }
    }
}
