// The library statement and its listing. Not the index reader or the active list's rules
// (libindex.cpp).
#include "compiler/librarystmt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/paths.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/libindex.h"
#include "compiler/preproc.h"
#include "compiler/transscan.h"
#include "core/messages.h"
#include "state/workspace.h"

namespace {

// The folders of the search list and the active libraries, through the program output.
void listing(Workspace* ws, LibraryIndex* li) {
    if (li->count == 0) {
        // Filled first as the statement would from no names, silently.
        const char* none = "";
        libActivate(ws, nullptr, &none, 0, nullptr, 0, 0);
    }
    char* search = libSearchList(ws);
    std::string out;
    int32_t n = 0;
    std::string dir;
    for (const char* p = search ? search : ""; p;) {
        p = pathListEntry(p, dir);
        if (dir.empty()) continue;
        if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        out += (n++ == 0 ? "Library path: " : std::string(LIB_LABEL_WIDTH, ' ')) + dir + "\n";
    }
    free(search);
    out += "\n";
    for (int32_t i = 0; i < li->count; ++i)
        out += (i == 0 ? "Libraries:    " : std::string(LIB_LABEL_WIDTH, ' ')) + li->paths[i] + "\n";
    out += "\n";
    writeOutputText(out.c_str());
}

} // namespace

int32_t transLibrary(void* ph, CompileSession* cp, Workspace* ws, const char** cursor, uint8_t** code,
                     int32_t statementFlag, int32_t fileId, int32_t line) {
    if (cp && cp->roCompile) {
        compFail(cp, ERR_LIBRARY_STATEMENT_ILLEGAL_READONLY, nullptr, fileId, line);
        cp->fatal = COMP_FATAL_STOP;
        return -1;
    }
    LibraryIndex* li = libIndexOf(ws);
    if (!li) {
        if (cp) {
            compFail(cp, ERR_NOMEM, nullptr, fileId, line);
            cp->fatal = COMP_FATAL_MEMORY;
        }
        return -1;
    }
    const char* p = skipSpaces(*cursor);
    if (!*p || *p == ';') {
        *cursor = p;
        listing(ws, li);
        return 0;
    }
    char* inits = nullptr;
    bool runInits = statementFlag && cp && code && !cp->ifSkipping;
    int32_t r = libActivate(ws, cp, &p, statementFlag, runInits ? &inits : nullptr, fileId, line);
    *cursor = p;
    if (r == 30) {
        free(inits);
        return -1;
    }
    if (r == 0 && statementFlag && cp) usedFilesRead(cp);
    int32_t result = r;
    // Each initialisation file is compiled in place, at the library statement.
    for (char* s = inits; s && *s && result <= 0;) {
        char* nl = strchr(s, '\n');
        if (nl) *nl = 0;
        int32_t cur = 0;
        int32_t ir = compIncludeFile(ph, cp, fileId, s, &cur, STMT_MAX_INCLUDE, code);
        if (ir > 0) result = ir;
        s = nl ? nl + 1 : s + strlen(s);
    }
    free(inits);
    return result;
}

int32_t wsAddLibrary(Workspace* ws, CompileSession* cp, const char** cursor, int32_t fileId, int32_t line) {
    (void)cp;
    return AddLibToList(ws, cursor, fileId, line);
}
