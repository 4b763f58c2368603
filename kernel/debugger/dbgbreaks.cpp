// The breakpoint tables, their hit tests and the lookups that key them.
// Not the stepping loop (dbgstep.cpp).
#include "debugger/dbgbreaks.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/srcpaths.h"
#include "core/sourcefiles.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "state/workspace.h"

namespace {

// Room for one more entry, DBG_BREAK_GROW at a time; false (table unchanged) when memory runs out.
template <typename T>
bool grow(T*& table, int32_t count, int32_t& capacity) {
    // A zeroed table, null with capacity 0, takes the same path: realloc on null allocates the
    // first ten entries; a table holding 10 of 10 then goes to 20.
    if (count < capacity) return true;
    // The result stays in its own pointer until tested, because a failed realloc leaves the old
    // block allocated and table must go on owning it.
    auto* bigger = static_cast<T*>(std::realloc(table, sizeof(T) * (size_t(capacity) + DBG_BREAK_GROW)));
    if (!bigger) return false;
    table = bigger;
    capacity += DBG_BREAK_GROW;
    return true;
}

// Closes the gap left by entry i, keeping the order of the rest. With count 5 and i 1, entries 2
// to 4 move to 1 to 3; for the last entry nothing moves. Whatever entry i owns must be released
// first, since its bytes are overwritten.
template <typename T>
void removeAt(T* table, int32_t& count, int32_t i) {
    std::memmove(&table[i], &table[i + 1], sizeof(T) * size_t(count - i - 1));
    --count;
}

// A new period on an entry found again.
template <typename T>
void restart(T& entry, int32_t period) {
    entry.period = period;
    entry.hits = 0;
}

// One hit on entry; true when it reaches its period, the count starting again.
template <typename T>
bool counted(T& entry) {
    // With period 3, the first two hits leave 1 and 2 and give false; the third gives true and
    // puts hits back to 0.
    if (++entry.hits < entry.period) return false;
    entry.hits = 0;
    return true;
}

int32_t atLeastOne(int32_t period) { return period < 1 ? 1 : period; }

} // namespace

int32_t dbgBreakFindLine(const DbgBreakTables& t, int32_t fileId, int32_t line) {
    for (int32_t i = 0; i < t.lineBreakCount; ++i)
        if (t.lineBreaks[i].fileId == fileId && t.lineBreaks[i].line == line) return i;
    return -1;
}

int32_t dbgBreakSetLine(DbgBreakTables& t, int32_t fileId, int32_t line, int32_t period) {
    if (fileId == 0) return -1;
    period = atLeastOne(period);
    if (const int32_t i = dbgBreakFindLine(t, fileId, line); i >= 0) {
        restart(t.lineBreaks[i], period);
        return i;
    }
    if (!grow(t.lineBreaks, t.lineBreakCount, t.lineBreakCapacity)) return -1;
    t.lineBreaks[t.lineBreakCount++] = DbgLineBreak{fileId, line, period, 0};
    // The count is also the new entry's position as dbgBreakLineAt numbers it: the first entry
    // returns 1.
    return t.lineBreakCount;
}

int32_t dbgBreakDeleteLine(DbgBreakTables& t, int32_t fileId, int32_t line) {
    const int32_t i = dbgBreakFindLine(t, fileId, line);
    if (i < 0) return -1;
    removeAt(t.lineBreaks, t.lineBreakCount, i);
    return 0;
}

// The pointer leads into the table itself, so it holds only until the table changes: growth may
// move the block and a deletion shifts later entries.
const DbgLineBreak* dbgBreakLineAt(const DbgBreakTables& t, int32_t i) {
    return i < 1 || i > t.lineBreakCount ? nullptr : &t.lineBreaks[i - 1];
}

int32_t dbgBreakFindProc(const DbgBreakTables& t, const char* name) {
    if (!name || !name[0]) return -1;
    for (int32_t i = 0; i < t.procBreakCount; ++i)
        if (strcasecmp(t.procBreaks[i].name, name) == 0) return i;
    return -1;
}

int32_t dbgBreakSetProc(DbgBreakTables& t, const char* name, int64_t symbol, int32_t period) {
    if (symbol < 0) return -1;
    period = atLeastOne(period);
    if (const int32_t i = dbgBreakFindProc(t, name); i >= 0) {
        t.procBreaks[i].symbol = symbol;
        restart(t.procBreaks[i], period);
        return i;
    }
    // Copying before growing means either failure leaves the entries as they were; until an entry
    // holds the copy, it has to be freed here.
    char* copy = strdup(name);
    if (!copy) return -1;
    if (!grow(t.procBreaks, t.procBreakCount, t.procBreakCapacity)) {
        std::free(copy);
        return -1;
    }
    t.procBreaks[t.procBreakCount++] = DbgProcBreak{copy, symbol, period, 0};
    return t.procBreakCount;
}

int32_t dbgBreakDeleteProc(DbgBreakTables& t, const char* name) {
    const int32_t i = dbgBreakFindProc(t, name);
    if (i < 0) return -1;
    // The name goes first, as removeAt overwrites the only pointer to it.
    std::free(t.procBreaks[i].name);
    removeAt(t.procBreaks, t.procBreakCount, i);
    return 0;
}

const DbgProcBreak* dbgBreakProcAt(const DbgBreakTables& t, int32_t i) {
    return i < 1 || i > t.procBreakCount ? nullptr : &t.procBreaks[i - 1];
}

void dbgBreakClearLines(DbgBreakTables& t) { t.lineBreakCount = 0; }

void dbgBreakClearProcs(DbgBreakTables& t) {
    for (int32_t i = 0; i < t.procBreakCount; ++i) std::free(t.procBreaks[i].name);
    t.procBreakCount = 0;
}

void dbgBreakFree(DbgBreakTables& t) {
    dbgBreakClearProcs(t);
    std::free(t.procBreaks);
    std::free(t.lineBreaks);
    // Zeroing leaves tables that can be filled or freed again. Given a DbgEngine, this assigns
    // only its table part; the line counter and last stop keep their values.
    t = DbgBreakTables{};
}

bool dbgBreakLineHit(DbgBreakTables& t, int32_t fileId, int32_t line, bool stops) {
    for (int32_t i = 0; i < t.lineBreakCount; ++i) {
        DbgLineBreak& b = t.lineBreaks[i];
        // counted comes last because it changes the entry: short-circuiting keeps entries for
        // other positions from gaining hits.
        if (b.fileId != fileId || (b.line != 0 && b.line != line) || !counted(b)) continue;
        if (stops) return true;
    }
    return false;
}

bool dbgBreakProcHit(DbgBreakTables& t, int64_t symbol) {
    bool hit = false;
    for (int32_t i = 0; i < t.procBreakCount; ++i) {
        DbgProcBreak& b = t.procBreaks[i];
        if (b.symbol == symbol && counted(b)) hit = true;
    }
    return hit;
}

int64_t dbgProcSymbol(Workspace* ws, const char* name) {
    if (!ws || !name || !name[0]) return -1;
    const int64_t at = symLookup(ws, name, 0);
    // The offset itself is the result, since the stepping loop compares it with the symbol in the
    // call frame.
    const SymbolValue* v = symValueByOffset(ws, at);
    if (!v || (v->kind != VT_PROC && v->kind != VT_FUN && v->kind != VT_KEYWORD)) return -1;
    return at;
}

bool dbgFindOnPath(Workspace* ws, const char* name, char* found) {
    // A name of SRCPATH_BUF - 1 characters still fits with its terminator, which is what makes the
    // copy below fit.
    if (!name || std::strlen(name) >= size_t(SRCPATH_BUF)) return false;
    std::strcpy(found, name);
    return findFileOnPath(ws ? ws->srcPath : nullptr, found) != 0;
}

// An id of 0 with isThere true means the file exists but the workspace has no id for it;
// dbgSetLineBreak reports that case separately.
int32_t dbgFileIdOnPath(Workspace* ws, const char* name, bool& isThere) {
    char found[SRCPATH_BUF];
    isThere = ws && dbgFindOnPath(ws, name, found);
    return isThere ? srcFileIdByName(ws->sourceFiles, found) : 0;
}
