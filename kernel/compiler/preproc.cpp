// The preprocessor: the define table and substitution, the #IF stack, #include and #includedir,
// #LINESON/#LINESOFF and #SRCFILE. Not the statement reader, which cuts the directive lines.
#include "compiler/preproc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "compiler/codebuf.h"
#include "compiler/compdriver.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/srcpaths.h"
#include "compiler/transemit.h"
#include "compiler/transscan.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "core/sourcefiles.h"
#include "state/workspace.h"

namespace {

// Carries out the `#` lines of a source text and replaces defined names in statements. The state
// lives in the CompileSession: a table of defines in defArray with its count, and a stack of skip
// flags whose combined result is kept in ifSkipping. Conditional directives are handled in skipped
// text too, so that nested levels stay paired, while defines, removals, line switches and includes
// look at ifSkipping first. An include runs the statement compiler on the named file with the same
// session. Directive errors come back as numbers after errorCount2 is raised; a failed include
// reports through compFail.
constexpr int32_t INCLUDE_KEYWORD_LEN = 9; // "#include "
constexpr int32_t INCLUDEDIR_KEYWORD_LEN = 11;
constexpr int32_t SRCFILE_KEYWORD_LEN = 8; // "#SRCFILE"
constexpr int32_t TRACK_KEYWORD_LEN = 9;   // "#srcfile(" and "#srcline("
// The kernel version that #IFMINKERNELVERSION compares with.
constexpr int32_t KERNEL_MAJOR = 25, KERNEL_MINOR = 0, KERNEL_PATCH = 1;
constexpr const char* FILE_DIR_NAME = "__FILE_DIR";

// defArray is raw storage seen as DefineEntry records. Callers test it for null or stay below
// defineCount before they index.
DefineEntry* table(CompileSession* cp) { return reinterpret_cast<DefineEntry*>(cp->defArray); }
const DefineEntry* table(const CompileSession* cp) { return reinterpret_cast<const DefineEntry*>(cp->defArray); }

bool nameEquals(const char* a, const char* b, bool matchCase) {
    return matchCase ? strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

bool identChar(char c) { return transIsIdentChar(c); }

// Counts the error and hands it back, so a caller can return it directly. It must run once per
// error: defineDirective passes on the result of ppDefineAdd untouched, while ppDefineRemove
// counts nothing and leaves that to ppDirective.
int32_t countError(CompileSession* cp, int32_t err) {
    ++cp->errorCount2;
    return err;
}

// ifSkipping is the OR of the flags from level 0 to ifDepth, so a skipped outer level wins over an
// inner one that would compile: flags 0, 1, 0 at depth 2 give 1. Call this after each change of
// ifStack or ifDepth, or the other functions act on a stale answer.
void recomputeSkipping(CompileSession* cp) {
    cp->ifSkipping = 0;
    for (int32_t i = 0; i <= cp->ifDepth && i < COMP_IF_LEVELS; ++i)
        if (cp->ifStack[i]) cp->ifSkipping = 1;
}

int32_t pushLevel(CompileSession* cp, bool skip) {
    // With 500 levels a push at depth 498 reaches 499 and succeeds, and a push at 499 is refused.
    // The refusal drops all open levels, so the #ENDIF lines that belonged to them then find depth
    // 0.
    if (cp->ifDepth + 1 >= COMP_IF_LEVELS) {
        cp->ifDepth = 0;
        recomputeSkipping(cp);
        return countError(cp, ERR_IF_NESTING_LIMIT_EXCEEDED);
    }
    // The increment comes first, so a push never writes level 0. The entry is overwritten, which
    // makes flags left behind by a reset of ifDepth harmless.
    cp->ifStack[++cp->ifDepth] = skip ? 1 : 0;
    recomputeSkipping(cp);
    return 0;
}

// The name after the keyword letters: up to the next white space; 8 when empty or too long.
int32_t readName(CompileSession* cp, const char* p, char* name, const char** after) {
    while (*p == ' ' || *p == '\t') ++p;
    const char* s = p;
    while (*p && !isspace((unsigned char)*p)) ++p;
    size_t n = size_t(p - s);
    // 31 characters pass and 32 do not, because name also needs its terminator.
    if (n == 0 || n >= size_t(PP_NAME_BUF)) return countError(cp, ERR_SYNTAX);
    memcpy(name, s, n);
    name[n] = 0;
    if (after) *after = p;
    return 0;
}

int32_t defineDirective(CompileSession* cp, const char* rest, int32_t matchCase) {
    if (cp->ifSkipping) return 0;
    char name[PP_NAME_BUF];
    const char* p;
    int32_t e = readName(cp, rest, name, &p);
    if (e) return e;
    while (*p == ' ' || *p == '\t') ++p;
    // What is left of the line is the value, inner blanks included. With nothing left the value is
    // empty and ppSubstitute deletes the name: after `#DEFINE DBG`, the statement `DBG x` becomes
    // ` x`.
    if (strlen(p) > size_t(PP_VALUE_MAX)) return countError(cp, ERR_SYNTAX);
    return ppDefineAdd(cp, name, p, matchCase);
}

// major[.minor[.patch]] in parentheses directly after the keyword.
int32_t kernelVersionDirective(CompileSession* cp, const char* rest) {
    if (*rest != '(') return countError(cp, ERR_SYNTAX);
    const char* close = strchr(rest + 1, ')');
    size_t n = close ? size_t(close - rest - 1) : strlen(rest + 1);
    if (!close || n > size_t(PP_VERSION_TEXT_MAX)) return countError(cp, ERR_SYNTAX);
    char text[PP_VERSION_TEXT_MAX + 1];
    memcpy(text, rest + 1, n);
    text[n] = 0;
    // Parts that are not written stay 0, so (25) means 25.0.0.
    int64_t part[3] = {0, 0, 0};
    const char* p = text;
    for (int32_t i = 0; i < 3; ++i) {
        if (!isdigit((unsigned char)*p)) {
            // A malformed number abandons the whole stack of levels, as too deep a nesting does in
            // pushLevel, and pushes no level of its own.
            cp->ifDepth = 0;
            recomputeSkipping(cp);
            return countError(cp, ERR_SYNTAX);
        }
        while (isdigit((unsigned char)*p)) {
            // Further digits are read but dropped once the part reaches 1000000000. The value
            // stays within ten digits, which int64_t holds, and still compares as larger than the
            // kernel's numbers.
            if (part[i] < 1000000000) part[i] = part[i] * 10 + (*p - '0');
            ++p;
        }
        if (*p != '.') break;
        ++p;
    }
    if (*p) {
        cp->ifDepth = 0;
        recomputeSkipping(cp);
        return countError(cp, ERR_SYNTAX);
    }
    // The parts are compared from the left and a later one counts only when those before it are
    // equal. Against 25.0.1, (24.9) compiles because 24 < 25, (25.0.1) compiles as equal, and
    // (25.0.2) is skipped because 2 > 1.
    bool compiled = part[0] < KERNEL_MAJOR || (part[0] == KERNEL_MAJOR && part[1] < KERNEL_MINOR) ||
                    (part[0] == KERNEL_MAJOR && part[1] == KERNEL_MINOR && part[2] <= KERNEL_PATCH);
    return pushLevel(cp, !compiled);
}

// Ignores case and does not look at the character after the word. A word that begins with another
// one must therefore be tested before it. rest is set only on a match.
bool prefix(const char* line, const char* word, const char** rest) {
    size_t n = strlen(word);
    if (strncasecmp(line, word, n) != 0) return false;
    *rest = line + n;
    return true;
}

// Writes opcode, byte count, padded name, byte count, opcode, so the record has the same words at
// both ends. A failed reservation sets *code to null, which tells callers that the buffer is gone.
int32_t emitSrcFile(CompileSession* cp, const char* name, uint8_t** code) {
    int32_t len = int32_t(strnlen(name, COMP_PATH_LEN - 1));
    // Rounds the name with its terminator up to a multiple of 4: 3 characters take 4 bytes, 5
    // characters take 8. The extra 16 bytes reserved below are for the four words around the name.
    int32_t n = (len + 1 + 3) / 4 * 4;
    uint8_t* p = codeBufReserve(cp, *code, n + 16);
    if (!p) {
        *code = nullptr;
        return 1;
    }
    *code = p;
    if (codeEmitWord(cp, code, OPC_T_SRCFILE) || codeEmitWord(cp, code, n)) return 1;
    // Zeroing first supplies both the terminator and the padding, as the copy brings only the
    // characters.
    memset(*code, 0, size_t(n));
    memcpy(*code, name, size_t(len));
    *code += n;
    if (codeEmitWord(cp, code, n) || codeEmitWord(cp, code, OPC_T_SRCFILE)) return 1;
    return 0;
}

// The folder against which #includedir and __FILE_DIR read names: the current file's, else the
// working folder of the workspace, else the process's.
void baseFolder(CompileSession* cp, int32_t fileId, char* out, size_t n) {
    out[0] = 0;
    Workspace* ws = cp->ws;
    if (fileId > 0 && ws && srcFileNameById(ws->sourceFiles, fileId, out, n) == 0 && out[0]) {
        // Cutting where the file part starts leaves the folder with its separator:
        // "/src/lib/a.inc" becomes "/src/lib/". The pointer lies inside out, so the cut is made in
        // the caller's buffer.
        char* cut = const_cast<char*>(pathFilePart(out));
        *cut = 0;
        return;
    }
    if (ws && ws->currentDir[0]) snprintf(out, n, "%s", ws->currentDir);
    else dirGetCurrent(out, n);
    pathAddSeparator(out);
}

} // namespace

// The result points into the table. ppDefineRemove shifts later entries down, so after a removal
// the same pointer may show another define.
const DefineEntry* ppDefineAt(const CompileSession* cp, int32_t i) {
    if (!cp->defArray || i < 0 || i >= cp->defineCount) return nullptr;
    return &table(cp)[i];
}

int32_t ppSkipping(const CompileSession* cp) { return cp->ifSkipping; }

int32_t ppDefineAdd(CompileSession* cp, const char* name, const char* value, int32_t matchCase) {
    if (!cp->defArray) return countError(cp, ERR_TOO_MANY_DEFINES);
    if (cp->defineCount >= PP_DEFINE_MAX) return countError(cp, ERR_TOO_MANY_DEFINES);
    DefineEntry* t = table(cp);
    for (int32_t i = 0; i < cp->defineCount; ++i) {
        // The case rule is that of the new define, not of the stored one. After `#DEFINE foo 1`,
        // `#DEFINECS FOO 2` finds no equal name and gets its own entry, while `#DEFINE FOO 2` is a
        // duplicate.
        if (!nameEquals(t[i].name, name, matchCase != 0)) continue;
        // Repeating a define with the same value succeeds and adds nothing, so a file of defines
        // can be included twice.
        if (strcmp(t[i].value, value) == 0) return 0;
        return countError(cp, ERR_DUPLICATE_DEFINE);
    }
    DefineEntry& e = t[cp->defineCount++];
    snprintf(e.name, sizeof e.name, "%s", name);
    snprintf(e.value, sizeof e.value, "%s", value);
    e.matchCase = matchCase ? 1 : 0;
    // A define such as `#DEFINE x X` gets differs 0. ppSubstitute passes over it; otherwise it
    // would find the replaced name again without end.
    e.differs = nameEquals(e.name, e.value, matchCase != 0) ? 0 : 1;
    return 0;
}

int32_t ppDefineRemove(CompileSession* cp, const char* name) {
    if (!cp->defArray || cp->defineCount == 0) return ERR_SYMBOL_NOT_DEFINED;
    DefineEntry* t = table(cp);
    for (int32_t i = 0; i < cp->defineCount; ++i) {
        // Here the stored entry's own case rule decides, as in ppIsDefined. Only the first match
        // is removed.
        if (!nameEquals(t[i].name, name, t[i].matchCase != 0)) continue;
        // Closing the gap keeps the entries dense and in order of definition, which is the order
        // ppSubstitute applies them in.
        memmove(&t[i], &t[i + 1], sizeof(DefineEntry) * size_t(cp->defineCount - i - 1));
        --cp->defineCount;
        memset(&t[cp->defineCount], 0, sizeof(DefineEntry));
        return 0;
    }
    return 0;
}

int32_t ppIsDefined(const CompileSession* cp, const char* name) {
    for (int32_t i = 0; i < cp->defineCount; ++i) {
        const DefineEntry& e = table(cp)[i];
        if (nameEquals(e.name, name, e.matchCase != 0)) return 1;
    }
    return 0;
}

const char* ppFindToken(const char* text, const char* name, int32_t matchCase) {
    size_t n = strlen(name);
    if (n == 0) return nullptr;
    bool inString = false;
    for (const char* p = text; *p; ++p) {
        // A quote preceded by a backslash does not switch the state, so in `"a\"N" N` only the
        // last N can be found. The start of text has no character before it to look at.
        if (*p == '"' && (p == text || p[-1] != '\\')) {
            inString = !inString;
            continue;
        }
        if (inString) continue;
        if (matchCase ? strncmp(p, name, n) == 0 : strncasecmp(p, name, n) == 0) return p;
    }
    return nullptr;
}

void ppSubstitute(CompileSession* cp, char* stmt) {
    if (!cp->defArray || cp->defineCount == 0) return;
    bool changed = true;
    // A value may hold a name that stands earlier in the table and needs another pass. With B
    // defined as C and then A as B, pass 0 turns A into B and pass 1 turns B into C. The pass
    // count is limited to the number of defines, so defines that name each other cannot repeat for
    // ever.
    for (int32_t pass = 0; changed && pass < cp->defineCount; ++pass) {
        changed = false;
        for (int32_t i = 0; i < cp->defineCount; ++i) {
            const DefineEntry& e = table(cp)[i];
            if (!e.differs) continue;
            size_t nameLen = strlen(e.name), valueLen = strlen(e.value);
            size_t len = strlen(stmt);
            const char* from = stmt;
            while (const char* hit = ppFindToken(from, e.name, e.matchCase)) {
                char* at = stmt + (hit - stmt);
                // Only whole words are replaced: N is left alone in `N1` and in `xN`. The search
                // then goes on one character further, which is still outside a string because
                // ppFindToken returns no hit inside one.
                bool whole = !(at > stmt && identChar(at[-1])) && !identChar(at[nameLen]);
                if (!whole) {
                    from = hit + 1;
                    continue;
                }
                // A replacement that would overfill the statement buffer is not made, and this
                // define is left for the current pass. The check also ends the loop for a value
                // that contains its own name, since each replacement then makes the statement
                // longer.
                if (len - nameLen + valueLen > size_t(PP_STMT_MAX)) {
                    changed = true;
                    break;
                }
                // Moves the tail, terminator included, before the value is written over the name.
                // In `y=N;` with N as 10, at is offset 2 and len is 4, so 2 bytes move to offset 4
                // and the length becomes 5.
                memmove(at + valueLen, at + nameLen, len - size_t(at - stmt) - nameLen + 1);
                memcpy(at, e.value, valueLen);
                len = len - nameLen + valueLen;
                changed = true;
                from = stmt;
            }
        }
    }
}

int32_t ppDirective(CompileSession* cp, const char* line) {
    const char* r;
    if (prefix(line, "#IFMINKERNELVERSION", &r)) return kernelVersionDirective(cp, r);
    // Must stand before #DEFINE, which is a prefix of it and would take the letters CS as part of
    // the name.
    if (prefix(line, "#DEFINECS", &r)) return defineDirective(cp, r, 1);
    if (prefix(line, "#DEFINE", &r)) return defineDirective(cp, r, 0);
    if (prefix(line, "#UNDEF", &r)) {
        if (cp->ifSkipping) return 0;
        char name[PP_NAME_BUF];
        int32_t e = readName(cp, r, name, nullptr);
        if (e) return e;
        e = ppDefineRemove(cp, name);
        return e ? countError(cp, e) : 0;
    }
    if (prefix(line, "#IFDEF", &r) || prefix(line, "#IFNDEF", &r)) {
        // The fourth character tells the two apart: `#IFNDEF` has N there and `#IFDEF` has D.
        bool negate = toupper((unsigned char)line[3]) == 'N';
        char name[PP_NAME_BUF];
        int32_t e = readName(cp, r, name, nullptr);
        if (e) return e;
        bool defined = ppIsDefined(cp, name) != 0;
        // The level is pushed in skipped text as well, so that its own #ENDIF does not close an
        // outer level.
        return pushLevel(cp, negate ? defined : !defined);
    }
    if (prefix(line, "#PROFILE", &r)) return 0;
    if (prefix(line, "#LINESON", &r)) {
        if (!cp->ifSkipping) cp->linesOn = 1;
        return 0;
    }
    if (prefix(line, "#FILTERON", &r) || prefix(line, "#FILTEROFF", &r)) return 0;
    if (prefix(line, "#LINESOFF", &r)) {
        if (!cp->ifSkipping) cp->linesOn = 0;
        return 0;
    }
    static const char* const compiledIfs[] = {"#IFCPLX", "#IFDOS", "#IFOS2WIN", "#IFUNIX", "#IFMAC",
                                              "#IFDLLCALL", "#IFX", "#IFREAL", "#IFHEAVY", "#IFLIGHT",
                                              "#IFSTUDENT", "#IFRUNTIME"};
    for (const char* w : compiledIfs) {
        if (!prefix(line, w, &r)) continue;
        // These four conditions hold, so their text is compiled. The other words push a skipped
        // level, and the part after its #ELSE is compiled instead.
        bool compiled = strcmp(w, "#IFCPLX") == 0 || strcmp(w, "#IFOS2WIN") == 0 || strcmp(w, "#IFDLLCALL") == 0 ||
                        strcmp(w, "#IFHEAVY") == 0;
        return pushLevel(cp, !compiled);
    }
    if (prefix(line, "#ELSE", &r)) {
        if (cp->ifDepth == 0) return countError(cp, ERR_ELSE_WITHOUT_IF);
        // Flips only the innermost flag. Inside a skipped outer level the text stays skipped,
        // because recomputeSkipping looks at the outer flags too.
        cp->ifStack[cp->ifDepth] ^= 1;
        recomputeSkipping(cp);
        return 0;
    }
    if (prefix(line, "#ENDIF", &r)) {
        if (cp->ifDepth == 0) return countError(cp, ERR_ENDIF_WITHOUT_IF);
        cp->ifStack[cp->ifDepth--] = 0;
        recomputeSkipping(cp);
        return 0;
    }
    return countError(cp, ERR_SYNTAX);
}

int32_t ppSourceMarker(CompileSession* cp, const char* line, uint8_t** code) {
    if (strncasecmp(line, "#SRCFILE", SRCFILE_KEYWORD_LEN) != 0) return 0; // #SRCLINE and the rest
    const char* name = line + SRCFILE_KEYWORD_LEN;
    if (*name == ' ') ++name;
    // The name is recorded even when the text is skipped or line marking is off; only the code
    // record depends on those.
    snprintf(cp->srcFileName, sizeof cp->srcFileName, "%s", name);
    if (cp->ifSkipping || !cp->linesOn) return 0;
    if (emitSrcFile(cp, cp->srcFileName, code)) {
        cp->fatal = COMP_FATAL_MEMORY;
        return ERR_OUT_MEMORY_PROGRAM;
    }
    return 0;
}

int32_t ppTrackingRecord(const char* line, char* name, size_t size, int32_t* srcLine) {
    const bool file = strncasecmp(line, "#srcfile(", TRACK_KEYWORD_LEN) == 0;
    if (!file && strncasecmp(line, "#srcline(", TRACK_KEYWORD_LEN) != 0) return 0;
    const char* open = line + TRACK_KEYWORD_LEN;
    // The last parenthesis closes the record, so a file name may contain some itself:
    // "#srcfile(a(1).g)" gives "a(1).g".
    const char* close = strrchr(open, ')');
    if (!close) return 0;
    if (file) {
        snprintf(name, size, "%.*s", int(close - open), open);
        return PP_TRACK_FILE;
    }
    char* end;
    const long n = strtol(open, &end, 10);
    // The number must run right up to the closing parenthesis, so "12x" is refused. For "()"
    // strtol also stops there, but returns 0, which n < 1 refuses.
    if (end != close || n < 1 || n > INT32_MAX) return 0;
    *srcLine = int32_t(n);
    return PP_TRACK_LINE;
}

int32_t ppIncludeDir(CompileSession* cp, const char* line, int32_t fileId) {
    if (strncasecmp(line, "#includedir", INCLUDEDIR_KEYWORD_LEN) != 0) return 0;
    // A skipped line still counts as handled, so the caller does not take it for another
    // directive.
    if (cp->ifSkipping) return 1;
    Workspace* ws = cp->ws;
    char base[COMP_PATH_LEN];
    baseFolder(cp, fileId, base, sizeof base);
    const char* arg = line + INCLUDEDIR_KEYWORD_LEN;
    while (*arg == ' ' || *arg == '\t') ++arg;
    char dir[COMP_PATH_LEN];
    // Without an argument the base folder itself is added.
    snprintf(dir, sizeof dir, "%s", *arg ? arg : base);
    // The old list is freed only once a new one exists; after a null result the workspace keeps
    // the list it had.
    if (char* list = pathListAddFront(ws->srcPath, dir, base)) {
        free(ws->srcPath);
        ws->srcPath = list;
    }
    if (char* list = pathListAddFront(ws->includeDirs, dir, base)) {
        free(ws->includeDirs);
        ws->includeDirs = list;
    }
    return 1;
}

int32_t compIncludeFile(void* ph, CompileSession* cp, int32_t fileId, const char* line, int32_t* currentLine,
                        int32_t maxLen, uint8_t** code) {
    if (cp->ifSkipping) return -1;
    char name[COMP_PATH_LEN];
    // The nine characters include the blank after the keyword.
    const char* p = line + INCLUDE_KEYWORD_LEN;
    while (*p == ' ' || *p == '\t') ++p;
    snprintf(name, sizeof name, "%s", p);
    size_t n = strlen(name);
    while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t')) name[--n] = 0;
    // A file that includes itself, directly or through others, stops here.
    if (cp->includeDepth >= PP_INCLUDE_DEPTH_MAX) {
        compFail(cp, ERR_TOO_MANY_INCLUDES, name, fileId, *currentLine);
        return 1;
    }
    int32_t id = 0, status = 0;
    FILE* f = compOpenSource(cp, name, &id, &status, false);
    if (!f) {
        if (status == SRC_OPEN_NO_MEMORY) compFail(cp, ERR_NOMEM, line, fileId, *currentLine);
        else if (status == SRC_OPEN_UNREADABLE) compFailUnreadable(cp, name, fileId, *currentLine);
        else if (status == SRC_OPEN_INVALID_NAME) compFail(cp, ERR_INVALID_FILENAME, name, fileId, *currentLine);
        else compFail(cp, ERR_FILE_NOT_FOUND, name, fileId, *currentLine);
        return 1;
    }
    if (cp->linesOn && codeEmitFileMark(cp, id, 1, code)) {
        compCloseSource(cp, f, id);
        compFail(cp, ERR_OUT_MEMORY_PROGRAM, nullptr, 0, 0);
        return 1;
    }
    ++cp->includeDepth;
    int32_t stmtLine = 1, curLine = 1;
    // The included file is compiled with the session's own stmtBuf. The name is already in a local
    // buffer, and line is not read after this call.
    int32_t r = compCompileFileStatements(static_cast<ProgramHandle*>(ph), cp, id, cp->stmtBuf, f, &stmtLine,
                                          &curLine, maxLen, code);
    compCloseSource(cp, f, id);
    --cp->includeDepth;
    if (r != 0 || !*code) return 1;
    // Puts the position back to the including file, or later code would be attributed to the
    // included one. linesOn is read again because it may have changed in between.
    if (cp->linesOn && codeEmitFileMark(cp, fileId, *currentLine, code)) {
        compFail(cp, ERR_OUT_MEMORY_PROGRAM, nullptr, 0, 0);
        return 1;
    }
    return 0;
}

void compDefineFileDir(CompileSession* cp, int32_t fileId, int32_t line, int32_t mode) {
    (void)line;
    Workspace* ws = cp->ws;
    if (!ws || !cp->defArray) return;
    char dir[COMP_PATH_LEN] = "";
    if (mode == 2) {
        // Called before each statement, so the folder is worked out only when the file changes,
        // which includes the return from an include.
        if (fileId == cp->lastFileDirId) return;
        cp->lastFileDirId = fileId;
        srcFileDirById(ws->sourceFiles, fileId, dir, sizeof dir, 1);
    } else {
        baseFolder(cp, 0, dir, sizeof dir);
        pathQuoteEscaped(dir, sizeof dir, 1);
    }
    if (!dir[0]) return;
    DefineEntry* t = table(cp);
    for (int32_t i = 0; i < cp->defineCount; ++i) {
        if (strcmp(t[i].name, FILE_DIR_NAME) != 0) continue;
        // An existing entry is overwritten in place. ppDefineAdd would refuse the new folder as a
        // duplicate define with another value.
        snprintf(t[i].value, PP_FILE_DIR_MAX + 1, "%s", dir);
        t[i].differs = 1;
        return;
    }
    if (cp->defineCount >= PP_DEFINE_MAX) {
        ++cp->errorCount2;
        return;
    }
    for (int32_t i = 0; i < cp->defineCount; ++i) {
        // The loop above compared the case exactly, so a hit here is a define spelled in other
        // case. It is kept, and an error is counted if its value differs.
        if (strcasecmp(t[i].name, FILE_DIR_NAME) != 0) continue;
        if (strcmp(t[i].value, dir) != 0) ++cp->errorCount2;
        return;
    }
    DefineEntry& e = t[cp->defineCount++];
    snprintf(e.name, sizeof e.name, "%s", FILE_DIR_NAME);
    snprintf(e.value, PP_FILE_DIR_MAX + 1, "%s", dir);
    e.matchCase = 0;
    e.differs = 1;
}
