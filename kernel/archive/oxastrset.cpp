// Element rewrites of stored string arrays. One body serves the three record layouts (16-byte
// records from revision 8 on, 32-bit ones below it, the size limits above it) and both byte
// orders: records are read into native 64-bit form and encoded back into the stored layout.
#include "archive/oxastrset.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxawrite.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"

namespace {

constexpr uint64_t U32_MAX = 0xFFFFFFFFu;

struct Layout {
    uint64_t recordBytes; // 8 below revision 8, else 16
    bool narrow;          // 32-bit records: offsets and lengths must fit (status 22)
    bool limited;         // above revision 8: buffers within OXA_STRARRAY_LIMIT (status 14)
};

Layout layoutOf(const ArchiveEntry* e) {
    const bool narrow = e->revision < OXA_REVISION;
    return {narrow ? 8u : 16u, narrow, e->revision > OXA_REVISION};
}

// Records [from, to) in the stored layout and the archive's byte order.
std::vector<unsigned char> encode(const Layout& l, bool swapped, const std::vector<StrArrayEntry>& r, uint64_t from,
                                  uint64_t to) {
    std::vector<unsigned char> out(size_t((to - from) * l.recordBytes));
    for (uint64_t i = from; i < to; ++i) {
        unsigned char* at = out.data() + (i - from) * l.recordBytes;
        if (l.narrow) {
            uint32_t w[2] = {uint32_t(r[i].offset), uint32_t(r[i].length)};
            if (swapped) w[0] = swap32(w[0]), w[1] = swap32(w[1]);
            std::memcpy(at, w, 8);
        } else {
            uint64_t w[2] = {r[i].offset, r[i].length};
            if (swapped) w[0] = swap64(w[0]), w[1] = swap64(w[1]);
            std::memcpy(at, w, 16);
        }
    }
    return out;
}

} // namespace

int32_t oxaReadStrTable(const OxaArchive* a, const ArchiveEntry* e, uint64_t pos, uint64_t n, uint64_t chars,
                        std::vector<StrArrayEntry>* r) {
    const Layout l = layoutOf(e);
    std::vector<unsigned char> raw(size_t(n * l.recordBytes));
    if (int32_t s = oxaReadAt(a, pos, raw.data(), raw.size())) return s;
    r->resize(size_t(n));
    uint64_t sum = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const unsigned char* at = raw.data() + i * l.recordBytes;
        uint64_t o, len;
        if (l.narrow) {
            uint32_t w[2];
            std::memcpy(w, at, 8);
            if (a->swapped) w[0] = swap32(w[0]), w[1] = swap32(w[1]);
            o = w[0], len = w[1];
        } else {
            uint64_t w[2];
            std::memcpy(w, at, 16);
            if (a->swapped) w[0] = swap64(w[0]), w[1] = swap64(w[1]);
            o = w[0], len = w[1];
        }
        if (o != sum || len == 0 || len > chars - sum) return OXA_SHORT_READ;
        sum += len;
        (*r)[i] = {o, len};
    }
    return 0;
}

namespace {

int32_t writeDirectory(const OxaArchive* a) {
    return oxaWriteAt(a->fd, a->dirPos(), a->entries.data(), a->entries.size() * sizeof(ArchiveEntry));
}

} // namespace

int32_t oxaWriteSomeStrArray(OxaArchive* a, size_t k, const ValueCell* x, double p) {
    ArchiveEntry e{};
    if (int32_t s = oxaEntryAt(a, k, &e)) return s;
    const Layout l = layoutOf(&e);
    const uint64_t bytes = uint64_t(e.dataSize);
    uint64_t n = 0, table = 0;
    if (bytes > 0 && (e.rows <= 0 || e.columns <= 0 || __builtin_mul_overflow(uint64_t(e.rows), uint64_t(e.columns), &n) ||
                      __builtin_mul_overflow(n, l.recordBytes, &table) || table > bytes))
        return OXA_SHORT_READ;
    // The new elements: x's records (a string array) or x itself with its terminator (a string).
    std::vector<unsigned char> fresh;
    std::vector<uint64_t> lengths;
    if (valType(x) == VT_STRARRAY) {
        const uint64_t m = uint64_t(x->rows) * uint64_t(x->cols);
        const StrArrayEntry* xr = valStrArrayEntries(x);
        const char* xc = valStrArrayChars(x);
        for (uint64_t i = 0; i < m; ++i) {
            lengths.push_back(xr[i].length);
            fresh.insert(fresh.end(), xc + xr[i].offset, xc + xr[i].offset + xr[i].length);
            fresh.back() = 0;
        }
    } else {
        const uint64_t f = uint64_t(valStringLength(x)) + 1;
        const char* c = static_cast<const char*>(x->data);
        fresh.assign(c, c + f - 1);
        fresh.push_back(0);
        lengths.push_back(f);
    }
    const uint64_t m = lengths.size(), sNew = fresh.size();
    if (!(std::fabs(p) < 9.007199254740992e15) || std::trunc(p) < 1) return OXA_OUT_OF_RANGE;
    const uint64_t s0 = uint64_t(std::trunc(p)) - 1;
    if (m > n || s0 > n - m) return OXA_OUT_OF_RANGE;
    if (l.limited && (valType(x) == VT_STRARRAY ? (m + n) * 16 : n * 16) > OXA_STRARRAY_LIMIT)
        return OXA_STRARRAY_TOO_BIG;
    const uint64_t B = uint64_t(a->dir.dataStart) + uint64_t(e.dataOffset), C = B + table;
    std::vector<StrArrayEntry> r;
    if (int32_t s = oxaReadStrTable(a, &e, B, n, bytes - table, &r)) return s;
    const uint64_t h = r[s0].offset;
    uint64_t sOld = 0;
    for (uint64_t i = s0; i < s0 + m; ++i) sOld += r[i].length;
    const uint64_t total = n ? r[n - 1].offset + r[n - 1].length : 0;
    const uint64_t tail = total - h - sOld;
    // New records: the run packed from h, the later ones shifted by the change in length.
    uint64_t at = h;
    for (uint64_t i = 0; i < m; ++i) r[s0 + i] = {at, lengths[i]}, at += lengths[i];
    for (uint64_t i = s0 + m; i < n; ++i) r[i].offset = r[i].offset - sOld + sNew;
    if (l.narrow)
        for (uint64_t i = s0; i < n; ++i)
            if (r[i].offset > U32_MAX || r[i].length > U32_MAX) return OXA_OFFSET_TOO_BIG;
    const bool grows = sNew > sOld;
    if (l.limited && (grows ? (bytes - table - sOld > OXA_STRARRAY_LIMIT || h > OXA_STRARRAY_LIMIT) : tail > OXA_STRARRAY_LIMIT))
        return OXA_STRARRAY_TOO_BIG;
    const uint64_t newChars = h + sNew + tail;
    const uint64_t newSize = table + valWordsFor(newChars) * 8;

    if (!grows) {
        // In place: the later characters are read before anything is written.
        const uint64_t moved = sNew == sOld ? 0 : tail;
        std::vector<unsigned char> chars(fresh);
        chars.resize(size_t(sNew + moved));
        if (moved && oxaReadAt(a, C + h + sOld, chars.data() + sNew, moved)) return OXA_SHORT_WRITE;
        const auto recs = encode(l, a->swapped, r, s0, moved ? n : s0 + m);
        if (oxaWriteAt(a->fd, C + h, chars.data(), chars.size()) || oxaWriteAt(a->fd, B + s0 * l.recordBytes, recs.data(), recs.size()))
            return OXA_SHORT_WRITE;
        if (sNew == sOld) return 0;
        e.dataSize = int64_t(newSize);
        oxaOrderEntry(&e, a->swapped);
        a->entries[k] = e;
        return writeDirectory(a);
    }

    // Grows: the whole new block at the end of the data area, then the directory behind it, then
    // the directory header; until the header is written the old variable stays described.
    std::vector<unsigned char> block;
    try {
        block.assign(size_t(newSize), 0);
    } catch (...) {
        return -ERR_NOMEM;
    }
    const auto recs = encode(l, a->swapped, r, 0, n);
    std::memcpy(block.data(), recs.data(), recs.size());
    if (h && oxaReadAt(a, C, block.data() + table, h)) return OXA_SHORT_WRITE;
    std::memcpy(block.data() + table + h, fresh.data(), sNew);
    if (tail && oxaReadAt(a, C + h + sOld, block.data() + table + h + sNew, tail)) return OXA_SHORT_WRITE;
    // The block goes where the directory lies: the directory is set aside first.
    const uint64_t q = a->dirPos(), end = q + newSize + a->entries.size() * sizeof(ArchiveEntry);
    OxaAside aside;
    if (oxaSetAside(a, end, &aside)) return OXA_SHORT_WRITE;
    const ArchiveEntry oldEntry = a->entries[k];
    e.dataOffset = a->dir.dataSize;
    e.dataSize = int64_t(newSize);
    e.largeFlag = newSize >= OXA_LARGE_BLOCK;
    oxaOrderEntry(&e, a->swapped);
    a->entries[k] = e;
    ArchiveDirHeader dir = a->dir;
    dir.dataSize += int64_t(newSize);
    int32_t s = oxaWriteAt(a->fd, q, block.data(), block.size());
    if (!s) s = oxaWriteAt(a->fd, q + newSize, a->entries.data(), a->entries.size() * sizeof(ArchiveEntry));
    if (!s) s = oxaCommit(a, dir, end);
    if (s) {
        a->entries[k] = oldEntry;
        oxaRestore(a, aside);
        return OXA_SHORT_WRITE;
    }
    return 0;
}
