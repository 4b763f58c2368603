// The statement translator: one statement dispatched on its first character and leading word.
// Not the translators of blocks, declarations, print lists and the other statement kinds.
#include "compiler/stmttrans.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "compiler/blocks.h"
#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/deletestmt.h"
#include "compiler/openstmt.h"
#include "compiler/saveload.h"
#include "compiler/smallstmts.h"
#include "compiler/declare.h"
#include "compiler/exprtrans.h"
#include "compiler/scalarfuse.h"
#include "compiler/strfuse.h"
#include "compiler/filenamearg.h"
#include "compiler/jumps.h"
#include "compiler/letstmt.h"
#include "compiler/autoload.h"
#include "compiler/librarystmt.h"
#include "compiler/localstmt.h"
#include "compiler/nametables.h"
#include "compiler/printstmt.h"
#include "compiler/procdef.h"
#include "compiler/returnstmt.h"
#include "compiler/structstmt.h"
#include "compiler/transemit.h"
#include "compiler/undeftab.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "compiler/threadstmt.h"
#include "compiler/dllstmt.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "compiler/usestmt.h"
#include "core/symbols.h"
#include "state/workspace.h"

namespace {

constexpr int32_t STMT_OPTION_FLAGS = 3;     // stop: both options on
constexpr int32_t KW_THREADFOR = 1942;       // statement codes without an opcode of their own
constexpr int32_t KW_THREADENDFOR = 1943;

struct Stmt {
    CompileSession* cp;
    void* context;
    int32_t fileId;
    int32_t line;
    uint8_t** code;
    int32_t kind;
};

int32_t fail(Stmt& s, int32_t err, const char* at) { return compFail(s.cp, err, at, s.fileId, s.line); }

int32_t emit(Stmt& s, int32_t word) {
    if (codeEmitWord(s.cp, s.code, word)) return TRANS_STOP;
    return TRANS_OK;
}

// A statement kind whose translator is not part of this compiler build.
int32_t notTranslated(Stmt& s, int32_t opcode, const char* text) {
    fail(s, ERR_NOT_IMPLEMENTED, text);
    char msg[32];
    snprintf(msg, sizeof msg, "Code=%d\n", opcode);
    writeOutputText(msg);
    return TRANS_ERROR;
}

// A print of the text from p (the `?` forms, words that are no statement, expressions alone).
int32_t printFrom(Stmt& s, int32_t opcode, const char* p) {
    const char* q = p;
    return transPrint(s.cp, &q, s.code, opcode, s.fileId, s.line);
}

// Step 11: the whole statement as an assignment (mode 1) or a multiple assignment (mode 5).
int32_t exprStatement(Stmt& s, const char* text, int32_t mode) {
    CompileSession* cp = s.cp;
    cp->assignState = 1;
    const char* q = text;
    const int64_t start = *s.code - reinterpret_cast<const uint8_t*>(cp->code);
    int32_t r = exprTranslate(cp, &q, s.code, mode, cp->inProc, s.fileId, s.line);
    if (r != 1) return r;
    q = skipSpaces(q);
    if (*q) return fail(s, ERR_SYNTAX, q);
    if (mode == EXPR_ASSIGNMENT) {
        if (scalarFuseAssignment(cp, s.code, start)) return TRANS_STOP;
        strAppendFuseAssignment(cp, *s.code, start);
    }
    return TRANS_OK;
}

bool isOneOperand(int32_t op) {
    switch (op) {
    case OPC_RESEED: case OPC_VPLOT: case OPC_CALL: case OPC_LOCATE: case OPC_LPWIDTH:
    case OPC_VPSYM: case OPC_PRECSET: case OPC_USERERR: case OPC_LINEQQ: case OPC_REMOD:
    case OPC_REMULT: case OPC_RECON: case OPC_OTWIDTH: case OPC_GRAPH: case OPC_VSCROLL:
    case OPC_PRINTDOS: case OPC_TRAP: case OPC_VTRACE: case OPC_USERERRAT:
    case OPC_WARNINGLOG: case OPC_WARNINGLOGAT:
        return true;
    default:
        return false;
    }
}

bool isOpcodeAlone(int32_t op) {
    switch (op) {
    case OPC_CLS: case OPC_ENDIT: case OPC_MASKON: case OPC_MASKOFF: case OPC_NDPCLEX:
    case OPC_CHKINTR: case OPC_THREADJOIN:
        return true;
    default:
        return false;
    }
}

// A case-insensitive abbreviation of an option word.
bool abbreviates(const char* word, const char* option) {
    size_t n = strlen(word);
    return n > 0 && n <= strlen(option) && strncasecmp(word, option, n) == 0;
}

int32_t transScreen(Stmt& s, const char* p) {
    int32_t r = emit(s, OPC_SCREEN);
    if (r != TRANS_OK) return r;
    p = skipSpaces(p);
    int32_t mode = 2;
    if (*p) {
        char word[COMP_NAME_LEN + 1];
        const char* w = p;
        if (!transReadIdentifier(s.cp, &p, word, COMP_NAME_LEN, s.fileId, s.line)) return fail(s, ERR_SYNTAX, w);
        if (abbreviates(word, "ON")) mode = 1;
        else if (abbreviates(word, "OFF")) mode = 0;
        else if (abbreviates(word, "OUT")) mode = 3;
        else return fail(s, ERR_SYNTAX, w);
        p = skipSpaces(p);
        if (*p) return fail(s, ERR_SYNTAX, p);
    }
    return emit(s, mode);
}

int32_t transStop(Stmt& s, const char* p) {
    int32_t flags = STMT_OPTION_FLAGS;
    p = skipSpaces(p);
    while (*p == '-' || *p == '/') {
        if (p[1] == 'L') flags &= ~1;
        else if (p[1] == 'C') flags &= ~2;
        else return fail(s, ERR_SYNTAX, p);
        p = skipSpaces(p + 2);
    }
    if (*p) return fail(s, ERR_SYNTAX, p);
    if (emit(s, OPC_STOP) != TRANS_OK || emit(s, 0) != TRANS_OK || emit(s, flags) != TRANS_OK)
        return TRANS_STOP;
    return TRANS_OK;
}

int32_t transSystem(Stmt& s, const char* p) {
    if (emit(s, OPC_CALL) != TRANS_OK) return TRANS_STOP;
    const char* q = skipSpaces(p);
    if (!*q) q = "0"; // `system` alone is `system 0`
    int32_t r = transExprStatement(s.cp, &q, s.code, OPC_SYSTEM, s.fileId, s.line);
    return r;
}

int32_t transKeywordStatement(Stmt& s, int32_t op, const char* text, const char* after) {
    CompileSession* cp = s.cp;
    if (op == OPC_LET || op == OPC_MATRIXLET || op == OPC_STRINGLET || op == OPC_SPARSEMATLET) {
        const char* q = after;
        return transLet(cp, &q, s.code, op, s.fileId, s.line);
    }
    if (isOpcodeAlone(op)) return emit(s, op); // the rest of the statement is not examined
    if (isOneOperand(op) || op == OPC_EXPR) {
        if (transFindAssignment(after)) return fail(s, ERR_MISPLACED_ASSIGN, after);
        const char* q = after;
        return transExprStatement(cp, &q, s.code, op == OPC_EXPR ? 0 : op, s.fileId, s.line);
    }
    const char* q = after;
    switch (op) {
    case OPC_IF: return transIf(cp, &q, s.code, s.fileId, s.line);
    case OPC_ELSEIF: return transElseif(cp, &q, s.code, s.fileId, s.line);
    case OPC_ELSE: return transElse(cp, &q, s.code, s.fileId, s.line);
    case OPC_ENDIF: return transEndif(cp, &q, s.code, s.fileId, s.line);
    case OPC_DO: return transDo(cp, &q, s.code, s.fileId, s.line);
    case OPC_ENDO: return transEndo(cp, &q, s.code, s.fileId, s.line);
    case OPC_BREAK: return transBreak(cp, &q, s.code, s.fileId, s.line);
    case OPC_CONTINUE: return transContinue(cp, &q, s.code, s.fileId, s.line);
    case OPC_ITERINIT: return transFor(cp, &q, s.code, OPC_ITERINIT, s.fileId, s.line);
    case OPC_ITERATE: return transEndfor(cp, &q, s.code, OPC_ITERATE, s.fileId, s.line);
    case OPC_THREADBEGIN: return transThreadBegin(cp, &q, s.code, s.fileId, s.line);
    case OPC_THREADEND: return transThreadEnd(cp, &q, s.code, s.fileId, s.line);
    case OPC_THREADSTAT: return transThreadStat(s.context, cp, &q, s.code, s.fileId, s.line, s.kind);
    case KW_THREADFOR: return transThreadfor(cp, text, &q, s.code, s.fileId, s.line);
    case KW_THREADENDFOR: return transThreadendfor(cp, &q, s.code, s.fileId, s.line);
    case OPC_DLLCALL: return transDllcall(cp, &q, s.code, cp->inProc, s.fileId, s.line);
    case OPC_DLIBRARY: return transDlibrary(cp, &q, s.code, s.fileId, s.line);
    case OPC_GOTO: case OPC_GOSUB: return transGotoGosub(cp, &q, s.code, op, cp->inProc, s.fileId, s.line);
    case OPC_LOOPNEXTINDEX: return transLoopNextIndex(cp, &q, s.code, op, cp->inProc, s.fileId, s.line);
    case OPC_PRINT: case OPC_LPRINT: case OPC_WINPRINT: return transPrint(cp, &q, s.code, op, s.fileId, s.line);
    case OPC_FORMAT: return transFormat(cp, &q, s.code, s.fileId, s.line);
    case OPC_SHOW: case OPC_LSHOW: return transShow(cp, &q, s.code, op, s.fileId, s.line);
    case OPC_RUN: case OPC_COMPILE: case OPC_DEBUGKW:
        return transRunCompileDebug(cp, &q, s.code, op, s.fileId, s.line);
    case OPC_SAVEALL: return transSaveall(cp, &q, s.code, s.fileId, s.line);
    case OPC_LIB: return transLibStatement(cp, &q, s.code, s.fileId, s.line);
    case OPC_CALLPROC: case OPC_CALLKEY: return transProcHeader(cp, &q, s.code, op, s.fileId, s.line);
    case OPC_ENDPROC: return transEndp(cp, s.code, s.fileId, s.line);
    case OPC_CALLUDF: return transFnStatement(cp, &q, s.fileId, s.line);
    case OPC_RET: case OPC_PROCRET: return transReturn(cp, &q, s.code, op, s.fileId, s.line);
    case OPC_LIBRARY: return transLibrary(s.context, cp, cp->ws, &q, s.code, 1, s.fileId, s.line);
    case OPC_DECLARE: return transDeclare(cp, &q, s.code, s.fileId, s.line);
    case OPC_EXTERNAL: return transExternal(cp, &q, s.code, s.fileId, s.line);
    case OPC_SYSTEM:
        return transSystem(s, after);
    case OPC_PUSH: {
        const char* q = skipSpaces(after);
        int32_t r = exprTranslate(cp, &q, s.code, 0, cp->inProc, s.fileId, s.line);
        return r < 0 ? r : TRANS_OK; // its errors are counted there
    }
    case OPC_SCREEN:
        return transScreen(s, after);
    case OPC_STOP:
        return transStop(s, after);
    case OPC_CLOSEA: {
        int32_t r = emit(s, OPC_CLOSEA);
        if (r != TRANS_OK || !*skipSpaces(after)) return r;
        return transClear(cp, &q, s.code, 0, s.fileId, s.line);
    }
    case OPC_MISSTRNG: {
        // The missing-value text: a file-name argument that must be the whole rest.
        const char* r = skipSpaces(after);
        if (!*r) return fail(s, ERR_SYNTAX, after);
        if (!transFileNameArg(cp, &r, s.code, cp->inProc, s.fileId, s.line))
            return *s.code ? TRANS_ERROR : TRANS_STOP;
        if (*skipSpaces(r)) return fail(s, ERR_SYNTAX, after);
        return emit(s, OPC_MISSTRNG);
    }
    case OPC_CLEAR: case OPC_CLEARG: return transClear(cp, &q, s.code, op == OPC_CLEARG, s.fileId, s.line);
    case OPC_NEW: return transNew(cp, &q, s.code, s.fileId, s.line);
    case OPC_POP: return transPop(cp, &q, s.code, s.fileId, s.line);
    case OPC_SETARRAY: return transSetarray(cp, &q, s.code, s.fileId, s.line);
    case OPC_EDEX: case OPC_DOS: return transEdDos(cp, &q, s.code, op, s.fileId, s.line);
    case OPC_OUTPUT: case OPC_COMLOG: return transOutputOptions(cp, &q, s.code, op, s.fileId, s.line);
    case OPC_OPENF: return transOpen(cp, &q, s.code, s.fileId, s.line);
    case OPC_CREATF: return transCreate(cp, &q, s.code, s.fileId, s.line);
    case OPC_SAVE: return transSaveStatement(cp, &q, s.code, cp->inProc, s.fileId, s.line);
    case OPC_LOAD: case OPC_LOADM: case OPC_LOADF: case OPC_LOADP: case OPC_LOADS: case OPC_LOADK:
    case OPC_LOADARRAY:
        return transLoadStatement(cp, &q, s.code, op, loadItemType(op), cp->inProc, s.fileId, s.line);
    case OPC_LOCAL:
        if (!cp->inProc) {
            compReportWarning(cp, ERR_WARN_LOCAL_OUTSIDE_PROCEDURE, nullptr, s.fileId, s.line);
            return TRANS_OK;
        }
        return compLocalStatement(cp, &q, s.fileId, s.line);
    case OPC_VDELETE:
        if (s.kind != COMP_KIND_TEXT) return TRANS_OK; // skipped outside program text
        return transDelete(cp, &q, s.code);
    case OPC_STRUCT: {
        if (!transStruct(cp, &q, s.fileId, s.line)) return TRANS_ERROR;
        const char* rest = skipSpaces(q);
        return *rest ? fail(s, ERR_SYNTAX, rest) : TRANS_OK;
    }
    case OPC_USE: return transUse(cp, &q, s.code, s.fileId, s.line);
    case OPC_CALLEXE:
        return fail(s, ERR_CALLEXE_NO_LONGER_SUPPORTED, nullptr);
    case OPC_LOADEXE:
        return fail(s, ERR_LOADEXE_NO_LONGER_SUPPORTED, nullptr);
    default:
        return notTranslated(s, op, text);
    }
}

int32_t translateFrom(Stmt& s, char* text, const char* p, bool afterLabel);

// Step 12: the call of a keyword with the rest of the statement as its one string argument.
int32_t keywordCall(Stmt& s, int64_t off, const char* after) {
    CompileSession* cp = s.cp;
    if (cp->inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    if (codeEmitWord(cp, s.code, OPC_PROC) || codeEmitQword(cp, s.code, off)) return TRANS_ERROR;
    const char* q = after;
    while (*q == ' ' || *q == '\t') ++q;
    int32_t r = transKeywordArgument(cp, &q, s.code, s.fileId, s.line);
    if (r == TRANS_STOP) return TRANS_ERROR;
    if (r != TRANS_OK) return TRANS_ERROR;
    if (*skipSpaces(q)) return fail(s, ERR_SYNTAX, q);
    if (codeEmitWord(cp, s.code, OPC_CALLPROC)) return TRANS_ERROR;
    if (cp->linesOn && codeEmitFileMark(cp, s.fileId, s.line, s.code)) return TRANS_ERROR;
    return TRANS_OK;
}

// Step 9 and 10: a word that is no statement keyword.
int32_t transWordStatement(Stmt& s, char* text, const char* word, const char* wordStart, const char* after) {
    CompileSession* cp = s.cp;
    if (builtinLookup(word) >= 0) {
        if (strcasecmp(word, "vfor") == 0 && strchr(after, '=')) return fail(s, ERR_ILLEGAL_ASSIGNMENT_LOOP_COUNTER, wordStart);
        return printFrom(s, OPC_PRINT, wordStart);
    }
    bool local = false;
    if (cp->inProc) {
        int32_t type = 0;
        local = compLocalLookup(cp, word, LOCAL_NO_COUNT, &type, nullptr, s.fileId, s.line) > 0;
    }
    if (!local) {
        int64_t off = compSymbolFind(cp, word);
        if (off >= 0 && compSymbolValue(cp, off)->kind == VT_KEYWORD) return keywordCall(s, off, after);
        if (off < 0 && *skipSpaces(after) != '=' && cp->ws->autoloadState != 0 &&
            compLibraryLookup(cp, word, nullptr, nullptr) == VT_KEYWORD) {
            off = compSymbolDeclare(cp, word, SYM_FIND_OR_CREATE, 0, nullptr, 0, cp->inProc, s.fileId, s.line);
            if (off < 0) return TRANS_ERROR;
            compSymbolSetKind(cp, off, VT_KEYWORD);
            undefAddUnresolved(cp, word, s.fileId, s.line);
            return keywordCall(s, off, after);
        }
    }
    const char* eq = transFindAssignment(wordStart);
    if (eq) {
        if (*skipSpaces(eq + 1) == '{') {
            const char* q = wordStart;
            return transLet(cp, &q, s.code, OPC_LET, s.fileId, s.line);
        }
        return exprStatement(s, wordStart, EXPR_ASSIGNMENT);
    }
    return printFrom(s, OPC_PRINT, wordStart);
}

int32_t translateFrom(Stmt& s, char* text, const char* p, bool afterLabel) {
    CompileSession* cp = s.cp;
    p = skipSpaces(p);
    char c = *p;
    if (afterLabel && c == 0) return TRANS_ERROR;
    switch (c) {
    case '*':
        if (transFindAssignment(p)) return exprStatement(s, p, EXPR_ASSIGNMENT);
        return fail(s, ERR_SYNTAX, p);
    case '>': {
        const char* q = p + 1;
        return transEdDos(cp, &q, s.code, OPC_DOS, s.fileId, s.line);
    }
    case '?':
        return p[1] == '?' ? printFrom(s, OPC_LPRINT, p + 2) : printFrom(s, OPC_PRINT, p + 1);
    case '{':
        return exprStatement(s, p, EXPR_MULTI_ASSIGN);
    case '"': case '$': case '(': case '-': case '.': case '/':
        return printFrom(s, OPC_PRINT, p);
    default:
        break;
    }
    if (c >= '0' && c <= '9') return printFrom(s, OPC_PRINT, p);
    if (c == 'L' && p[1] == '?') return printFrom(s, OPC_LPRINT, p + 2);
    if (c == 'L' && p[1] == '$') return printFrom(s, OPC_LPRINT, p + 1);

    char word[COMP_NAME_LEN + 1];
    const char* q = p;
    if (!transReadIdentifier(cp, &q, word, COMP_NAME_LEN, s.fileId, s.line))
        return fail(s, ERR_SYNTAX, p); // after error 91 for an over-long word too; also a 0xFF byte
    if (*q == ':') {
        const char* rest = q + 1;
        if (!transLabel(cp, &rest, s.code, word, cp->inProc, s.fileId, s.line)) return TRANS_ERROR;
        return translateFrom(s, text, rest, true);
    }
    int32_t op = stmtKeywordLookup(word);
    if (op >= 0) return transKeywordStatement(s, op, p, q);
    return transWordStatement(s, text, word, p, q);
}

bool startsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

} // namespace

int32_t transExprStatement(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                           int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    if (!*p) return compFail(cp, ERR_MISSING_ARGUMENT, nullptr, fileId, line);
    cp->assignState = 2;
    int32_t r = exprTranslate(cp, &p, code, 0, cp->inProc, fileId, line);
    *cursor = p;
    if (r != 1) return r;
    if (opcode != 0 && codeEmitWord(cp, code, opcode)) return TRANS_STOP;
    return TRANS_OK;
}

int32_t transStatement(void* context, CompileSession* cp, char* text, int32_t fileId, int32_t line,
                       uint8_t** code, int32_t kind) {
    Stmt s{cp, context, fileId, line, code, kind};
    exprResetStatement(cp);
    Workspace* ws = cp->ws;
    if (ws && ws->compilerTrace == COMPILER_TRACE_LINE)
        reportErrorToFile(ws->errorFile, ERR_KIND_CONTINUATION, "%d.  %.220s;\n", line, text);
    if (cp->blockErrors > 1) return TRANS_STOP;
    const char* p = skipSpaces(text);
    if (!*p) return TRANS_OK;
    cp->stmtStart = text;
    if (cp->threadStmtPending) {
        cp->threadStmtPending = 0;
        if (!startsWithNoCase(p, "threadstat ") && strcasecmp(p, "threadbegin") != 0 &&
            strcasecmp(p, "threadjoin") != 0)
            compFail(cp, ERR_EXPECTED_THREADSTAT_THREADBEGIN_THREADJOIN, nullptr, fileId, line);
    }
    if (cp->threadforRecording && threadforRecordStatement(cp, p, fileId, line)) return TRANS_STOP;
    int32_t r = translateFrom(s, text, p, false);
    cp->stmtStart = nullptr;
    return r;
}
