// File-name arguments: quoted strings, `^` variables and bare words as code that leaves the name
// on the value stack. Not the statements that take them.
#include "compiler/filenamearg.h"

#include <cstring>

#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/constparse.h"
#include "compiler/nametables.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "core/valuecell.h"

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

int32_t transSaveLoadSymbol(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc,
                            int32_t fileId, int32_t line) {
    const char* p = *cursor;
    char name[COMP_NAME_LEN + 1];
    if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) {
        if (!transIsIdentStart(*p)) compFail(cp, ERR_SYNTAX, p, fileId, line);
        return 0;
    }
    if (builtinLookup(name) >= 0 || stmtKeywordLookup(name) >= 0) return compFail(cp, ERR_ILLEGAL_USE_RESERVED_WORD, name, fileId, line);
    int32_t kind = REF_GLOBAL;
    int64_t ref = -1;
    int32_t type = 0;
    int32_t local = inProc ? compLocalLookup(cp, name, 0, &type, nullptr, fileId, line) : -1;
    if (local > 0) {
        kind = REF_LOCAL;
        ref = local;
    } else {
        ref = compSymbolFind(cp, name);
        if (ref < 0) return compFail(cp, ERR_UNDEFINED, name, fileId, line);
        type = compSymbolValue(cp, ref)->kind;
        if (type == VT_OSTRUCT) return compFail(cp, ERR_NOT_SUPPORTED_STRUCTURES, "SAVE", fileId, line);
        if (inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    }
    if (type == VT_PROC || type == VT_FUN || type == VT_KEYWORD) return compFail(cp, ERR_INVALID_ARG, name, fileId, line);
    if (codeEmitOperand(cp, code, p, name, 0, ref, kind, fileId, line)) return 0;
    *cursor = p;
    return kind;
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
