// The desktop debugger's breakpoint lists: line breakpoints by source-file id and line, procedure
// breakpoints by symbol, each with a period and a hit count. Not the matching, which the step
// loop does (uidebug.cpp).
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "compiler/srcpaths.h"
#include "base/paths.h"
#include "core/sourcefiles.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "engine/uidebugsession.h"
#include "state/workspace.h"

namespace {

// The id of file after a search as given, then along the source path; 0 when absent or unread.
// found: whether the file itself was found.
int32_t foundFileId(uidebugSession* s, const char* file, bool& found) {
    found = false;
    Workspace* ws = uidebugWorkspace(s);
    if (!ws || strlen(file) >= size_t(SRCPATH_BUF)) return 0;
    char name[SRCPATH_BUF];
    strcpy(name, file);
    if (!findFileOnPath(ws->srcPath, name)) return 0;
    found = true;
    return srcFileIdByName(ws->sourceFiles, name);
}

// A grown copy of a list with room for UIDEBUG_BREAK_GROW more entries; false (list unchanged)
// when memory runs out.
template <typename T>
bool growList(T*& list, int32_t& capacity, int32_t count) {
    if (count < capacity) return true;
    T* grown = static_cast<T*>(realloc(list, (size_t(capacity) + UIDEBUG_BREAK_GROW) * sizeof(T)));
    if (!grown) return false;
    list = grown;
    capacity += UIDEBUG_BREAK_GROW;
    return true;
}

int32_t procBreakIndex(const uidebugRunBlock& r, const char* name) {
    for (int32_t i = 0; i < r.procBreakCount; ++i)
        if (strcasecmp(r.procBreaks[i].name, name) == 0) return i;
    return -1;
}

} // namespace

void uidebugBreaksReset(uidebugRunBlock& r) {
    for (int32_t i = 0; i < r.procBreakCount; ++i) free(r.procBreaks[i].name);
    free(r.procBreaks);
    free(r.lineBreaks);
    r.procBreaks = nullptr;
    r.lineBreaks = nullptr;
    r.procBreakCount = r.procBreakCapacity = 0;
    r.lineBreakCount = r.lineBreakCapacity = 0;
}

extern "C" int32_t uidebugSetLineBreak(uidebugSession* s, const char* file, int32_t line, int32_t period) {
    if (!s) return -3;
    Workspace* ws = uidebugWorkspace(s);
    if (!s->active || !ws || !file || line < 0 || strlen(file) >= size_t(UIDEBUG_PATH_LEN)) return -1;
    struct stat st;
    if (stat(file, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    char name[UIDEBUG_PATH_LEN];
    strcpy(name, file);
    if (pathMakeAbsolute(name) != 0) return -1;
    const int32_t id = srcFileIdByName(ws->sourceFiles, name);
    if (id == 0) return -1; // no compile in this workspace has read it
    if (period < 1) period = 1;
    uidebugRunBlock& r = s->run;
    for (int32_t i = 0; i < r.lineBreakCount; ++i) {
        uidebugLineBreak& b = r.lineBreaks[i];
        if (b.fileId != id || b.line != line) continue;
        b.period = period;
        b.hits = 0;
        return i;
    }
    if (!growList(r.lineBreaks, r.lineBreakCapacity, r.lineBreakCount)) return -1;
    r.lineBreaks[r.lineBreakCount++] = uidebugLineBreak{id, line, period, 0};
    return r.lineBreakCount;
}

extern "C" int32_t uidebugGetLineBreak(uidebugSession* s, int32_t position, char* file, int32_t* line,
                                       int32_t* period, int32_t* hits) {
    if (!s) return -3;
    const uidebugRunBlock& r = s->run;
    if (position < 1 || position > r.lineBreakCount) return -1;
    const uidebugLineBreak& b = r.lineBreaks[position - 1];
    if (file) {
        file[0] = '\0';
        if (Workspace* ws = uidebugWorkspace(s)) srcFileNameById(ws->sourceFiles, b.fileId, file, UIDEBUG_PATH_LEN);
    }
    if (line) *line = b.line;
    if (period) *period = b.period;
    if (hits) *hits = b.hits;
    return position;
}

extern "C" int32_t uidebugLineBreakCount(uidebugSession* s) { return s ? s->run.lineBreakCount : -3; }

extern "C" int32_t uidebugFindLineBreak(uidebugSession* s, const char* file, int32_t line, int32_t* period,
                                        int32_t* hits) {
    if (!s) return -3;
    if (!file) return -2;
    if (line < 0) return -1;
    bool found;
    const int32_t id = foundFileId(s, file, found);
    if (id == 0) return -2;
    const uidebugRunBlock& r = s->run;
    for (int32_t i = 0; i < r.lineBreakCount; ++i) {
        const uidebugLineBreak& b = r.lineBreaks[i];
        if (b.fileId != id || b.line != line) continue;
        if (period) *period = b.period;
        if (hits) *hits = b.hits;
        return i + 1;
    }
    return -1;
}

extern "C" int32_t uidebugClearLineBreak(uidebugSession* s, const char* file, int32_t line) {
    if (!s) return -3;
    if (!file) return -2;
    bool found;
    const int32_t id = foundFileId(s, file, found);
    if (!found) return -1;
    uidebugRunBlock& r = s->run;
    for (int32_t i = 0; i < r.lineBreakCount; ++i) {
        if (r.lineBreaks[i].fileId != id || r.lineBreaks[i].line != line) continue;
        memmove(&r.lineBreaks[i], &r.lineBreaks[i + 1], size_t(r.lineBreakCount - i - 1) * sizeof *r.lineBreaks);
        --r.lineBreakCount;
        return 0;
    }
    return -1;
}

extern "C" int32_t uidebugClearLineBreaks(uidebugSession* s) {
    if (!s) return -3;
    s->run.lineBreakCount = 0;
    return 0;
}

extern "C" int32_t uidebugSetProcBreak(uidebugSession* s, const char* name, int32_t period) {
    if (!s) return -3;
    Workspace* ws = uidebugWorkspace(s);
    if (!s->active || !ws || !name || !name[0]) return -1;
    const int64_t offset = symLookup(ws, name, 0);
    const SymbolValue* v = symValueByOffset(ws, offset);
    if (!v || (v->kind != VT_PROC && v->kind != VT_FUN && v->kind != VT_KEYWORD)) return -1;
    if (period < 1) period = 1;
    uidebugRunBlock& r = s->run;
    if (const int32_t i = procBreakIndex(r, name); i >= 0) {
        r.procBreaks[i].symbol = offset;
        r.procBreaks[i].period = period;
        r.procBreaks[i].hits = 0;
        return i;
    }
    if (!growList(r.procBreaks, r.procBreakCapacity, r.procBreakCount)) return -1;
    char* copy = strdup(name);
    if (!copy) return -1;
    r.procBreaks[r.procBreakCount++] = uidebugProcBreak{copy, offset, period, 0};
    return r.procBreakCount;
}

extern "C" int32_t uidebugGetProcBreak(uidebugSession* s, int32_t position, char* name, int32_t nameSize,
                                       int32_t* period, int32_t* hits) {
    if (!s) return -3;
    const uidebugRunBlock& r = s->run;
    if (position < 1 || position > r.procBreakCount) return -1;
    const uidebugProcBreak& b = r.procBreaks[position - 1];
    if (name && nameSize > 0) snprintf(name, size_t(nameSize), "%s", b.name);
    if (period) *period = b.period;
    if (hits) *hits = b.hits;
    return position;
}

extern "C" int32_t uidebugProcBreakCount(uidebugSession* s) { return s ? s->run.procBreakCount : -3; }

extern "C" int32_t uidebugFindProcBreak(uidebugSession* s, const char* name, int32_t* period, int32_t* hits) {
    if (!s) return -3;
    if (!name || !name[0]) return -1;
    const int32_t i = procBreakIndex(s->run, name);
    if (i < 0) return -1;
    if (period) *period = s->run.procBreaks[i].period;
    if (hits) *hits = s->run.procBreaks[i].hits;
    return i + 1;
}

extern "C" int32_t uidebugClearProcBreak(uidebugSession* s, const char* name) {
    if (!s) return -3;
    if (!name || !name[0]) return -1;
    uidebugRunBlock& r = s->run;
    const int32_t i = procBreakIndex(r, name);
    if (i < 0) return -1;
    free(r.procBreaks[i].name);
    memmove(&r.procBreaks[i], &r.procBreaks[i + 1], size_t(r.procBreakCount - i - 1) * sizeof *r.procBreaks);
    --r.procBreakCount;
    return 0;
}

extern "C" int32_t uidebugClearProcBreaks(uidebugSession* s) {
    if (!s) return -3;
    uidebugRunBlock& r = s->run;
    for (int32_t i = 0; i < r.procBreakCount; ++i) free(r.procBreaks[i].name);
    r.procBreakCount = 0;
    return 0;
}

extern "C" int32_t uidebugClearAllBreaks(uidebugSession* s) {
    if (!s) return -3;
    uidebugClearLineBreaks(s);
    return uidebugClearProcBreaks(s);
}
