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

// Each separator maps to exactly one control byte and back, so encoding keeps a path's length and
// undefDecodePath can work in place.
constexpr char HELD_QUERY = '\x1c'; // a '?' of a file name
constexpr char HELD_BAR = '\x1d';   // a '|' of a file name

// Adds one finished entry to the end of the table, finding that end with strlen on each call. If
// the table can't grow, the old block and its capacity stay valid and the compile is marked to
// stop.
void append(CompileSession* cp, const char* entry) {
    size_t len = cp->undeftab ? strlen(cp->undeftab) : 0;
    size_t need = strlen(entry);
    // Growth leaves UNDEFTAB_GROW spare bytes: a first entry of 30 characters allocates 1054, and
    // a second needs only 60 + 4, so it fits without another realloc.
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
    // The extra byte is the terminator, which the next call's strlen depends on.
    std::memcpy(cp->undeftab + len, entry, need + 1);
}

} // namespace

std::string undefEncodePath(const char* path) {
    std::string out = path;
    for (char& c : out)
        c = c == '?' ? HELD_QUERY : c == '|' ? HELD_BAR : c;
    return out;
}

void undefDecodePath(char* path) {
    for (char* p = path; *p; ++p)
        *p = *p == HELD_QUERY ? '?' : *p == HELD_BAR ? '|' : *p;
}

// The name is cut to 32 characters. Without a positive fileId or a workspace the file part stays
// empty, as in "foo|(12)?".
void undefAddUnresolved(CompileSession* cp, const char* name, int32_t fileId, int32_t line) {
    char file[COMP_PATH_LEN] = "";
    if (fileId > 0 && cp->ws) srcFileNameById(cp->ws->sourceFiles, fileId, file, sizeof file);
    // The 64 extra bytes cover the name, the separators and the widest line number, so the closing
    // '?' is not cut off.
    char entry[COMP_PATH_LEN + 64];
    snprintf(entry, sizeof entry, "%.32s|%s(%d)?", name, undefEncodePath(file).c_str(), line);
    append(cp, entry);
}

void undefAddLibrary(CompileSession* cp, const char* name, const char* libfile, int32_t fileId, int32_t line) {
    char file[COMP_PATH_LEN] = "";
    if (fileId > 0 && cp->ws) srcFileNameById(cp->ws->sourceFiles, fileId, file, sizeof file);
    // Built as a string because libfile has no length limit here; strnlen stops the name at
    // COMP_NAME_LEN even when no terminator comes before it.
    std::string entry = "#" + undefEncodePath(libfile) + "|" + std::string(name, strnlen(name, COMP_NAME_LEN)) + "|" +
                        undefEncodePath(file) + "(" + std::to_string(line) + ")?";
    append(cp, entry.c_str());
}

void undefAddMissing(CompileSession* cp, const char* name, const char* origin) {
    std::string entry = "*" + std::string(name, strnlen(name, COMP_NAME_LEN)) + "|" + undefEncodePath(origin) + "?";
    append(cp, entry.c_str());
}

void undefAddAt(CompileSession* cp, const char* file) {
    std::string entry = "@" + undefEncodePath(file) + "?";
    append(cp, entry.c_str());
}
