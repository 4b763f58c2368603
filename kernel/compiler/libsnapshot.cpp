// Library snapshots: whole copies taken under the owners' locks, so that the desktop works on
// its own lists while the interpreter compiles or runs on another thread.
#include "compiler/libsnapshot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "compiler/structstmt.h"
#include "core/structtable.h"
#include "state/workspace.h"

namespace {

constexpr int32_t SNAPSHOT_NEST_LIMIT = 64; // nesting of member types followed

template <typename T>
T* copyArray(const T* src, int32_t count, int32_t capacity) {
    if (!src || count <= 0) return nullptr;
    const int32_t n = capacity > count ? capacity : count;
    auto* out = static_cast<T*>(calloc(size_t(n), sizeof(T)));
    if (out) memcpy(out, src, size_t(count) * sizeof(T));
    return out;
}

void copyLists(LibraryIndex* out, const LibraryIndex* li) {
    if (li->paths && li->count > 0) {
        out->paths = static_cast<char(*)[LIB_PATH_LEN]>(calloc(size_t(li->count), LIB_PATH_LEN));
        if (out->paths) {
            memcpy(out->paths, li->paths, size_t(li->count) * LIB_PATH_LEN);
            out->count = li->count;
            out->stamp = li->stamp;
        }
    }
    if ((out->files = copyArray(li->files, li->fileCount, li->fileCapacity))) {
        out->fileCount = li->fileCount;
        out->fileCapacity = li->fileCapacity > li->fileCount ? li->fileCapacity : li->fileCount;
    }
    if ((out->symbols = copyArray(li->symbols, li->symbolCount, li->symbolCapacity))) {
        out->symbolCount = li->symbolCount;
        out->symbolCapacity = li->symbolCapacity > li->symbolCount ? li->symbolCapacity : li->symbolCount;
    }
    if ((out->defs = copyArray(li->defs, li->defCount, li->defCapacity))) {
        out->defCount = li->defCount;
        out->defCapacity = li->defCapacity > li->defCount ? li->defCapacity : li->defCount;
    }
}

// The definition of the type in the snapshot, loaded silently from the libraries when absent.
const StructDef* findType(LibSnapshot* snap, const char* name) {
    int32_t at = structDefFind(&snap->defs, name);
    if (at < 0 && snap->ws) {
        int32_t errors = 0;
        if (structDefFromLibrary(nullptr, snap->ws, &snap->defs, name, 0, 0, 1, &errors) == 0)
            at = structDefFind(&snap->defs, name);
    }
    return at >= 0 ? &snap->defs.defs[at] : nullptr;
}

bool addMembers(LibSnapshot* snap, const StructDef* def, const std::string& prefix, const char* sep,
                std::vector<std::string>* out, int32_t depth) {
    if (depth > SNAPSHOT_NEST_LIMIT) return false;
    for (int32_t m = 0; m < def->memberCount; ++m) {
        const StructMemberDef& md = def->members[m];
        const std::string path = prefix + sep + md.name;
        out->push_back(path);
        if (md.type == int32_t(VT_OSTRUCT)) {
            if (md.structIndex < 0 || md.structIndex >= snap->defs.count) return false;
            // The nested type's own entries, each under this member's path, always with '.'.
            if (!addMembers(snap, &snap->defs.defs[md.structIndex], path, ".", out, depth + 1)) return false;
        }
    }
    return true;
}

} // namespace

LibSnapshot* libSnapshotCreate(Workspace* ws) {
    auto* snap = static_cast<LibSnapshot*>(calloc(1, sizeof(LibSnapshot)));
    if (!snap) return nullptr;
    engLockInit(&snap->lock);
    snap->lists.lock = &snap->lock;
    if (ws) {
        engLockShared(&ws->libIndexLock);
        if (const auto* li = static_cast<const LibraryIndex*>(ws->libIndex)) copyLists(&snap->lists, li);
        engLockRelease(&ws->libIndexLock);
        engLockShared(&ws->structLock);
        structDefTableCopy(&snap->defs, &ws->publishedStructDefs);
        engLockRelease(&ws->structLock);
    }
    snap->ws = ws;
    return snap;
}

int32_t libSnapshotFree(LibSnapshot* snap) {
    if (!snap) return 0;
    free(snap->lists.paths);
    free(snap->lists.files);
    free(snap->lists.symbols);
    free(snap->lists.defs);
    structDefTableFree(&snap->defs);
    engLockDestroy(&snap->lock);
    free(snap);
    return 0;
}

int32_t libSnapshotDefineStruct(LibSnapshot* snap, const char* name, const char* text) {
    if (!snap || !name || !*name || !text || !*text) return 1;
    char head[STRUCT_NAME_LEN + 16];
    snprintf(head, sizeof head, "struct %.*s {", STRUCT_NAME_LEN, name);
    if (strncasecmp(text, head, strlen(head)) != 0 || !strchr(text, '}')) return 1;
    if (structDefFind(&snap->defs, name) >= 0) return 2;
    int32_t errors = 0;
    return structDefParseText(nullptr, snap->ws, &snap->defs, text + strlen("struct"), 0, 0, 1, &errors) == 1 ? 0 : 3;
}

int32_t libSnapshotLibraryStatement(LibSnapshot* snap, const char* text) {
    constexpr size_t HEAD_LEN = 8; // "library "
    if (!snap || !snap->ws || !text || strncasecmp(text, "library ", HEAD_LEN) != 0) return 1;
    const char* names = text + HEAD_LEN;
    while (*names == ' ' || *names == '\t') ++names;
    if (!*names || *names == ';') return 0;
    return libActivateInto(snap->ws, &snap->lists, nullptr, &names, 1, nullptr, 0, 0);
}

char** libSnapshotMemberNames(LibSnapshot* snap, const char* name) {
    if (!snap || !name) return nullptr;
    const bool pointer = *name == '*';
    const StructDef* def = findType(snap, pointer ? name + 1 : name);
    if (!def) return nullptr;
    std::vector<std::string> paths;
    try {
        if (!addMembers(snap, def, "", pointer ? "->" : ".", &paths, 0)) return nullptr;
    } catch (...) {
        return nullptr;
    }
    auto** out = static_cast<char**>(calloc(paths.size() + 1, sizeof(char*)));
    if (!out) return nullptr;
    for (size_t i = 0; i < paths.size(); ++i) {
        out[i] = strdup(paths[i].c_str());
        if (!out[i]) {
            strListFree(out);
            return nullptr;
        }
    }
    return out;
}

void strListFree(char** list) {
    if (!list) return;
    for (char** p = list; *p; ++p) free(*p);
    free(list);
}
