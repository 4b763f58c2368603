// What the desktop reads of a debug session standing at a line: file, line and procedure, lines
// executed, the last error record, the call stack and variables by name. Reads only.
// Not the descriptions of values (uidebugdescribe.cpp).
#include <cstring>

#include "state/callframe.h"
#include "core/dbgsnapshot.h"
#include "core/sourcefiles.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "engine/progrun.h"
#include "engine/uidebugsession.h"
#include "state/workspace.h"

namespace {

constexpr const char* MAIN_PROC_NAME = "<mps>";

// The cell of a variable after its pointer and member path; null for an index outside a
// structure array (the user typed it).
ValueCell* resolved(ValueCell* cell, const char* name, Workspace* ws, ValueCell* stack, int32_t* member) {
    if (!cell) return nullptr;
    if (valType(cell) == VT_POSTRUCT) cell = dbgDerefStructPointer(cell, ws, stack);
    if (valType(cell) != VT_OSTRUCT || !cell->data) return cell;
    if (!dbgPathIndexInside(name, cell)) return nullptr;
    ValueCell* m = dbgResolveMemberPath(name, cell, member);
    return m ? m : cell;
}

// The name up to its first "." or "[" into base (UIDEBUG_PATH_LEN bytes); false when too long.
bool baseName(const char* name, char* base) {
    const size_t length = strnlen(name, UIDEBUG_PATH_LEN);
    if (length >= size_t(UIDEBUG_PATH_LEN)) return false; // longer than any name the page sends
    memcpy(base, name, length + 1);
    base[strcspn(base, ".[")] = '\0';
    return true;
}

} // namespace

extern "C" int32_t uidebugCurrentFile(uidebugSession* s, char* file) {
    if (!file) return -2;
    if (!s) return -3;
    file[0] = '\0';
    if (Workspace* ws = uidebugWorkspace(s))
        srcFileNameById(ws->sourceFiles, int32_t(s->run.exec.fileId), file, UIDEBUG_PATH_LEN);
    return 0;
}

extern "C" int32_t uidebugCurrentLine(uidebugSession* s) { return s ? int32_t(s->run.exec.line) : -3; }

extern "C" int32_t uidebugCurrentProc(uidebugSession* s, char* name) {
    if (!s) return -3;
    if (!name) return -2;
    const ExecState& st = s->run.exec;
    Workspace* ws = uidebugWorkspace(s);
    if (!ws || !st.frame || st.frame <= &st.frames[0]) {
        strcpy(name, MAIN_PROC_NAME);
        return 0;
    }
    char found[SYM_NAME_BUF] = "";
    symNameByOffset(ws, st.frame->symbol, found);
    snprintf(name, SYM_NAME_LEN + 1, "%s", found);
    return 0;
}

extern "C" int32_t uidebugLinesExecuted(uidebugSession* s) { return s ? s->run.executed : -3; }

extern "C" int32_t uidebugGetErrorInfo(uidebugSession* s, int32_t* line, char* text, char* file, char* procedure,
                                       int32_t length) {
    if (!s) return -3;
    const uidebugErrorRecord& e = s->run.error;
    if (line) *line = e.line;
    const size_t n = length < 0 ? 0 : length > UIDEBUG_PATH_LEN ? size_t(UIDEBUG_PATH_LEN) : size_t(length);
    if (text) memcpy(text, e.text, n);
    if (file) memcpy(file, e.file, n);
    if (procedure) memcpy(procedure, e.procedure, n);
    return 0;
}

extern "C" CallStackSnapshot* uidebugCallStack(uidebugSession* s) {
    if (!s || !s->active) return nullptr;
    return dbgCallStackSnapshot(uidebugWorkspace(s), &s->run.exec, s->run.stack);
}

extern "C" void uidebugFreeCallStack(CallStackSnapshot* snapshot) { dbgCallStackFree(snapshot); }

extern "C" ValueCell* uidebugCallStackLocal(CallStackSnapshot* snapshot, int32_t level, const char* name,
                                            int32_t* member) {
    if (member) *member = 0;
    char base[UIDEBUG_PATH_LEN];
    if (!snapshot || !name || !baseName(name, base)) return nullptr;
    // The variable's own cell first, so that the path is checked against its structure array.
    return resolved(dbgLookupVariable(snapshot, level, base, nullptr), name, snapshot->ws, snapshot->stack, member);
}

extern "C" ValueCell* uidebugFindVariable(uidebugSession* s, const char* name, int32_t* local, int32_t* member) {
    return uidebugLookupVariable(s, name, local, member, 0);
}

extern "C" ValueCell* uidebugLookupVariable(uidebugSession* s, const char* name, int32_t* local, int32_t* member,
                                            int32_t globalsOnly) {
    if (member) *member = 0;
    if (local) *local = 0;
    Workspace* ws = uidebugWorkspace(s);
    char base[UIDEBUG_PATH_LEN];
    if (!ws || !name || !baseName(name, base)) return nullptr;

    uidebugRunBlock& r = s->run;
    if (!globalsOnly && s->active && r.stack) {
        const int32_t i = dbgLocalIndex(ws, &r.exec, r.exec.frame, base);
        const int64_t at = i > 0 ? int64_t(r.exec.frame->argBase) + i : -1;
        if (at > 0 && at < int64_t(ws->stackSize) + RUN_STACK_EXTRA) {
            if (local) *local = 1;
            return resolved(&r.stack[at], name, ws, r.stack, member);
        }
    }
    SymbolValue* v = symValueByOffset(ws, symLookup(ws, base, 0));
    if (!v) return nullptr;
    return resolved(&v->cell, name, ws, s->active ? r.stack : nullptr, member);
}
