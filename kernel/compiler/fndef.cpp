// The fn statement: header, arguments, the body translated into a scratch buffer, and the block
// stored in the function's symbol. Not the call of a function at run time.
#include "compiler/fndef.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/exprtrans.h"
#include "compiler/libindex.h"
#include "compiler/nametables.h"
#include "compiler/symdeclare.h"
#include "compiler/transemit.h"
#include "compiler/transscan.h"
#include "state/callframe.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "state/workspace.h"

namespace {

// Compiles one fn statement into a block of its own: header, body code, a return word and a
// descriptor for each argument. The symbol is found or created first and gets its kind before the
// body is translated. enterScratch then points the session's code buffer at a temporary one, and a
// temporary local table and flags follow, so the ordinary expression translator can write the body
// apart from the outer code. Once the block is installed, leaveScratch puts the session back, so
// nothing between the two calls may return early.
constexpr int32_t FN_HEADER_BYTES = 32;
constexpr uint32_t FN_KEPT_FLAGS = 0x80u | 0xe0000000u; // bit 7 and bits 29-31 survive a redefinition
// Bytes that must still be free once the body is translated, so that the closing OPC_FRET word
// fits.
constexpr int32_t FN_TAIL_ROOM = 16;

// The compiler's buffers and procedure state while the body is translated into the scratch buffer.
struct Saved {
    // Filled by position in enterScratch: a field added or moved here must be added or moved in
    // that initialiser too.
    uint32_t* code;
    int64_t size;
    uint8_t* limit;
    CompLocal* locals;
    int32_t localCount, localCapacity, localStar, inProc;
    uint32_t procFlags;
    int32_t labelCount, jumpCount, blockDepth, blockFloor;
    int64_t lastLineMark, currentBlock;
};

// Hands scratch over to the session; from here on leaveScratch frees it. The state is saved before
// the first assignment, because the fields overwritten here have no other copy.
void enterScratch(CompileSession* cp, Saved& s, uint8_t* scratch) {
    s = Saved{cp->code, cp->codeSize, cp->codeLimit, cp->locals, cp->localCount, cp->localCapacity,
              cp->localStar, cp->inProc, cp->procFlags, cp->labelCount, cp->jumpCount, cp->blockDepth,
              cp->blockFloor, cp->lastLineMark, cp->currentBlock};
    cp->code = reinterpret_cast<uint32_t*>(scratch);
    cp->codeSize = FN_SCRATCH_BYTES;
    cp->codeLimit = scratch + FN_SCRATCH_BYTES - CODE_BUF_SLACK;
    // Labels, jumps and blocks of the outer code stay out of reach of a buffer move.
    cp->labelCount = 0;
    cp->jumpCount = 0;
    // blockDepth keeps its value; raising the floor to it puts the open outer blocks below the
    // part the body works in.
    cp->blockFloor = cp->blockDepth;
    cp->lastLineMark = 0;
    cp->currentBlock = 0;
}

// Frees the buffer the session holds, then overwrites the pointer. The local table is overwritten
// too but not freed, so the caller must release the temporary one first.
void leaveScratch(CompileSession* cp, const Saved& s) {
    free(cp->code);
    cp->code = s.code;
    cp->codeSize = s.size;
    cp->codeLimit = s.limit;
    cp->locals = s.locals;
    cp->localCount = s.localCount;
    cp->localCapacity = s.localCapacity;
    cp->localStar = s.localStar;
    cp->inProc = s.inProc;
    cp->procFlags = s.procFlags;
    cp->labelCount = s.labelCount;
    cp->jumpCount = s.jumpCount;
    cp->blockDepth = s.blockDepth;
    cp->blockFloor = s.blockFloor;
    cp->lastLineMark = s.lastLineMark;
    cp->currentBlock = s.currentBlock;
}

// Reads the optional count in front of the name, bare or in parentheses: `2 = f(x) = ...` and `(2)
// = f(x) = ...` both give 2. Without a digit the count is 1 and only leading spaces are passed,
// since the scan runs on q.
int32_t readReturns(CompileSession* cp, const char** cursor, int32_t* returns, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    *returns = 1;
    const char* q = p;
    if (*q == '(') q = skipSpaces(q + 1);
    if (*q >= '0' && *q <= '9') {
        int64_t n = 0;
        while (*q >= '0' && *q <= '9') {
            // The remainder taken at each digit keeps n below 1024, so a long number cannot
            // overflow: 1025 goes 1, 10, 102, then 1025 % 1024 = 1.
            n = (n * 10 + (*q - '0')) % 1024; // the field has 10 bits
            ++q;
        }
        *returns = int32_t(n);
        q = skipSpaces(q);
        if (*q == ')') q = skipSpaces(q + 1);
        if (*q != '=') return compFail(cp, ERR_SYNTAX, q, fileId, line);
        p = skipSpaces(q + 1);
    }
    *cursor = p;
    return 1;
}

} // namespace

// Only counts: p is a copy, and transFnDefinition walks the list again to read the names into an
// array sized by this result. No parenthesis means 0. Blanks, commas and `&` all separate here, so
// `(&a, b)` and `(a b)` both count 2.
int32_t fnCountArguments(CompileSession* cp, const char* p, int32_t fileId, int32_t line) {
    p = skipSpaces(p);
    if (*p != '(') return 0;
    ++p;
    int32_t n = 0;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',' || *p == '&') ++p;
        if (*p == ')') return n;
        if (!*p) {
            compFail(cp, ERR_SYNTAX, p, fileId, line);
            return -1;
        }
        if (!transIsIdentStart(*p)) {
            compFail(cp, ERR_SYNTAX, p, fileId, line);
            return -1;
        }
        while (transIsIdentChar(*p)) ++p;
        // 1023 names pass and the next one is refused. The count is later shifted into the flag
        // word without a mask, so this test is what bounds it.
        if (++n > FN_MAX_ARGS) {
            compFail(cp, ERR_TYPE_MISMATCH, nullptr, fileId, line);
            return -1;
        }
    }
}

// Until enterScratch, each error path frees what has been allocated so far; after it, errors go
// into result and run on to the shared clean-up at the end.
int32_t transFnDefinition(CompileSession* cp, const char** cursor, int32_t inProc, int32_t fileId, int32_t line) {
    Workspace* ws = cp->ws;
    uint8_t* scratch = static_cast<uint8_t*>(calloc(1, size_t(FN_SCRATCH_BYTES)));
    if (!scratch) return compFail(cp, ERR_NOMEM, nullptr, fileId, line);
    const char* p = *cursor;
    int32_t returns = 1;
    if (!readReturns(cp, &p, &returns, fileId, line)) {
        free(scratch);
        return 0;
    }
    char name[COMP_NAME_LEN + 1];
    const char* at = p;
    if (!transIsIdentStart(*p) || !transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) {
        free(scratch);
        return compFail(cp, ERR_SYNTAX, at, fileId, line);
    }
    if (builtinLookup(name) >= 0 || stmtKeywordLookup(name) >= 0) {
        free(scratch);
        return compFail(cp, ERR_ILLEGAL_USE_RESERVED_WORD, name, fileId, line);
    }
    // The quiet lookup tells a new name from a known one: a created symbol is cleared, while a
    // known one must already be a procedure or function.
    int64_t off = compSymbolDeclare(cp, name, SYM_FIND_QUIET, 0, nullptr, 0, 0, fileId, line);
    if (off < 0) {
        off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, 0, fileId, line);
        if (off < 0) {
            free(scratch);
            return cp->fatal ? -1 : compFail(cp, ERR_REDEFINITION, name, fileId, line);
        }
        *compSymbolValue(cp, off) = SymbolValue{};
    } else {
        SymbolValue* v = compSymbolValue(cp, off);
        if (v->kind != VT_PROC && v->kind != VT_FUN) {
            free(scratch);
            return compFail(cp, ERR_ILLEGAL_REDEFINITION_FUNCTION, name, fileId, line);
        }
        // A symbol without data has no earlier body, so it gives no warning. The old kind is read
        // here, before compSymbolSetKind overwrites it.
        if (ws->declareWarn && v->cell.data) {
            char msg[64];
            snprintf(msg, sizeof msg, "Warning : Redefinition of %s", v->kind == VT_PROC ? "PROC to FN" : "FN to FN");
            char file[COMP_PATH_LEN];
            compSourceName(cp, fileId, file, sizeof file);
            reportMessageToFile(ws->errorFile, msg, nullptr, file, line, ERR_KIND_INFO, 0);
        }
        v->cell.flags &= ~PROCF_USES_GLOBALS;
    }
    compSymbolSetKind(cp, off, VT_FUN);
    if (cp->program->defsFile && libIndexWriteLine(cp, name, VT_FUN, nullptr, fileId, line)) {
        free(scratch);
        return 0;
    }

    int32_t args = fnCountArguments(cp, p, fileId, line);
    if (args < 0) {
        free(scratch);
        return 0;
    }
    // Arguments first, then (inside a procedure) the procedure's locals, which the body reads as
    // FARG operands.
    int32_t outer = inProc ? cp->localCount : 0;
    // The extra entry keeps the request above zero when there are no arguments and no outer
    // locals.
    CompLocal* list = static_cast<CompLocal*>(calloc(size_t(args + outer + 1), sizeof(CompLocal)));
    if (!list) {
        free(scratch);
        return compFail(cp, ERR_NOMEM, nullptr, fileId, line);
    }
    p = skipSpaces(p);
    if (*p == '(') {
        ++p;
        for (int32_t i = 0; i < args; ++i) {
            while (*p == ' ' || *p == '\t' || *p == '&') ++p;
            if (!transReadIdentifier(cp, &p, list[i].name, COMP_NAME_LEN, fileId, line)) {
                free(list);
                free(scratch);
                return compFail(cp, ERR_SYNTAX, p, fileId, line);
            }
            list[i].type = VT_MAT;
            p = skipSpaces(p);
            if (*p == ',') ++p;
        }
        p = skipSpaces(p);
        if (*p != ')') {
            free(list);
            free(scratch);
            return compFail(cp, ERR_SYNTAX, p, fileId, line);
        }
        p = skipSpaces(p + 1);
    }
    if (*p != '=') {
        free(list);
        free(scratch);
        return compFail(cp, ERR_SYNTAX, p, fileId, line);
    }
    ++p;
    // With 2 arguments and 3 outer locals, the first outer local lands at index 2. The entries are
    // copies, so the procedure's own counters stay as they are while the body is translated.
    for (int32_t i = 0; i < outer; ++i) {
        list[args + i] = cp->locals[i];
        list[args + i].uses = 0;
        list[args + i].assignments = 0;
    }

    Saved saved;
    enterScratch(cp, saved, scratch);
    cp->locals = list;
    cp->localCount = args + outer;
    cp->localCapacity = args + outer + 1;
    cp->localStar = 0;
    cp->inProc = 1;
    cp->procFlags = 0;
    cp->fnBody = 1;
    cp->fnArgs = args;
    uint8_t* pos = scratch;
    int32_t result = 1;
    // The place of the descriptors depends on the length of the body, so the header gets it after
    // the translation.
    for (int32_t w : {PROC_MAGIC, COMPILER_VERSION_MAJOR, COMPILER_VERSION_MINOR, COMPILER_VERSION_REVISION, 0,
                      args, 0, 0})
        if (codeEmitWord(cp, &pos, w)) result = -1;
    if (result == 1 && cp->linesOn && codeEmitFileMark(cp, fileId, line, &pos)) result = -1;
    if (result == 1) {
        const char* body = skipSpaces(p);
        // A negative result stops the compile and 0 is a failed expression. Text left behind the
        // expression is an error as well, because the body is a single expression.
        int32_t r = exprTranslate(cp, &body, &pos, EXPR_PLAIN, 1, fileId, line);
        if (r < 0) result = -1;
        else if (r == 0) result = 0;
        else if (*skipSpaces(body)) result = compFail(cp, ERR_SYNTAX, skipSpaces(body), fileId, line);
        else if (pos + FN_TAIL_ROOM >= cp->codeLimit) result = compFail(cp, ERR_FUNCTION_TOO_LONG, nullptr, fileId, line);
        p = body;
    }
    cp->fnBody = 0;
    cp->fnArgs = 0;
    // Read now, because leaveScratch brings back the flags of the outer procedure.
    bool usesGlobals = (cp->procFlags & PROCF_USES_GLOBALS) != 0;
    if (result == 1 && codeEmitWord(cp, &pos, OPC_FRET)) result = -1;
    int64_t length = 0;
    if (result == 1) {
        int64_t descAt = int64_t(pos - scratch);
        int64_t total = descAt + int64_t(args) * int64_t(sizeof(ProcParamDesc));
        // A block of exactly FN_BLOCK_MAX bytes is refused. Passing the test also means that the
        // descriptors fit into the scratch buffer, which is 16 times as large.
        if (total >= FN_BLOCK_MAX) {
            result = compFail(cp, ERR_FN_FUNCTION_TOO_LARGE, nullptr, fileId, line);
        } else {
            ProcHeader* h = reinterpret_cast<ProcHeader*>(scratch);
            h->descriptors = args;
            h->descriptorOffset = descAt;
            for (int32_t i = 0; i < args; ++i) {
                ProcParamDesc d{};
                std::memcpy(d.name, list[i].name, PROC_NAME_LEN);
                d.declaredType = VT_MAT;
                // memcpy asks for no alignment of pos, which stands wherever the code ended.
                std::memcpy(pos, &d, sizeof d);
                pos += sizeof d;
            }
            length = total;
        }
    }
    if (result == 1) {
        SymbolValue* v = compSymbolValue(cp, off);
        if (int32_t e = codeInstallBody(cp->ws, v, scratch, length, ERR_ILLEGAL_REDEFINITION_FUNCTION))
            result = compFail(cp, e, e == ERR_NOMEM ? nullptr : name, fileId, line);
        if (result == 1) {
            // Set after the install, so a refused block does not change the flags here. `fn 2 =
            // f(a, b, c) = ...` stores a return count of 2 and an argument count of 3.
            v->cell.flags = (v->cell.flags & FN_KEPT_FLAGS) | uint32_t(VT_FUN) |
                            ((uint32_t(returns) & PROCF_COUNT_MASK) << PROCF_RETURNS_SHIFT) |
                            (uint32_t(args) << PROCF_ARGS_SHIFT) | (usesGlobals ? PROCF_USES_GLOBALS : 0);
        }
    }
    // Must come before leaveScratch, which replaces this pointer with the outer table.
    free(cp->locals);
    leaveScratch(cp, saved);
    *cursor = p;
    return result;
}
