// Path normalisation, the current folder, environment values and the wildcard walk of search-path lists.
// A backslash is a separator wherever a path comes from a program or a setting; there are no drives.
#include "base/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <re2/re2.h>

#include "base/errortable.h"

namespace {

constexpr const char* INVALID_PATH_CHARS = "\"[]*<>|+=;,?"; // refused in a path given relative to a base
// Refused in an absolute path too: a quote ends a string of the language, ';' separates path lists.
constexpr const char* INVALID_ABSOLUTE_PATH_CHARS = "\"<>=;,";

// Appends to a result text, doubling its capacity as needed; false when memory runs out.
bool walkAppend(PathWalkResult* r, const char* s, size_t n) {
    if (r->length + n + 1 > r->capacity) {
        size_t cap = r->capacity ? r->capacity : size_t(PATH_RESULT_START);
        while (r->length + n + 1 > cap) cap *= 2;
        char* grown = static_cast<char*>(realloc(r->text, cap));
        if (!grown) return false;
        r->text = grown;
        r->capacity = cap;
    }
    memcpy(r->text + r->length, s, n);
    r->length += n;
    r->text[r->length] = '\0';
    return true;
}

// The two texts agree over their common length, compared without case.
bool agreesWithPrefix(const std::string& s, const char* prefix, size_t n) {
    size_t m = s.size() < n ? s.size() : n;
    return strncasecmp(s.c_str(), prefix, m) == 0;
}

} // namespace

namespace {

std::mutex keptMutex;
std::string keptHome; // without its trailing separator; guarded by keptMutex

// The length of folder when path begins with it as a whole folder (a separator or the end after
// it; a backslash there is one the path's writer put), else 0.
size_t folderPrefixLength(const char* path, std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (folder.empty() || strncmp(path, folder.data(), folder.size()) != 0) return 0;
    const char next = path[folder.size()];
    return next == '\0' || next == '/' || next == '\\' ? folder.size() : 0;
}

} // namespace

void pathSetHomeFolder(const char* folder) {
    std::lock_guard<std::mutex> g(keptMutex);
    keptHome = folder ? folder : "";
}

size_t pathKeptLength(const char* path) {
    if (!path || path[0] != '/') return 0;
    size_t kept;
    {
        std::lock_guard<std::mutex> g(keptMutex);
        kept = folderPrefixLength(path, keptHome);
    }
    char cwd[PATH_ABS_MAX + 1];
    if (getcwd(cwd, sizeof cwd)) kept = std::max(kept, folderPrefixLength(path, cwd));
    return kept;
}

void pathToNative(char* path) {
    if (!strchr(path, '\\')) return;
    for (char* p = path + pathKeptLength(path); *p; ++p)
        if (*p == '\\') *p = '/';
}

void pathToNative(std::string& path) {
    if (path.find('\\') == std::string::npos) return;
    for (size_t i = pathKeptLength(path.c_str()); i < path.size(); ++i)
        if (path[i] == '\\') path[i] = '/';
}

char* pathToNativeStr(char* path) {
    pathToNative(path);
    return path;
}

int32_t pathHasDirectory(const char* path) {
    return path && (strchr(path, '/') || strchr(path, '\\')) ? 1 : 0;
}

namespace {

int32_t makeAbsolute(char* path, const char* base, bool anyName) {
    try {
        std::string lead;
        if (base) {
            lead.assign(base, strnlen(base, size_t(PATH_ABS_MAX)));
        } else {
            char cwd[PATH_ABS_MAX + 1];
            if (!getcwd(cwd, sizeof cwd)) return 1;
            lead = cwd;
        }
        if (path[0] == '\0') {
            memcpy(path, lead.c_str(), lead.size() + 1);
            return 0;
        }
        std::string rest = path;
        pathToNative(rest);
        // An absolute path names a file as the system spells it: + [ ] * ? | are ordinary characters
        // there (a home folder below ".../c++/" or ".../x[1]/"), and the home or current folder it
        // begins with is the system's whatever it holds.
        if (!anyName) {
            const bool absolute = rest[0] == '/';
            const char* invalid = absolute ? INVALID_ABSOLUTE_PATH_CHARS : INVALID_PATH_CHARS;
            size_t at = rest.find_first_of(invalid);
            if (at != std::string::npos && absolute) at = rest.find_first_of(invalid, pathKeptLength(rest.c_str()));
            if (at != std::string::npos) return 1;
        }
        if (rest.find("//") != std::string::npos) return 1;
        if (base) pathToNative(lead); // the current folder is the system's own
        if (rest[0] == '/' || lead == "/") lead.clear();

        std::vector<std::string> built;
        auto addPieces = [&built](const std::string& s) {
            size_t i = 0;
            while (i <= s.size()) {
                size_t j = s.find('/', i);
                if (j == std::string::npos) j = s.size();
                std::string piece = s.substr(i, j - i);
                if (piece == "..") {
                    if (!built.empty()) built.pop_back();
                } else if (!piece.empty() && piece != ".") {
                    built.push_back(std::move(piece));
                }
                i = j + 1;
            }
        };
        addPieces(lead);
        addPieces(rest);
        std::string out;
        for (const std::string& p : built) out += "/" + p;
        if (out.empty() || rest.back() == '/') out += '/';
        if (out.size() > size_t(PATH_ABS_MAX)) return 1;
        memcpy(path, out.c_str(), out.size() + 1);
        return 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

} // namespace

int32_t pathMakeAbsoluteFrom(char* path, const char* base) { return makeAbsolute(path, base, false); }

int32_t pathMakeAbsolute(char* path) { return makeAbsolute(path, nullptr, false); }

int32_t pathMakeAbsoluteAnyName(char* path) { return makeAbsolute(path, nullptr, true); }

char* dirGetCurrent(char* buffer, size_t size) {
    if (size == 0) return buffer;
    if (!getcwd(buffer, size)) buffer[0] = '\0';
    return buffer;
}

int32_t fileClose(FILE* fp) { return fclose(fp); }

int64_t fileSizeOfFd(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0) return -1;
    return int64_t(st.st_size);
}

char* envCopy(char* dest, size_t n, const char* name) {
    if (n == 0) return dest;
    dest[0] = '\0';
    const char* v = name ? getenv(name) : nullptr;
    if (!v) return dest;
    while (*v == ' ' || *v == '\t') ++v;
    size_t len = strnlen(v, n - 1);
    memcpy(dest, v, len);
    dest[len] = '\0';
    return dest;
}

std::string pathListQuote(std::string_view entry) {
    if (entry.find(';') == std::string_view::npos && (entry.empty() || entry[0] != '"')) return std::string(entry);
    std::string out = "\"";
    for (char ch : entry) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + '"';
}

const char* pathListEntry(const char* p, std::string& entry) {
    entry.clear();
    if (*p == '"') {
        const char* q = p + 1;
        std::string inside;
        for (; *q; ++q) {
            if (*q == '"' && q[1] != '"') break;
            inside += *q;
            if (*q == '"') ++q; // a doubled quote
        }
        if (*q == '"' && (q[1] == ';' || q[1] == '\0')) {
            entry = std::move(inside);
            return q[1] == ';' ? q + 2 : nullptr;
        }
        // Not one quoted entry: read as written, as before quoting was known.
    }
    const char* e = strchr(p, ';');
    entry.assign(p, e ? size_t(e - p) : strlen(p));
    return e ? e + 1 : nullptr;
}

namespace {

constexpr std::string_view WILDCARD_RE = "[^/]*"; // a '*' of a path entry: any name within one folder level

// Folders a walk has entered, by device and inode: a symbolic link back to a folder above is not
// followed again, so a loop cannot make the walk endless.
struct WalkVisited {
    std::set<std::pair<dev_t, ino_t>> seen;
};

// maxSlashes >= 0: folders holding that many '/' are not entered, so a walk for a pattern of k
// components goes no deeper than k levels.
int32_t walkFolder(const char* dir, const char* prefix, size_t n, const RE2& re, int32_t flags, int32_t maxSlashes,
                   PathWalkResult* result, WalkVisited& visited) {
    size_t dlen = strlen(dir);
    if (dlen > size_t(PATH_WALK_DIR_MAX)) return 2;
    try {
        std::string folder(dir, dlen);
        if (folder.empty() || folder.back() != '/') folder += '/';
        if (folder.size() + 3 >= size_t(PATH_WALK_LIMIT)) {
            errno = ENAMETOOLONG;
            return 3;
        }
        struct stat self{};
        if (stat(folder.c_str(), &self) == 0 && !visited.seen.insert({self.st_dev, self.st_ino}).second) return 0;
        DIR* d = opendir(folder.c_str());
        if (!d) return 3;
        int32_t rc = 0;
        while (struct dirent* e = readdir(d)) {
            const char* name = e->d_name;
            if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
            if (name[0] == '.' && !(flags & WALK_HIDDEN)) continue;
            std::string candidate = folder + name;
            struct stat st{};
            if (stat(candidate.c_str(), &st) != 0) {
                rc = 3;
                continue;
            }
            if ((st.st_mode & S_IFMT) == 0 && !(flags & WALK_UNTYPED)) continue;
            if (S_ISDIR(st.st_mode)) {
                if (n > 0 && !agreesWithPrefix(candidate, prefix, n)) continue;
                const bool deeper = maxSlashes < 0 || std::count(candidate.begin(), candidate.end(), '/') < maxSlashes;
                if ((flags & WALK_RECURSE) && deeper) {
                    if (walkFolder(candidate.c_str(), prefix, n, re, flags, maxSlashes, result, visited) == 4) {
                        closedir(d);
                        return 4;
                    }
                }
                if (!(flags & WALK_DIRS)) continue;
            } else if (S_ISREG(st.st_mode) && (flags & WALK_NO_FILES)) {
                continue;
            }
            if (candidate.size() < n || strncasecmp(candidate.c_str(), prefix, n) != 0) continue;
            if (!RE2::FullMatch(candidate, re)) continue;
            const std::string entry = pathListQuote(candidate);
            if (!walkAppend(result, entry.c_str(), entry.size()) || !walkAppend(result, ";", 1)) {
                closedir(d);
                return 4;
            }
        }
        closedir(d);
        return rc;
    } catch (const std::bad_alloc&) {
        return 4;
    }
}

} // namespace

int32_t dirWalkMatch(const char* dir, const char* prefix, size_t n, const void* expression, int32_t flags,
                     PathWalkResult* result) {
    WalkVisited visited; // walkFolder turns a failed allocation into 4
    return walkFolder(dir, prefix, n, *static_cast<const RE2*>(expression), flags, -1, result, visited);
}

namespace {

// The literal part of a pattern before its first wildcard, with '/' separators: it narrows the walk.
std::string literalPrefix(const char* pattern) {
    std::string prefix;
    if (const char* bracket = strchr(pattern, '[')) {
        size_t len = size_t(bracket - pattern);
        if (len > 0) --len;
        for (size_t i = 0; i < len; ++i) {
            char ch = pattern[i] == '\\' ? '/' : pattern[i];
            if (ch == '/' && pattern[i] == '\\' && i + 1 < len && pattern[i + 1] == '\\') ++i;
            prefix += ch;
        }
    }
    return prefix;
}

int32_t patternSearch(const char* root, const char* pattern, const std::string& prefix, int32_t flags,
                      int32_t maxSlashes, char** result) {
    try {
        RE2::Options opts;
        opts.set_log_errors(false);
        RE2 re(pattern, opts);
        if (!re.ok()) return 1;
        PathWalkResult r{};
        r.text = static_cast<char*>(malloc(size_t(PATH_RESULT_START)));
        if (!r.text) return ERR_NOMEM;
        r.text[0] = '\0';
        r.capacity = size_t(PATH_RESULT_START);

        std::string start = root ? root : "";
        pathToNative(start);
        WalkVisited visited; // walkFolder turns a failed allocation into 4
        int32_t rc = walkFolder(start.c_str(), prefix.c_str(), prefix.size(), re, flags, maxSlashes, &r, visited);
        if (r.length == 0) {
            free(r.text);
            r.text = nullptr;
        }
        free(*result);
        *result = r.text;
        return rc;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
}

} // namespace

int32_t pathPatternSearch(const char* root, const char* pattern, int32_t flags, char** result) {
    try {
        return patternSearch(root, pattern, literalPrefix(pattern), flags, -1, result);
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
}

int32_t pathListExpand(const char* root, char** list) {
    if (!list || !*list) return 0;
    try {
        std::string out, entry;
        auto addPiece = [&out](const std::string& piece) {
            if (!out.empty() && out.back() != ';') out += ';';
            out += piece;
        };
        for (const char* p = *list; p;) {
            p = pathListEntry(p, entry);
            if (entry.empty()) continue;
            pathToNative(entry);
            if (entry.find('*') == std::string::npos) {
                addPiece(pathListQuote(entry));
                continue;
            }
            // Everything but the wildcard is matched as written: a folder named "c++" or "a(b)" is no expression.
            std::string re, prefix;
            int32_t slashes = 0; // each component matches one folder level: a match holds exactly the pattern's '/'
            bool wild = false, afterSlash = false;
            for (char ch : entry) {
                if (ch == '*') {
                    re += WILDCARD_RE;
                    wild = true;
                    afterSlash = false;
                    continue;
                }
                if (ch == '/') {
                    if (afterSlash) continue;
                    ++slashes;
                    re += ch;
                    afterSlash = true;
                } else {
                    re += RE2::QuoteMeta(std::string_view(&ch, 1));
                    afterSlash = false;
                }
                if (!wild) prefix += ch;
            }
            char* found = nullptr;
            int32_t rc = patternSearch(root, re.c_str(), prefix, PATH_LIST_EXPAND_FLAGS, slashes, &found);
            if (rc != 0) {
                free(found);
                return rc;
            }
            if (found) {
                addPiece(found);
                free(found);
            }
        }
        while (!out.empty() && out.back() == ';') out.pop_back();
        char* text = static_cast<char*>(malloc(out.size() + 1));
        if (!text) return ERR_NOMEM;
        memcpy(text, out.c_str(), out.size() + 1);
        free(*list);
        *list = text;
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
}

const char* pathNotFileReason(const char* path) {
    struct stat info{};
    if (!path || stat(path, &info) != 0 || S_ISREG(info.st_mode)) return nullptr;
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "it is a device, not a file";
    if (S_ISFIFO(info.st_mode)) return "it is a pipe, not a file";
    return "it is not a regular file";
}
