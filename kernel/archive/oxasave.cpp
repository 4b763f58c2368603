// oxasave: the workspace's global symbols into a new or existing archive. The symbols are only
// read: scalars are stored as 1x1 matrices from the cell's double, swapped archives get reversed
// copies.
#include "archive/oxasave.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxahandlers.h"
#include "archive/oxawrite.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"
#include "state/workspace.h"

bool oxaMatchName(const char* name, const char* pattern, uint64_t n) {
    if (n > OXA_PATTERN_MAX) return false;
    char p[OXA_PATTERN_MAX + 1];
    std::memcpy(p, pattern, n);
    p[n] = '\0';
    if (char* star = std::strchr(p, '*')) {
        *star = '\0';
        const size_t k = std::strlen(p);
        if (std::strlen(name) < k) return false;
        char head[OXA_PATTERN_MAX + 1];
        std::memcpy(head, name, k);
        head[k] = '\0';
        return oxaNameEqual(head, p);
    }
    return p[0] == '\0' || oxaNameEqual(name, p);
}

bool oxaNameSelected(const char* name, const ValueCell* patterns, int64_t exclude) {
    bool match = false;
    if (valType(patterns) == VT_STRING) {
        uint64_t n;
        const char* s = oxaStringOf(patterns, &n);
        match = oxaMatchName(name, s, n);
    } else {
        const uint64_t count = uint64_t(patterns->rows) * uint64_t(patterns->cols);
        const StrArrayEntry* d = valStrArrayEntries(patterns);
        const char* chars = valStrArrayChars(patterns);
        for (uint64_t k = 0; k < count && !match; ++k) {
            const uint64_t len = d[k].length ? d[k].length - 1 : 0;
            match = oxaMatchName(name, chars + d[k].offset, strnlen(chars + d[k].offset, len));
        }
    }
    return exclude == 0 ? match : !match;
}

namespace {

// The archive being filled: its descriptor, headers and directory (archive's order) in memory.
struct SaveTarget {
    int fd = -1;
    bool swapped = false;
    ArchiveHeader header{};    // as stored
    ArchiveDirHeader dir{};    // this machine's order
    std::vector<ArchiveEntry> entries;
    uint64_t dataEnd() const { return uint64_t(dir.dataStart) + uint64_t(dir.dataSize); }
};

int64_t findEntry(const SaveTarget& t, const char* name) {
    for (size_t k = 0; k < t.entries.size(); ++k) {
        char stored[OXA_NAME_BYTES];
        std::memcpy(stored, t.entries[k].name, OXA_NAME_BYTES);
        stored[OXA_NAME_BYTES - 1] = '\0';
        if (oxaNameEqual(stored, name)) return int64_t(k);
    }
    return -1;
}

// Directory and (native) the header, synced, then the directory header: the headers on disk
// never count a directory that is not there, and the last write is the one that commits.
int32_t finish(SaveTarget& t) {
    int32_t s = oxaWriteAt(t.fd, t.dataEnd(), t.entries.data(), t.entries.size() * sizeof(ArchiveEntry));
    if (!s && !t.swapped) s = oxaWriteAt(t.fd, 0, &t.header, sizeof t.header);
    if (!s && fileIoSync(t.fd)) s = OXA_SHORT_WRITE;
    ArchiveDirHeader dir = t.dir;
    dir.variableCount = int64_t(t.entries.size());
    oxaOrderDirHeader(&dir, t.swapped);
    if (!s) s = oxaWriteAt(t.fd, sizeof(ArchiveHeader), &dir, sizeof dir);
    return s;
}

bool savedKind(int32_t kind) {
    switch (kind) {
    case VT_MAT:
    case VT_SCALAR:
    case VT_ARRAY:
    case VT_STRING:
    case VT_STRARRAY:
    case VT_OSTRUCT:
    case VT_SPARSEMAT: return true;
    default: return false;
    }
}

// One symbol stored under name: a stored entry replaced (update) or a new one. 0, a status, or
// -ERR_NOMEM / -ERR_DISK_FULL; the in-memory directory holds the entry only on success.
int32_t saveOne(Workspace* ws, ExecState* st, SaveTarget& t, SymbolValue* sv, const char* name, int64_t update,
                int64_t report) {
    ArchiveEntry e{};
    std::memcpy(e.name, name, std::strlen(name));
    e.revision = OXA_REVISION;
    char text[160];
    if (update >= 0) {
        ArchiveEntry old = t.entries[size_t(update)];
        oxaOrderEntry(&old, t.swapped);
        if (old.dataOffset < 0 || old.dataSize < 0 || old.dataOffset > t.dir.dataSize ||
            old.dataSize > t.dir.dataSize - old.dataOffset)
            return OXA_SHORT_READ;
        std::memcpy(e.name, old.name, sizeof e.name);
        e.entryIndex = old.entryIndex;
        // The new block at the data end: the old one stays whole until the directory commits.
        e.dataOffset = t.dir.dataSize;
        OxaBlock b;
        if (int32_t s = oxaPrepareBlock(ws, &sv->cell, t.swapped, false, &e, &b)) return s;
        if (int32_t s = oxaWriteBlock(ws, t.fd, t.swapped, t.dataEnd(), b, &e)) return s;
        t.dir.dataSize += e.dataSize;
        oxaOrderEntry(&e, t.swapped);
        t.entries[size_t(update)] = e;
        if (report > 1) {
            std::snprintf(text, sizeof text, "Updating %s\n", name);
            return oxaMessage(ws, st, text);
        }
        return 0;
    }
    e.entryIndex = int64_t(t.entries.size()) + 1;
    e.dataOffset = t.dir.dataSize;
    OxaBlock b;
    if (int32_t s = oxaPrepareBlock(ws, &sv->cell, t.swapped, false, &e, &b)) return s;
    if (int32_t s = oxaWriteBlock(ws, t.fd, t.swapped, t.dataEnd(), b, &e)) return s;
    t.dir.dataSize += e.dataSize;
    oxaOrderEntry(&e, t.swapped);
    try {
        t.entries.push_back(e);
    } catch (const std::bad_alloc&) {
        return -ERR_NOMEM;
    }
    if (report > 1) {
        std::snprintf(text, sizeof text, "Writing %s\n", name);
        return oxaMessage(ws, st, text);
    }
    return 0;
}

// Every selected symbol in name order: 0, a status, or a negated error number; the directory in
// memory describes exactly the blocks written.
int32_t saveAll(Workspace* ws, ExecState* st, SaveTarget& t, const ValueCell* patterns, int64_t exclude,
                int64_t mode, int64_t report) {
    for (int32_t i = 1; i < ws->symbolCount; ++i) {
        char name[SYM_NAME_BUF];
        std::memcpy(name, ws->symbols[i].name, SYM_NAME_LEN);
        name[SYM_NAME_LEN] = '\0';
        if (!oxaNameSelected(name, patterns, exclude)) continue;
        int64_t clash = findEntry(t, name), update = -1;
        char stored[OXA_NAME_BYTES];
        std::snprintf(stored, sizeof stored, "%s", name);
        if (clash >= 0 && mode == OXA_SAVE_UPDATE) {
            update = clash;
        } else if (clash >= 0) {
            for (int32_t n = 1; findEntry(t, stored) >= 0; ++n) std::snprintf(stored, sizeof stored, "%s_%1.0d", name, n);
            if (report != 0) {
                char text[160];
                std::snprintf(text, sizeof text, "Renaming %s to %s\n", name, stored);
                if (int32_t s = oxaMessage(ws, st, text)) return s;
            }
        }
        SymbolValue* sv = symValueByOffset(ws, ws->symbols[i].valueOffset);
        if (!sv || valType(&sv->cell) == 0) continue;
        if (!savedKind(sv->kind) || !savedKind(int32_t(valType(&sv->cell)))) {
            if (update >= 0 && sv->kind > 18) return OXA_UNSUPPORTED;
            continue;
        }
        if (int32_t s = saveOne(ws, st, t, sv, stored, update, report)) return s;
    }
    return 0;
}

bool fileExists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

} // namespace

int32_t oxaSaveSymbols(Workspace* ws, ExecState* st, const ValueCell* file, const ValueCell* patterns,
                       int64_t exclude, int64_t mode, int64_t report) {
    char path[OXA_PATH_BYTES];
    if (int32_t s = oxaPathOf(file, path)) return s;
    const bool exists = fileExists(path);
    if (exists && mode == OXA_SAVE_NEW_ONLY) return OXA_EXISTS;
    SaveTarget t;
    if (!exists || mode <= OXA_SAVE_REPLACE) {
        // A new archive beside the file, renamed over it only when complete; the old file stays
        // locked meanwhile.
        int held = -1;
        if (exists && (held = fileIoOpenLocked(path, FILEIO_READWRITE)) < 0) return OXA_CANNOT_CREATE;
        FileIoAtomic tmp;
        if (fileIoAtomicBegin(&tmp, path)) {
            if (held >= 0) fileIoClose(held);
            return OXA_CANNOT_CREATE;
        }
        t.fd = tmp.fd;
        byteOrderProbeFill(&t.header, OXA_MAGIC, OXA_VERSION);
        t.dir.dirMarker = 1;
        t.dir.dataStart = OXA_DATA_START;
        int32_t s = saveAll(ws, st, t, patterns, exclude, mode, report);
        if (!s) s = finish(t);
        if (fileIoAtomicEnd(&tmp, s == 0) && !s) s = OXA_CANNOT_CREATE;
        if (held >= 0) fileIoClose(held);
        return s;
    }
    OxaArchive a;
    int32_t s = oxaOpenArchive(file, FILEIO_READWRITE, &a);
    if (s == OXA_CANNOT_OPEN) s = OXA_CANNOT_CREATE;
    if (!s) s = oxaReadDirectory(&a);
    if (s) return s;
    t.fd = a.fd;
    t.swapped = a.swapped;
    t.dir = a.dir;
    if (oxaReadAt(&a, 0, &t.header, sizeof t.header)) return OXA_SHORT_READ;
    t.entries.swap(a.entries);
    if (t.dir.variableCount <= 0) t.dir.variableCount = 0;
    // The old directory stays where it is, a gap in front of the new blocks, so the header on
    // disk describes the old archive until finish writes the new one; a failure cuts the file
    // back to its old length.
    t.dir.dataSize += int64_t(t.entries.size() * sizeof(ArchiveEntry));
    s = saveAll(ws, st, t, patterns, exclude, mode, report);
    if (!s) s = finish(t);
    if (s) (void)fileIoTruncate(t.fd, a.fileSize);
    return s;
}

int32_t intr_oxasave(VmContext& ctx, int32_t top) {
    if (top - ctx.frame->top < 5) return oxaFail(ctx, top, ERR_MISSING_ARGS);
    ValueCell* c = &ctx.stack[top - 4];
    ValueCell* file = c;
    if (valType(file) == VT_SCALAR) return oxaFail(ctx, top, ERR_ARG_TYPE);
    if (file->flags & VF_REFERENCE) return oxaFail(ctx, top, ERR_MISSING_ARGS);
    if (!oxaIsString(file)) return oxaFail(ctx, top, ERR_ARG_TYPE);
    const ValueCell* patterns = c + 1;
    if (!oxaIsString(patterns) && !(valType(patterns) == VT_STRARRAY && patterns->data)) return oxaFail(ctx, top, ERR_ARG_TYPE);
    int64_t n[3];
    for (int k = 0; k < 3; ++k)
        if (!oxaIndexArg(c + 2 + k, &n[k])) return oxaFail(ctx, top, ERR_ARG_TYPE);
    const int32_t s = oxaSaveSymbols(ctx.ws, ctx.state, file, patterns, n[0], n[1], n[2]);
    if (s < 0) return oxaFail(ctx, top, -s);
    oxaCountWriteStatus(ctx, file, s);
    for (int k = 4; k >= 0; --k) valReleaseAny(ctx.ws, c + k);
    valSetScalar(c, double(s));
    return top - 4;
}
