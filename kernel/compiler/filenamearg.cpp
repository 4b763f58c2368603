// File-name arguments: quoted strings, `^` variables and bare words as code that leaves the name
// on the value stack. Not the statements that take them.
#include "compiler/filenamearg.h"

#include <cstring>

#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "core/constparse.h"
#include "compiler/nametables.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "values/valuecell.h"

namespace {
constexpr int32_t REF_GLOBAL = 6;
constexpr int32_t REF_LOCAL = 7;
} // namespace

int32_t transReadQuoted(CompileSession* cp, const char** cursor, char* out, int32_t* len, int32_t fileId,
                        int32_t line) {
    const char* start = *cursor;
    const char* p = start + 1;
    int32_t n = 0;
    while (*p && *p != '"') {
        char c = *p == '\\' ? char(readEscapeChar(&p)) : *p++;
        if (n >= FILENAME_ARG_MAX) return compFail(cp, ERR_INVALID_FILENAME, start, fileId, line);
        out[n++] = c;
    }
    if (*p != '"') return compFail(cp, ERR_STRING_NOT_CLOSED, start, fileId, line);
    out[n] = 0;
    *len = n;
    *cursor = p + 1;
    return 1;
}

int32_t transSaveLoadSymbolRef(CompileSession* cp, const char** cursor, int32_t declare, int32_t type,
                               int32_t rejectProcs, int32_t inProc, int64_t* ref, int32_t fileId, int32_t line) {
    const char* p = *cursor;
    char name[COMP_NAME_LEN + 1];
    if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) {
        if (!transIsIdentStart(*p)) compFail(cp, ERR_SYNTAX, p, fileId, line);
        return 0;
    }
    if (builtinLookup(name) >= 0 || stmtKeywordLookup(name) >= 0) return compFail(cp, ERR_ILLEGAL_USE_RESERVED_WORD, name, fileId, line);
    int32_t kind = REF_GLOBAL;
    int32_t found = 0;
    int32_t local = inProc ? compLocalLookup(cp, name, 0, &found, nullptr, fileId, line) : -1;
    if (local > 0) {
        kind = REF_LOCAL;
        *ref = local;
    } else if (declare && !inProc) {
        int64_t off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, 0, fileId, line);
        if (off < 0) return 0;
        SymbolValue* v = compSymbolValue(cp, off);
        // Retyped only while it holds nothing: a kind never changes over data it does not describe.
        if (type && !v->cell.data && valType(&v->cell) != VT_SCALAR) compSymbolSetKind(cp, off, type);
        found = v->kind;
        *ref = off;
    } else {
        int64_t off = compSymbolFind(cp, name);
        if (off < 0) return compFail(cp, ERR_UNDEFINED, name, fileId, line);
        found = compSymbolValue(cp, off)->kind;
        if (found == VT_OSTRUCT) return compFail(cp, ERR_NOT_SUPPORTED_STRUCTURES, "SAVE", fileId, line);
        if (inProc) cp->procFlags |= PROCF_USES_GLOBALS;
        *ref = off;
    }
    if (rejectProcs && (found == VT_PROC || found == VT_FUN || found == VT_KEYWORD))
        return compFail(cp, ERR_INVALID_ARG, name, fileId, line);
    *cursor = p;
    return kind;
}

int32_t transSaveLoadSymbol(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc,
                            int32_t fileId, int32_t line) {
    const char* p = *cursor;
    int64_t ref = -1;
    int32_t kind = transSaveLoadSymbolRef(cp, &p, 0, 0, 1, inProc, &ref, fileId, line);
    if (!kind) return 0;
    if (codeEmitOperand(cp, code, p, "", 0, ref, kind, fileId, line)) return 0;
    *cursor = p;
    return kind;
}

namespace {

int64_t varSymbolRef(CompileSession* cp, const char* name, int32_t create, int32_t* code, int32_t localCode,
                     int32_t globalCode, int32_t fileId, int32_t line) {
    if (cp->inProc) {
        int32_t type = 0;
        int32_t local = compLocalLookup(cp, name, 0, &type, nullptr, fileId, line);
        if (local > 0) {
            *code = localCode;
            return local;
        }
    }
    const int32_t mode = create && !cp->inProc ? SYM_FIND_OR_CREATE : SYM_FIND_QUIET;
    int64_t off = compSymbolDeclare(cp, name, mode, 0, nullptr, 0, cp->inProc, fileId, line);
    if (off < 0) {
        if (mode == SYM_FIND_QUIET && !cp->roCompile) compFail(cp, ERR_UNDEFINED, name, fileId, line);
        return -1; // a failed creation has reported itself
    }
    int32_t kind = compSymbolValue(cp, off)->kind;
    if (kind == VT_PROC || kind == VT_FUN || kind == VT_KEYWORD) {
        compFail(cp, ERR_INVALID_ARG, name, fileId, line);
        return -1;
    }
    if (cp->inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    *code = globalCode;
    return off;
}

} // namespace

int64_t transStringSymbolRef(CompileSession* cp, const char* name, int32_t create, int32_t* code,
                             int32_t fileId, int32_t line) {
    return varSymbolRef(cp, name, create, code, OPC_LSTR, OPC_STRING, fileId, line);
}

int64_t transMatrixSymbolRef(CompileSession* cp, const char* name, int32_t create, int32_t* code,
                             int32_t fileId, int32_t line) {
    return varSymbolRef(cp, name, create, code, OPC_LMAT, OPC_MAT, fileId, line);
}

int32_t transFileNameArg(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc,
                         int32_t fileId, int32_t line) {
    const char* p = *cursor;
    char text[FILENAME_ARG_MAX + 1];
    int32_t n = 0;
    if (*p == '"') {
        if (!transReadQuoted(cp, &p, text, &n, fileId, line)) return 0;
    } else if (*p == '^') {
        ++p;
        if (!transSaveLoadSymbol(cp, &p, code, inProc, fileId, line)) return 0;
        *cursor = p;
        return 1;
    } else {
        const char* s = p;
        while (*p && *p != '=' && *p != ' ' && *p != ',') ++p;
        if (p == s) return compFail(cp, ERR_SYNTAX, s, fileId, line);
        if (p - s > FILENAME_ARG_MAX) return compFail(cp, ERR_INVALID_FILENAME, s, fileId, line);
        n = int32_t(p - s);
        memcpy(text, s, size_t(n));
        text[n] = 0;
    }
    if (codeEmitString(cp, code, text, n)) return 0;
    *cursor = p;
    return 1;
}
