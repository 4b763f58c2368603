// Search lists: lookup of a file along a `;`-separated list of folders, the list walks, the
// folders #includedir puts in front and the rebuild of the working paths, and resetsourcepaths.
// Not normalisation or wildcard expansion of paths (core/paths.cpp).
#include "compiler/srcpaths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>

#include "core/dispatch.h"
#include "base/errortable.h"
#include "base/paths.h"
#include "core/stackwhack.h"
#include "state/workspace.h"

namespace {

bool isSep(char c) { return c == '/' || c == '\\'; }

// The modification time of a regular file (never 0 for one that exists), else 0.
int64_t regularFileTime(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return st.st_mtime > 0 ? int64_t(st.st_mtime) : 1;
}

// Puts dir (n characters) and a separator in front of the file part in path.
void joinCandidate(char* path, const char* dir, size_t n, const char* filePart) {
    std::string out(dir, n);
    if (!out.empty() && !isSep(out.back())) out += '/';
    out += filePart;
    if (out.size() >= size_t(SRCPATH_BUF)) out.resize(size_t(SRCPATH_BUF - 1));
    memcpy(path, out.c_str(), out.size() + 1);
}

int64_t searchList(const char* list, char* name, bool tryNameFirst) {
    char work[SRCPATH_BUF];
    snprintf(work, sizeof work, "%s", name);
    pathToNative(work);
    int64_t t = tryNameFirst ? regularFileTime(work) : 0;
    if (!t) {
        if (!list) return 0;
        std::string filePart = pathFilePart(work);
        const char* pos = list;
        while (!t) {
            snprintf(work, sizeof work, "%s", filePart.c_str());
            pos = pathListNextCandidate(work, pos);
            if (!pos) return 0;
            pathToNative(work);
            t = regularFileTime(work);
        }
    }
    // A file found by an absolute path is named as the system spells it.
    if ((work[0] == '/' ? pathMakeAbsoluteAnyName(work) : pathMakeAbsolute(work)) != 0) return 0;
    snprintf(name, SRCPATH_BUF, "%s", work);
    return t;
}

// The copy of a text into a new heap block, or null.
char* dupText(const std::string& s) {
    char* b = static_cast<char*>(malloc(s.size() + 1));
    if (b) memcpy(b, s.c_str(), s.size() + 1);
    return b;
}

} // namespace

const char* pathFilePart(const char* path) {
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (isSep(*p)) part = p + 1;
    return part;
}

char* pathAddSeparator(char* path) {
    size_t n = strlen(path);
    if (n > 0 && !isSep(path[n - 1]) && n + 1 < size_t(SRCPATH_BUF)) {
        path[n] = '/';
        path[n + 1] = 0;
    }
    return path;
}

const char* pathListNextCandidate(char* path, const char* list) {
    if (!list) return nullptr;
    std::string filePart = path, dir;
    do {
        list = pathListEntry(list, dir);
    } while (dir.empty() && list);
    if (dir.empty()) return nullptr;
    joinCandidate(path, dir.c_str(), std::min(dir.size(), size_t(SRCPATH_CANDIDATE_MAX)), filePart.c_str());
    return list ? list : "";
}

const char* pathListNextDir(char* path, const char* list) {
    if (!list) return nullptr;
    std::string filePart = path, dir;
    list = pathListEntry(list, dir);
    // An empty element names the file part alone (the current folder), never the root.
    joinCandidate(path, dir.c_str(), std::min(dir.size(), size_t(SRCPATH_DIR_MAX)), filePart.c_str());
    return list && *list ? list : nullptr;
}

int64_t findFileOnPath(const char* list, char* name) { return searchList(list, name, true); }

int64_t findFileInPathList(const char* list, char* name) {
    if (!list) return 0;
    return searchList(list, name, false);
}

int64_t findFileOnSourcePath(Workspace* ws, char* name) { return findFileInPathList(ws ? ws->srcPath : nullptr, name); }

int64_t findFileSized(const char* list, char* name, size_t size, bool tryName) {
    char path[SRCPATH_BUF];
    if (!name || !name[0] || strnlen(name, sizeof path) >= sizeof path) return 0;
    strcpy(path, name);
    const int64_t found = tryName ? findFileOnPath(list, path) : findFileInPathList(list, path);
    if (!found || strlen(path) >= size) return 0;
    strcpy(name, path);
    return found;
}

char* pathListAddFront(const char* list, const char* dir, const char* base) {
    try {
        char d[SRCPATH_BUF + 8];
        size_t n = strnlen(dir, size_t(SRCPATH_ADD_MAX) + 1);
        if (n == 0 || n > size_t(SRCPATH_ADD_MAX)) return nullptr;
        memcpy(d, dir, n);
        d[n] = 0;
        pathToNative(d);
        if (pathMakeAbsoluteFrom(d, base) != 0) return nullptr;
        size_t len = strlen(d);
        if (len > 1 && d[len - 1] == '/') d[--len] = 0;
        std::string entry;
        for (const char* p = list; p && *p;) {
            p = pathListEntry(p, entry);
            if (entry.compare(0, len, d) == 0) return nullptr;
        }
        std::string out = pathListQuote(d);
        if (list && *list) out += std::string(";") + list;
        return dupText(out);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t srcPathRebuild(Workspace* ws) {
    try {
        char* path = ws->srcPathConfigured ? dupText(ws->srcPathConfigured) : nullptr;
        if (ws->srcPathConfigured && !path) return ERR_NOMEM;
        if (path && pathListExpand(ws->homeDir, &path) != 0) {
            free(path);
            return ERR_NOMEM;
        }
        if (ws->includeDirs && *ws->includeDirs) {
            std::string joined = ws->includeDirs;
            if (joined.back() != ';') joined += ';';
            if (path) joined += path;
            free(path);
            path = dupText(joined);
            if (!path) return ERR_NOMEM;
        }
        free(ws->srcPath);
        ws->srcPath = path;
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
}

int32_t libPathRebuild(Workspace* ws) {
    char* path = ws->extraLibPathConfigured ? dupText(ws->extraLibPathConfigured) : nullptr;
    if (ws->extraLibPathConfigured && !path) return ERR_NOMEM;
    if (path && pathListExpand(ws->homeDir, &path) != 0) {
        free(path);
        return ERR_NOMEM;
    }
    free(ws->extraLibPath);
    ws->extraLibPath = path;
    return 0;
}

int32_t intr_resetsourcepaths(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    free(ws->includeDirs);
    ws->includeDirs = nullptr;
    if (srcPathRebuild(ws) != 0) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_NOMEM);
    return top;
}
