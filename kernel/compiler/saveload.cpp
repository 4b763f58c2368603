// save and the load family: path settings, items with their file-name arguments, the version word
// of save and the reshape of load items. Not the handlers that write and read the files.
#include "compiler/saveload.h"

#include <cstring>
#include <strings.h>

#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/exprtrans.h"
#include "compiler/filenamearg.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "compiler/stmttrans.h"
#include "compiler/transscan.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "values/valuecell.h"
#include "state/workspace.h"

namespace {

// The word after the opcode tells the two kinds of code apart: ITEM_PATH for a path setting,
// ITEM_SYMBOL for an item.
constexpr int32_t ITEM_PATH = 0;
constexpr int32_t ITEM_SYMBOL = 1;
constexpr int32_t LOAD_ITEM_ROOM = 1024; // code bytes made room for before each load item

// Nonzero when the word could not be added, so callers chain the calls with || and stop at the
// first failure.
int32_t emit(CompileSession* cp, uint8_t** code, int32_t w) { return codeEmitWord(cp, code, w); }

// The `path` setting: the whole word path (any case), then `=` and a file-name argument.
// 1 when p starts one and it was translated up to its operand, 0 when it is no path setting,
// -1 after a reported error.
int32_t readPathSetting(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc, int32_t fileId,
                        int32_t line) {
    const char* p = *cursor;
    // The test of the fifth character keeps longer names out: `pathname` is left to be read as an
    // ordinary item.
    if (strncasecmp(p, "path", 4) != 0 || transIsIdentChar(p[4])) return 0;
    p = skipSpaces(p + 4);
    // Once the whole word path is seen there is no way back to an item: without the = it is a
    // syntax error.
    if (*p != '=') {
        compFail(cp, ERR_SYNTAX, p, fileId, line);
        return -1;
    }
    p = skipSpaces(p + 1);
    // A zero here can also mean that the buffer could not grow. Callers tell the two apart by
    // *code, which is null in that case.
    if (!transFileNameArg(cp, &p, code, inProc, fileId, line)) return -1;
    *cursor = p;
    return 1;
}

// The target code for a local variable of a load item; loadItem turns a 0 into an illegal
// assignment error.
int32_t localTargetCode(int32_t type) {
    switch (type) {
    case VT_MAT: return OPC_LMAT;
    case VT_STRING: return OPC_LSTR;
    case VT_ARRAY: return OPC_LARRAY;
    default: return 0; // procedures, functions and keywords have no local target
    }
}

// The dimensions "r,c" as two expressions; 1, 0 after a reported error, -1 when the buffer cannot grow.
int32_t emitDimensions(CompileSession* cp, const char* dims, uint8_t** code, int32_t inProc, int32_t fileId,
                       int32_t line) {
    const char* comma = strchr(dims, ',');
    // Exactly one comma with text on both sides: "2,3" passes, while "2", ",3", "2," and "1,2,3"
    // are refused.
    if (!comma || comma == dims || !comma[1] || strchr(comma + 1, ',')) return compFail(cp, ERR_SYNTAX, dims, fileId, line);
    char part[LOAD_RESHAPE_MAX + 1];
    const char* parts[2] = {dims, comma + 1};
    const size_t lens[2] = {size_t(comma - dims), strlen(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        // Each dimension is copied out and terminated, so that the first expression ends where the
        // comma stood. The copy fits because loadItem limits the whole text to LOAD_RESHAPE_MAX
        // characters.
        memcpy(part, parts[i], lens[i]);
        part[lens[i]] = 0;
        const char* q = part;
        int32_t r = exprTranslate(cp, &q, code, EXPR_PLAIN, inProc, fileId, line);
        if (r != 1) return r;
        // Text left after the expression is an error. q points into the copy, so its offset is
        // carried over to dims to give the error position.
        if (*skipSpaces(q)) return compFail(cp, ERR_SYNTAX, parts[i] + (q - part), fileId, line);
    }
    return emit(cp, code, OPC_RESHAPE_PRIV) ? TRANS_STOP : TRANS_OK;
}

// One load item from p; 1, 0 after a reported error, -1 when the buffer cannot grow.
int32_t loadItem(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t type,
                 int32_t inProc, int32_t fileId, int32_t line) {
    // The buffer may move when it grows, so *code is replaced by the returned pointer; a null
    // *code tells the callers that compilation must stop.
    uint8_t* room = codeBufReserve(cp, *code, LOAD_ITEM_ROOM);
    if (!room) {
        *code = nullptr;
        return TRANS_STOP;
    }
    *code = room;
    const char* p = *cursor;
    const char* nameStart = p;
    const bool variable = type == VT_MAT || type == VT_STRING || type == VT_ARRAY;
    int64_t ref = -1;
    int32_t scope = transSaveLoadSymbolRef(cp, &p, variable && !inProc, variable ? type : 0, 0, inProc, &ref,
                                           fileId, line);
    if (!scope) return TRANS_ERROR;
    // Taken before any bracket is read, because this bare name doubles as the file name when the
    // item has no `=`.
    const int32_t nameLen = int32_t(p - nameStart);
    int32_t target = type;
    // This scope value selects the local target codes. The other scopes keep type itself as the
    // target, and for variables they are subject to the roExisting check below.
    if (scope == 7) {
        target = localTargetCode(type);
        if (!target) return compFail(cp, ERR_ILLEGAL_ASSIGN, nameStart, fileId, line);
    } else if (variable && cp->roExisting) {
        return compFail(cp, ERR_ILLEGAL_GLOBAL_ASSIGNMENT, nameStart, fileId, line);
    }
    char dims[LOAD_RESHAPE_MAX + 1] = "";
    int32_t reshape = 0;
    if (*p == '[') {
        if (type != VT_MAT) return compFail(cp, ERR_SYNTAX, p, fileId, line);
        const char* q = p + 1;
        int32_t n = 0;
        // Blanks are dropped and do not count towards the limit: `[ 2, 3 ]` gives "2,3". The first
        // ] ends the text, and an = before it is refused, so a missing bracket cannot swallow the
        // file name.
        for (; *q && *q != ']'; ++q) {
            if (*q == ' ' || *q == '\t') continue;
            if (*q == '=' || n >= LOAD_RESHAPE_MAX) return compFail(cp, ERR_SYNTAX, p, fileId, line);
            dims[n++] = *q;
        }
        if (*q != ']') return compFail(cp, ERR_SYNTAX, p, fileId, line);
        dims[n] = 0;
        reshape = 1;
        p = q + 1;
    }
    // The target goes first and OPC_ASSIGN last; the file name, the opcode with its two words and
    // any dimensions lie between them.
    if (codeEmitOperand(cp, code, nullptr, "", 1, ref, target, fileId, line)) return TRANS_STOP;
    const char* q = skipSpaces(p);
    if (*q == '=') {
        q = skipSpaces(q + 1);
        if (!transFileNameArg(cp, &q, code, inProc, fileId, line)) return *code ? TRANS_ERROR : TRANS_STOP;
        p = q;
    } else {
        // Brackets need an explicit file name: `x[2,3]=f` is accepted, `x[2,3]` alone is not.
        if (reshape) return compFail(cp, ERR_SYNTAX, nameStart, fileId, line);
        if (codeEmitString(cp, code, nameStart, nameLen)) return TRANS_STOP;
    }
    // The last word is 1 for empty brackets too; only the dimension code that follows tells `x[]`
    // from `x[2,3]`.
    if (emit(cp, code, opcode) || emit(cp, code, ITEM_SYMBOL) || emit(cp, code, reshape)) return TRANS_STOP;
    if (reshape && dims[0]) { // name[] is read as it stands; name[r,c] is reshaped after
        int32_t r = emitDimensions(cp, dims, code, inProc, fileId, line);
        if (r != TRANS_OK) return r;
    }
    if (emit(cp, code, OPC_ASSIGN)) return TRANS_STOP;
    *cursor = p;
    return TRANS_OK;
}

} // namespace

int32_t loadItemType(int32_t opcode) {
    switch (opcode) {
    case OPC_LOAD: case OPC_LOADM: return VT_MAT;
    case OPC_LOADS: return VT_STRING;
    case OPC_LOADARRAY: return VT_ARRAY;
    case OPC_LOADP: return VT_PROC;
    case OPC_LOADF: return VT_FUN;
    case OPC_LOADK: return VT_KEYWORD;
    default: return 0;
    }
}

// Translates an optional path setting, then the items one by one. The caller's cursor moves only
// on success, and an empty item list is accepted without emitting anything for it.
int32_t transLoadStatement(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                           int32_t type, int32_t inProc, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    int32_t path = readPathSetting(cp, &p, code, inProc, fileId, line);
    if (path < 0) return *code ? TRANS_ERROR : TRANS_STOP;
    // readPathSetting has already emitted the file-name operand, so the opcode and its kind word
    // complete the setting. Unlike an item, it has no reshape word.
    if (path > 0 && (emit(cp, code, opcode) || emit(cp, code, ITEM_PATH))) return TRANS_STOP;
    for (p = skipBlanksCommas(p); *p; p = skipBlanksCommas(p)) {
        int32_t r = loadItem(cp, &p, code, opcode, type, inProc, fileId, line);
        if (r != TRANS_OK) return r;
    }
    *cursor = p;
    return TRANS_OK;
}

int32_t transSaveStatement(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc,
                           int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    // The workspace setting counts only when it is exactly 92; any other value, or no workspace,
    // gives 96. A switch in the statement overrides it, but only with a blank after it.
    int32_t version = cp->ws && cp->ws->datFmtVersion == 92 ? 92 : 96;
    if (strncasecmp(p, "-v92 ", 5) == 0) version = 92, p = skipSpaces(p + 5);
    else if (strncasecmp(p, "-v96 ", 5) == 0) version = 96, p = skipSpaces(p + 5);
    int32_t path = readPathSetting(cp, &p, code, inProc, fileId, line);
    if (path < 0) return *code ? TRANS_ERROR : TRANS_STOP;
    if (path > 0 && (emit(cp, code, OPC_SAVE) || emit(cp, code, ITEM_PATH) || emit(cp, code, version)))
        return TRANS_STOP;
    for (p = skipBlanksCommas(p); *p; p = skipBlanksCommas(p)) {
        const char* comma = strchr(p, ',');
        const char* eq = strchr(p, '=');
        const char* symbol = p;
        // An = before the next comma marks the form file=symbol. In `a, f=x` the comma comes first
        // for a, so a is a plain symbol, and only the second item names a file.
        if (eq && (!comma || eq < comma)) {
            if (!transFileNameArg(cp, &p, code, inProc, fileId, line)) return *code ? TRANS_ERROR : TRANS_STOP;
            p = skipSpaces(p);
            if (*p != '=') return compFail(cp, ERR_SYNTAX, p, fileId, line);
            symbol = skipSpaces(p + 1);
        } else {
            const char* q = p;
            char name[COMP_NAME_LEN + 1];
            // Read through q, leaving symbol at the start of the name: the same text serves as the
            // file name here and is read again below as the symbol reference.
            if (!transReadIdentifier(cp, &q, name, COMP_NAME_LEN, fileId, line)) return compFail(cp, ERR_SYNTAX, p, fileId, line);
            if (codeEmitString(cp, code, name, int64_t(strlen(name)))) return TRANS_STOP;
        }
        // The order differs from load: here the opcode and its words come before the symbol
        // operand, not after it.
        if (emit(cp, code, OPC_SAVE) || emit(cp, code, ITEM_SYMBOL) || emit(cp, code, version)) return TRANS_STOP;
        int64_t ref = -1;
        p = symbol;
        int32_t scope = transSaveLoadSymbolRef(cp, &p, 0, 0, 0, inProc, &ref, fileId, line);
        if (!scope) return TRANS_ERROR;
        // The scope returned for the reference is passed on as the operand's kind.
        if (codeEmitOperand(cp, code, nullptr, "", 0, ref, scope, fileId, line)) return TRANS_STOP;
    }
    *cursor = p;
    return TRANS_OK;
}
