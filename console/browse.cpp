// Browse: wildcard matching over the active library's definitions, the marker line of a
// definition in its source file, and the editor start (an argument vector, never a shell).
#include "browse.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "consolestate.h"
#include "engine/consoleapi.h"

namespace {

// Limit passed to the splitter for the editor's words; browseEdit sizes argv four larger, for
// "-c", the line number, the file name and the closing null.
constexpr int32_t EDITOR_MAX_ARGS = 32;

// tolower is undefined for negative values other than EOF, so a char above 127 goes through
// unsigned char first.
int lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

bool opensForReading(const char* path) {
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The list last shown by consoleBrowse, owned here, so that the next answer may be a number from
// it. consoleBrowse leaves its loop only through dropHeldList, so no list outlives a call.
char** heldList = nullptr;
int32_t heldCount = 0;

void dropHeldList() {
    freeStringList(heldList);
    heldList = nullptr;
    heldCount = 0;
}

bool locateAndEdit(const char* name, ProgramHandle* held) {
    char file[BROWSE_FILE_LEN];
    int32_t line = 0;
    if (browseLocateSymbol(name, held, file, sizeof file, &line)) {
        line = 0;
        if (browseFindFile(name, consoleState.workspace, file, sizeof file)) return false;
    }
    char editor[BROWSE_FILE_LEN];
    consoleEditor(consoleState.workspace, editor, sizeof editor);
    browseEdit(editor, file, line);
    return true;
}

} // namespace

// Matches without case: "*" is any run, "?" one character, and a backslash makes the next
// character literal. Null counts as empty. Instead of recursing it remembers the last star and
// returns there on a mismatch. "a*c" on "abcc": the star skips to the first c, the pattern ends
// with one c left, the star is taken again from there, and the last c completes the match.
int32_t wildcardMatch(const char* pattern, const char* name) {
    // A copy, because the "*?" swap below rewrites the pattern.
    std::string pat = pattern ? pattern : "";
    const char* n = name ? name : "";
    size_t q = 0;
    size_t p = 0;
    const size_t nlen = std::strlen(n);
    bool haveBack = false;
    size_t backQ = 0;
    auto escaped = [&](size_t i) { return i > 0 && pat[i - 1] == '\\'; };
    for (;;) {
        while (q < pat.size() && p < nlen) {
            if (pat[q] == '*' && !escaped(q)) {
                if (q + 1 < pat.size() && pat[q + 1] == '?') {
                    std::swap(pat[q], pat[q + 1]); // "*?" is read as "?*"
                    continue;
                }
                haveBack = true;
                backQ = q;
                ++q;
                while (q < pat.size() && pat[q] == '*') ++q;
                // The scan below needs the literal itself, so the backslash is stepped over;
                // escaped() still sees it in front of q.
                if (q < pat.size() && pat[q] == '\\') ++q;
                if (q >= pat.size()) return 1; // a trailing star takes the rest of the name
                while (p < nlen && lower(n[p]) != lower(pat[q])) ++p;
                continue;
            }
            if (pat[q] == '?' && !escaped(q)) {
                ++q;
                ++p;
                continue;
            }
            if (pat[q] == '\\' && !escaped(q)) {
                ++q;
                continue;
            }
            if (lower(pat[q]) == lower(n[p])) {
                ++q;
                ++p;
            } else if (haveBack) {
                q = backQ; // the star searches on from the current position, never an earlier one
            } else {
                return 0;
            }
        }
        // The pattern is used up but the name is not: only an earlier star can take in more, so
        // matching resumes at it with p unchanged.
        if (q >= pat.size() && p < nlen) {
            if (!haveBack) return 0;
            q = backQ;
            continue;
        }
        break;
    }
    // The name is used up, so what is left of the pattern must match nothing: "ab*" accepts "ab",
    // "ab?" does not.
    for (; q < pat.size(); ++q)
        if (pat[q] != '*') return 0;
    return 1;
}

// Returns a malloc'd copy that the caller frees. Null stands for null input, blank text and a
// failed allocation alike.
char* strTrimCopy(const char* text) {
    if (!text) return nullptr;
    const char* b = text;
    while (*b && std::isspace(static_cast<unsigned char>(*b))) ++b;
    const char* e = b + std::strlen(b);
    while (e > b && std::isspace(static_cast<unsigned char>(e[-1]))) --e;
    if (e == b) return nullptr;
    char* copy = static_cast<char*>(std::malloc(size_t(e - b) + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, b, size_t(e - b));
    copy[e - b] = '\0';
    return copy;
}

// Takes a null-terminated array whose strings and array both come from the malloc family; null is
// allowed.
void freeStringList(char** list) {
    if (!list) return;
    for (char** p = list; *p; ++p) std::free(*p);
    std::free(list);
}

// Returns the count and hands the list to the caller, who releases it with freeStringList. A blank
// pattern, no match and a failed allocation all give 0 and a null list.
int32_t browseListFrom(const char* const* names, int32_t count, const char* pattern, char*** list) {
    *list = nullptr;
    char* trimmed = strTrimCopy(pattern);
    if (!trimmed) return 0;
    int32_t room = 1;
    int32_t n = 0;
    char** out = static_cast<char**>(std::calloc(size_t(room), sizeof(char*)));
    bool failed = !out;
    for (int32_t i = 0; i < count && !failed; ++i) {
        if (!wildcardMatch(trimmed, names[i])) continue;
        // Keeps a slot for the closing null: room goes 1, 2, 4, 8 as n reaches 0, 1 and 3.
        if (n + 1 >= room) {
            room *= 2;
            // The result goes to a separate pointer because a failed realloc leaves the old block
            // allocated, and the cleanup below still has to free it.
            char** grown = static_cast<char**>(std::realloc(out, size_t(room) * sizeof(char*)));
            if (!grown) {
                failed = true;
                break;
            }
            out = grown;
        }
        out[n] = strdup(names[i]);
        if (!out[n]) {
            failed = true;
            break;
        }
        out[++n] = nullptr;
    }
    std::free(trimmed);
    if (failed) {
        if (out) {
            out[n] = nullptr;
            freeStringList(out);
        }
        return 0;
    }
    if (n == 0) {
        std::free(out);
        return 0;
    }
    std::sort(out, out + n, [](const char* a, const char* b) { return strcasecmp(a, b) < 0; });
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i + 1 < n && strcasecmp(out[i], out[i + 1]) == 0) {
            std::free(out[i]); // of two neighbours equal without case the first is dropped
            continue;
        }
        out[kept++] = out[i];
    }
    out[kept] = nullptr;
    *list = out;
    return kept;
}

int32_t browseListSymbols(const char* pattern, ProgramHandle* held, char*** list) {
    (void)held; // the index is the workspace's: the held program was compiled against it
    const std::vector<std::string> defs = consoleLibrarySymbols(consoleState.workspace);
    // These pointers borrow from defs, which must stay unchanged until browseListFrom has made its
    // own copies.
    std::vector<const char*> names;
    for (const std::string& d : defs) names.push_back(d.c_str());
    return browseListFrom(names.data(), int32_t(names.size()), pattern, list);
}

int32_t browseMarkerLine(const char* file, const char* name) {
    FILE* f = std::fopen(file, "r");
    if (!f) return 0;
    char star[BROWSE_NAME_LEN + 8];
    char slash[BROWSE_NAME_LEN + 8];
    std::snprintf(star, sizeof star, "**> %.*s", BROWSE_MARK_NAME, name);
    std::snprintf(slash, sizeof slash, "//> %.*s", BROWSE_MARK_NAME, name);
    char piece[BROWSE_PIECE_LEN];
    int32_t number = 0;
    int32_t found = 0;
    while (std::fgets(piece, sizeof piece, f)) {
        ++number;
        // Compares only the marker's length, without case, so whatever follows the name on the
        // line is ignored.
        if (strncasecmp(piece, star, std::strlen(star)) == 0 || strncasecmp(piece, slash, std::strlen(slash)) == 0) {
            found = number;
            break;
        }
    }
    std::fclose(f);
    return found;
}

// Returns 0 when a readable file was found, 1 otherwise; line stays 0 if the file has no marker
// for the name. A symbol that is in the index but whose file cannot be opened fails at once,
// without trying autoload.
int32_t browseLocateSymbol(const char* name, ProgramHandle* held, char* file, int32_t fileSize, int32_t* line) {
    *line = 0;
    if (!name || !name[0] || std::strlen(name) >= size_t(BROWSE_NAME_LEN)) return 1;
    (void)held;
    WorkspaceHandle* wh = consoleState.workspace;
    if (consoleLibrarySymbolFile(wh, name, file, fileSize)) {
        if (!opensForReading(file)) return 1;
        *line = browseMarkerLine(file, name);
        return 0;
    }
    // Not in the active library index: autoload's file.
    ConsoleSettings settings{};
    if (consoleReadSettings(wh, &settings) != 0 || settings.autoloadState != 1) return 1;
    // Autoload builds the file name from the bare symbol, so a name with path or extension
    // characters is refused.
    if (std::strpbrk(name, "/\\:.")) return 1;
    char candidate[BROWSE_FILE_LEN];
    std::snprintf(candidate, sizeof candidate, "%s.v", name);
    if (browseFindFile(candidate, wh, file, fileSize) || !opensForReading(file)) return 1;
    *line = browseMarkerLine(file, name);
    return 0;
}

// Returns 0 on success, the reverse of consoleFindSourceFile, which is nonzero when it finds one.
// The output buffer must hold at least BROWSE_FILE_LEN bytes and is written only on success.
int32_t browseFindFile(const char* name, WorkspaceHandle* wh, char* file, int32_t fileSize) {
    if (!name || !name[0] || std::strlen(name) >= size_t(BROWSE_FILE_LEN) || fileSize < BROWSE_FILE_LEN) return 1;
    char path[CONSOLE_PATH_ABS_MAX + 1];
    std::snprintf(path, sizeof path, "%s", name);
    consolePathToNative(path);
    if (consolePathHasFolder(path)) {
        // The length is checked after the path is made absolute, as that can lengthen it; the
        // strcpy below relies on this.
        if (consolePathMakeAbsolute(path) || std::strlen(path) >= size_t(fileSize)) return 1;
        if (!opensForReading(path)) return 1;
        std::strcpy(file, path);
        return 0;
    }
    if (!consoleFindSourceFile(wh, path, int32_t(sizeof path)) || std::strlen(path) >= size_t(fileSize)) return 1;
    std::strcpy(file, path);
    return 0;
}

void browseEdit(const char* editor, const char* file, int32_t line) {
    if (!editor || !editor[0]) return;
    char text[BROWSE_FILE_LEN];
    std::snprintf(text, sizeof text, "%s", editor);
    char* argv[EDITOR_MAX_ARGS + 4] = {};
    int32_t argc = 0;
    if (consoleSplitArguments(text, argv, EDITOR_MAX_ARGS, &argc) != 0 || argc == 0) return;
    char lineText[16];
    std::snprintf(lineText, sizeof lineText, "%d", line);
    if (argc == 1 && std::strcmp(argv[0], "vi") == 0) {
        argv[argc++] = const_cast<char*>("-c");
        argv[argc++] = lineText;
    }
    argv[argc++] = const_cast<char*>(file);
    argv[argc] = nullptr;
    char program[CONSOLE_PROGRAM_PATH_MAX];
    if (!consoleFindProgram(argv[0], program, sizeof program)) return;
    consoleStartProgram(program, argv, true); // the editor's result is not looked at
}

// Handles the given pattern first, then prompts until an empty answer or end of input.
void consoleBrowse(const char* given, ProgramHandle* held) {
    if (!held) return;
    std::string pattern = given ? given : "";
    for (;;) {
        if (pattern.empty()) {
            std::fputs("\nBrowse: ", stdout);
            std::fflush(stdout);
            char line[BROWSE_PATTERN_LEN];
            const bool got = std::fgets(line, sizeof line, stdin) != nullptr;
            // Without this the end-of-file mark would stay on stdin and spoil later reads by the
            // command loop.
            if (!got) std::clearerr(stdin);
            std::fputs("\n", stdout);
            if (got) {
                line[std::strcspn(line, "\n")] = '\0';
                pattern = line;
            }
            if (pattern.empty()) {
                dropHeldList();
                return;
            }
        }
        if (heldList) {
            // atoi gives 0 for text that does not start with a number, so names fall through as
            // patterns. With three entries shown, "2" becomes heldList[1]. The string is copied
            // before the list is dropped, and each list serves one answer.
            const int32_t k = std::atoi(pattern.c_str());
            if (k >= 1 && k <= heldCount) pattern = heldList[k - 1];
            dropHeldList();
        }
        char** list = nullptr;
        const int32_t count = browseListSymbols(pattern.c_str(), held, &list);
        if (count == 1) {
            if (!locateAndEdit(list[0], held)) {
                std::printf("%s: no source file found\n", list[0]);
                // The single name stays held after the failure, so answering "1" tries it again.
                heldList = list;
                heldCount = count;
            } else {
                freeStringList(list);
            }
        } else if (count > 1) {
            for (int32_t i = 0; i < count; ++i) std::printf("%4d. %s\n", i + 1, list[i]);
            heldList = list;
            heldCount = count;
        } else if (!locateAndEdit(pattern.c_str(), held)) {
            std::printf("%s: no match found\n", pattern.c_str());
        }
        pattern.clear();
    }
}
