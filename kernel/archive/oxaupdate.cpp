// oxaupdate, oxaupdateandpack and oxapack, one body for both byte orders. The directory on disk
// always describes whole blocks: a block written where the directory lay is followed by the new
// directory before the directory header that counts it is written; packing writes a new file
// and renames it over the archive, or, where that copy cannot be made, moves the blocks down
// inside the archive and commits the directory last.
#include "archive/oxaupdate.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <numeric>
#include <sys/stat.h>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxahandlers.h"
#include "archive/oxawrite.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"

int32_t oxaCopyRange(int srcFd, int dstFd, void* buf, uint64_t src, uint64_t dst, uint64_t n) {
    const bool backward = srcFd == dstFd && dst > src && dst - src < n;
    for (uint64_t done = 0; done < n;) {
        const uint64_t piece = std::min(n - done, OXA_MOVE_PIECE);
        const uint64_t at = backward ? n - done - piece : done;
        if (fileIoSeek(srcFd, int64_t(src + at), 0) != int64_t(src + at) ||
            fileIoRead(srcFd, buf, piece) != int64_t(piece))
            return OXA_SHORT_READ;
        if (oxaWriteAt(dstFd, dst + at, buf, piece)) return OXA_SHORT_WRITE;
        done += piece;
    }
    return 0;
}

int32_t oxaMoveBlock(int fd, void* buf, uint64_t src, uint64_t dst, uint64_t n) {
    return oxaCopyRange(fd, fd, buf, src, dst, n);
}

namespace {

// The directory in this machine's order, every block checked against the data area.
int32_t nativeDirectory(OxaArchive* a, std::vector<ArchiveEntry>* nat) {
    if (int32_t s = oxaReadDirectory(a)) return s;
    try {
        nat->resize(a->entries.size());
    } catch (const std::bad_alloc&) {
        return -ERR_NOMEM;
    }
    for (size_t k = 0; k < nat->size(); ++k)
        if (int32_t s = oxaEntryAt(a, k, &(*nat)[k])) return s;
    return 0;
}

// The directory in the archive's order at pos.
int32_t writeDirectory(const OxaArchive* a, int fd, uint64_t pos, std::vector<ArchiveEntry> nat) {
    for (ArchiveEntry& e : nat) oxaOrderEntry(&e, a->swapped);
    return oxaWriteAt(fd, pos, nat.data(), nat.size() * sizeof(ArchiveEntry));
}

int32_t writeDirHeader(const OxaArchive* a, int fd, ArchiveDirHeader dir) {
    oxaOrderDirHeader(&dir, a->swapped);
    return oxaWriteAt(fd, sizeof(ArchiveHeader), &dir, sizeof dir);
}

// The archive anew in a file beside path: its bytes up to the data area's position keep copied,
// then the blocks of `moved` (directory positions, in that order) packed from keep on, each
// copied from its place or, for position `updated`, written from b; then the directory and the
// directory header. Renamed over path only when every write succeeded; OXA_SHORT_WRITE whenever
// the copy cannot be made (no room, no writable folder, a path the rename may not replace).
int32_t rewrite(OxaArchive* a, const char* path, const Workspace* ws, std::vector<ArchiveEntry> nat,
                const std::vector<size_t>& moved, uint64_t keep, int64_t updated, const OxaBlock* b) {
    FileIoAtomic t;
    if (fileIoAtomicBegin(&t, path)) return OXA_SHORT_WRITE;
    void* buf = ::operator new(size_t(OXA_MOVE_PIECE), std::nothrow);
    if (!buf) {
        fileIoAtomicEnd(&t, false);
        return -ERR_NOMEM;
    }
    const uint64_t start = a->dir.dataStart;
    int32_t s = oxaCopyRange(a->fd, t.fd, buf, 0, 0, start + keep);
    uint64_t pos = keep;
    for (size_t k = 0; !s && k < moved.size(); ++k) {
        ArchiveEntry& e = nat[moved[k]];
        if (int64_t(moved[k]) == updated) s = oxaWriteBlock(ws, t.fd, a->swapped, start + pos, *b, &e);
        else s = oxaCopyRange(a->fd, t.fd, buf, start + uint64_t(e.dataOffset), start + pos, uint64_t(e.dataSize));
        e.dataOffset = int64_t(pos);
        pos += uint64_t(e.dataSize);
    }
    ::operator delete(buf);
    ArchiveDirHeader dir = a->dir;
    dir.dataSize = int64_t(pos);
    if (!s) s = writeDirectory(a, t.fd, start + pos, nat);
    if (!s) s = writeDirHeader(a, t.fd, dir);
    if (!s && fileIoSync(t.fd)) s = OXA_SHORT_WRITE;
    if (fileIoAtomicEnd(&t, s == 0) && !s) s = OXA_SHORT_WRITE;
    if (!s) a->dir = dir;
    return s;
}

// Directory positions in the order of their blocks in the file.
std::vector<size_t> byOffset(const std::vector<ArchiveEntry>& nat) {
    std::vector<size_t> order(nat.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return nat[x].dataOffset < nat[y].dataOffset; });
    return order;
}

// A block's bytes in the data area.
struct Span {
    uint64_t at, bytes;
    bool overlaps(uint64_t pos, uint64_t n) const { return pos < at + bytes && at < pos + n; }
};

// The directory rewritten at its place as it is, before a writer changes anything in place: a
// file that cannot take a write at its end (a size limit below it) is left as it was.
int32_t probeDirectory(const OxaArchive* a, const std::vector<ArchiveEntry>& nat) {
    return writeDirectory(a, a->fd, a->dirPos(), nat) || fileIoSync(a->fd) ? OXA_SHORT_WRITE : 0;
}

// The directory at its place rewritten to describe the blocks moved since the last commit, once
// their new copies are on disk.
int32_t commitMoves(const OxaArchive* a, const std::vector<ArchiveEntry>& nat, std::vector<Span>* pending) {
    if (pending->empty()) return 0;
    if (fileIoSync(a->fd) || writeDirectory(a, a->fd, a->dirPos(), nat) || fileIoSync(a->fd)) return OXA_SHORT_WRITE;
    pending->clear();
    return 0;
}

// Moves the blocks at and behind data offset `from` down over the gaps among them, inside the
// file: the directory at its place is rewritten to describe the moved blocks before the old place
// of any of them is written over, so each block stays whole at its old place or its new one. Only
// a block that overlaps its own new place (a gap in front of it shorter than it) is exposed while
// it moves. In nat the new offsets; *end the end of the last block.
int32_t moveDownInPlace(OxaArchive* a, std::vector<ArchiveEntry>* nat, uint64_t from, uint64_t* end) {
    const uint64_t start = a->dir.dataStart;
    std::unique_ptr<void, void (*)(void*)> buf(nullptr, [](void* p) { ::operator delete(p); });
    std::vector<Span> pending;
    uint64_t pos = from, last = from;
    for (size_t k : byOffset(*nat)) {
        ArchiveEntry& e = (*nat)[k];
        const Span old{uint64_t(e.dataOffset), uint64_t(e.dataSize)};
        if (old.at < from) {
            if (old.at + old.bytes > from) return OXA_SHORT_READ; // blocks that share bytes: damaged
            continue;
        }
        if (old.bytes && old.at < last) return OXA_SHORT_READ;
        last = std::max(last, old.at + old.bytes);
        const bool moves = old.at > pos && old.bytes, self = moves && old.overlaps(pos, old.bytes);
        if (moves) {
            const bool clash = std::any_of(pending.begin(), pending.end(),
                                           [&](const Span& p) { return p.overlaps(pos, old.bytes); });
            if (self || clash)
                if (int32_t s = commitMoves(a, *nat, &pending)) return s;
            if (!buf) buf.reset(::operator new(size_t(OXA_MOVE_PIECE), std::nothrow));
            if (!buf) return -ERR_NOMEM;
            if (int32_t s = oxaMoveBlock(a->fd, buf.get(), start + old.at, start + pos, old.bytes)) return s;
            pending.push_back(old);
        }
        e.dataOffset = int64_t(pos);
        pos += old.bytes;
        if (self)
            if (int32_t s = commitMoves(a, *nat, &pending)) return s;
    }
    *end = pos;
    return commitMoves(a, *nat, &pending);
}

// Packing without a copy: the blocks from data offset `from` on move down in place, then the
// directory follows the last block, committed by the header, and the file is cut. A directory
// that would be written over itself is first set aside behind its old place; where there is no
// room for that, it stays at its place and the freed bytes end the data area.
int32_t packInPlace(OxaArchive* a, uint64_t from) {
    std::vector<ArchiveEntry> nat;
    if (int32_t s = nativeDirectory(a, &nat)) return s;
    if (int32_t s = probeDirectory(a, nat)) return s;
    uint64_t end = 0;
    if (int32_t s = moveDownInPlace(a, &nat, from, &end)) return s;
    if (end >= uint64_t(a->dir.dataSize)) return 0;
    const uint64_t newDir = a->dir.dataStart + end, dirEnd = newDir + nat.size() * sizeof(ArchiveEntry);
    OxaAside aside;
    if (dirEnd > a->dirPos()) {
        a->entries = nat;
        for (ArchiveEntry& e : a->entries) oxaOrderEntry(&e, a->swapped);
        const uint64_t before = fileIoThreadFailedWrites();
        if (oxaSetAside(a, dirEnd, &aside)) {
            fileIoWithdrawFailedWrites(fileIoThreadFailedWrites() - before);
            return 0;
        }
    }
    ArchiveDirHeader dir = a->dir;
    dir.dataSize = int64_t(end);
    if (writeDirectory(a, a->fd, newDir, nat) || oxaCommit(a, dir, dirEnd)) {
        if (aside.moved) oxaRestore(a, aside);
        return OXA_SHORT_WRITE;
    }
    return fileIoSize(a->fd) > int64_t(dirEnd) ? OXA_CANNOT_SHORTEN : 0;
}

// The copy of rewrite, and when it cannot be made, inPlace; the failed writes of the copy are
// not the run's once the other way succeeds.
template <class Copy, class InPlace>
int32_t packEitherWay(Copy copy, InPlace inPlace) {
    const uint64_t before = fileIoThreadFailedWrites();
    int32_t s = copy();
    if (s != OXA_SHORT_WRITE) return s;
    const uint64_t failed = fileIoThreadFailedWrites() - before;
    s = inPlace();
    if (!s) fileIoWithdrawFailedWrites(failed);
    return s;
}

// A new block of `bytes` bytes for entry k of nat (as e, its offset set here) at the end of the
// data area, where the directory lies, which is set aside first; write fills it at file position
// pos. The new directory follows, and the header that counts both commits them: the old block
// stays whole until then.
int32_t placeBeside(OxaArchive* a, std::vector<ArchiveEntry> nat, size_t k, ArchiveEntry e, uint64_t bytes,
                    const std::function<int32_t(uint64_t pos, ArchiveEntry* e)>& write) {
    const uint64_t start = a->dir.dataStart;
    ArchiveDirHeader dir = a->dir;
    e.dataOffset = dir.dataSize;
    dir.dataSize += int64_t(bytes);
    const uint64_t newDir = start + uint64_t(dir.dataSize), end = newDir + nat.size() * sizeof(ArchiveEntry);
    OxaAside aside;
    if (int32_t s = oxaSetAside(a, end, &aside)) return s;
    int32_t s = write(start + uint64_t(e.dataOffset), &e);
    nat[k] = e;
    if (!s) s = writeDirectory(a, a->fd, newDir, nat);
    if (!s) s = oxaCommit(a, dir, end);
    if (s) oxaRestore(a, aside);
    return s;
}

// oxaupdate's placement of block b for entry k of nat: in place when it fits, else at the end
// of the data area, where the directory lies, which is set aside first; the old block stays whole
// until the header that drops it is written.
int32_t placeBlock(OxaArchive* a, const Workspace* ws, std::vector<ArchiveEntry> nat, size_t k, ArchiveEntry e,
                   const OxaBlock& b) {
    const uint64_t start = a->dir.dataStart;
    if (b.bytes <= uint64_t(nat[k].dataSize)) {
        // In place; the directory keeps its place and the header its counts.
        if (int32_t s = probeDirectory(a, nat)) return s;
        int32_t s = oxaWriteBlock(ws, a->fd, a->swapped, start + uint64_t(e.dataOffset), b, &e);
        nat[k] = e;
        if (!s && fileIoSync(a->fd)) s = OXA_SHORT_WRITE;
        if (!s) s = writeDirectory(a, a->fd, a->dirPos(), nat);
        return s;
    }
    return placeBeside(a, std::move(nat), k, e, b.bytes,
                       [&](uint64_t pos, ArchiveEntry* placed) { return oxaWriteBlock(ws, a->fd, a->swapped, pos, b, placed); });
}

} // namespace

int32_t oxaUpdateValue(OxaArchive* a, const char* path, const Workspace* ws, ValueCell* value, const char* name,
                       bool pack) {
    if (a->dir.variableCount <= 0) return OXA_NO_VARIABLES;
    std::vector<ArchiveEntry> nat;
    if (int32_t s = nativeDirectory(a, &nat)) return s;
    const int64_t k = oxaFind(a, name);
    if (k < 0) return OXA_NOT_FOUND;
    const ArchiveEntry old = nat[size_t(k)];
    ArchiveEntry e{};
    std::memcpy(e.name, old.name, sizeof e.name);
    e.entryIndex = old.entryIndex;
    e.dataOffset = old.dataOffset;
    e.revision = OXA_REVISION;
    // An empty value has no numbers to reverse; only an empty sparse matrix is refused by a
    // swapped archive.
    const bool emptyDense = valIsEmpty(value) && valType(value) != VT_SPARSEMAT;
    OxaBlock b;
    if (int32_t s = oxaPrepareBlock(ws, value, a->swapped && !emptyDense, true, &e, &b)) return s;
    const uint64_t newSize = b.bytes, oldSize = uint64_t(old.dataSize);
    const uint64_t dirBytes = nat.size() * sizeof(ArchiveEntry);
    if (newSize > uint64_t(INT64_MAX) / 2 - a->dirPos() - dirBytes) return OXA_UNSUPPORTED;
    if (!pack || newSize == oldSize) return placeBlock(a, ws, nat, size_t(k), e, b);
    std::vector<size_t> order = byOffset(nat), moved;
    const auto at = std::find(order.begin(), order.end(), size_t(k));
    if (newSize < oldSize) moved.push_back(size_t(k));
    moved.insert(moved.end(), at + 1, order.end());
    if (newSize > oldSize) moved.push_back(size_t(k));
    std::vector<ArchiveEntry> updated = nat;
    updated[size_t(k)] = e;
    // Without a copy: the update as oxaupdate makes it, then the gaps behind the old place closed.
    return packEitherWay([&] { return rewrite(a, path, ws, updated, moved, uint64_t(old.dataOffset), k, &b); },
                         [&] {
                             int32_t s = placeBlock(a, ws, nat, size_t(k), e, b);
                             return s ? s : packInPlace(a, uint64_t(old.dataOffset));
                         });
}

int32_t oxaReplaceBeside(OxaArchive* a, size_t k, const std::function<int32_t(uint64_t pos)>& patch) {
    std::vector<ArchiveEntry> nat;
    if (int32_t s = nativeDirectory(a, &nat)) return s;
    if (k >= nat.size()) return OXA_NOT_FOUND;
    const ArchiveEntry old = nat[k];
    const uint64_t from = uint64_t(a->dir.dataStart) + uint64_t(old.dataOffset), bytes = uint64_t(old.dataSize);
    std::unique_ptr<char[]> buf(new (std::nothrow) char[size_t(std::min(bytes, OXA_MOVE_PIECE)) + 1]);
    if (!buf) return -ERR_NOMEM;
    return placeBeside(a, std::move(nat), k, old, bytes, [&](uint64_t pos, ArchiveEntry*) {
        const int32_t s = oxaCopyRange(a->fd, a->fd, buf.get(), from, pos, bytes);
        return s ? s : patch(pos);
    });
}

int32_t oxaPack(OxaArchive* a, const char* path) {
    if (a->dir.variableCount <= 0) return OXA_NO_VARIABLES;
    std::vector<ArchiveEntry> nat;
    if (int32_t s = nativeDirectory(a, &nat)) return s;
    const std::vector<size_t> order = byOffset(nat);
    // The first block behind a gap and the packing position in front of it.
    size_t first = 0;
    uint64_t end = 0;
    while (first < order.size() && uint64_t(nat[order[first]].dataOffset) <= end) {
        end = std::max(end, uint64_t(nat[order[first]].dataOffset + nat[order[first]].dataSize));
        ++first;
    }
    if (first == order.size()) return 0;
    const std::vector<size_t> moved(order.begin() + ptrdiff_t(first), order.end());
    return packEitherWay([&] { return rewrite(a, path, nullptr, nat, moved, end, -1, nullptr); },
                         [&] { return packInPlace(a, 0); });
}

namespace {



int32_t update(VmContext& ctx, int32_t top, bool pack) {
    OxaArgs args;
    if (int32_t e = oxaTakeWriteArgs(ctx, top, &args)) return oxaFail(ctx, top, e);
    char path[OXA_PATH_BYTES], name[OXA_NAME_BYTES];
    const bool fits = oxaNameArg(args.arg(3), name);
    int32_t s;
    {
        OxaArchive a;
        s = oxaOpenArchive(args.arg(1), FILEIO_READWRITE, &a);
        if (!s) s = oxaPathOf(args.arg(1), path);
        // A name too long to be stored: 9 in a swapped archive; in a native one it is not found.
        if (!s && !fits) s = a.swapped ? OXA_NAME_TOO_LONG : a.dir.variableCount <= 0 ? OXA_NO_VARIABLES : OXA_NOT_FOUND;
        if (!s) s = oxaUpdateValue(&a, path, ctx.ws, args.arg(2), name, pack);
    }
    if (s < 0) return oxaFail(ctx, top, -s);
    return oxaFinishNumber(ctx, args, top, s);
}

} // namespace

int32_t intr_oxaupdate(VmContext& ctx, int32_t top) { return update(ctx, top, false); }
int32_t intr_oxaupdateandpack(VmContext& ctx, int32_t top) { return update(ctx, top, true); }

int32_t intr_oxapack(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 1, &args)) return oxaFail(ctx, top, e);
    if (args.arg(1)->flags & VF_REFERENCE) return oxaFail(ctx, top, ERR_MISSING_ARGS);
    if (!oxaIsString(args.arg(1))) return oxaFail(ctx, top, ERR_ARG_TYPE);
    char path[OXA_PATH_BYTES];
    int32_t s;
    {
        OxaArchive a;
        s = oxaOpenArchive(args.arg(1), FILEIO_READWRITE, &a);
        if (!s) s = oxaPathOf(args.arg(1), path);
        if (!s) s = oxaPack(&a, path);
    }
    if (s < 0) return oxaFail(ctx, top, -s);
    return oxaFinishNumber(ctx, args, top, s);
}
