// File-name arguments and wildcard listings of the file-system built-ins.
#include "files/filesystem/fsysnames.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <dirent.h>

#include "base/errortable.h"
#include "base/paths.h"
#include "files/matfiles/matfile.h"

namespace {

// Closes the folder on each way out of fsysFindMatches, also when bad_alloc is thrown. The test is
// needed because closedir must not get the null of a failed opendir.
struct DirGuard {
    DIR* d;
    ~DirGuard() {
        if (d) closedir(d);
    }
};

// Copies n bytes of text (up to its first zero) into dest: 0 or ERR_PATH_TOO_LONG.
int32_t copyName(const char* src, uint64_t n, char* dest) {
    // strnlen stops after n bytes, so the source needs no terminator. The length is checked before
    // the copy because dest has room for FSYS_NAME_MAX characters and the zero.
    const size_t len = strnlen(src, n);
    if (len > FSYS_NAME_MAX) return ERR_PATH_TOO_LONG;
    std::memcpy(dest, src, len);
    dest[len] = '\0';
    pathToNative(dest);
    return 0;
}

} // namespace

int32_t fsysNameText(const ValueCell* c, char* dest) {
    if (int32_t e = matfileNameArg(c, dest)) return e;
    pathToNative(dest);
    return 0;
}

int32_t fsysElementText(const ValueCell* c, uint64_t k, char* dest) {
    // The caller keeps k below rows times cols; the entry is taken without a range check.
    const StrArrayEntry& e = valStrArrayEntries(c)[k];
    return copyName(valStrArrayChars(c) + e.offset, e.length, dest);
}

// Remembers only the latest '*'. On a mismatch that star takes one more character of the name and
// matching starts again just behind it. For "*ab" and "aab", 'b' fails against the second 'a', the
// star takes the first 'a', and "ab" then matches the rest.
bool fsysWildMatch(const char* pattern, const char* name) {
    const size_t pn = std::strlen(pattern);
    if (pn >= 2 && pattern[pn - 2] == '.' && pattern[pn - 1] == '*' && !std::strchr(name, '.')) {
        const std::string head(pattern, pn - 2); // "x.*" also matches "x"
        if (fsysWildMatch(head.c_str(), name)) return true;
    }
    const char* star = nullptr; // last '*' seen and the name position it stands for
    const char* resume = nullptr;
    while (*name) {
        // The star is tested before equality so that it remains a wildcard even where the name
        // itself has a '*' at this position.
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // With the name used up, trailing stars may stand for nothing, but any other character left in
    // the pattern means no match.
    return *pattern == '\0';
}

void fsysSplitPattern(const char* pattern, std::string* dir, std::string* last) {
    const char* slash = std::strrchr(pattern, '/');
    if (!slash) {
        dir->clear();
        *last = pattern;
        return;
    }
    dir->assign(pattern, size_t(slash - pattern) + 1);
    *last = slash + 1;
}

int32_t fsysFindMatches(const char* pattern, std::vector<std::string>* names) {
    names->clear();
    try {
        std::string dir, last;
        fsysSplitPattern(pattern, &dir, &last);
        if (last.empty()) return 0; // a pattern ending in a separator names no entry
        const bool dots = last == "." || last == "..";
        DirGuard g{opendir(dir.empty() ? "." : dir.c_str())};
        // A folder that cannot be opened counts as having no matches, not as an error.
        if (!g.d) return 0;
        while (const dirent* e = readdir(g.d)) {
            if (!fsysWildMatch(last.c_str(), e->d_name)) continue;
            names->emplace_back(e->d_name);
            if (dots) break;
        }
        // readdir promises no order, so sorting makes the result repeatable.
        std::sort(names->begin(), names->end());
        return 0;
    } catch (const std::bad_alloc&) {
        names->clear();
        return ERR_NOMEM;
    }
}
