// The autoloader's queue of names and files still to compile.
// Not the choice of the next file, the marking passes or the final report.
#include "compiler/undeftab.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/sourcefiles.h"
#include "state/workspace.h"

namespace {

void append(CompileSession* cp, const char* entry) {
    size_t len = cp->undeftab ? strlen(cp->undeftab) : 0;
    size_t need = strlen(entry);
    if (!cp->undeftab || int64_t(len + need) + 4 > cp->undeftabCapacity) {
        int64_t cap = int64_t(len + need) + UNDEFTAB_GROW;
        void* grown = realloc(cp->undeftab, size_t(cap));
        if (!grown) {
            cp->fatal = COMP_FATAL_STOP;
            char msg[64];
            snprintf(msg, sizeof msg, "Realloc (%d) failed on cpd->undeftab.\n", int32_t(cap));
            writeOutputText(msg);
            return; // the entry is dropped
        }
        cp->undeftab = static_cast<char*>(grown);
        if (len == 0) cp->undeftab[0] = 0;
        cp->undeftabCapacity = int32_t(cap);
    }
    std::memcpy(cp->undeftab + len, entry, need + 1);
}

} // namespace

void undefAddUnresolved(CompileSession* cp, const char* name, int32_t fileId, int32_t line) {
    char file[COMP_PATH_LEN] = "";
    if (fileId > 0 && cp->ws) srcFileNameById(cp->ws->sourceFiles, fileId, file, sizeof file);
    char entry[COMP_PATH_LEN + 64];
    snprintf(entry, sizeof entry, "%.32s|%s(%d)?", name, file, line);
    append(cp, entry);
}

void undefAddLibrary(CompileSession* cp, const char* name, const char* libfile, int32_t fileId, int32_t line) {
    char file[COMP_PATH_LEN] = "";
    if (fileId > 0 && cp->ws) srcFileNameById(cp->ws->sourceFiles, fileId, file, sizeof file);
    std::string entry = "#" + std::string(libfile) + "|" + std::string(name, strnlen(name, COMP_NAME_LEN)) + "|" +
                        file + "(" + std::to_string(line) + ")?";
    append(cp, entry.c_str());
}

void undefAddMissing(CompileSession* cp, const char* name, const char* origin) {
    std::string entry = "*" + std::string(name, strnlen(name, COMP_NAME_LEN)) + "|" + origin + "?";
    append(cp, entry.c_str());
}

void undefAddAt(CompileSession* cp, const char* file) {
    std::string entry = "@" + std::string(file) + "?";
    append(cp, entry.c_str());
}
