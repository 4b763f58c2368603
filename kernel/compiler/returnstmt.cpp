// `return` and `retp` with their expression lists, and a keyword call's string argument.
// Not the keyword call's dispatch (stmttrans.cpp).
#include "compiler/returnstmt.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/blocks.h"
#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "core/constparse.h"
#include "compiler/exprtrans.h"
#include "compiler/filenamearg.h"
#include "compiler/stmttrans.h"
#include "compiler/transscan.h"
#include "base/errortable.h"
#include "core/opcodes.h"

int32_t transReturn(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                    int32_t line) {
    if (opcode == OPC_PROCRET && !cp->inProc) return compFail(cp, ERR_RETP_OUTSIDE_PROCEDURE, nullptr, fileId, line);
    // A task that returned would go on with the caller's code beside the caller.
    if (const CompThreadBody body = blockThreadBody(cp); opcode == OPC_PROCRET && body.number) {
        const std::string what = std::string(": RETP leaves ") + body.name + " block";
        return compFailUnquoted(cp, ERR_THREADING_ERROR, what.c_str(), fileId, line);
    }
    const char* p = skipSpaces(*cursor);
    if (*p == '(') {
        cp->assignState = 2;
        int32_t r = exprTranslate(cp, &p, code, EXPR_ARGUMENTS, cp->inProc, fileId, line);
        *cursor = p;
        if (r != 1) return r;
        p = skipSpaces(p);
        if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    } else if (*p) {
        return compFail(cp, ERR_SYNTAX, p, fileId, line);
    }
    *cursor = p;
    return codeEmitWord(cp, code, opcode) ? TRANS_STOP : TRANS_OK;
}

int32_t transKeywordArgument(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId,
                             int32_t line) {
    const char* p = *cursor;
    if (*p == '^') {
        ++p;
        int32_t ok = transSaveLoadSymbol(cp, &p, code, cp->inProc, fileId, line);
        *cursor = p;
        return ok ? TRANS_OK : TRANS_ERROR;
    }
    size_t cap = strlen(p) + 1;
    char* text = static_cast<char*>(malloc(cap));
    if (!text) {
        cp->fatal = COMP_FATAL_MEMORY;
        return TRANS_STOP;
    }
    size_t n = 0;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') {
            if (*p == '\\') text[n++] = char(readEscapeChar(&p));
            else text[n++] = *p++;
        }
        if (*p != '"') {
            free(text);
            return compFail(cp, ERR_STRING_NOT_CLOSED, *cursor, fileId, line);
        }
        ++p;
    } else {
        for (; *p; ++p) {
            if (*p == '\r') continue;
            text[n++] = *p == '\n' ? ' ' : *p;
        }
    }
    int32_t bad = codeEmitString(cp, code, text, int64_t(n));
    free(text);
    *cursor = p;
    return bad ? TRANS_STOP : TRANS_OK;
}
