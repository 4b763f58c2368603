// Writers of the dense kinds. One body serves both byte orders: the block's numbers, the entry
// and the directory header are reversed for a swapped archive just before they are written.
#include "archive/oxawrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/oxaaccess.h"
#include "archive/oxablockio.h"
#include "archive/oxasparse.h"
#include "archive/oxastruct.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"
#include "state/workspace.h"

namespace {

// The writeback starts as the data is written: the sync before a header points at the data then
// has little left to wait for.
int32_t writeAt(int fd, uint64_t pos, const void* data, uint64_t size) {
    if (fileIoSeek(fd, int64_t(pos), 0) != int64_t(pos)) return OXA_SHORT_WRITE;
    if (size == 0) return 0;
    return fileIoWriteSteps(fd, data, size, true, &pos) == int64_t(size) ? 0 : OXA_SHORT_WRITE;
}

bool mulOk(uint64_t a, uint64_t b, uint64_t* out) { return !__builtin_mul_overflow(a, b, out); }

// Fills the entry's kind fields and the block; a status for a value that cannot be stored. A
// dataframe is stored as its matrix of codes: an archive has no place for column metadata.
int32_t describe(const Workspace* ws, ValueCell* value, bool swapped, bool mayChange, ArchiveEntry* e, OxaBlock* b) {
    const uint32_t type = valType(value);
    const bool empty = valIsEmpty(value);
    const bool complex = valIsComplex(value);
    switch (type) {
    case VT_MAT:
    case VT_SCALAR: {
        e->type = OXA_MATRIX;
        e->elementFormat = OXA_FORMAT_DOUBLE;
        if (empty) return swapped ? OXA_EMPTY_SWAPPED : 0;
        if (type == VT_SCALAR && !mayChange) { // the cell's one double, the cell left a scalar
            e->rows = e->columns = 1;
            b->data = &value->value, b->bytes = 8, b->numberWords = 1;
            return 0;
        }
        if (type == VT_SCALAR && valScalarToMatrix(value)) return -ERR_NOMEM;
        e->rows = value->rows;
        e->columns = value->cols;
        e->complexFlag = complex;
        uint64_t n;
        if (!mulOk(uint64_t(value->rows), uint64_t(value->cols), &n) || !mulOk(n, complex ? 2 : 1, &n))
            return OXA_UNSUPPORTED;
        b->data = value->data, b->bytes = n * 8, b->numberWords = n;
        return 0;
    }
    case VT_ARRAY: {
        e->type = OXA_ARRAY;
        e->elementFormat = OXA_FORMAT_DOUBLE;
        if (empty) return swapped ? OXA_EMPTY_SWAPPED : 0;
        const uint64_t dims = uint64_t(value->rows);
        const auto* d = static_cast<const double*>(value->data);
        uint64_t n = 1;
        for (uint64_t k = 0; k < dims; ++k)
            if (!mulOk(n, uint64_t(d[k]), &n)) return OXA_UNSUPPORTED;
        if (!mulOk(n, complex ? 2 : 1, &n)) return OXA_UNSUPPORTED;
        e->dimensionCount = int32_t(dims);
        e->complexFlag = complex;
        b->data = value->data, b->bytes = (dims + n) * 8, b->numberWords = dims + n;
        return 0;
    }
    case VT_STRING:
        e->type = OXA_STRING;
        if (empty) return 0;
        e->columns = value->cols;
        b->data = value->data, b->bytes = value->size * 8, b->numberWords = 0;
        return 0;
    case VT_STRARRAY:
        e->type = OXA_STRARRAY;
        if (empty) return 0;
        e->rows = value->rows;
        e->columns = value->cols;
        b->data = value->data, b->bytes = value->size * 8, b->numberWords = 2 * uint64_t(value->rows) * uint64_t(value->cols);
        return 0;
    case VT_SPARSEMAT:
        e->type = OXA_SPARSE;
        e->elementFormat = OXA_FORMAT_DOUBLE;
        if (empty) return swapped ? OXA_EMPTY_SWAPPED : 0;
        if (!value->data) return OXA_UNSUPPORTED;
        e->rows = value->rows;
        e->columns = value->cols;
        e->complexFlag = complex;
        b->bytes = sparseBlockSize(value);
        b->composed = value;
        return 0;
    case VT_OSTRUCT:
        if (!ws || !oxaStructStorable(&ws->structDefs, value)) return OXA_UNSUPPORTED;
        e->type = OXA_STRUCT;
        e->elementFormat = OXA_FORMAT_DOUBLE;
        b->bytes = oxaStructBlockSize(&ws->structDefs, value);
        b->composed = value;
        return 0;
    default: return OXA_UNSUPPORTED; // procedures, pointers and other non-data kinds
    }
}

} // namespace

int32_t oxaCreate(const ValueCell* file, int64_t overwrite) {
    char path[OXA_PATH_BYTES];
    if (int32_t s = oxaPathOf(file, path)) return s;
    if (oxaNotAFile(path)) return overwrite ? OXA_CANNOT_CREATE : OXA_EXISTS;
    const int fd = fileIoOpenLocked(path, overwrite ? FILEIO_CREATE : FILEIO_CREATE_NEW);
    if (fd < 0) return (!overwrite && errno == EEXIST) ? OXA_EXISTS : OXA_CANNOT_CREATE;
    unsigned char start[OXA_DATA_START] = {};
    byteOrderProbeFill(start, OXA_MAGIC, OXA_VERSION);
    ArchiveDirHeader dir{};
    dir.dirMarker = 1;
    dir.dataStart = OXA_DATA_START;
    std::memcpy(start + sizeof(ArchiveHeader), &dir, sizeof dir);
    int32_t s = writeAt(fd, 0, start, sizeof start);
    if (fileIoClose(fd) && !s) s = OXA_SHORT_WRITE;
    return s;
}

namespace {

// A sparse matrix's or structure's block at pos through its writer, which must write exactly the
// size counted for it.
int32_t writeComposed(const Workspace* ws, int fd, bool swapped, uint64_t pos, const OxaBlock& b, ArchiveEntry* e) {
    if (fileIoSeek(fd, int64_t(pos), 0) != int64_t(pos)) return OXA_SHORT_WRITE;
    uint64_t count = 0;
    OxaBlockOut out;
    out.fd = fd;
    out.swapped = swapped;
    out.count = &count;
    int32_t s;
    if (valType(b.composed) == VT_SPARSEMAT) {
        s = sparseBlockWrite(&out, static_cast<const SparseMatrix*>(b.composed->data), valIsComplex(b.composed));
    } else {
        ArchiveEntry kind = *e;
        s = oxaWriteStruct(&ws->structDefs, &out, &kind, b.composed);
    }
    if (!s && count != b.bytes) s = OXA_SHORT_WRITE;
    return s;
}

} // namespace

int32_t oxaWriteValue(OxaArchive* a, ValueCell* value, const char* name, const Workspace* ws) {
    const size_t nameLen = std::strlen(name);
    if (nameLen + 1 > OXA_NAME_BYTES) return OXA_NAME_TOO_LONG;
    if (int32_t s = oxaReadDirectory(a)) return s;
    if (oxaFind(a, name) >= 0) return OXA_DUPLICATE;
    ArchiveEntry e{};
    e.entryIndex = int64_t(a->entries.size()) + 1;
    e.dataOffset = a->dir.dataSize;
    e.revision = OXA_REVISION;
    std::memcpy(e.name, name, nameLen);
    OxaBlock b;
    if (int32_t s = oxaPrepareBlock(ws, value, a->swapped, true, &e, &b)) return s;
    if (b.bytes > uint64_t(INT64_MAX) - uint64_t(a->dir.dataSize) - a->dir.dataStart) return OXA_UNSUPPORTED;
    const uint64_t oldPos = a->dirPos();
    ArchiveDirHeader dir = a->dir;
    dir.variableCount = int64_t(a->entries.size()) + 1;
    dir.dataSize += int64_t(b.bytes);
    const uint64_t newPos = uint64_t(dir.dataStart) + uint64_t(dir.dataSize);
    const uint64_t end = newPos + (a->entries.size() + 1) * sizeof(ArchiveEntry);
    oxaOrderEntry(&e, a->swapped);
    try {
        a->entries.reserve(a->entries.size() + 1);
    } catch (const std::bad_alloc&) {
        return -ERR_NOMEM;
    }
    // The block goes where the directory lay: the directory is set aside first, and the header
    // that counts the new directory is written only when block and directory are on disk.
    OxaAside aside;
    if (int32_t s = oxaSetAside(a, end, &aside)) return s;
    ArchiveEntry stored = e;
    int32_t s = oxaWriteBlock(ws, a->fd, a->swapped, oldPos, b, &e);
    a->entries.push_back(stored);
    if (!s) s = writeAt(a->fd, newPos, a->entries.data(), a->entries.size() * sizeof(ArchiveEntry));
    if (!s) s = oxaCommit(a, dir, end);
    if (s) {
        a->entries.pop_back();
        oxaRestore(a, aside);
    }
    return s;
}

int32_t oxaPrepareBlock(const Workspace* ws, ValueCell* value, bool swapped, bool mayChange, ArchiveEntry* e, OxaBlock* b) {
    if (int32_t s = describe(ws, value, swapped, mayChange, e, b)) return s;
    if (valType(value) == VT_OSTRUCT) e->complexFlag = ws->structDefs.count, e->rows = value->rows, e->columns = value->cols;
    e->dataSize = int64_t(b->bytes);
    e->largeFlag = b->bytes >= OXA_LARGE_BLOCK;
    // A swapped archive stores the numbers reversed: in the value's own storage when the cell owns
    // it and may change (an argument, released right after), in a copy otherwise.
    if (swapped && b->numberWords) {
        void* target = const_cast<void*>(b->data);
        if (!mayChange || !valOwnsBlock(value)) {
            b->copy = std::malloc(size_t(b->bytes));
            if (!b->copy) return -ERR_NOMEM;
            std::memcpy(b->copy, b->data, size_t(b->bytes));
            target = b->copy;
            b->data = b->copy;
        }
        swapElements64(target, b->numberWords);
    }
    return 0;
}

int32_t oxaWriteBlock(const Workspace* ws, int fd, bool swapped, uint64_t pos, const OxaBlock& b, ArchiveEntry* e) {
    return b.composed ? writeComposed(ws, fd, swapped, pos, b, e) : writeAt(fd, pos, b.data, b.bytes);
}

int32_t oxaWriteAt(int fd, uint64_t pos, const void* data, uint64_t size) { return writeAt(fd, pos, data, size); }

namespace {

int32_t writeDirHeader(const OxaArchive* a, ArchiveDirHeader dir) {
    oxaOrderDirHeader(&dir, a->swapped);
    return writeAt(a->fd, sizeof(ArchiveHeader), &dir, sizeof dir);
}

uint64_t directoryBytes(const OxaArchive* a) { return a->entries.size() * sizeof(ArchiveEntry); }

} // namespace

int32_t oxaSetAside(OxaArchive* a, uint64_t end, OxaAside* aside) {
    aside->oldSize = a->fileSize;
    aside->oldDir = a->dir;
    aside->moved = false;
    if (a->entries.empty()) return 0; // no directory to keep
    const uint64_t at = std::max(end, a->dirPos() + directoryBytes(a));
    ArchiveDirHeader dir = a->dir;
    dir.dataSize = int64_t(at - dir.dataStart);
    int32_t s = writeAt(a->fd, at, a->entries.data(), directoryBytes(a));
    if (!s && fileIoSync(a->fd)) s = OXA_SHORT_WRITE;
    if (!s) s = writeDirHeader(a, dir);
    if (!s && fileIoSync(a->fd)) s = OXA_SHORT_WRITE;
    if (s) {
        (void)writeDirHeader(a, a->dir);
        (void)fileIoTruncate(a->fd, a->fileSize);
        return s;
    }
    aside->moved = true;
    return 0;
}

int32_t oxaCommit(OxaArchive* a, const ArchiveDirHeader& dir, uint64_t end) {
    if (fileIoSync(a->fd) || writeDirHeader(a, dir)) return OXA_SHORT_WRITE;
    a->dir = dir;
    // What lies behind the new directory (the copy set aside) is no longer referenced.
    if (fileIoSize(a->fd) > int64_t(end) && fileIoSync(a->fd) == 0 && fileIoTruncate(a->fd, int64_t(end)) == 0)
        a->fileSize = int64_t(end);
    return 0;
}

void oxaRestore(OxaArchive* a, const OxaAside& aside) {
    a->dir = aside.oldDir;
    if (aside.moved) {
        if (writeAt(a->fd, a->dirPos(), a->entries.data(), directoryBytes(a)) || fileIoSync(a->fd) ||
            writeDirHeader(a, a->dir) || fileIoSync(a->fd))
            return;
    }
    (void)fileIoTruncate(a->fd, aside.oldSize);
    a->fileSize = aside.oldSize;
}
