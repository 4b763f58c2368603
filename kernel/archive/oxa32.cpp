// The 32-bit archive writer: the header, directory and blocks of oxawrite, in native order only,
// with every access through one slot of the table of open files.
#include "archive/oxa32.h"

#include <cstring>
#include <new>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxawrite.h"
#include "archive/oxablockio.h"
#include "archive/oxahandlers.h"
#include "archive/oxasparse.h"
#include "archive/oxastruct.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "files/io/probe.h"
#include "state/workspace.h"

namespace {

// One slot of the table for the length of a call; the destructor gives it back.
struct Slot {
    Workspace* ws;
    ExecState* st;
    // Negative while no slot is held, so the destructor closes nothing.
    int32_t h = -1;
    ~Slot() {
        if (h >= 0) fileTableClose(ws, st, h);
    }
    bool readAt(uint64_t pos, void* buf, uint64_t n) {
        // pos is tested first so that the subtraction cannot wrap; a range may end exactly at the
        // limit.
        if (pos >= OXA32_LIMIT || n > OXA32_LIMIT - pos) return false;
        return fileTableSeek(ws, h, int64_t(pos), 0) == int64_t(pos) && fileTableRead(ws, h, buf, n) == int64_t(n);
    }
    bool writeAt(uint64_t pos, const void* buf, uint64_t n) {
        if (fileTableSeek(ws, h, int64_t(pos), 0) != int64_t(pos)) return false;
        // A block of zero bytes succeeds after the seek alone, so buf may then be null.
        return n == 0 || fileTableWrite(ws, h, buf, n) == n;
    }
};

// False on overflow, so the counts of a damaged cell cannot wrap to a small size that passes the
// checks.
bool mul(uint64_t a, uint64_t b, uint64_t* out) { return !__builtin_mul_overflow(a, b, out); }

// The entry fields and the plain block of a dense value as its cell holds it: 0, OXA_UNSUPPORTED
// for a cell whose counts disagree with its storage, -ERR_NOMEM, or -ERR_ARG_TYPE. A dataframe is
// its matrix of codes, without its column metadata.
int32_t describe32(const Workspace* ws, ValueCell* v, ArchiveEntry* e, const void** data, uint64_t* bytes) {
    const uint32_t type = valType(v);
    const bool complex = valIsComplex(v);
    uint64_t n = 0;
    switch (type) {
    case VT_SCALAR:
        // Converts the caller's own cell, so that the matrix case below finds its counts and data
        // in the usual fields.
        if (valScalarToMatrix(v)) return -ERR_NOMEM;
        [[fallthrough]];
    case VT_MAT:
        e->type = OXA_MATRIX;
        e->elementFormat = OXA_FORMAT_DOUBLE;
        e->rows = v->rows, e->columns = v->cols, e->complexFlag = complex;
        // A complex matrix needs two doubles an element: 3 by 4 gives n = 12, then 24, and the
        // block is 192 bytes. Storage larger than that is accepted, but only n doubles are
        // written.
        if (!mul(uint64_t(v->rows), uint64_t(v->cols), &n) || !mul(n, complex ? 2 : 1, &n) || n > v->size) return OXA_UNSUPPORTED;
        break;
    case VT_ARRAY: {
        e->type = OXA_ARRAY;
        e->elementFormat = OXA_FORMAT_DOUBLE;
        e->dimensionCount = int32_t(uint32_t(v->rows));
        e->complexFlag = complex;
        const uint64_t dims = uint32_t(v->rows);
        if (dims > v->size) return OXA_UNSUPPORTED;
        const auto* d = static_cast<const double*>(v->data);
        n = 1;
        // The data begins with the extents, one double each, and the elements follow. A real 2 by
        // 3 by 4 array has dims = 3 and n = 24, needs a size of at least 27 and gives a 216-byte
        // block. The negated comparison also turns away NaN.
        for (uint64_t k = 0; k < dims; ++k)
            if (!(d[k] >= 0) || !mul(n, uint64_t(d[k]), &n)) return OXA_UNSUPPORTED;
        if (!mul(n, complex ? 2 : 1, &n) || n > v->size - dims) return OXA_UNSUPPORTED;
        n += dims;
        break;
    }
    case VT_STRING:
        e->type = OXA_STRING;
        e->columns = v->cols;
        n = v->size;
        break;
    case VT_STRARRAY:
        e->type = OXA_STRARRAY;
        e->revision = OXA_REVISION;
        e->rows = v->rows, e->columns = v->cols;
        n = v->size;
        break;
    case VT_SPARSEMAT:
        e->type = OXA_SPARSE;
        e->elementFormat = OXA_FORMAT_DOUBLE;
        e->revision = OXA_REVISION;
        // An empty sparse matrix becomes an entry with zero rows and columns and no block.
        if (valIsEmpty(v)) return 0;
        if (!v->data) return OXA_UNSUPPORTED;
        e->rows = v->rows, e->columns = v->cols, e->complexFlag = complex;
        *bytes = sparseBlockSize(v);
        return 0;
    case VT_OSTRUCT:
        if (!oxaStructStorable(&ws->structDefs, v)) return OXA_UNSUPPORTED;
        e->type = OXA_STRUCT;
        e->elementFormat = OXA_FORMAT_DOUBLE;
        e->revision = OXA_REVISION;
        // For a structure the complexFlag field carries the number of structure definitions, not a
        // complex mark.
        e->rows = v->rows, e->columns = v->cols, e->complexFlag = ws->structDefs.count;
        *bytes = oxaStructBlockSize(&ws->structDefs, v);
        return 0;
    default: return -ERR_ARG_TYPE; // procedures, pointers and other non-data kinds
    }
    if (n && !v->data) return OXA_UNSUPPORTED;
    *data = v->data;
    *bytes = n * 8;
    return 0;
}

} // namespace

// Works in two phases. Up to the size check it only reads and validates, so a refusal leaves the
// file as it was. After that it sets the old directory aside, writes block, directory and header
// in that order, and restores on failure. Returns 0, an OXA_ code, or a negated error number.
int32_t oxaWrite32(Workspace* ws, ExecState* st, const ValueCell* file, ValueCell* value, const ValueCell* nameCell) {
    char path[OXA_PATH_BYTES];
    if (int32_t s = oxaPathOf(file, path)) return s;
    if (oxaNotAFile(path)) return OXA_CANNOT_OPEN;
    Slot f{ws, st};
    f.h = fileTableOpenFd(ws, st, path, 2);
    if (f.h < 0) return OXA_CANNOT_OPEN;
    // The exclusive lock of the other writers keeps them and other oxawrite32 calls out.
    int fd = fileTableFd(ws, f.h);
    if (fd < 0 || fileIoLockRetry(fd) != 0) return OXA_CANNOT_OPEN;
    if (!oxaStillAtPath(fd, path)) { // packed meanwhile: the new file at the path
        // Closed before h is overwritten, so the destructor gives back only the new slot. The
        // replacement is tried once; a second mismatch ends the call.
        fileTableClose(ws, st, f.h);
        f.h = fileTableOpenFd(ws, st, path, 2);
        fd = f.h < 0 ? -1 : fileTableFd(ws, f.h);
        if (fd < 0 || fileIoLockRetry(fd) != 0 || !oxaStillAtPath(fd, path)) return OXA_CANNOT_OPEN;
    }
    ArchiveHeader h;
    if (!f.readAt(0, &h, sizeof h)) return OXA_SHORT_READ;
    int32_t swapped = 0, bitOrder = 0;
    // Byte order is settled before magic and version, which are compared as native integers.
    if (!checkByteOrderProbe(&h, &swapped, &bitOrder) || bitOrder) return OXA_NOT_ARCHIVE;
    if (swapped) return OXA_SWAPPED_32;
    if (h.magic != OXA_MAGIC) return OXA_NOT_ARCHIVE;
    if (h.version == OXA_VERSION_READONLY) return OXA_OLD_VERSION;
    ArchiveDirHeader dir;
    if (!f.readAt(sizeof h, &dir, sizeof dir)) return OXA_SHORT_READ;
    if (dir.dataStart < OXA_DATA_START || dir.dataSize < 0 || uint64_t(dir.dataSize) >= OXA32_LIMIT)
        return OXA_UNSUPPORTED;
    const uint64_t dirPos = uint64_t(dir.dataStart) + uint64_t(dir.dataSize);
    const uint64_t count = dir.variableCount > 0 ? uint64_t(dir.variableCount) : 0;
    // Dividing instead of multiplying avoids overflow, and the strict bound leaves room for one
    // more entry.
    if (dirPos >= OXA32_LIMIT || count >= (OXA32_LIMIT - dirPos) / sizeof(ArchiveEntry)) return OXA_UNSUPPORTED;
    std::vector<ArchiveEntry> entries;
    try {
        // The extra element at the end is the new entry.
        entries.resize(size_t(count) + 1);
    } catch (const std::bad_alloc&) {
        return -ERR_NOMEM;
    }
    uint64_t nameLen;
    const char* name = oxaStringOf(nameCell, &nameLen);
    char wanted[OXA_NAME_BYTES] = {};
    if (nameLen < OXA_NAME_BYTES) std::memcpy(wanted, name, nameLen);
    if (count) {
        if (!f.readAt(dirPos, entries.data(), count * sizeof(ArchiveEntry))) return OXA_SHORT_READ;
        // The loop is skipped for a name that is too long, since wanted was then never filled;
        // that name is refused further down.
        for (uint64_t k = 0; k < count && nameLen < OXA_NAME_BYTES; ++k) {
            char stored[OXA_NAME_BYTES];
            std::memcpy(stored, entries[k].name, OXA_NAME_BYTES);
            // A stored name may fill its whole field, so the copy is terminated before it is
            // compared.
            stored[OXA_NAME_BYTES - 1] = '\0';
            if (oxaNameEqual(stored, wanted)) return OXA_DUPLICATE;
        }
    }
    ArchiveEntry& e = entries[count];
    e = ArchiveEntry{};
    e.entryIndex = int64_t(count) + 1;
    // Offsets count from dataStart: with 800 bytes of data so far, the new block gets offset 800
    // and lands at dirPos.
    e.dataOffset = dir.dataSize;
    if (nameLen + 1 > OXA_NAME_BYTES) return OXA_NAME_TOO_LONG;
    std::memcpy(e.name, name, nameLen);
    const void* data = nullptr;
    uint64_t bytes = 0;
    if (int32_t s = describe32(ws, value, &e, &data, &bytes)) return s;
    // The block and the grown directory must end below 2^31: nothing is written otherwise.
    if (bytes >= OXA32_LIMIT - dirPos || (count + 1) * sizeof(ArchiveEntry) >= OXA32_LIMIT - dirPos - bytes)
        return OXA_UNSUPPORTED;
    e.dataSize = int64_t(bytes);
    e.largeFlag = bytes >= OXA_LARGE_BLOCK;
    // The block goes where the directory lies: the directory is set aside first, through an
    // archive view of the table's descriptor (which stays the table's to close).
    OxaArchive view;
    view.fd = fd;
    view.dir = dir;
    view.fileSize = fileIoSize(fd);
    // Copied because e refers into the vector, and pop_back ends that element's life. The view
    // then lists only the entries already in the file.
    ArchiveEntry added = e;
    entries.pop_back();
    view.entries.swap(entries);
    const uint64_t end = dirPos + bytes + (count + 1) * sizeof(ArchiveEntry);
    OxaAside aside;
    // Without a known file size nothing is set aside, and the restore below is skipped as well.
    int32_t s = view.fileSize < 0 ? OXA_SHORT_WRITE : oxaSetAside(&view, end, &aside);
    // These two kinds are serialized piece by piece; the others are one run of memory written as
    // it stands.
    if (!s && (valType(value) == VT_SPARSEMAT || valType(value) == VT_OSTRUCT)) {
        if (bytes) {
            uint64_t written = 0;
            OxaBlockOut out;
            out.fd = fd;
            out.count = &written;
            if (!out.seek(dirPos)) s = OXA_SHORT_WRITE;
            else if (valType(value) == VT_SPARSEMAT)
                s = sparseBlockWrite(&out, static_cast<const SparseMatrix*>(value->data), valIsComplex(value));
            else {
                // The writer gets a copy, so the entry destined for the directory stays as
                // described.
                ArchiveEntry kind = added;
                s = oxaWriteStruct(&ws->structDefs, &out, &kind, value);
            }
            // The directory is placed by the computed size, so a block of another length must not
            // be committed.
            if (!s && written != bytes) s = OXA_SHORT_WRITE;
        }
    } else if (!s && !f.writeAt(dirPos, data, bytes)) {
        s = OXA_SHORT_WRITE;
    }
    // The directory behind the block, then the header that counts it.
    dir.variableCount = int64_t(count) + 1;
    // Moves the directory's position to just behind the new block; view.dir keeps the old header
    // values.
    dir.dataSize += int64_t(bytes);
    if (!s) {
        view.entries.push_back(added);
        if (!f.writeAt(dirPos + bytes, view.entries.data(), view.entries.size() * sizeof(ArchiveEntry))) s = OXA_SHORT_WRITE;
        // Taken off again so that commit and restore see the old list.
        view.entries.pop_back();
    }
    if (!s) s = oxaCommit(&view, dir, end);
    // Also covers a failed commit.
    if (s && view.fileSize >= 0) oxaRestore(&view, aside);
    view.fd = -1;
    return s;
}

int32_t intr_oxawrite32(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeWriteArgs(ctx, top, &args)) return oxaFail(ctx, top, e);
    const int32_t s = oxaWrite32(ctx.ws, ctx.state, args.arg(1), args.arg(2), args.arg(3));
    // Negative results are raised as errors under their positive number; the rest go back to the
    // program as its return value.
    if (s < 0) return oxaFail(ctx, top, -s);
    return oxaFinishNumber(ctx, args, top, s);
}
