// Global symbols and procedure locals as the compiler finds and creates them.
// Not the autoloader passes, the undefined-symbol table or the symbol list files.
#include "compiler/symdeclare.h"

#include <cstdlib>
#include <cstring>

#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/localsreport.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "state/workspace.h"

namespace {

// Splits symbols for the autoload marks: these kinds are marked SYMF_REFERENCED, the others
// SYMF_USED_VAR.
bool procLike(int32_t kind) { return kind == VT_PROC || kind == VT_FUN || kind == VT_KEYWORD; }

} // namespace

SymbolValue* compSymbolValue(CompileSession* cp, int64_t offset) { return symValueByOffset(cp->ws, offset); }

// The kind is held both in the entry and in the type bits of the cell's flags, and the two must
// agree. Only the type bits are replaced, so autoload marks and other flags survive. An offset
// without an entry is ignored.
void compSymbolSetKind(CompileSession* cp, int64_t offset, int32_t kind) {
    SymbolValue* v = symValueByOffset(cp->ws, offset);
    if (!v) return;
    v->kind = int16_t(kind);
    v->cell.flags = (v->cell.flags & ~VF_TYPE_MASK) | uint32_t(kind);
}

int64_t compSymbolDeclare(CompileSession* cp, const char* name, int32_t createMode, int32_t useMode,
                          const char* srcPath, int32_t srcLine, int32_t inProc, int32_t fileId,
                          int32_t line) {
    Workspace* ws = cp->ws;
    int64_t off = symFind(ws, name);
    if (off >= 0) {
        // The clash is only counted here, not reported, so the message is left to the caller.
        if (createMode == SYM_MUST_BE_NEW) {
            ++cp->errorCount;
            return -1;
        }
        if (inProc && cp->inProc && ws->compilerTrace == COMPILER_TRACE_SYMBOL) compGlobalsListAdd(cp, name, line, fileId);
        if (ws->autoloadState != 0 && cp->marking) {
            SymbolValue* v = symValueByOffset(ws, off);
            if (v) v->cell.flags |= procLike(v->kind) ? SYMF_REFERENCED : SYMF_USED_VAR;
        }
        return off;
    }
    if (cp->roCompile) {
        compFail(cp, ERR_ILLEGAL_CREATION_GLOBAL, name, fileId, line);
        return -1;
    }
    if (createMode == SYM_FIND_QUIET) return -1;
    // While a varindx is open, a plain find creates a missing name that begins with i or I, as if
    // SYM_FIND_OR_CREATE had been asked for.
    bool varindx = createMode == SYM_FIND && cp->openVarindx && (name[0] == 'i' || name[0] == 'I');
    if (createMode == SYM_FIND_OR_CREATE || varindx) {
        // The capacity is tested first, so a full table is not asked for a new entry. Either
        // failure stops the compile, not just this statement.
        if (ws->symbolCount >= ws->symbolCapacity || (off = symLookup(ws, name, 1)) < 0) {
            cp->stopReading = 1;
            cp->fatal = COMP_FATAL_STOP;
            compFail(cp, ERR_TOO_MANY_SYMBOLS, name, fileId, line);
            return -1;
        }
        if (inProc && cp->inProc && ws->compilerTrace == COMPILER_TRACE_SYMBOL) compGlobalsListAdd(cp, name, line, fileId);
        return off;
    }
    ++cp->errorCount; // taken back by a caller that then creates the symbol
    return -1;
}

// Searches the locals in order of creation and returns the index plus 1, so 0 is never a valid
// local number. A hit updates the use or assignment count and, in symbol trace, the reference
// list.
int32_t compLocalLookup(CompileSession* cp, const char* name, int32_t flags, int32_t* type,
                        int32_t* structIndex, int32_t fileId, int32_t line) {
    for (int32_t i = 0; i < cp->localCount; ++i) {
        CompLocal& l = cp->locals[i];
        if (symNameCompare(name, l.name) != 0) continue;
        if (type) *type = l.type;
        if (structIndex && (l.type == VT_OSTRUCT || l.type == VT_POSTRUCT)) *structIndex = l.structIndex;
        // An assignment is counted even under LOCAL_NO_COUNT; that flag holds back only the use
        // count and the trace entry.
        if (flags & LOCAL_ASSIGN) ++l.assignments;
        else if (!(flags & LOCAL_NO_COUNT)) ++l.uses;
        if (cp->ws && cp->ws->compilerTrace == COMPILER_TRACE_SYMBOL && !(flags & LOCAL_NO_COUNT))
            compLocalsListAdd(cp, name, line, l.type, fileId);
        return i + 1;
    }
    // LOCAL_NO_COUNT also forbids creation, so LOCAL_CREATE together with it only looks the name
    // up.
    if (!(flags & LOCAL_CREATE) || (flags & LOCAL_NO_COUNT)) return -1;
    int32_t limit = cp->ws && cp->ws->procLocalsLimit > 0 ? cp->ws->procLocalsLimit : COMP_DEFAULT_MAX_LOCALS;
    if (cp->localCount >= limit) {
        compFail(cp, ERR_TOO_MANY_LOCALS, name, fileId, line);
        return -1;
    }
    if (cp->localCount >= cp->localCapacity) {
        int32_t cap = cp->localCapacity ? cp->localCapacity * 2 : 64;
        // Doubling is cut to the limit: with a limit of 2000 the capacity goes 64, 128 and so on
        // to 1024, then 2000. The array may move, so no CompLocal pointer may be kept across a
        // call that can create a local.
        if (cap > limit) cap = limit;
        void* grown = realloc(cp->locals, size_t(cap) * sizeof(CompLocal));
        if (!grown) {
            cp->fatal = COMP_FATAL_MEMORY;
            return -1;
        }
        cp->locals = static_cast<CompLocal*>(grown);
        cp->localCapacity = cap;
    }
    // A new local starts with type 0 and no uses; only an assignment is counted at creation.
    CompLocal& l = cp->locals[cp->localCount++];
    std::memset(&l, 0, sizeof l);
    std::strncpy(l.name, name, COMP_NAME_LEN);
    if (flags & LOCAL_ASSIGN) ++l.assignments;
    if (type) *type = 0;
    if (cp->ws && cp->ws->compilerTrace == COMPILER_TRACE_SYMBOL) compLocalsListAdd(cp, name, line, 0, fileId);
    return cp->localCount;
}

int64_t compSymbolFind(const CompileSession* cp, const char* name) { return symFind(cp->ws, name); }
