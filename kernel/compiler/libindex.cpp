// Library index files: the .lcg reader, the sorted symbol and definition lists, the active list
// built by the library statement, and the used-files list. Not the index writer of the lib tool.
#include "compiler/libindex.h"
#include "compiler/libflags.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/srcpaths.h"
#include "compiler/undeftab.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "base/paths.h"
#include "core/symtable.h"
#include "base/enginepaths.h"
#include "base/tempfiles.h"
#include "values/valuecell.h"
#include "state/enginelock.h"
#include "state/enginelog.h"
#include "state/workspace.h"

namespace {

// Once comment lines are dealt with, a line starting in column 0 with one of these is not taken as
// a source-file name. libIndexReadFile goes on to read it as a definition and reports a syntax
// error, since none of them can start a name.
constexpr const char* FILE_LINE_STOPS = "\"[]*<>|+=;,?:@";
constexpr const char* USED_FILE_PREFIX = "orvex_used."; // then the process id, '.' and mkstemp's characters
// The lists of killed processes are looked for at most once in this time: a look reads the whole
// folder, which a start must not pay every time.
constexpr const char* USED_SWEEP_STAMP = "orvex_used.sweep"; // never a list's name (no pid)
constexpr int64_t USED_SWEEP_INTERVAL_SECONDS = 60 * 60;
// Holds the 11 characters of USED_FILE_PREFIX, a process id of up to 10 digits, the dot and the
// terminator: 23 bytes.
constexpr size_t USED_PREFIX_LEN = 32;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// The cast keeps bytes above 127 within the range isalnum accepts; a negative char would be
// undefined there.
bool isNameChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }
bool isNameStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }

// Trailing blanks go as well as the line end, so a line of spaces becomes empty and the \r\n
// written by libIndexWriteLine leaves nothing behind.
void chomp(char* s) {
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r' || isBlank(s[n - 1]))) s[--n] = 0;
}

// 0 stands for a file that cannot be examined; usedFilesRead relies on it to pass over files that
// are gone.
int64_t mtimeOf(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? int64_t(st.st_mtime) : 0;
}

// Local time since midnight in hundredths of a second: 01:02:03.45 gives 360000 + 12000 + 300 + 45
// = 372345. It starts again at midnight, so a larger value is not always a later one.
double timeOfDayHundredths() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    struct tm lt;
    localtime_r(&t, &lt);
    return double(lt.tm_hour * 360000 + lt.tm_min * 6000 + lt.tm_sec * 100) + double(tv.tv_usec / 10000);
}

// Closes the index file as well as reporting, so libIndexReadFile returns this -1 directly and
// must not touch f again.
int32_t syntaxError(FILE* f, const char* indexPath, int32_t lineNo, const char* rest) {
    char msg[LIB_PATH_LEN + 64];
    snprintf(msg, sizeof msg, "\nSyntax error in library %s, line %d:\n", indexPath, lineNo);
    writeOutputText(msg);
    std::string r = std::string("   line is <") + rest + ">\n";
    writeOutputText(r.c_str());
    fclose(f);
    return -1;
}

// Binary search by name without case over 32 characters: the found index, or -(insertion point) - 1.
int32_t addSorted(int32_t declareWarn, LibSymbolEntry** list, int32_t* count, int32_t* cap, const LibSymbolEntry* e,
                  const char* what, int32_t internal) {
    int32_t at = libSymbolSlot(*list, *count, e->name);
    if (at >= 0) {
        if (declareWarn) {
            char msg[LIB_NAME_LEN + 64];
            snprintf(msg, sizeof msg, "\n%s:  Symbol defined in more than one active library.\n", e->name);
            writeOutputText(msg);
        }
        // A duplicate counts as success, so reading goes on and earlier libraries in the active
        // list win over later ones.
        return 0; // the first definition stays
    }
    // A negative slot encodes the insertion point: -4 means the name belongs at index 3, so with 5
    // entries the last 2 move up. The extra -1 keeps an insertion at index 0 apart from a match at
    // 0.
    at = -at - 1;
    // Pointer and capacity change only after realloc succeeds; on failure the old list stays valid
    // and is still freed by libIndexClear.
    if (*count >= *cap) {
        void* grown = realloc(*list, size_t(*cap + LIB_SYMBOL_GROW) * sizeof(LibSymbolEntry));
        if (!grown) {
            mtengLog(9, what);
            char text[32];
            snprintf(text, sizeof text, "Internal compiler error %d\n", internal);
            writeErrorText(text);
            return -1;
        }
        *list = static_cast<LibSymbolEntry*>(grown);
        *cap += LIB_SYMBOL_GROW;
    }
    memmove(*list + at + 1, *list + at, size_t(*count - at) * sizeof(LibSymbolEntry));
    (*list)[at] = *e;
    ++*count;
    return 0;
}

// NAME at p into dest; the position after it, or null when it is not a name of 1 to 32 characters
// followed by a blank, `:` or the end.
const char* readName(const char* p, char* dest) {
    size_t n = 0;
    while (isNameChar(p[n])) {
        // Checked before storing, so dest needs LIB_NAME_LEN + 1 bytes and a longer name is
        // refused, not cut.
        if (n == size_t(LIB_NAME_LEN)) return nullptr;
        dest[n] = p[n];
        ++n;
    }
    if (n == 0) return nullptr;
    dest[n] = 0;
    p += n;
    if (*p && *p != ':' && !isBlank(*p)) return nullptr;
    return p;
}

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// LINE: digits followed by a blank or the end.
const char* readLine(const char* p, int32_t* line) {
    if (!std::isdigit((unsigned char)*p)) return nullptr;
    int64_t v = 0;
    while (std::isdigit((unsigned char)*p)) {
        // Digits stop counting once v reaches INT32_MAX, so the largest step, from 2147483646,
        // still fits in 64 bits; the result is capped below.
        if (v < INT32_MAX) v = v * 10 + (*p - '0');
        ++p;
    }
    if (*p && !isBlank(*p)) return nullptr;
    *line = int32_t(v > INT32_MAX ? INT32_MAX : v);
    return p;
}

// The character after the word must not continue a name: `fn` matches in `fn : 3` but not in
// `fname`. A shorter text ends the comparison at its terminator, so p[n] is read only after n
// characters matched.
bool startsWord(const char* p, const char* word) {
    size_t n = strlen(word);
    return strncasecmp(p, word, n) == 0 && !isNameChar(p[n]);
}

// TYPE at p; the position after it, or null for an unknown word.
const char* readType(const char* p, LibSymbolEntry* e) {
    // Type words that libIndexWriteLine puts out must be known here, or an index holding them
    // cannot be read back. `sparse matrix` matches only with a single space between its words.
    static const struct {
        const char* word;
        int32_t type;
    } words[] = {{"fn", 9}, {"proc", 8}, {"matrix", 6}, {"string", 13}, {"keyword", 5}, {"array", 17},
                 {"sparse matrix", 38}};
    for (const auto& w : words)
        if (startsWord(p, w.word)) {
            e->type = uint8_t(w.type);
            return p + strlen(w.word);
        }
    // The structure name runs to the next blank, so a following `*` or `:` must be set off by one:
    // `struct node * : 7` gives type 23 and the name node, `struct node : 7` gives type 19.
    if (strncasecmp(p, "struct", 6) == 0 && isBlank(p[6])) {
        p = skipBlanks(p + 6);
        size_t n = 0;
        while (p[n] && !isBlank(p[n])) ++n;
        if (n == 0 || n > size_t(LIB_NAME_LEN)) return nullptr;
        memcpy(e->structName, p, n);
        e->structName[n] = 0;
        p = skipBlanks(p + n);
        e->type = 19;
        if (*p == '*') {
            e->type = 23;
            ++p;
        }
        return p;
    }
    return nullptr;
}

// Returns the entry's index, which symbols keep in their file field, so entries must not be
// reordered while symbols refer to them. Growth can move the array: hold on to indexes, not
// pointers. A path already listed gives its existing index.
int32_t addFile(LibraryIndex* li, const char* name, int32_t make, const char* srcPath, int32_t library) {
    for (int32_t i = 0; i < li->fileCount; ++i)
        if (strcmp(li->files[i].path, name) == 0) return i;
    if (li->fileCount >= li->fileCapacity) {
        void* grown = realloc(li->files, size_t(li->fileCapacity + LIB_FILE_GROW) * sizeof(LibFileEntry));
        if (!grown) {
            mtengLog(9, "pLibd->filelist");
            writeErrorText("Internal compiler error 301\n");
            return -1;
        }
        li->files = static_cast<LibFileEntry*>(grown);
        li->fileCapacity += LIB_FILE_GROW;
    }
    LibFileEntry& f = li->files[li->fileCount];
    memset(&f, 0, sizeof f);
    snprintf(f.path, sizeof f.path, "%s", name);
    f.library = library;
    // Under make the name is looked up along the source path and replaced by the path found; a
    // file that is not found keeps its listed name and an mtime of 0.
    if (make) {
        char found[SRCPATH_BUF];
        snprintf(found, sizeof found, "%s", name);
        int64_t t = findFileOnPath(srcPath, found);
        if (t) {
            snprintf(f.path, sizeof f.path, "%s", found);
            f.mtime = t;
        }
    }
    return li->fileCount++;
}

} // namespace

// Created on first use and kept in the workspace. calloc leaves the lists, counts and usedFile
// empty, so only the lock needs setting. Null without a workspace or memory, which callers must
// check.
LibraryIndex* libIndexOf(Workspace* ws) {
    if (!ws) return nullptr;
    if (!ws->libIndex) {
        LibraryIndex* li = static_cast<LibraryIndex*>(calloc(1, sizeof(LibraryIndex)));
        if (!li) return nullptr;
        li->lock = &ws->libIndexLock;
        ws->libIndex = li;
    }
    return static_cast<LibraryIndex*>(ws->libIndex);
}

// The used-files list on disk belongs to the index and is deleted with it. Resetting ws->libIndex
// makes a second call do nothing and lets libIndexOf start afresh.
void libIndexFree(Workspace* ws) {
    auto* li = static_cast<LibraryIndex*>(ws ? ws->libIndex : nullptr);
    if (!li) return;
    libIndexClear(li);
    free(li->paths);
    if (li->usedFile[0]) unlink(li->usedFile);
    free(li);
    ws->libIndex = nullptr;
}

// Drops what came from the index files but keeps the active paths, their count and usedFile:
// libIndexReadAll clears first and then reads from those same paths.
void libIndexClear(LibraryIndex* li) {
    free(li->files);
    free(li->symbols);
    free(li->defs);
    li->files = nullptr;
    li->symbols = nullptr;
    li->defs = nullptr;
    li->symbolCount = li->defCount = li->fileCount = 0;
    li->symbolCapacity = li->defCapacity = li->fileCapacity = 0;
}

int32_t libIndexAddSymbol(int32_t declareWarn, LibraryIndex* li, const LibSymbolEntry* e) {
    return addSorted(declareWarn, &li->symbols, &li->symbolCount, &li->symbolCapacity, e, "pLibd->libs.liblist",
                     302);
}

int32_t libIndexAddDef(int32_t declareWarn, LibraryIndex* li, const LibSymbolEntry* e) {
    return addSorted(declareWarn, &li->defs, &li->defCount, &li->defCapacity, e, "pLibd->libs.deflist", 302);
}

// Takes over f and closes it on every way out. A source-file line sets current, and the
// definitions after it are filed under that index until the next such line. Returns 0, or -1 with
// the entries read so far left in the lists.
int32_t libIndexReadFile(FILE* f, int32_t make, const char* srcPath, const char* errorFile, int32_t declareWarn,
                         LibraryIndex* li, const char* indexPath, int32_t library) {
    (void)errorFile;
    char buf[LIB_LINE_BUF];
    int32_t lineNo = 0;
    int32_t current = -1; // no source-file line yet
    int32_t comment = 0;  // 1 inside @ @, 2 inside /* */
    while (fgets(buf, sizeof buf, f)) {
        ++lineNo;
        chomp(buf);
        // The line that closes a comment is dropped whole, so text after the closing mark is not
        // read.
        if (comment == 1) {
            if (strchr(buf, '@')) comment = 0;
            continue;
        }
        if (comment == 2) {
            if (strstr(buf, "*/")) comment = 0;
            continue;
        }
        if (buf[0] == '@') {
            if (!strchr(buf + 1, '@')) comment = 1;
            continue;
        }
        if (strncmp(buf, "/*", 2) == 0 || strncmp(buf, "**", 2) == 0 || strncmp(buf, "*/", 2) == 0) {
            if (!strstr(buf, "*/") || (strncmp(buf, "/*", 2) == 0 && !strstr(buf + 2, "*/")))
                comment = 2;
            continue;
        }
        // Column 0 tells the two kinds of line apart: a file name starts there, while definitions
        // are indented.
        if (buf[0] && !isBlank(buf[0]) && !strchr(FILE_LINE_STOPS, buf[0])) {
            current = addFile(li, buf, make, srcPath, library);
            if (current < 0) {
                fclose(f);
                return -1;
            }
            continue;
        }
        const char* p = skipBlanks(buf);
        if (!*p) continue;
        // Requiring a name after the word leaves `struct : matrix` to the symbol loop below, where
        // struct is an ordinary symbol name.
        if (strncasecmp(p, "struct", 6) == 0 && isBlank(p[6]) && isNameStart(*skipBlanks(p + 6))) {
            LibSymbolEntry e{};
            e.type = LIB_STRUCT_DEF;
            const char* q = readName(skipBlanks(p + 6), e.name);
            if (!q || current < 0) return syntaxError(f, indexPath, lineNo, p);
            q = skipBlanks(q);
            if (*q == ':') {
                q = skipBlanks(q + 1);
                if (!startsWord(q, "definition")) return syntaxError(f, indexPath, lineNo, q);
                q = skipBlanks(q + 10);
                e.line = 1;
                if (*q == ':') {
                    q = readLine(skipBlanks(q + 1), &e.line);
                    if (!q) return syntaxError(f, indexPath, lineNo, p);
                    q = skipBlanks(q);
                }
            }
            if (*q) return syntaxError(f, indexPath, lineNo, q);
            e.file = current;
            if (libIndexAddDef(declareWarn, li, &e)) {
                fclose(f);
                return -1;
            }
            continue;
        }
        if (!isNameStart(*p)) return syntaxError(f, indexPath, lineNo, p);
        // A definition needs the file it belongs to.
        if (current < 0) return syntaxError(f, indexPath, lineNo, p);
        while (*p) {
            LibSymbolEntry e{};
            e.type = LIB_UNTYPED;
            e.file = current;
            const char* q = readName(p, e.name);
            if (!q) return syntaxError(f, indexPath, lineNo, p);
            q = skipBlanks(q);
            if (*q == ':') {
                const char* t = readType(skipBlanks(q + 1), &e);
                if (!t) return syntaxError(f, indexPath, lineNo, skipBlanks(q + 1));
                e.line = 1;
                q = skipBlanks(t);
                if (*q == ':') {
                    q = readLine(skipBlanks(q + 1), &e.line);
                    if (!q) return syntaxError(f, indexPath, lineNo, p);
                    q = skipBlanks(q);
                }
            }
            if (libIndexAddSymbol(declareWarn, li, &e)) {
                fclose(f);
                return -1;
            }
            p = q;
        }
    }
    fclose(f);
    return 0;
}

// Rebuilds the lists from the active paths under the exclusive lock, released on both ways out.
// Returns 1 when an index file fails to read, with the lists then only partly filled.
int32_t libIndexReadAll(CompileSession* cp, Workspace* ws, LibraryIndex* li, int32_t fileId, int32_t line) {
    engLockExclusive(li->lock);
    libIndexClear(li);
    for (int32_t i = 0; i < li->count;) {
        FILE* f = fopen(li->paths[i], "rb");
        if (f) {
            if (libIndexReadFile(f, ws->make, ws->srcPath, ws->errorFile, ws->declareWarn, li, li->paths[i], i)) {
                engLockRelease(li->lock);
                return 1;
            }
            ++i;
            continue;
        }
        if (cp) compReportWarning(cp, ERR_LIBRARY_NOT_FOUND, li->paths[i], fileId, line);
        // i stays put because the next path moves into its place; the library number given to
        // libIndexReadFile thus matches the path's final position in the list.
        memmove(li->paths + i, li->paths + i + 1, size_t(li->count - i - 1) * LIB_PATH_LEN);
        --li->count;
    }
    engLockRelease(li->lock);
    return 0;
}

// Uses the current folder when no library path is set. Callers append a file name directly, hence
// the slash, which is added only if it and the terminator fit.
void libFolder(const Workspace* ws, char* dest, size_t size) {
    if (ws->libPath[0]) snprintf(dest, size, "%s", ws->libPath);
    else dirGetCurrent(dest, size);
    size_t n = strlen(dest);
    if (n + 1 < size && (n == 0 || dest[n - 1] != '/')) {
        dest[n] = '/';
        dest[n + 1] = 0;
    }
}

// The extra path comes ahead of libPath. The caller frees the result, which is null when memory
// ran out.
char* libSearchList(const Workspace* ws) {
    std::string s;
    if (ws->extraLibPath && ws->extraLibPath[0]) s = std::string(ws->extraLibPath) + ";";
    s += pathListQuote(ws->libPath);
    char* t = static_cast<char*>(malloc(s.size() + 1));
    if (t) memcpy(t, s.c_str(), s.size() + 1);
    return t;
}

namespace {

bool opensForReading(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// Returns 1 on failure with the list untouched. The block is sized from count on each call, so it
// also works after count was set back to 0.
int32_t appendPath(LibraryIndex* li, const char* path) {
    void* grown = realloc(li->paths, size_t(li->count + 1) * LIB_PATH_LEN);
    if (!grown) {
        writeErrorText("Out of Memory in AddLibToList()\n");
        return 1;
    }
    li->paths = static_cast<char(*)[LIB_PATH_LEN]>(grown);
    snprintf(li->paths[li->count++], LIB_PATH_LEN, "%s", path);
    return 0;
}

int32_t findActive(const LibraryIndex* li, const char* path) {
    for (int32_t i = 0; i < li->count; ++i)
        if (strcmp(li->paths[i], path) == 0) return i;
    return -1;
}

bool hasLcgExtension(const char* name) {
    const char* dot = strrchr(name, '.');
    return dot && strcasecmp(dot, ".lcg") == 0;
}

// The paths a bare library file name was looked for under, ';' separated: what a "not found" names.
std::string searchedPaths(const char* file, const char* searchList) {
    std::string out, dir;
    for (const char* at = searchList; at;) {
        at = pathListEntry(at, dir);
        // Empty entries are passed over; the folders /a and /b/ with m.lcg give
        // `/a/m.lcg;/b/m.lcg`.
        if (dir.empty()) continue;
        if (dir.back() != '/') dir += '/';
        out += (out.empty() ? "" : ";") + dir + file;
    }
    return out;
}

// The normalised path of a library name; false when the name does not fit. A bare name that is
// not found along the search list gives the paths looked at in *searched.
bool libraryPath(const char* name, const char* searchList, char* out, std::string* searched) {
    char n[LIB_PATH_LEN + 8];
    // `stats` becomes stats.lcg, `stats.LCG` stays and `a.b` becomes a.b.lcg. snprintf returns the
    // full length, so a name that would have to be cut is refused.
    if (snprintf(n, sizeof n, "%s%s", name, hasLcgExtension(name) ? "" : ".lcg") >= LIB_PATH_LEN) return false;
    pathToNative(n);
    // A slash, backslash or colon means the name gives its own location, and the search list is
    // not used.
    if (strchr(name, '/') || strchr(name, '\\') || strchr(name, ':')) {
        snprintf(out, LIB_PATH_LEN, "%.*s", LIB_PATH_LEN - 1, n);
    } else {
        char found[SRCPATH_BUF];
        snprintf(found, sizeof found, "%.*s", LIB_PATH_LEN - 1, n);
        if (findFileInPathList(searchList, found)) {
            snprintf(out, LIB_PATH_LEN, "%s", found);
        } else {
            snprintf(out, LIB_PATH_LEN, "%.*s", LIB_PATH_LEN - 1, n);
            *searched = searchedPaths(n, searchList);
        }
    }
    pathMakeAbsolute(out); // an invalid path stays as it is and fails to open
    return true;
}

// A library that does not open: the compile's error 290, or without a compile the result's.
void notFound(CompileSession* cp, const char* name, int32_t fileId, int32_t line, int32_t* missing) {
    if (cp) compFail(cp, ERR_LIBRARY_NOT_FOUND, name, fileId, line);
    else *missing = ERR_LIBRARY_NOT_FOUND;
}

} // namespace

int32_t libActivate(Workspace* ws, CompileSession* cp, const char** cursor, int32_t statementForm, char** init,
                    int32_t fileId, int32_t line) {
    LibraryIndex* li = libIndexOf(ws);
    if (!li) return ERR_NOMEM;
    return libActivateInto(ws, li, cp, cursor, statementForm, init, fileId, line);
}

// Builds the active list in order: user library, named libraries, orvex library; then stamps it
// and reads the index files. Order matters because the first definition of a symbol wins. A
// non-zero statementForm reports named libraries that do not open, zero skips them. Returns a
// reading failure first, otherwise the missing-library code, which is set only without a compile.
int32_t libActivateInto(Workspace* ws, LibraryIndex* li, CompileSession* cp, const char** cursor,
                        int32_t statementForm, char** init, int32_t fileId, int32_t line) {
    const char* p = skipBlanks(*cursor);
    char* search = libSearchList(ws);
    if (!search) return ERR_NOMEM;
    char folder[LIB_PATH_LEN];
    libFolder(ws, folder, sizeof folder);
    // Only the count is reset, as appendPath reuses the block. Running out of memory above leaves
    // the previous list as it was.
    li->count = 0;
    char userPath[LIB_PATH_LEN + 16];
    snprintf(userPath, sizeof userPath, "%suser.lcg", folder);
    pathMakeAbsolute(userPath);
    bool userFirst = false;
    std::string inits;
    int32_t result = 0, missing = 0;
    if (ws->userLib && opensForReading(userPath)) {
        if (appendPath(li, userPath) == 0) userFirst = true;
    }
    while (*p && *p != ';') {
        while (*p && (isBlank(*p) || *p == ',')) ++p;
        if (!*p || *p == ';') break;
        std::string name;
        // Quotes let a name contain blanks, commas and semicolons; without a closing quote it runs
        // to the end of the text.
        if (*p == '"') {
            const char* e = strchr(p + 1, '"');
            if (!e) e = p + strlen(p);
            name.assign(p + 1, size_t(e - p - 1));
            p = *e ? e + 1 : e;
        } else {
            const char* s = p;
            while (*p && !isBlank(*p) && *p != ',' && *p != ';') ++p;
            name.assign(s, size_t(p - s));
        }
        char path[LIB_PATH_LEN];
        std::string searched;
        bool fits = name.size() < size_t(LIB_PATH_LEN) && libraryPath(name.c_str(), search, path, &searched);
        if (!fits) {
            if (statementForm) notFound(cp, name.c_str(), fileId, line, &missing);
            continue;
        }
        // Compared after libraryPath has made the path absolute, so a library named twice is
        // listed once, at its first place.
        int32_t at = findActive(li, path);
        if (at >= 0) {
            // Naming the user library moves it from its automatic place in front to where the
            // statement puts it: for `a, user, b` the list goes from user a to a user, then to a
            // user b. Clearing userFirst makes a further mention leave it there.
            if (at == 0 && userFirst && strcmp(path, userPath) == 0) {
                memmove(li->paths, li->paths + 1, size_t(li->count - 1) * LIB_PATH_LEN);
                --li->count;
                appendPath(li, path);
                userFirst = false;
            }
            continue;
        }
        if (!opensForReading(path)) {
            if (statementForm) notFound(cp, searched.empty() ? path : searched.c_str(), fileId, line, &missing);
            continue;
        }
        if (appendPath(li, path)) {
            if (cp) compFail(cp, ERR_NOMEM, nullptr, fileId, line);
            continue;
        }
        // For /lib/stats.lcg an openable /lib/stats_init.src adds `#include /lib/stats_init.src`
        // to the text, in the order of activation.
        if (init) {
            std::string initFile = path;
            size_t dot = initFile.rfind('.');
            if (dot != std::string::npos) initFile.resize(dot);
            initFile += "_init.src";
            if (opensForReading(initFile.c_str())) inits += "#include " + initFile + "\n";
        }
    }
    *cursor = p;
    // Comes last so that definitions in the other active libraries win; if the statement already
    // named it, it keeps that place.
    if (ws->orvexLib) {
        char orvexPath[LIB_PATH_LEN + 16];
        snprintf(orvexPath, sizeof orvexPath, "%sorvex.lcg", folder);
        pathMakeAbsolute(orvexPath);
        if (findActive(li, orvexPath) < 0) {
            if (opensForReading(orvexPath)) {
                if (appendPath(li, orvexPath) && cp) compFail(cp, ERR_NOMEM, nullptr, fileId, line);
            } else if (cp || statementForm) {
                notFound(cp, orvexPath, fileId, line, &missing);
            }
        }
    }
    free(search);
    li->stamp = timeOfDayHundredths();
    // Without statementForm the compile is withheld, so a library that vanishes between the
    // opening test and this reading is dropped without a warning.
    result = libIndexReadAll(statementForm ? cp : nullptr, ws, li, fileId, line);
    // The caller owns *init: an empty string when no library has an init file, null when memory
    // ran out.
    if (init) {
        *init = static_cast<char*>(malloc(inits.size() + 1));
        if (*init) memcpy(*init, inits.c_str(), inits.size() + 1);
    }
    return result ? result : missing;
}

// With neither a compile nor statementForm, libraries that do not open are left out silently; a
// non-zero result means lack of memory or an index file that failed to read.
int32_t AddLibToList(Workspace* ws, const char** cursor, int32_t fileId, int32_t line) {
    return libActivate(ws, nullptr, cursor, 0, nullptr, fileId, line);
}

// Saves the paths marked used below a first line holding the current time, which usedFilesRead
// compares with. Does nothing unless make is on.
void usedFilesWrite(Workspace* ws) {
    LibraryIndex* li = libIndexOf(ws);
    if (!li || !ws->make) return;
    // A fresh file created exclusively, renamed over the workspace's list: never a guessable name.
    char fresh[LIB_PATH_LEN];
    int fd = -1;
    // Named by the process, so that a later start can tell a killed process's list and remove it.
    char prefix[USED_PREFIX_LEN];
    std::snprintf(prefix, sizeof prefix, "%s%d.", USED_FILE_PREFIX, int(getpid()));
    // In the user's own folder, so that a start scans only it (the temporary folder where there is none).
    char own[ENG_PATH_LEN];
    const char* folder = engUserTempDir(own, ws->tmpPath) ? own : ws->tmpPath;
    // Only a workspace that has no list yet looks for leftovers; later writes skip the search.
    if (!li->usedFile[0] && !sweptWithin(folder, USED_SWEEP_STAMP, USED_SWEEP_INTERVAL_SECONDS))
        removeEndedProcessFiles(folder, USED_FILE_PREFIX);
    if (tempFileName(fresh, sizeof fresh, folder, prefix, &fd)) {
        mtengLog(ERR_ERROR_OPENING_TEMPORARY_FILE, "orvex_used");
        return;
    }
    FILE* f = fdopen(fd, "wb");
    // A failed fdopen has not taken over the descriptor, so it is closed here; after success
    // fclose closes both.
    if (!f) {
        close(fd);
        unlink(fresh);
        mtengLog(ERR_ERROR_OPENING_TEMPORARY_FILE, fresh);
        return;
    }
    bool ok = fprintf(f, "%lld\n", (long long)time(nullptr)) > 0;
    for (int32_t i = 0; ok && i < li->fileCount; ++i)
        if (li->files[i].used) ok = fprintf(f, "%s\n", li->files[i].path) > 0;
    // fclose stands first so that the file is closed even after a failed write, and because
    // buffered data may fail to be written only then.
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        unlink(fresh);
        mtengLog(ERR_ERROR_OPENING_TEMPORARY_FILE, fresh);
        return;
    }
    // rename replaces the old list in one step, so a reader meets a complete list, old or new, and
    // a failure leaves the old one. The first list simply keeps its fresh name.
    if (li->usedFile[0]) {
        if (rename(fresh, li->usedFile) != 0) {
            unlink(fresh);
            mtengLog(ERR_ERROR_OPENING_TEMPORARY_FILE, li->usedFile);
        }
    } else {
        snprintf(li->usedFile, sizeof li->usedFile, "%s", fresh);
    }
}

// Call it after the index files are read: addFile starts entries with used at 0, and the marks are
// restored here by matching paths.
void usedFilesRead(CompileSession* cp) {
    LibraryIndex* li = libIndexOf(cp->ws);
    if (!li || !li->usedFile[0]) return;
    FILE* f = fopen(li->usedFile, "rb");
    if (!f) return;
    char buf[LIB_LINE_BUF];
    long long when = 0;
    if (fgets(buf, sizeof buf, f)) when = atoll(buf);
    while (fgets(buf, sizeof buf, f)) {
        buf[strcspn(buf, "\r\n")] = 0;
        if (!buf[0]) continue;
        int64_t t = mtimeOf(buf);
        // With a list time of 1000, a file modified at 1001 goes to undefAddAt and one at 1000
        // does not.
        if (t && t > when) undefAddAt(cp, buf);
        for (int32_t i = 0; i < li->fileCount; ++i)
            if (strcmp(li->files[i].path, buf) == 0) li->files[i].used = 1;
    }
    fclose(f);
}

// Test the result for non-zero only: a path with a directory gives 1, a bare name whatever
// findFileOnPath returns.
int64_t sourceFileExists(Workspace* ws, char* path) {
    if (pathHasDirectory(path)) return opensForReading(path) ? 1 : 0;
    return findFileOnPath(ws->srcPath, path);
}

int32_t libIndexWriteLine(CompileSession* cp, const char* name, int32_t type, const char* structName,
                          int32_t fileId, int32_t line) {
    if (cp->autoloaded) return 0; // autoloading found it in a file of its own library: it stays listed there
    const char* sname = structName ? structName : "";
    std::string word;
    switch (type) {
    case VT_KEYWORD: word = "keyword"; break;
    case VT_MAT: word = "matrix"; break;
    case VT_PROC: word = "proc"; break;
    case VT_FUN: word = "fn"; break;
    // Both string types share one word, so reading the index back gives type 13 for either.
    case VT_STRING: case VT_STRARRAY: word = "string"; break;
    case VT_ARRAY: word = "array"; break;
    case VT_SPARSEMAT: word = "sparse matrix"; break;
    case VT_OSTRUCT: word = std::string("struct ") + sname; break;
    case VT_POSTRUCT: word = std::string("struct ") + sname + " *"; break;
    case LIB_STRUCT_DEF: word = "definition"; break;
    default: break;
    }
    char text[LIB_LINE_BUF + 2 * LIB_NAME_LEN];
    if (cp->ws && (cp->ws->libToolFlags & LIB_WEAK_BIT)) // a weak library: the names alone
        snprintf(text, sizeof text, "    %s%.*s\r\n", type == LIB_STRUCT_DEF ? "struct " : "", LIB_NAME_LEN, name);
    else
        snprintf(text, sizeof text, "    %s%-*.*s : %s : %d\r\n", type == LIB_STRUCT_DEF ? "struct " : "", LIB_NAME_LEN,
                 LIB_NAME_LEN, name, word.c_str(), int(line));
    FILE* f = fopen(cp->program->defsFile, "ab");
    if (!f) {
        compFail(cp, ERR_COULDNT_OPEN, cp->program->defsFile, fileId, line);
        return 1;
    }
    // A full disk may show only when fclose writes the buffer out, so both results count.
    bool bad = fputs(text, f) < 0;
    if (fclose(f) != 0) bad = true;
    if (bad) {
        compFail(cp, ERR_WRITE_ERROR, cp->program->defsFile, fileId, line);
        return 1;
    }
    return 0;
}
