// The local statement: a comma-separated list of names, each with an optional `:` type, or `*`.
// Not the procedure header's arguments (procdef.cpp).
#include "compiler/localstmt.h"

#include <cstring>
#include <strings.h>

#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/procdef.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "base/errortable.h"
#include "core/symbols.h"
#include "state/workspace.h"

namespace {

// The type word after `:`; 0 when it is none of the known words.
int32_t readType(CompileSession* cp, const char** cursor, int32_t* structIndex, int32_t fileId, int32_t line) {
    // Works on a copy of the cursor, which moves only when a type was recognised. The caller
    // reports each 0 as a syntax error at the type word.
    const char* p = skipSpaces(*cursor);
    char word[COMP_NAME_LEN + 1];
    if (!transReadIdentifier(cp, &p, word, COMP_NAME_LEN, fileId, line)) return 0;
    int32_t type = 0;
    // The words are matched without regard to case. STRING gives the string array type here, not
    // VT_STRING.
    if (strcasecmp(word, "PROC") == 0) type = VT_PROC;
    else if (strcasecmp(word, "FN") == 0) type = VT_FUN;
    else if (strcasecmp(word, "KEYWORD") == 0) type = VT_KEYWORD;
    else if (strcasecmp(word, "STRING") == 0) type = VT_STRARRAY;
    else if (strcasecmp(word, "MATRIX") == 0) type = VT_MAT;
    else if (strcasecmp(word, "STRUCT") == 0) {
        // STRUCT needs a second word, the name of a structure definition that already exists; an
        // unknown one makes the whole type fail.
        p = skipSpaces(p);
        char sname[COMP_NAME_LEN + 1];
        if (!transReadIdentifier(cp, &p, sname, COMP_NAME_LEN, fileId, line)) return 0;
        *structIndex = procStructDefIndex(cp, sname);
        if (*structIndex < 0) return 0;
        type = VT_OSTRUCT;
    }
    if (type) *cursor = p;
    return type;
}

} // namespace

int32_t compLocalStatement(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    if (*p == '*') {
        cp->localStar = 1;
        *cursor = p + 1;
        return 1;
    }
    // An explicit list switches `local *` off again, so the last local statement decides.
    cp->localStar = 0;
    // Tracing is off while the names are looked up. Errors therefore leave the loop with break
    // rather than return, so that the old value is restored below.
    int32_t savedTrace = cp->symbolTraceOff;
    cp->symbolTraceOff = 1;
    int32_t result = 1;
    for (;;) {
        p = skipSpaces(p);
        char name[COMP_NAME_LEN + 1];
        const char* at = p;
        if (!transIsIdentStart(*p) || !transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) {
            result = compFail(cp, ERR_SYNTAX, at, fileId, line);
            break;
        }
        // A name without a `:` type is a matrix.
        int32_t type = VT_MAT, sidx = 0;
        p = skipSpaces(p);
        if (*p == ':') {
            const char* t = p + 1;
            type = readType(cp, &t, &sidx, fileId, line);
            if (!type) {
                result = compFail(cp, ERR_SYNTAX, skipSpaces(p + 1), fileId, line);
                break;
            }
            p = skipSpaces(t);
        }
        // The count before the lookup tells a new local from an old one: with 3 locals, a new name
        // gets number 4, while a result of 2 was there before.
        int32_t before = cp->localCount;
        int32_t oldType = 0;
        // Looks without creating first; only a name that is not found is added by the second call.
        int32_t n = compLocalLookup(cp, name, LOCAL_NO_COUNT, &oldType, nullptr, fileId, line);
        if (n < 0) n = compLocalLookup(cp, name, LOCAL_CREATE, nullptr, nullptr, fileId, line);
        if (n < 0) {
            result = 0;
            break;
        }
        // Lookup results count from 1, the table from 0.
        CompLocal& l = cp->locals[n - 1];
        bool existed = n <= before;
        // A stored type of 0 counts as a matrix, so repeating an untyped local as a matrix also
        // draws the warning. A repeat with another type gives none and simply replaces the type
        // below.
        int32_t effective = l.type ? l.type : int32_t(VT_MAT);
        if (existed && effective == type) {
            // A warning that does not use up one of the compile's messages.
            compReportError(cp->ws->sourceFiles, cp->ws->errorFile, ERR_WARN_DUPLICATE_DEFINITION_LOCAL, name, fileId, line,
                            cp->srcFileName, cp->srcLine, nullptr, cp->fileMode, 2);
        }
        l.type = type;
        l.structIndex = sidx;
        l.pad = type == VT_OSTRUCT ? 1 : 0;
        if (!*p) break;
        if (*p != ',') {
            result = compFail(cp, ERR_SYNTAX, p, fileId, line);
            break;
        }
        // After a comma the loop demands another name, so a list that ends in a comma is a syntax
        // error. Names handled before an error stay declared.
        ++p;
    }
    cp->symbolTraceOff = savedTrace;
    *cursor = p;
    return result;
}
