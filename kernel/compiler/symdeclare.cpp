// Global symbols and procedure locals as the compiler finds and creates them.
// Not the autoloader passes, the undefined-symbol table or the symbol list files.
#include "compiler/symdeclare.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/comperror.h"
#include "compiler/program.h"
#include "core/symbols.h"
#include "engine/workspace.h"

namespace {

int nameCompare(const char* a, const char* b) { return strncasecmp(a, b, SYM_NAME_LEN); }

bool procLike(int32_t type) { return type == VT_PROC || type == VT_FUN || type == VT_KEYWORD; }

} // namespace

SymbolValue* compSymbolValue(CompiledProgram* cp, int64_t offset) {
    return reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(cp->ws->values) + offset);
}

int64_t compSymbolDeclare(CompiledProgram* cp, const char* name, int32_t createMode, int32_t useMode,
                          const char* srcPath, int32_t srcLine, int32_t inProc, int32_t fileId,
                          int32_t line) {
    Workspace* ws = cp->ws;
    // Entry 0 belongs to the main program; the rest is sorted by name.
    int32_t lo = 1, hi = ws->symbolCount - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int cmp = nameCompare(name, ws->symbols[mid].name);
        if (cmp == 0) {
            if (createMode == SYM_MUST_BE_NEW) {
                ++cp->errorCount;
                return -1;
            }
            int64_t off = ws->symbols[mid].valueOffset;
            if (ws->autoloadState != 0 && cp->marking) {
                SymbolValue* v = compSymbolValue(cp, off);
                v->cell.flags |= procLike(v->type) ? SYMF_REFERENCED : SYMF_USED_VAR;
            }
            return off;
        }
        if (cmp < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    if (cp->roCompile) {
        compFail(cp, 474, name, fileId, line);
        return -1;
    }
    if (createMode == SYM_FIND_QUIET) return -1;
    bool varindx = createMode == SYM_FIND && cp->openVarindx && (name[0] == 'i' || name[0] == 'I');
    if (createMode == SYM_FIND_OR_CREATE || varindx) {
        if (ws->symbolCount >= ws->symbolCapacity) {
            cp->stopReading = 1;
            cp->fatal = COMP_FATAL_STOP;
            compFail(cp, 26, name, fileId, line);
            return -1;
        }
        int32_t at = lo; // sorted place
        int32_t valueIndex = ws->symbolCount;
        std::memmove(&ws->symbols[at + 1], &ws->symbols[at],
                     size_t(ws->symbolCount - at) * sizeof(SymbolEntry));
        SymbolEntry& e = ws->symbols[at];
        std::memset(&e, 0, sizeof e);
        std::strncpy(e.name, name, SYM_NAME_LEN);
        e.valueOffset = int64_t(valueIndex) * int64_t(sizeof(SymbolValue));
        SymbolValue* v = &ws->values[valueIndex];
        std::memset(v, 0, sizeof *v);
        v->type = VT_MAT;
        ++ws->symbolCount;
        return e.valueOffset;
    }
    ++cp->errorCount; // taken back by a caller that then creates the symbol
    return -1;
}

int32_t compLocalLookup(CompiledProgram* cp, const char* name, int32_t flags, int32_t* type,
                        int32_t* structIndex, int32_t fileId, int32_t line) {
    for (int32_t i = 0; i < cp->localCount; ++i) {
        CompLocal& l = cp->locals[i];
        if (nameCompare(name, l.name) != 0) continue;
        if (type) *type = l.type;
        if (structIndex && (l.type == VT_OSTRUCT || l.type == VT_POSTRUCT)) *structIndex = l.structIndex;
        if (flags & LOCAL_ASSIGN) ++l.assignments;
        else if (!(flags & LOCAL_NO_COUNT)) ++l.uses;
        return i + 1;
    }
    if (!(flags & LOCAL_CREATE) || (flags & LOCAL_NO_COUNT)) return -1;
    int32_t limit = cp->ws && cp->ws->procLocalsLimit > 0 ? cp->ws->procLocalsLimit : COMP_DEFAULT_MAX_LOCALS;
    if (cp->localCount >= limit) {
        compFail(cp, 84, name, fileId, line);
        return -1;
    }
    if (cp->localCount >= cp->localCapacity) {
        int32_t cap = cp->localCapacity ? cp->localCapacity * 2 : 64;
        if (cap > limit) cap = limit;
        void* grown = realloc(cp->locals, size_t(cap) * sizeof(CompLocal));
        if (!grown) {
            cp->fatal = COMP_FATAL_MEMORY;
            return -1;
        }
        cp->locals = static_cast<CompLocal*>(grown);
        cp->localCapacity = cap;
    }
    CompLocal& l = cp->locals[cp->localCount++];
    std::memset(&l, 0, sizeof l);
    std::strncpy(l.name, name, COMP_NAME_LEN);
    if (flags & LOCAL_ASSIGN) ++l.assignments;
    if (type) *type = 0;
    return cp->localCount;
}

int64_t compSymbolFind(const CompiledProgram* cp, const char* name) {
    const Workspace* ws = cp->ws;
    int32_t lo = 1, hi = ws->symbolCount - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int cmp = nameCompare(name, ws->symbols[mid].name);
        if (cmp == 0) return ws->symbols[mid].valueOffset;
        if (cmp < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}
