// Scanning helpers shared by the statement translators.
// Not the translators, and nothing here writes code words.
#include "compiler/transscan.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "base/errortable.h"
#include "state/workspace.h"

int32_t transReadIdentifier(CompileSession* cp, const char** cursor, char* dest, int32_t n,
                            int32_t fileId, int32_t line) {
    if (n > TRANS_IDENT_MAX) {
        compInternalError(cp->ws ? cp->ws->errorFile : "", 156);
        ++cp->errorCount;
        return 0;
    }
    std::memset(dest, 0, size_t(n));
    const char* p = *cursor;
    if (!transIsIdentStart(*p)) return 0;
    const char* s = p;
    while (transIsIdentChar(*p)) ++p;
    if (p - s > n) {
        compFail(cp, ERR_SYMBOL_TOO_LONG, s, fileId, line);
        *cursor = s + n;
        return 0;
    }
    std::memcpy(dest, s, size_t(p - s));
    dest[p - s] = 0;
    *cursor = p;
    return 1;
}

int32_t readIdentifierCounted(SourceFileTable* files, const char* errorFile, const char** cursor,
                              char* dest, int32_t n, int32_t fileId, int32_t line, const char* procName,
                              int32_t procLine, int32_t* counter, int32_t inProc, int32_t* errors,
                              int32_t report) {
    if (n > TRANS_IDENT_MAX) {
        compInternalError(errorFile, 156);
        if (errors) ++*errors;
        return 0;
    }
    std::memset(dest, 0, size_t(n));
    const char* p = *cursor;
    if (!transIsIdentStart(*p)) return 0;
    const char* s = p;
    while (transIsIdentChar(*p)) ++p;
    if (p - s > n) {
        if (report)
            compReportError(files, errorFile, ERR_SYMBOL_TOO_LONG, s, fileId, line, inProc ? procName : nullptr,
                            inProc ? procLine : 0, counter, 0, 0);
        if (errors) ++*errors;
        *cursor = s + n;
        return 0;
    }
    std::memcpy(dest, s, size_t(p - s));
    dest[p - s] = 0;
    *cursor = p;
    return 1;
}

int32_t procLocalFindCounted(CompileSession* cp, const char* name) {
    constexpr int32_t maxCount = 3;
    for (int32_t i = 0; i < cp->localCount; ++i) {
        if (strncasecmp(cp->locals[i].name, name, COMP_NAME_LEN) != 0) continue;
        if (cp->locals[i].uses < maxCount) ++cp->locals[i].uses;
        return i;
    }
    return -1;
}

const char* transFindAssignment(const char* text) {
    bool inString = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '"') {
            if (!inString) inString = true;
            else if (p == text || p[-1] != '\\') inString = false;
            continue;
        }
        if (inString || *p != '=') continue;
        char before = p > text ? p[-1] : 0;
        if (before == '!' || before == '/' || before == '<' || before == '=' || before == '>') continue;
        if (p[1] == '=') {
            ++p; // `==`
            continue;
        }
        return p;
    }
    return nullptr;
}

char* transUpperOutsideQuotes(char* text) {
    bool inString = false;
    for (char* p = text; *p; ++p) {
        if (*p == '"') {
            inString = !inString;
            continue;
        }
        if (inString) {
            if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
            continue;
        }
        *p = char(std::toupper((unsigned char)*p));
    }
    return text;
}

const char* skipSpaces(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

const char* skipBlanksCommas(const char* text) {
    while (*text == ' ' || *text == ',') ++text;
    return text;
}

int32_t skipExpect(const char** cursor, char c) {
    const char* p = skipSpaces(*cursor);
    if (*p == c) {
        *cursor = p + 1;
        return 1;
    }
    *cursor = p;
    return 0;
}

const char* exprBackOverBlanks(const CompileSession* cp, const char* pos) {
    const char* start = cp->stmtStart;
    if (!start || pos <= start) return start ? start : pos;
    while (pos > start && *pos == ' ') --pos;
    return pos;
}

namespace {

bool inSet(char c, const char* set) { return c && std::strchr(set, c) != nullptr; }

int32_t noToken(CompileSession* cp, const char* at, int32_t report, int32_t fileId, int32_t line) {
    if (report) compFail(cp, ERR_SYNTAX, at, fileId, line);
    return 1;
}

} // namespace

int32_t exprReadOperatorToken(CompileSession* cp, const char** cursor, char* dest,
                              int32_t* wordFlag, int32_t report, int32_t fileId, int32_t line) {
    const char* p = *cursor;
    int32_t n = 0;
    *wordFlag = 0;
    auto take = [&](int32_t count) {
        std::memcpy(dest, p, size_t(count));
        dest[count] = 0;
        *cursor = p + count;
        return 0;
    };
    char c = *p;
    if (c == '$') {
        n = 1;
        while (n < 5 && inSet(p[n], "!+/<=>~|")) ++n;
        return take(n);
    }
    if ((c == '-' && p[1] == '>') || (c == '*' && p[1] == '~')) return take(2);
    if (c == '!') {
        if (p[1] == '=' && p[2] != '=') return take(2);
        return take(1);
    }
    if (c >= ' ' && c <= '-') return take(1);
    if (c == '.') {
        if (p[1] == '.' && p[2] == '.') {
            *wordFlag = 1;
            return take(3);
        }
        // A lone `.` after `,` or `[`: all rows or columns.
        const char* b = p;
        if (cp->stmtStart && b > cp->stmtStart) {
            const char* q = b - 1;
            if (*q == ' ' && q > cp->stmtStart) --q;
            if (*q == ',' || *q == '[') {
                const char* r = skipSpaces(p + 1);
                if ((*q == ',' && (*r == ']' || *r == ',')) || (*q == '[' && *r == ',')) {
                    *wordFlag = 1;
                    return take(1);
                }
            }
        }
        if (std::isalpha((unsigned char)p[1])) {
            n = 1;
            while (n < 32 && std::isalpha((unsigned char)p[n])) ++n;
            return take(n);
        }
        if (inSet(p[1], "!$'*./^<=>")) {
            n = 1;
            while (n < 5 && inSet(p[n], "!$'*./^<=>")) {
                char t = p[n++];
                if (t == '\'' || t == '.') break;
            }
            return take(n);
        }
        return noToken(cp, p, report, fileId, line);
    }
    if (c == '/' || c == '<' || c == '=' || c == '>') return take(p[1] == '=' ? 2 : 1);
    if (inSet(c, ":[\\]^{}~")) return take(1);
    if (c == '|') return take(p[1] == '|' ? 2 : 1);
    if (std::isalpha((unsigned char)c)) {
        while (std::isalpha((unsigned char)p[n])) ++n;
        if (n > TRANS_WORD_TOKEN_MAX) return noToken(cp, p, report, fileId, line);
        *wordFlag = 1;
        return take(n);
    }
    return noToken(cp, p, report, fileId, line);
}

char* errorTextCopy(int32_t err, char* dest, int32_t size) {
    std::strncpy(dest, errText(err), size_t(size - 1));
    dest[size - 1] = 0;
    return dest;
}

int32_t pathHasExtension(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    const char* fslash = std::strrchr(path, '/');
    if (fslash && (!slash || fslash > slash)) slash = fslash;
    const char* dot = std::strrchr(path, '.');
    return dot && (!slash || dot > slash) ? 1 : 0;
}
