// The short statements: clear and clearg groups, new (carried out at once as a program's first
// statement), pop, setarray, ed/dos and the option lists of output and comlog.
// Not the run-time handlers of these statements.
#include "compiler/smallstmts.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/exprtrans.h"
#include "compiler/filenamearg.h"
#include "compiler/libindex.h"
#include "compiler/nametables.h"
#include "compiler/openstmt.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "compiler/stmttrans.h"
#include "core/structtable.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/processbuiltins.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "core/wsnew.h"
#include "files/io/closeall.h"
#include "output/outstatements.h"
#include "state/workspace.h"

namespace {

char gEdName[ED_NAME_BUF]; // written only under the compile mutex

// Stops at the first word that cannot be added; the words before it have already been written.
int32_t emitWords(CompileSession* cp, uint8_t** code, std::initializer_list<int32_t> words) {
    for (int32_t w : words)
        if (codeEmitWord(cp, code, w)) return TRANS_STOP;
    return TRANS_OK;
}

// One clear group for name; 1, 0 after a reported error, -1 when the buffer cannot grow.
int32_t clearOne(CompileSession* cp, const char* name, uint8_t** code, int32_t global, int32_t fileId,
                 int32_t line) {
    if (builtinLookup(name) >= 0 || stmtKeywordLookup(name) >= 0)
        return compFail(cp, ERR_ILLEGAL_USE_RESERVED_WORD, name, fileId, line);
    int32_t kind = 0;
    int64_t ref = -1;
    bool sparse = false;
    // Inside a procedure a plain clear tries the locals first. clearg skips them and goes straight
    // to the global symbol, even when a local has the same name.
    if (!global && cp->inProc) {
        int32_t type = 0;
        int32_t local = compLocalLookup(cp, name, LOCAL_ASSIGN, &type, nullptr, fileId, line);
        if (local > 0) {
            if (type == VT_OSTRUCT) return compFail(cp, ERR_INVALID_STRUCTURE_REDEFINITION, name, fileId, line);
            sparse = type == VT_SPARSEMAT;
            kind = sparse ? OPC_LSPARSEMAT : OPC_LMAT;
            ref = local;
        }
    }
    if (ref < 0) {
        // clearg and code outside procedures may create the symbol. A plain clear in a procedure
        // must find an existing global, since a misspelt local would otherwise become a new one.
        const bool create = global || !cp->inProc;
        ref = compSymbolDeclare(cp, name, create ? SYM_FIND_OR_CREATE : SYM_FIND_QUIET, 0, nullptr, 0, cp->inProc,
                                fileId, line);
        if (ref < 0) {
            // A negative reference has two meanings: with the fatal flag set compilation stops,
            // otherwise it is an ordinary error, reported here only for a name that was looked up
            // without creating it.
            if (cp->fatal) return TRANS_STOP;
            if (!create && !cp->roCompile) compFail(cp, ERR_UNDEFINED, name, fileId, line);
            return TRANS_ERROR;
        }
        const int32_t type = compSymbolValue(cp, ref)->kind;
        // These checks come before any code is emitted: clearing assigns a matrix, which must not
        // replace a procedure, a function or a structure.
        if (type == VT_PROC || type == VT_FUN) return compFail(cp, ERR_ILLEGAL_REDEFINITION_FUNCTION, name, fileId, line);
        if (type == VT_OSTRUCT) return compFail(cp, ERR_INVALID_STRUCTURE_REDEFINITION, name, fileId, line);
        if (cp->roExisting) return compFail(cp, ERR_ILLEGAL_GLOBAL_ASSIGNMENT, name, fileId, line);
        if (cp->inProc) cp->procFlags |= PROCF_USES_GLOBALS;
        sparse = type == VT_SPARSEMAT;
        kind = sparse ? OPC_SPARSEMAT : OPC_MAT;
    }
    if (codeEmitOperand(cp, code, nullptr, name, 1, ref, kind, fileId, line)) return TRANS_STOP;
    // The variable keeps its storage kind: a sparse one is assigned a 1 by 1 sparse matrix of
    // zeros, any other the scalar 0 below.
    if (sparse) return emitWords(cp, code, {OPC_INTSCAL, 1, OPC_INTSCAL, 1, OPC_SPZEROS, OPC_ASSIGN});
    return emitWords(cp, code, {OPC_INTSCAL, 0, OPC_ASSIGN});
}

// 1 when code holds nothing but source file and line marks between base and end.
bool onlyMarksBefore(const CompileSession* cp, const uint8_t* end) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(cp->code);
    // Steps over each mark by its size in bytes. Empty or null code passes, and the first word of
    // another kind means that a statement has been compiled.
    while (p && p < end) {
        switch (codeWordAt(p)) {
        case OPC_T_LINE: case OPC_T_SRCLINE: p += 8; break;
        case OPC_T_FILE: p += 12; break;
        // This mark has a variable size, with its length in the second word: a length of 8 makes
        // the mark 24 bytes long.
        case OPC_T_SRCFILE: p += 16 + codeWordAt(p + 4); break;
        default: return false;
        }
    }
    return true;
}

// Replaces the symbol tables by cleared ones of capacity entries; 0 or 30 (the old ones kept).
int32_t resizeSymbolTables(Workspace* ws, int32_t capacity) {
    // Saved because symTablesCreate puts the new tables into the workspace; on failure all three
    // fields are restored together, so that the capacity still matches the arrays.
    SymbolEntry* oldSymbols = ws->symbols;
    SymbolValue* oldValues = ws->values;
    const int32_t oldCapacity = ws->symbolCapacity;
    if (symTablesCreate(ws, capacity) != 0) {
        ws->symbols = oldSymbols;
        ws->values = oldValues;
        ws->symbolCapacity = oldCapacity;
        return ERR_NOMEM;
    }
    // Frees the arrays alone, not what their entries own, so the symbols must be released first,
    // as transNew does.
    free(oldSymbols);
    free(oldValues);
    return 0;
}

} // namespace

const char* edRememberedName() { return gEdName; }

// 0 when the name and its terminator do not fit in the buffer; the name remembered before is then
// kept.
int32_t edRememberName(const char* name) {
    const size_t n = strlen(name);
    if (n >= size_t(ED_NAME_BUF)) return 0;
    memcpy(gEdName, name, n + 1);
    return 1;
}

// At least one name is needed, and one after each comma, so `clear` alone and `clear a,` are both
// syntax errors. Groups already compiled for earlier names stay in the code.
int32_t transClear(CompileSession* cp, const char** cursor, uint8_t** code, int32_t global, int32_t fileId,
                   int32_t line) {
    const char* p = skipSpaces(*cursor);
    for (;;) {
        char name[COMP_NAME_LEN + 1];
        const char* at = p;
        if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) return compFail(cp, ERR_SYNTAX, at, fileId, line);
        int32_t r = clearOne(cp, name, code, global, fileId, line);
        if (r != TRANS_OK) return r;
        p = skipSpaces(p);
        if (*p == ',') {
            p = skipSpaces(p + 1);
            continue;
        }
        *cursor = p;
        if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
        return TRANS_OK;
    }
}

int32_t transNew(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    // With a statement already compiled, emptying the workspace now would take away the symbols
    // its code refers to, so the work is left to run time.
    if (!onlyMarksBefore(cp, *code)) return codeEmitWord(cp, code, OPC_NEW) ? TRANS_STOP : TRANS_OK;
    // The program's first statement: the workspace is emptied now, while compiling.
    Workspace* ws = cp->ws;
    wsClearServices(ws);
    LibraryIndex* li = libIndexOf(ws);
    // The index is read again only when it holds libraries.
    if (li && li->count > 0) libIndexReadAll(cp, ws, li, fileId, line);
    stmt_closeall(ws, nullptr);
    // Must come before the resize below, which frees the old arrays without looking at their
    // entries.
    wsReleaseSymbols(ws);
    wsStructDefsFree(ws);
    const char* p = skipSpaces(*cursor);
    if (*p >= '0' && *p <= '9') {
        int64_t n = 0;
        // Digits past the limit are consumed but no longer added, so a very long number cannot
        // overflow n and still fails the check below.
        for (; *p >= '0' && *p <= '9'; ++p)
            if (n <= NEW_SYMBOLS_MAX) n = n * 10 + (*p - '0');
        // One entry more than asked for is made: `new 500` gives a capacity of 501. By the time
        // this error is reported the workspace has already been emptied.
        if (n + 1 > NEW_SYMBOLS_MAX) return compFail(cp, ERR_TOO_MANY_SYMBOLS, nullptr, fileId, line);
        if (resizeSymbolTables(ws, int32_t(n + 1)) != 0) return compFail(cp, ERR_NOMEM, nullptr, fileId, line);
    }
    // Clears the full capacity of whichever tables now stand, the kept ones or the resized ones.
    memset(ws->symbols, 0, size_t(ws->symbolCapacity) * sizeof(SymbolEntry));
    memset(ws->values, 0, size_t(ws->symbolCapacity) * sizeof(SymbolValue));
    *cursor = p + strlen(p);
    return TRANS_OK;
}

// The name is read twice: first to make sure the variable exists, then from start again as an
// assignment target, with OPC_POP after it.
int32_t transPop(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* start = skipSpaces(*cursor);
    const char* p = start;
    char name[COMP_NAME_LEN + 1];
    if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) return compFail(cp, ERR_SYNTAX, start, fileId, line);
    int32_t type = 0;
    bool local = cp->inProc && compLocalLookup(cp, name, LOCAL_NO_COUNT, &type, nullptr, fileId, line) > 0;
    if (!local) {
        // Reached for names that are no local. A procedure may pop only into an existing global,
        // while code outside procedures creates the symbol.
        int64_t off = compSymbolDeclare(cp, name, cp->inProc ? SYM_FIND_QUIET : SYM_FIND_OR_CREATE, 0, nullptr, 0,
                                        cp->inProc, fileId, line);
        if (off < 0) {
            if (cp->fatal) return TRANS_STOP;
            if (cp->inProc && !cp->roCompile) compFail(cp, ERR_UNDEFINED, name, fileId, line);
            return TRANS_ERROR;
        }
        if (cp->inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    }
    // Session state that holds for this one expression. It is reset before r is looked at, so that
    // an error return cannot leave it set for the next statement.
    cp->assignState = 1;
    const char* q = start;
    int32_t r = exprTranslate(cp, &q, code, EXPR_ASSIGNMENT, cp->inProc, fileId, line);
    cp->assignState = 0;
    *cursor = q;
    if (r != 1) return r;
    q = skipSpaces(q);
    // Only one target is taken; a list such as `pop a,b` is refused unless the expression
    // translator has consumed the rest.
    if (*q) return compFail(cp, ERR_SYNTAX, q, fileId, line);
    return codeEmitWord(cp, code, OPC_POP) ? TRANS_STOP : TRANS_OK;
}

// Emits the array as a target operand, then hands the rest of the statement with the opcode to
// transExprStatement.
int32_t transSetarray(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    char name[COMP_NAME_LEN + 1];
    if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) {
        // This path does not go through compFail, so the error is counted by hand.
        ++cp->errorCount;
        return TRANS_ERROR;
    }
    // Kind 0 passes as well, so a symbol that has no type yet is accepted.
    auto arrayLike = [](int32_t t) { return t == 0 || t == VT_SCALAR || t == VT_MAT || t == VT_ARRAY; };
    int32_t kind = 0;
    int64_t ref = -1;
    int32_t type = 0;
    int32_t local = cp->inProc ? compLocalLookup(cp, name, 0, &type, nullptr, fileId, line) : -1;
    if (local > 0) {
        if (!arrayLike(type)) return compFail(cp, ERR_TYPE_MISMATCH, name, fileId, line);
        kind = OPC_LARRAY;
        ref = local;
    } else {
        // The symbol is looked up and never created: setarray needs an array that the program has
        // already named.
        ref = compSymbolFind(cp, name);
        if (ref < 0) return compFail(cp, ERR_UNDEFINED, name, fileId, line);
        if (!arrayLike(compSymbolValue(cp, ref)->kind)) return compFail(cp, ERR_TYPE_MISMATCH, name, fileId, line);
        if (cp->inProc) cp->procFlags |= PROCF_USES_GLOBALS;
        kind = OPC_ARRAY;
    }
    if (codeEmitOperand(cp, code, p, name, 1, ref, kind, fileId, line)) return TRANS_STOP;
    p = skipBlanksCommas(p);
    *cursor = p;
    return transExprStatement(cp, cursor, code, OPC_SETARRAY, fileId, line);
}

// Except in the ^ form, the rest of the statement is one text, blanks included. A file name given
// to ed is remembered while compiling, not when the code runs.
int32_t transEdDos(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                   int32_t line) {
    const bool ed = opcode == OPC_EDEX;
    const char* p = skipSpaces(*cursor);
    // A ^ before an identifier takes the name from a variable. Its value is not known here, so
    // this form does not change the remembered name. Any other ^ is part of the text.
    if (*p == '^' && transIsIdentStart(p[1])) {
        if (!transFileNameArg(cp, &p, code, cp->inProc, fileId, line)) return *code ? TRANS_ERROR : TRANS_STOP;
        p = skipSpaces(p);
        *cursor = p;
        if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
        return emitWords(cp, code, {opcode, int32_t(ed ? ED_EDIT_FILE : ED_DOS_COMMAND)});
    }
    int32_t sub = int32_t(ed ? ED_EDIT_FILE : ED_DOS_COMMAND);
    if (ed && *p == '=') {
        p = skipSpaces(p + 1);
        // `ed =name` sets the editor and `ed =` shows it; for dos an = has no special meaning.
        sub = *p ? ED_SET_EDITOR : ED_SHOW_EDITOR;
    }
    *cursor = p + strlen(p);
    if (!*p && sub != ED_SET_EDITOR && sub != ED_SHOW_EDITOR) {
        // dos without a command is the one form that has no string operand in front of its opcode.
        if (!ed) return emitWords(cp, code, {OPC_DOS, ED_DOS_WINDOW});
        p = gEdName; // ed alone edits the remembered file
    } else if (ed && sub == ED_EDIT_FILE && !edRememberName(p)) {
        return compFail(cp, ERR_INVALID_FILENAME, p, fileId, line);
    }
    // Showing the editor emits an empty string, so that its opcode finds an operand as the other
    // forms do.
    if (codeEmitString(cp, code, p, int64_t(strlen(p)))) return TRANS_STOP;
    return emitWords(cp, code, {opcode, sub});
}

// Every option becomes a group of its own with the opcode repeated: `file=a on` gives the opcode
// with the file part, then the opcode with OUT_SUB_ON.
int32_t transOutputOptions(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                           int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    for (;;) {
        if (codeEmitWord(cp, code, opcode)) return TRANS_STOP;
        // Reached only when the statement has no options at all, as the loop returns after the
        // last one; the bare statement asks for the status.
        if (!*p) {
            *cursor = p;
            return codeEmitWord(cp, code, OUT_SUB_STATUS) ? TRANS_STOP : TRANS_OK;
        }
        char word[COMP_NAME_LEN + 1];
        int32_t n = 0;
        const char* at = p;
        while (((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) && n < COMP_NAME_LEN) word[n++] = *p++;
        word[n] = 0;
        // Any leading part of an option matches, in either case, and the order of the tests
        // settles ties: `o` means OFF because OFF is tried before ON, while `offx` is longer than
        // the option and matches nothing.
        auto is = [&](const char* option) { return n > 0 && size_t(n) <= strlen(option) && strncasecmp(word, option, size_t(n)) == 0; };
        if (is("OFF")) {
            if (codeEmitWord(cp, code, OUT_SUB_OFF)) return TRANS_STOP;
        } else if (is("ON")) {
            if (codeEmitWord(cp, code, OUT_SUB_ON)) return TRANS_STOP;
        } else if (is("RESET")) {
            if (codeEmitWord(cp, code, OUT_SUB_RESET)) return TRANS_STOP;
        } else if (is("FILE")) {
            // `file` without an = is a request for the status, not an error.
            if (!skipExpect(&p, '=')) {
                if (codeEmitWord(cp, code, OUT_SUB_STATUS)) return TRANS_STOP;
            } else {
                if (codeEmitWord(cp, code, OUT_SUB_FILE)) return TRANS_STOP;
                p = skipSpaces(p);
                char fileName[COMP_PATH_LEN];
                int32_t kind = OPC_STRCON_ORVEX;
                int64_t ref = 0;
                // With ^ the name is that of a string variable, and kind and ref come from its
                // symbol; otherwise the defaults stand and fileName holds the literal name.
                if (*p == '^') {
                    ++p;
                    const char* v = p;
                    if (!transReadIdentifier(cp, &p, fileName, COMP_NAME_LEN, fileId, line))
                        return compFail(cp, ERR_SYNTAX, v, fileId, line);
                    ref = transStringSymbolRef(cp, fileName, 0, &kind, fileId, line);
                    if (ref < 0) return TRANS_ERROR;
                } else if (!transReadFileName(cp, &p, fileName, sizeof fileName, fileId, line)) {
                    return TRANS_ERROR;
                }
                // Nonzero means success here, the reverse of codeEmitWord.
                if (!codeEmitFileNameOperand(cp, code, kind, ref, fileName, fileId, line)) return TRANS_STOP;
            }
        } else {
            *cursor = at;
            return compFail(cp, ERR_SYNTAX, at, fileId, line);
        }
        p = skipBlanksCommas(p);
        // Checked before the loop goes round, so a trailing comma does not add another opcode with
        // a status request.
        if (!*p) {
            *cursor = p;
            return TRANS_OK;
        }
    }
}
