// The desktop debugger's breakpoint lists: line breakpoints by source-file id and line, procedure
// breakpoints by symbol, each with a period and a hit count, kept in the stepping engine's
// tables. Not the tables themselves or the matching (debugger/).
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "compiler/srcpaths.h"
#include "base/paths.h"
#include "core/sourcefiles.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "engine/uidebugsession.h"
#include "state/workspace.h"

namespace {

// Copies out what a get or find reports of an entry.
template <typename T>
void report(const T& b, int32_t* period, int32_t* hits) {
    if (period) *period = b.period;
    if (hits) *hits = b.hits;
}

} // namespace

// Needs an active session and an existing regular file, otherwise -1 before the breakpoint table
// is touched. A null session gives -3, as in the other calls here.
extern "C" int32_t uidebugSetLineBreak(uidebugSession* s, const char* file, int32_t line, int32_t period) {
    if (!s) return -3;
    Workspace* ws = uidebugWorkspace(s);
    // The length test must stay ahead of the strcpy below: a path of UIDEBUG_PATH_LEN - 1
    // characters is the longest that fits with its terminator.
    if (!s->active || !ws || !file || line < 0 || strlen(file) >= size_t(UIDEBUG_PATH_LEN)) return -1;
    struct stat st;
    if (stat(file, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    char name[UIDEBUG_PATH_LEN];
    strcpy(name, file);
    if (pathMakeAbsolute(name) != 0) return -1;
    // an id of 0: no compile in this workspace has read it
    return dbgBreakSetLine(s->run, srcFileIdByName(ws->sourceFiles, name), line, period);
}

extern "C" int32_t uidebugGetLineBreak(uidebugSession* s, int32_t position, char* file, int32_t* line,
                                       int32_t* period, int32_t* hits) {
    if (!s) return -3;
    const DbgLineBreak* b = dbgBreakLineAt(s->run, position);
    if (!b) return -1;
    // The buffer's size is not a parameter, so a non-null file must hold UIDEBUG_PATH_LEN bytes.
    // It is emptied first, which leaves an empty name when the session has no workspace.
    if (file) {
        file[0] = '\0';
        if (Workspace* ws = uidebugWorkspace(s)) srcFileNameById(ws->sourceFiles, b->fileId, file, UIDEBUG_PATH_LEN);
    }
    if (line) *line = b->line;
    report(*b, period, hits);
    return position;
}

extern "C" int32_t uidebugLineBreakCount(uidebugSession* s) { return s ? s->run.lineBreakCount : -3; }

// Returns the table index plus one, so the entry at index 0 reports 1 and a positive result means
// found; uidebugRunToLine relies on that sign. The period and hits outputs are left alone on
// failure.
extern "C" int32_t uidebugFindLineBreak(uidebugSession* s, const char* file, int32_t line, int32_t* period,
                                        int32_t* hits) {
    if (!s) return -3;
    if (!file) return -2;
    if (line < 0) return -1;
    bool found;
    const int32_t id = dbgFileIdOnPath(uidebugWorkspace(s), file, found);
    // An id of 0 stands for no particular file, so it is refused before the search instead of
    // being matched against entries.
    if (id == 0) return -2;
    const int32_t i = dbgBreakFindLine(s->run, id, line);
    if (i < 0) return -1;
    report(s->run.lineBreaks[i], period, hits);
    return i + 1;
}

extern "C" int32_t uidebugClearLineBreak(uidebugSession* s, const char* file, int32_t line) {
    if (!s) return -3;
    if (!file) return -2;
    bool found;
    const int32_t id = dbgFileIdOnPath(uidebugWorkspace(s), file, found);
    // Here the found flag decides, not the id: a path that was not found gives -1 without any
    // deletion.
    return found ? dbgBreakDeleteLine(s->run, id, line) : -1;
}

extern "C" int32_t uidebugClearLineBreaks(uidebugSession* s) {
    if (!s) return -3;
    dbgBreakClearLines(s->run);
    return 0;
}

// Takes an active session, unlike finding or clearing. Both the name and its symbol are handed to
// the table: uidebugFindProcBreak and uidebugClearProcBreak later look the entry up by name alone.
extern "C" int32_t uidebugSetProcBreak(uidebugSession* s, const char* name, int32_t period) {
    if (!s) return -3;
    if (!s->active) return -1;
    return dbgBreakSetProc(s->run, name, dbgProcSymbol(uidebugWorkspace(s), name), period);
}

extern "C" int32_t uidebugGetProcBreak(uidebugSession* s, int32_t position, char* name, int32_t nameSize,
                                       int32_t* period, int32_t* hits) {
    if (!s) return -3;
    const DbgProcBreak* b = dbgBreakProcAt(s->run, position);
    if (!b) return -1;
    // snprintf cuts a long name and still terminates it: a nameSize of 8 keeps at most 7
    // characters.
    if (name && nameSize > 0) snprintf(name, size_t(nameSize), "%s", b->name);
    report(*b, period, hits);
    return position;
}

extern "C" int32_t uidebugProcBreakCount(uidebugSession* s) { return s ? s->run.procBreakCount : -3; }

extern "C" int32_t uidebugFindProcBreak(uidebugSession* s, const char* name, int32_t* period, int32_t* hits) {
    if (!s) return -3;
    const int32_t i = dbgBreakFindProc(s->run, name);
    if (i < 0) return -1;
    report(s->run.procBreaks[i], period, hits);
    return i + 1;
}

extern "C" int32_t uidebugClearProcBreak(uidebugSession* s, const char* name) {
    if (!s) return -3;
    return dbgBreakDeleteProc(s->run, name);
}

extern "C" int32_t uidebugClearProcBreaks(uidebugSession* s) {
    if (!s) return -3;
    dbgBreakClearProcs(s->run);
    return 0;
}

extern "C" int32_t uidebugClearAllBreaks(uidebugSession* s) {
    if (!s) return -3;
    // Its result can be dropped: after the null check above, clearing the lines returns 0.
    uidebugClearLineBreaks(s);
    return uidebugClearProcBreaks(s);
}
