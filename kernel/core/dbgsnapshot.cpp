// Snapshot of a run's call chain and the lookups of the debugger page: variables by level and name,
// structure member paths, structure pointers, the position of a local. Reads the run, never changes it.
// Not the printers of the traceback and listings.
#include "core/dbgsnapshot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "values/structdef.h"
#include "state/callframe.h"
#include "core/sourcefiles.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr int32_t RUN_STACK_SLACK = 12;   // cells a run's value stack has beyond the workspace's stack size
constexpr uint32_t PTR_GLOBAL = 1;        // structure pointer kinds (high half of the value)
constexpr uint32_t PTR_LOCAL = 2;
const char* const MAIN_LEVEL_NAME = "main";

// What a frame's procedure declares, read from its symbol and its code block's header.
struct ProcInfo {
    int32_t args = 0;
    int32_t returns = 0;
    int32_t locals = 0;
    const ProcParamDesc* desc = nullptr; // args + locals descriptors, or null when the block holds none
    int32_t descCount = 0;
};

ProcInfo procInfo(Workspace* ws, const CallFrame* frame) {
    ProcInfo p;
    const SymbolValue* v = ws && frame ? symValueByOffset(ws, frame->symbol) : nullptr;
    if (!v) return p;
    const ValueCell& proc = v->cell;
    p.args = int32_t(procArgCount(&proc));
    p.returns = int32_t(procReturnCount(&proc));
    // The header and its descriptors must lie inside the block and hold every argument and local.
    const int64_t length = proc.rows > 0 ? proc.rows : int64_t(proc.size * 8);
    if (!proc.data || length < int64_t(sizeof(ProcHeader))) return p;
    ProcHeader h;
    memcpy(&h, proc.data, sizeof h);
    if (h.locals < 0 || h.descriptors < 0 || int64_t(h.descriptors) < int64_t(p.args) + h.locals) return p;
    p.locals = h.locals;
    if (h.descriptorOffset < int64_t(sizeof(ProcHeader)) || h.descriptorOffset > length) return p;
    if (int64_t(h.descriptors) * int64_t(sizeof(ProcParamDesc)) > length - h.descriptorOffset) return p;
    p.desc = reinterpret_cast<const ProcParamDesc*>(static_cast<const char*>(proc.data) + h.descriptorOffset);
    p.descCount = h.descriptors;
    return p;
}

// Descriptor index of name among a procedure's descriptors (case ignored, 32 characters), or -1.
int32_t descriptorIndex(const ProcInfo& p, const char* name) {
    for (int32_t e = 0; e < p.descCount; ++e)
        if (strncasecmp(name, p.desc[e].name, PROC_NAME_LEN) == 0) return e;
    return -1;
}

char* copyName(const char* name, size_t max) {
    const size_t n = strnlen(name, max);
    char* s = static_cast<char*>(malloc(n + 1));
    if (!s) return nullptr;
    memcpy(s, name, n);
    s[n] = '\0';
    return s;
}

// The name of a source file as the snapshot's own copy; null when the table does not know the id.
char* copyFileName(Workspace* ws, int32_t id) {
    char buf[SRCFILE_NAME_BUF];
    buf[0] = '\0';
    if (!ws || srcFileNameById(ws->sourceFiles, id, buf, sizeof buf) != 0) return nullptr;
    return copyName(buf, sizeof buf);
}

char** nameArray(int32_t count) {
    return count > 0 ? static_cast<char**>(calloc(size_t(count), sizeof(char*))) : nullptr;
}

// A procedure level: counts, names, position and frame.
void fillProcLevel(Workspace* ws, CallStackLevel& l, CallFrame* frame, int32_t fileId, int32_t line) {
    const ProcInfo p = procInfo(ws, frame);
    char name[SYM_NAME_BUF] = "";
    symNameByOffset(ws, frame->symbol, name);
    l.name = copyName(name, sizeof name);
    l.file = copyFileName(ws, fileId);
    l.line = line;
    l.argCount = p.args;
    l.localCount = p.locals;
    l.returnCount = p.returns;
    l.frame = frame;
    l.argNames = nameArray(p.args);
    l.localNames = nameArray(p.locals);
    if (!p.desc) return; // no descriptors to name them by
    for (int32_t i = 0; l.argNames && i < p.args; ++i) l.argNames[i] = copyName(p.desc[i].name, PROC_NAME_LEN);
    for (int32_t i = 0; l.localNames && i < p.locals; ++i)
        l.localNames[i] = copyName(p.desc[p.args + i].name, PROC_NAME_LEN);
}

void freeNames(char** names, int32_t count) {
    if (!names) return;
    for (int32_t i = 0; i < count; ++i) free(names[i]);
    free(names);
}

// Row and column of "[row,col]" when the path's first bracket comes before its first "."; 1 where
// a number is 0 or missing. false for a negative or unreadable number.
bool pathIndices(const char* path, int64_t& row, int64_t& col) {
    row = col = 1;
    const char* dot = strchr(path, '.');
    const char* open = strchr(path, '[');
    if (!open || (dot && dot < open)) return true;
    auto number = [](const char* at, int64_t& out) {
        errno = 0;
        char* end = nullptr;
        const long long v = strtoll(at, &end, 10);
        if (errno == ERANGE || v < 0) return false;
        out = v == 0 ? 1 : int64_t(v);
        return true;
    };
    if (!number(open + 1, row)) return false;
    for (const char* p = open + 1; *p && *p != ']'; ++p)
        if (*p == ',') return number(p + 1, col);
    return true;
}

inline bool nameIs(const StructMember& m, const char* name, size_t n) {
    return strnlen(m.name, STRUCT_MEMBER_NAME_LEN) == n && strncasecmp(m.name, name, n) == 0;
}

} // namespace

CallStackSnapshot* dbgCallStackSnapshot(Workspace* ws, ExecState* exec, ValueCell* stack) {
    if (!ws || !exec) return nullptr;
    const int32_t d = exec->callDepth;
    if (d < 0 || d >= VM_MAX_FRAMES) return nullptr;
    auto* snap = static_cast<CallStackSnapshot*>(calloc(1, sizeof(CallStackSnapshot)));
    auto* levels = static_cast<CallStackLevel*>(calloc(size_t(d) + 1, sizeof(CallStackLevel)));
    if (!snap || !levels) {
        free(snap);
        free(levels);
        return nullptr;
    }
    snap->ws = ws;
    snap->exec = exec;
    snap->stack = stack;
    snap->levelCount = d + 1;
    snap->levels = levels;

    // Level 0: the main program with the global names in directory order.
    CallStackLevel& main = levels[0];
    main.name = copyName(MAIN_LEVEL_NAME, SYM_NAME_LEN);
    const CallFrame* mainSite = d > 0 ? exec->savedFrame[1] : nullptr;
    const int32_t mainFile = mainSite ? mainSite->callFile : d > 0 ? 0 : int32_t(exec->fileId);
    main.line = mainSite ? mainSite->callLine : d > 0 ? 0 : int32_t(exec->line);
    main.file = copyFileName(ws, mainFile);
    main.localCount = ws->symbols && ws->symbolCount > 1 ? ws->symbolCount - 1 : 0;
    main.localNames = nameArray(main.localCount);
    for (int32_t i = 0; main.localNames && i < main.localCount; ++i)
        main.localNames[i] = copyName(ws->symbols[i + 1].name, SYM_NAME_LEN);

    // Level k (0 < k < d) is the procedure of the frame saved for k + 1, at the call it is making;
    // level d is the current procedure at the run's position.
    for (int32_t k = 1; k <= d; ++k) {
        CallFrame* frame = k == d ? exec->frame : exec->savedFrame[k + 1];
        if (!frame) continue;
        if (k == d) fillProcLevel(ws, levels[k], frame, int32_t(exec->fileId), int32_t(exec->line));
        else fillProcLevel(ws, levels[k], frame, frame->callFile, frame->callLine);
    }
    return snap;
}

void dbgCallStackFree(CallStackSnapshot* snapshot) {
    if (!snapshot) return;
    for (int32_t k = 0; snapshot->levels && k < snapshot->levelCount; ++k) {
        CallStackLevel& l = snapshot->levels[k];
        free(l.name);
        free(l.file);
        freeNames(l.argNames, l.argCount);
        freeNames(l.localNames, l.localCount);
    }
    free(snapshot->levels);
    free(snapshot);
}

ValueCell* dbgLookupVariable(CallStackSnapshot* snapshot, int32_t level, const char* expr, int32_t* scalarMember) {
    if (scalarMember) *scalarMember = 0;
    if (!snapshot || !expr || level < 0 || level >= snapshot->levelCount) return nullptr;
    Workspace* ws = snapshot->ws;
    const size_t length = strnlen(expr, DBG_EXPR_BUF);
    if (length >= size_t(DBG_EXPR_BUF)) return nullptr; // longer than any expression the page sends
    char base[DBG_EXPR_BUF];
    memcpy(base, expr, length + 1);
    if (char* p = strchr(base, '.')) *p = '\0';
    if (char* p = strchr(base, '[')) *p = '\0';

    ValueCell* cell = nullptr;
    if (level == 0) {
        SymbolValue* v = symValueByOffset(ws, symLookup(ws, base, 0));
        if (v) cell = &v->cell;
    } else {
        cell = dbgLocalCell(ws, snapshot->exec, snapshot->levels[level].frame, snapshot->stack, base);
    }
    if (!cell) return nullptr;
    if (valType(cell) == VT_POSTRUCT) cell = dbgDerefStructPointer(cell, ws, snapshot->stack);
    if (valType(cell) == VT_OSTRUCT && cell->data) {
        ValueCell* member = dbgResolveMemberPath(expr, cell, scalarMember);
        if (member) return member;
    }
    return cell;
}

ValueCell* dbgResolveMemberPath(const char* path, ValueCell* structCell, int32_t* scalarMember) {
    if (!path || !structCell || valType(structCell) != VT_OSTRUCT || !structCell->data) return nullptr;
    // The element: indices typed in the debugger must name one inside the structure array.
    int64_t row, col;
    if (!pathIndices(path, row, col)) return nullptr;
    const int64_t rows = structCell->rows, cols = structCell->cols;
    const uint64_t count = dblHighWord(structCell->value);
    if (rows <= 0 || cols <= 0 || count == 0 || row > rows || col > cols) return nullptr;
    const uint64_t element = uint64_t(row - 1) * uint64_t(cols) + uint64_t(col - 1);
    uint64_t first;
    if (__builtin_mul_overflow(element, count, &first)) return nullptr;

    const char* dot = strchr(path, '.');
    if (!dot) return nullptr; // no member named
    const char* name = dot + 1;
    const size_t n = strcspn(name, ".[");
    if (n >= size_t(DBG_MEMBER_NAME_BUF)) return nullptr; // longer than any member name
    char wanted[DBG_MEMBER_NAME_BUF];
    memcpy(wanted, name, n);
    wanted[n] = '\0';

    StructMember* slots = static_cast<StructMember*>(structCell->data) + first;
    for (uint64_t i = 0; i < count; ++i) {
        StructMember& m = slots[i];
        if (!nameIs(m, wanted, n)) continue;
        if (m.type == int32_t(VT_OSTRUCT) && valType(&m.cell) == VT_OSTRUCT) {
            ValueCell* inner = dbgResolveMemberPath(name, &m.cell, scalarMember);
            return inner ? inner : &m.cell;
        }
        if (m.type == int32_t(VT_SCALAR) && scalarMember) *scalarMember = 1;
        return &m.cell;
    }
    return nullptr;
}

bool dbgPathIndexInside(const char* path, const ValueCell* structCell) {
    if (!path || !structCell || valType(structCell) != VT_OSTRUCT || !structCell->data) return false;
    int64_t row, col;
    if (!pathIndices(path, row, col)) return false;
    return row <= structCell->rows && col <= structCell->cols;
}

ValueCell* dbgDerefStructPointer(ValueCell* cell, Workspace* ws, ValueCell* stack) {
    if (!cell || valType(cell) != VT_POSTRUCT) return cell;
    switch (dblHighWord(cell->value)) {
    case PTR_GLOBAL: {
        SymbolValue* v = ws ? symValueByOffset(ws, cell->rows) : nullptr;
        return v ? &v->cell : cell;
    }
    case PTR_LOCAL:
        if (!ws || !stack || cell->rows < 0 || cell->rows >= int64_t(ws->stackSize) + RUN_STACK_SLACK) return cell;
        return &stack[cell->rows];
    default:
        return cell;
    }
}

ValueCell* dbgLocalCell(Workspace* ws, ExecState* exec, const CallFrame* frame, ValueCell* stack, const char* name) {
    if (!ws || !frame || !exec || exec->callDepth <= 0 || !stack || !name) return nullptr;
    const int32_t e = descriptorIndex(procInfo(ws, frame), name);
    if (e < 0) return nullptr;
    const int64_t at = int64_t(frame->argBase) + e + 1;
    if (at < 0 || at >= int64_t(ws->stackSize) + RUN_STACK_SLACK) return nullptr;
    return &stack[at];
}

int32_t dbgLocalIndex(Workspace* ws, ExecState* exec, CallFrame* frame, const char* name) {
    if (!ws || !exec || !frame || !name || exec->callDepth <= 0) return -1;
    const int32_t e = descriptorIndex(procInfo(ws, frame), name);
    return e < 0 ? -1 : e + 1;
}
