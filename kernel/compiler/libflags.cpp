// The lib statement's flag words and the bits they set in the library flags word.
// Not the library tool that reads the word when the statement runs.
#include "compiler/libflags.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "compiler/compsession.h"
#include "compiler/transscan.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/sourcefiles.h"
#include "state/workspace.h"

namespace {

constexpr int32_t PATH_BITS = LIB_PATH_BITS, OP_BITS = LIB_OP_BITS, DISK_BIT = LIB_DISK_BIT, WEAK_BIT = LIB_WEAK_BIT;

// The bits in clear leave the flags word first and those in set are added after, so a bit named in
// both ends up set.
struct LibFlag {
    const char* name;
    int32_t clear;
    int32_t set;
};

// In the order of comparison: a word matches the first flag it abbreviates.
const LibFlag libFlagTable[] = {
#define ORVEX_LIB_FLAG(name, clear, set) {name, clear, set},
#include "compiler/libflags.def"
#undef ORVEX_LIB_FLAG
};
// libFlagName checks its index against LIB_FLAG_COUNT alone, so table and constant must agree.
static_assert(sizeof libFlagTable / sizeof libFlagTable[0] == LIB_FLAG_COUNT);

int32_t flagMessage(CompileSession* cp, const char* fmt, const char* word, int32_t fileId, int32_t line) {
    char msg[COMP_NAME_LEN + 64];
    snprintf(msg, sizeof msg, fmt, word);
    char file[COMP_PATH_LEN] = "";
    Workspace* ws = cp->ws;
    // Without a workspace the file name and the error file stay empty, and the message is still
    // reported.
    if (ws) srcFileNameById(ws->sourceFiles, fileId, file, sizeof file);
    reportMessageToFile(ws ? ws->errorFile : "", msg, nullptr, file, line, ERR_KIND_ERROR, 0);
    ++cp->errorCount;
    return 0;
}

} // namespace

const char* libFlagName(int32_t i) { return i >= 0 && i < LIB_FLAG_COUNT ? libFlagTable[i].name : nullptr; }

// Each flag is folded into *flags as soon as it matches, but *cursor moves only at the end: after
// an error the earlier flags stay applied and the cursor is where it was.
int32_t libParseFlags(CompileSession* cp, const char** cursor, int32_t* flags, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    while (*p == '-') {
        ++p;
        char word[COMP_NAME_LEN + 1] = "";
        if (transIsIdentStart(*p) && !transReadIdentifier(cp, &p, word, COMP_NAME_LEN, fileId, line)) return 0;
        size_t n = strlen(word);
        // An empty word would match the first entry below, and a lone D or L the first name with
        // that letter, so both are turned down here.
        if (n == 0 || (n == 1 && (word[0] == 'D' || word[0] == 'd' || word[0] == 'L' || word[0] == 'l')))
            return flagMessage(cp, "flag '-%s' not unique for command 'LIB'", word, fileId, line);
        const LibFlag* hit = nullptr;
        for (const LibFlag& f : libFlagTable) {
            // The length test keeps a word longer than the name from matching; `-upd` abbreviates
            // UPDATE.
            if (n <= strlen(f.name) && strncasecmp(word, f.name, n) == 0) {
                hit = &f;
                break;
            }
        }
        if (!hit) return flagMessage(cp, "flag '-%s' not defined for use with command 'LIB'.\n", word, fileId, line);
        *flags = (*flags & ~hit->clear) | hit->set;
        p = skipSpaces(p);
    }
    *cursor = p;
    return 1;
}
