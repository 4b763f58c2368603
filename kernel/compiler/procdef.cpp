// Procedure and keyword definitions: the header statement, the body buffer, endp and the fn
// wrapper. Not the locals report, the local statement or the fn translator.
#include "compiler/procdef.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#include "compiler/blocks.h"
#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/fndef.h"
#include "compiler/libindex.h"
#include "compiler/localsreport.h"
#include "compiler/nametables.h"
#include "compiler/stmttrans.h"
#include "values/structdef.h"
#include "core/structtable.h"
#include "compiler/symdeclare.h"
#include "compiler/transemit.h"
#include "compiler/transscan.h"
#include "core/calls.h"
#include "state/callframe.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "base/tempfiles.h"
#include "state/workspace.h"

namespace {

constexpr size_t MSG_LEN = 96;

// What the proc statement takes away from the outer program until endp.
struct ProcSave {
    uint32_t* code;
    int64_t size;
    uint8_t* limit;
    int64_t resume;        // offset of the outer code pointer
    int64_t lastLineMark;
    int64_t currentBlock;
    CompLabel labels[COMP_LABEL_MAX];
    int32_t labelCount;
    CompPendingJump jumps[COMP_JUMP_MAX];
    int32_t jumpCount;
    int32_t blockDepth;
    int32_t blockFloor;
};

bool isKeywordOp(int32_t op) { return op == OPC_CALLKEY; }

// Ends the compile after this statement: the error is counted and reported.
int32_t abortWith(CompileSession* cp, int32_t err, const char* at, int32_t fileId, int32_t line) {
    compFail(cp, err, at, fileId, line);
    cp->fatal = COMP_FATAL_STOP;
    return TRANS_ERROR;
}

void removeRefFiles(CompileSession* cp) {
    if (cp->globRefFile[0]) unlink(cp->globRefFile);
    if (cp->locRefFile[0]) unlink(cp->locRefFile);
    cp->globRefFile[0] = 0;
    cp->locRefFile[0] = 0;
}

void restoreOuter(CompileSession* cp, uint8_t** code) {
    auto* s = static_cast<ProcSave*>(cp->procSave);
    if (!s) return;
    free(cp->code);
    cp->code = s->code;
    cp->codeSize = s->size;
    cp->codeLimit = s->limit;
    if (code) *code = reinterpret_cast<uint8_t*>(cp->code) + s->resume;
    cp->lastLineMark = s->lastLineMark;
    cp->currentBlock = s->currentBlock;
    std::memcpy(cp->labels, s->labels, sizeof s->labels);
    cp->labelCount = s->labelCount;
    std::memcpy(cp->jumps, s->jumps, sizeof s->jumps);
    cp->jumpCount = s->jumpCount;
    cp->blockDepth = s->blockDepth;
    cp->blockFloor = s->blockFloor;
    delete s;
    cp->procSave = nullptr;
}

void clearProcState(CompileSession* cp) {
    cp->inProc = 0;
    cp->procName[0] = 0;
    cp->localStar = 0;
    cp->localCount = 0;
    cp->procSymbol = -1;
    removeRefFiles(cp);
}

const char* kindWord(int32_t kind) {
    switch (kind) {
    case VT_KEYWORD: return "KEYWORD to ";
    case VT_FUN: return "FN to ";
    default: return "PROC to ";
    }
}

bool isStructWord(const char* p) { return strncmp(p, "struct ", 7) == 0; }

} // namespace

int32_t procStructDefIndex(const CompileSession* cp, const char* name) {
    return cp->ws ? structDefFind(&cp->ws->structDefs, name) : -1;
}

int32_t procCountArgs(CompileSession* cp, const char* p, int32_t* varargs, int32_t fileId, int32_t line) {
    *varargs = 0;
    p = skipSpaces(p);
    if (*p != '(') return 0;
    const char* q = skipSpaces(p + 1);
    if (*q == ')') return 0;
    int32_t n = 0;
    p = p + 1;
    for (;;) {
        p = skipSpaces(p);
        while (*p == '&' || *p == ' ' || *p == '\t') ++p;
        if (isStructWord(p)) {
            p += 7;
            p = skipSpaces(p);
            while (transIsIdentChar(*p)) ++p;
            if (*p != ' ' && *p != '\t') {
                compFail(cp, ERR_SYNTAX, p, fileId, line);
                return -1;
            }
            p = skipSpaces(p);
            if (*p == '*') p = skipSpaces(p + 1);
        }
        if (strncmp(p, "...", 3) == 0) {
            const char* e = skipSpaces(p + 3);
            if (*e != ')') {
                compFail(cp, ERR_SYNTAX, p, fileId, line);
                return -1;
            }
            *varargs = 1;
            return n;
        }
        if (!transIsIdentStart(*p)) {
            compFail(cp, ERR_SYNTAX, p, fileId, line);
            return -1;
        }
        while (transIsIdentChar(*p)) ++p;
        if (++n > PROC_MAX_ARGS) {
            compFail(cp, ERR_TYPE_MISMATCH, nullptr, fileId, line);
            return -1;
        }
        p = skipSpaces(p);
        if (*p == ')') return n;
        if (*p != ',') {
            compFail(cp, ERR_SYNTAX, p, fileId, line);
            return -1;
        }
        ++p;
    }
}

int32_t procParseArgs(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line) {
    // Declaring an argument is no reference to it.
    struct TraceOff {
        CompileSession* cp;
        int32_t saved;
        ~TraceOff() { cp->symbolTraceOff = saved; }
    } off{cp, cp->symbolTraceOff};
    cp->symbolTraceOff = 1;
    const char* p = skipSpaces(*cursor);
    if (*p != '(') return 1;
    ++p;
    for (;;) {
        p = skipSpaces(p);
        while (*p == '&' || *p == ' ' || *p == '\t') ++p;
        if (*p == '.' || *p == ')') break;
        int32_t type = VT_MAT, sidx = 0, declared = 0;
        if (isStructWord(p)) {
            p = skipSpaces(p + 7);
            char sname[COMP_NAME_LEN + 1];
            const char* at = p;
            if (!transReadIdentifier(cp, &p, sname, COMP_NAME_LEN, fileId, line)) return 0;
            sidx = procStructDefIndex(cp, sname);
            if (sidx < 0) {
                compFail(cp, ERR_UNDEFINED_STRUCTURE, at, fileId, line);
                return 0;
            }
            p = skipSpaces(p);
            type = VT_OSTRUCT;
            if (*p == '*') {
                type = VT_POSTRUCT;
                p = skipSpaces(p + 1);
            }
            declared = 1;
        }
        char name[COMP_NAME_LEN + 1];
        if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) return 0;
        int32_t n = compLocalLookup(cp, name, LOCAL_CREATE, nullptr, nullptr, fileId, line);
        if (n < 0) return 0;
        CompLocal& l = cp->locals[n - 1];
        l.type = type;
        l.structIndex = sidx;
        l.pad = declared;
        l.uses = 0;
        l.assignments = 0;
        p = skipSpaces(p);
        if (*p == ',') ++p;
    }
    while (*p == '.' || *p == ' ' || *p == '\t') ++p;
    if (*p != ')') {
        compFail(cp, ERR_SYNTAX, p, fileId, line);
        return 0;
    }
    *cursor = p + 1;
    return 1;
}

int32_t transProcHeader(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                        int32_t line) {
    Workspace* ws = cp->ws;
    bool keyword = isKeywordOp(opcode);
    if (cp->roCompile) return compFail(cp, ERR_ILLEGAL_CREATION_GLOBAL, nullptr, fileId, line);
    const char* p = skipSpaces(*cursor);

    int32_t returns = keyword ? 0 : 1;
    bool open = *p == '(';
    if (open) p = skipSpaces(p + 1);
    if (*p >= '0' && *p <= '9') {
        int64_t n = 0;
        while (*p >= '0' && *p <= '9') {
            if (n < 100000) n = n * 10 + (*p - '0');
            ++p;
        }
        returns = int32_t(n);
        p = skipSpaces(p);
        if (*p == ')') p = skipSpaces(p + 1);
        if (*p != '=') return compFail(cp, ERR_SYNTAX, p, fileId, line);
        p = skipSpaces(p + 1);
    } else if (open) {
        return compFail(cp, ERR_SYNTAX, p, fileId, line);
    }

    if (blockInsideThreadfor(cp)) return abortWith(cp, ERR_CANNOT_DEFINE_PROCEDURE_INSIDE, nullptr, fileId, line);
    if (cp->inProc) return abortWith(cp, ERR_NESTED_PROCEDURE_DEFINITION, nullptr, fileId, line);

    // The body buffer and the outer program's state.
    ProcSave* save = new (std::nothrow) ProcSave;
    void* body = save ? calloc(1, size_t(CODE_BUF_STEP)) : nullptr;
    if (!body) {
        delete save;
        cp->fatal = COMP_FATAL_MEMORY;
        return TRANS_ERROR;
    }
    cp->procErrorStart = cp->errorCount;
    if (ws->compilerTrace == COMPILER_TRACE_SYMBOL) {
        if (tempFileName(cp->globRefFile, sizeof cp->globRefFile, ws->tmpPath, "glob1_", nullptr))
            cp->globRefFile[0] = 0;
        if (tempFileName(cp->locRefFile, sizeof cp->locRefFile, ws->tmpPath, "loc1_", nullptr))
            cp->locRefFile[0] = 0;
    }
    save->code = cp->code;
    save->size = cp->codeSize;
    save->limit = cp->codeLimit;
    save->resume = int64_t(*code - reinterpret_cast<uint8_t*>(cp->code));
    save->lastLineMark = cp->lastLineMark;
    save->currentBlock = cp->currentBlock;
    std::memcpy(save->labels, cp->labels, sizeof save->labels);
    save->labelCount = cp->labelCount;
    std::memcpy(save->jumps, cp->jumps, sizeof save->jumps);
    save->jumpCount = cp->jumpCount;
    save->blockDepth = cp->blockDepth;
    save->blockFloor = cp->blockFloor;
    cp->procSave = save;
    cp->code = static_cast<uint32_t*>(body);
    cp->codeSize = CODE_BUF_STEP;
    cp->codeLimit = static_cast<uint8_t*>(body) + CODE_BUF_STEP - CODE_BUF_SLACK;
    *code = static_cast<uint8_t*>(body);
    cp->labelCount = 0;
    cp->jumpCount = 0;
    cp->lastLineMark = 0;
    cp->currentBlock = 0;
    cp->blockFloor = cp->blockDepth;
    cp->localCount = 0;
    cp->procFlags = 0;
    cp->localStar = 0;
    cp->procSymbol = -1;
    cp->procFileId = fileId;
    cp->procLine = line;
    // From here every error ends the compile after the statement, inside the procedure.
    cp->inProc = 1;
    std::snprintf(cp->procName, sizeof cp->procName, "%s", "");

    char name[COMP_NAME_LEN + 1];
    const char* at = p;
    if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) {
        cp->fatal = COMP_FATAL_STOP;
        if (cp->errorCount == cp->procErrorStart) compFail(cp, ERR_SYNTAX, at, fileId, line);
        return TRANS_ERROR;
    }
    std::snprintf(cp->procName, sizeof cp->procName, "%s", name);
    if (builtinLookup(name) >= 0 || stmtKeywordLookup(name) >= 0) return abortWith(cp, ERR_ILLEGAL_USE_RESERVED_WORD, name, fileId, line);
    if (keyword && returns != 0) return abortWith(cp, ERR_USER_KEYWORDS_RETURN_NOTHING, name, fileId, line);

    int64_t off = compSymbolDeclare(cp, name, SYM_FIND_QUIET, 0, nullptr, 0, 0, fileId, line);
    if (off < 0) {
        off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, 0, fileId, line);
        if (off < 0) {
            if (cp->fatal) return TRANS_ERROR;
            return abortWith(cp, ERR_REDEFINITION, name, fileId, line);
        }
        compSymbolValue(cp, off)->cell = ValueCell{};
    } else {
        SymbolValue* v = compSymbolValue(cp, off);
        if (v->kind != VT_PROC && v->kind != VT_FUN && v->kind != VT_KEYWORD)
            return abortWith(cp, v->kind == VT_MAT ? ERR_ILLEGAL_REDEFINITION_MATRIX : v->kind == VT_STRING ? ERR_ILLEGAL_REDEFINITION_STRING : ERR_ILLEGAL_REDEFINITION_PROCEDURE, name, fileId, line);
        if (ws->declareWarn && v->cell.data) {
            char msg[MSG_LEN];
            std::snprintf(msg, sizeof msg, "Warning : Redefinition of %s%s", kindWord(v->kind),
                          keyword ? "KEYWORD" : "PROC");
            char file[COMP_PATH_LEN] = "";
            compSourceName(cp, fileId, file, sizeof file);
            reportMessageToFile(ws->errorFile, msg, nullptr, file, line, ERR_KIND_INFO, 0);
        }
    }
    compSymbolSetKind(cp, off, keyword ? VT_KEYWORD : VT_PROC);
    compSymbolValue(cp, off)->cell.flags &= ~PROCF_USES_GLOBALS;
    cp->procSymbol = off;
    if (cp->program->defsFile && libIndexWriteLine(cp, name, keyword ? VT_KEYWORD : VT_PROC, nullptr, fileId, line))
        return TRANS_ERROR; // ends the statement only

    int32_t varargs = 0;
    int32_t args = procCountArgs(cp, p, &varargs, fileId, line);
    if (args < 0) {
        cp->fatal = COMP_FATAL_STOP;
        return TRANS_ERROR;
    }
    if (keyword && (args != 1 || varargs)) return abortWith(cp, ERR_USER_KEYWORD_MUST_HAVE, name, fileId, line);
    if ((args > 0 || varargs) && !procParseArgs(cp, &p, fileId, line)) {
        cp->fatal = COMP_FATAL_STOP;
        return TRANS_ERROR;
    }
    if (args == 0 && !varargs) {
        // `()` stands for an empty list.
        const char* q = skipSpaces(p);
        if (*q == '(') {
            q = skipSpaces(q + 1);
            if (*q == ')') p = q + 1;
        }
    }
    cp->procFlags = (uint32_t(args) << PROCF_ARGS_SHIFT) |
                    ((uint32_t(returns) & PROCF_COUNT_MASK) << PROCF_RETURNS_SHIFT) |
                    (varargs ? PROCF_DYNARGS : 0);
    if (returns > PROC_MAX_ARGS) return abortWith(cp, ERR_TYPE_MISMATCH, name, fileId, line);

    int32_t header[PROC_HEADER_WORDS] = {PROC_MAGIC, COMPILER_VERSION_MAJOR, COMPILER_VERSION_MINOR,
                                         COMPILER_VERSION_REVISION, 0, 0, 0, 0};
    for (int32_t w : header)
        if (codeEmitWord(cp, code, w)) return TRANS_ERROR;
    if (cp->linesOn && codeEmitFileMark(cp, fileId, line, code)) return TRANS_ERROR;

    if (ws->compilerTrace == COMPILER_TRACE_SYMBOL) procReportHead(cp, keyword, args, returns, fileId, line);
    p = skipSpaces(p);
    if (*p) return abortWith(cp, ERR_SYNTAX, p, fileId, line);
    *cursor = p;
    return TRANS_OK;
}

int32_t transEndp(CompileSession* cp, uint8_t** code, int32_t fileId, int32_t line) {
    Workspace* ws = cp->ws;
    if (!cp->inProc || !cp->procSave) return compFail(cp, ERR_ENDP_WITHOUT_PROC, nullptr, fileId, line);
    if (cp->localStar || ws->compilerTrace == COMPILER_TRACE_SYMBOL) procLocalsReport(cp);
    if (cp->errorCount != cp->procErrorStart || cp->procSymbol < 0) {
        procAbandon(cp, code);
        return TRANS_ERROR;
    }
    uint8_t* base = reinterpret_cast<uint8_t*>(cp->code);
    if (codeEmitWord(cp, code, OPC_PROCRET)) return -1;
    *code = codeAlign8(cp, *code);
    int32_t count = cp->localCount;
    int64_t descBytes = int64_t(count) * int64_t(sizeof(ProcParamDesc));
    uint8_t* room = codeBufReserve(cp, *code, descBytes + 8);
    if (!room) {
        *code = nullptr;
        return -1;
    }
    base = reinterpret_cast<uint8_t*>(cp->code);
    *code = room;
    int64_t descAt = int64_t(*code - base);
    for (int32_t i = 0; i < count; ++i) {
        const CompLocal& l = cp->locals[i];
        ProcParamDesc d{};
        std::memcpy(d.name, l.name, PROC_NAME_LEN);
        d.structIndex = l.structIndex;
        d.declaredType = l.type ? l.type : int32_t(VT_MAT);
        d.declared = l.pad;
        d.assignments = l.assignments;
        d.references = l.uses;
        std::memcpy(*code, &d, sizeof d);
        *code += sizeof d;
    }
    int32_t args = int32_t((cp->procFlags >> PROCF_ARGS_SHIFT) & PROCF_COUNT_MASK);
    ProcHeader* h = reinterpret_cast<ProcHeader*>(base);
    h->locals = count - args;
    h->descriptors = count;
    h->descriptorOffset = descAt;
    int64_t length = int64_t(*code - base);

    SymbolValue* v = compSymbolValue(cp, cp->procSymbol);
    // Refused while a run is inside the old definition or waits in it for a callee.
    if (int32_t e = codeInstallBody(ws, v, base, length, ERR_ILLEGAL_REDEFINITION_PROCEDURE)) {
        compFail(cp, e, e == ERR_NOMEM ? nullptr : cp->procName, fileId, line);
        procAbandon(cp, code);
        if (e != ERR_NOMEM) return TRANS_ERROR;
        cp->fatal = COMP_FATAL_MEMORY;
        return -1;
    }
    v->cell.flags = (v->cell.flags & ~(VF_TYPE_MASK | PROCF_VALUE_BITS)) | uint32_t(v->kind) |
                    (cp->procFlags & PROCF_VALUE_BITS);

    // Labels used but never defined in the body, then open blocks.
    int32_t bodyLabels = cp->labelCount;
    for (int32_t i = 0; i < bodyLabels && i < COMP_LABEL_MAX; ++i)
        if (cp->labels[i].pos == CODE_POS_NONE) compFail(cp, ERR_LABEL_UNDEFINED, cp->labels[i].name, fileId, line);
    auto* s = static_cast<ProcSave*>(cp->procSave);
    if (cp->blockDepth != s->blockDepth) {
        blockMismatchReport(cp, BLOCK_END_OF_PROC, 1, fileId, line, nullptr);
        ++cp->errorCount;
    }
    restoreOuter(cp, code);
    clearProcState(cp);
    return TRANS_OK;
}

void procAbandon(CompileSession* cp, uint8_t** code) {
    restoreOuter(cp, code);
    clearProcState(cp);
}

int32_t transFnStatement(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line) {
    if (cp->roCompile) return 0;
    int32_t r = transFnDefinition(cp, cursor, cp->inProc, fileId, line);
    return r < 0 ? -1 : r;
}
