// Opening and checking archives. Every count and offset read from the file is checked against the
// file's length before it is used: a directory or block that does not fit is a damaged archive.
#include "archive/oxaaccess.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errortable.h"
#include "core/messages.h"
#include "base/paths.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"
#include "state/execstate.h"
#include "state/outputsinks.h"
#include "state/workspace.h"

void OxaArchive::oxaClose() {
    if (fd >= 0) fileIoClose(fd);
    fd = -1;
}

const char* oxaStringOf(const ValueCell* c, uint64_t* length) {
    const char* s = static_cast<const char*>(c->data);
    uint64_t n = c->cols > 0 ? uint64_t(c->cols) : 0;
    *length = s ? strnlen(s, n) : 0;
    return s ? s : "";
}

namespace {

// A name that does not fit the path buffer, with its reason left in errno for the writers' warning.
int32_t nameTooLong() {
    errno = ENAMETOOLONG;
    return OXA_CANNOT_OPEN;
}

} // namespace

int32_t oxaPathOf(const ValueCell* file, char* path) {
    uint64_t n;
    const char* s = oxaStringOf(file, &n);
    if (n == 0) return OXA_EMPTY_NAME;
    if (n >= OXA_PATH_BYTES) return nameTooLong();
    std::memcpy(path, s, n);
    path[n] = '\0';
    pathToNative(path);
    // Any name the file system takes: relative names are only put behind the current folder.
    if (path[0] == '/') return 0;
    char cwd[OXA_PATH_BYTES];
    if (!getcwd(cwd, sizeof cwd)) return OXA_CANNOT_OPEN;
    const size_t lead = std::strlen(cwd);
    if (lead + 1 + n >= OXA_PATH_BYTES) return nameTooLong();
    std::memmove(path + lead + 1, path, n + 1);
    std::memcpy(path, cwd, lead);
    path[lead] = '/';
    return 0;
}

bool oxaNotAFile(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

bool oxaStillAtPath(int fd, const char* path) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && stat(path, &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int32_t oxaReadAt(const OxaArchive* a, uint64_t offset, void* buf, uint64_t size) {
    if (offset > uint64_t(a->fileSize) || size > uint64_t(a->fileSize) - offset) return OXA_SHORT_READ;
    if (fileIoSeek(a->fd, int64_t(offset), 0) != int64_t(offset)) return OXA_SHORT_READ;
    return fileIoRead(a->fd, buf, size) == int64_t(size) ? 0 : OXA_SHORT_READ;
}

int32_t oxaOpenArchive(const ValueCell* file, int32_t mode, OxaArchive* a) {
    char path[OXA_PATH_BYTES];
    if (int32_t s = oxaPathOf(file, path)) return s;
    if (oxaNotAFile(path)) return OXA_CANNOT_OPEN; // a folder, or a device or pipe that could block
    if (mode == FILEIO_READ) {
        a->fd = fileIoOpen(path, FILEIO_READ);
        if (a->fd >= 0 && fileIoLockRetry(a->fd, 0, 0) != 0) a->oxaClose(); // held elsewhere: no sharing
    } else {
        // Packing renames a new file over the archive: a writer that waited for the lock of the
        // file it replaced opens the path again.
        for (int32_t k = 0; k <= FILEIO_LOCK_RETRIES; ++k) {
            a->fd = fileIoOpenLocked(path, mode);
            if (a->fd < 0 || oxaStillAtPath(a->fd, path)) break;
            a->oxaClose();
        }
    }
    if (a->fd < 0) return OXA_CANNOT_OPEN;
    a->fileSize = fileIoSize(a->fd);
    if (a->fileSize < 0) return OXA_CANNOT_OPEN;
    if (oxaReadAt(a, 0, &a->header, sizeof a->header)) return OXA_SHORT_READ;
    int32_t swapped = 0, bitOrder = 0;
    if (!checkByteOrderProbe(&a->header, &swapped, &bitOrder) || bitOrder) return OXA_NOT_ARCHIVE;
    a->swapped = swapped != 0;
    oxaOrderHeader(&a->header, a->swapped);
    if (a->header.magic != OXA_MAGIC) return OXA_NOT_ARCHIVE;
    if (mode != FILEIO_READ && a->header.version == OXA_VERSION_READONLY) return OXA_OLD_VERSION;
    if (oxaReadAt(a, sizeof(ArchiveHeader), &a->dir, sizeof a->dir)) return OXA_SHORT_READ;
    oxaOrderDirHeader(&a->dir, a->swapped);
    // The data area lies behind the two headers and inside the file, the directory behind it.
    const uint64_t size = uint64_t(a->fileSize);
    if (a->dir.dataStart < OXA_DATA_START || a->dir.dataSize < 0 || a->dir.dataStart > size ||
        uint64_t(a->dir.dataSize) > size - a->dir.dataStart)
        return OXA_SHORT_READ;
    if (a->dir.variableCount > 0 &&
        uint64_t(a->dir.variableCount) > (size - a->dirPos()) / sizeof(ArchiveEntry))
        return OXA_SHORT_READ;
    return 0;
}

int32_t oxaReadDirectory(OxaArchive* a) {
    a->entries.clear();
    if (a->dir.variableCount <= 0) return 0;
    try {
        a->entries.resize(size_t(a->dir.variableCount));
    } catch (const std::bad_alloc&) {
        return -ERR_NOMEM;
    }
    return oxaReadAt(a, a->dirPos(), a->entries.data(), a->entries.size() * sizeof(ArchiveEntry));
}

int32_t oxaReadRecord(OxaArchive* a, int64_t k, ArchiveEntry* out) {
    if (k < 1 || k > a->dir.variableCount) return OXA_NOT_FOUND;
    if (int32_t s = oxaReadAt(a, a->dirPos() + uint64_t(k - 1) * sizeof(ArchiveEntry), out, sizeof *out)) return s;
    oxaOrderEntry(out, a->swapped);
    out->name[OXA_NAME_BYTES - 1] = '\0';
    return 0;
}

int64_t oxaFind(const OxaArchive* a, const char* name) {
    if (std::strlen(name) >= OXA_NAME_BYTES) return -1; // can equal no stored name
    for (size_t k = 0; k < a->entries.size(); ++k) {
        char stored[OXA_NAME_BYTES];
        std::memcpy(stored, a->entries[k].name, OXA_NAME_BYTES);
        stored[OXA_NAME_BYTES - 1] = '\0';
        if (oxaNameEqual(stored, name)) return int64_t(k);
    }
    return -1;
}

int32_t oxaCheckEntry(const OxaArchive* a, const ArchiveEntry* e) {
    if (e->dataOffset < 0 || e->dataSize < 0 || e->dataOffset > a->dir.dataSize ||
        e->dataSize > a->dir.dataSize - e->dataOffset)
        return OXA_SHORT_READ;
    return 0;
}

int32_t oxaEntryAt(const OxaArchive* a, uint64_t k, ArchiveEntry* out) {
    *out = a->entries[k];
    oxaOrderEntry(out, a->swapped);
    out->name[OXA_NAME_BYTES - 1] = '\0';
    return oxaCheckEntry(a, out);
}

int32_t oxaMessage(Workspace* ws, ExecState* st, const char* text) {
    if (ws->screenOn) writeOutputText(text);
    if (st && st->outputFile && !outSinkFileWrite(ws, st, st->outputFile, text, 0, -1)) return -ERR_DISK_FULL;
    return 0;
}

const char* oxaTypeName(int32_t kind) {
    switch (kind) {
    case VT_MAT:
    case VT_SCALAR: return "matrix";
    case VT_STRING: return "string";
    case VT_STRARRAY: return "string array";
    case VT_ARRAY: return "array";
    default: return "unknown";
    }
}
