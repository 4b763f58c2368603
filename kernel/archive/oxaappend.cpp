// oxaappend. Every kind's grown block is told as pieces in block order, each either stored bytes
// (moved file to file) or new bytes from memory, at non-decreasing offsets; one placement routine
// writes them in place (only new bytes behind the stored ones) or at the data end, and commits
// the entry.
#include "archive/oxaappend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxablockio.h"
#include "archive/oxahandlers.h"
#include "archive/oxasparse.h"
#include "archive/oxastrset.h"
#include "archive/oxaupdate.h"
#include "archive/oxawrite.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"
#include "sparselib/sparsematrix.h"

namespace {

bool mulOk(uint64_t a, uint64_t b, uint64_t* out) { return !__builtin_mul_overflow(a, b, out); }

struct Piece {
    uint64_t to;           // offset in the grown block
    uint64_t from;         // offset in the stored block (stored bytes)
    uint64_t bytes;
    const void* mem;       // new bytes, or null for stored ones
};

struct Grown {
    std::vector<Piece> pieces;
    std::vector<std::vector<unsigned char>> keep; // owners of the new bytes
    uint64_t size = 0;
    const void* add(std::vector<unsigned char> b) {
        keep.push_back(std::move(b));
        return keep.back().data();
    }
    void stored(uint64_t to, uint64_t from, uint64_t n) {
        if (n) pieces.push_back({to, from, n, nullptr});
    }
    void fresh(uint64_t to, std::vector<unsigned char> b) {
        if (!b.empty()) {
            const uint64_t n = b.size();
            pieces.push_back({to, 0, n, add(std::move(b))});
        }
    }
};

std::vector<unsigned char> bytesOf(const void* p, uint64_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    return std::vector<unsigned char>(c, c + n);
}

// n doubles in the archive's order.
std::vector<unsigned char> doublesOf(const OxaArchive* a, const double* p, uint64_t n) {
    std::vector<unsigned char> b = bytesOf(p, 8 * n);
    if (a->swapped) swapElements64(b.data(), n);
    return b;
}

// Commits entry k (e: this machine's order, with its new shape) grown to size bytes, at its place
// or moved to the old data end: the directory behind the new data end, then the directory header
// (the old directory was set aside up to end). s is the status of the block's writes; on any
// failure the old directory goes back at its old place and the failure is returned.
int32_t commit(OxaArchive* a, size_t k, ArchiveEntry e, uint64_t size, bool moved, int32_t s, const OxaAside& aside,
               uint64_t end) {
    const ArchiveEntry oldEntry = a->entries[k];
    if (!s) {
        if (moved) e.dataOffset = a->dir.dataSize;
        e.dataSize = int64_t(size);
        ArchiveDirHeader dir = a->dir;
        dir.dataSize = e.dataOffset + e.dataSize;
        oxaOrderEntry(&e, a->swapped);
        a->entries[k] = e;
        s = oxaWriteAt(a->fd, uint64_t(dir.dataStart) + uint64_t(dir.dataSize), a->entries.data(),
                       a->entries.size() * sizeof(ArchiveEntry));
        if (!s) s = oxaCommit(a, dir, end);
    }
    if (s) {
        a->entries[k] = oldEntry;
        oxaRestore(a, aside);
    }
    return s;
}

// The end of the new directory when the grown block of size bytes starts at dst.
uint64_t grownEnd(const OxaArchive* a, uint64_t dst, uint64_t size) {
    return dst + size + a->entries.size() * sizeof(ArchiveEntry);
}

// Whether growing in place leaves the stored bytes untouched: every stored piece keeps its
// offset and the new bytes land behind the old end.
bool growsBehind(const Grown& g, uint64_t old) {
    for (const Piece& p : g.pieces)
        if (p.mem ? p.to < old : p.to != p.from) return false;
    return true;
}

// Writes the grown block of entry k (e: this machine's order, with its new shape) and commits it:
// in place only when the block ends the data area and its stored bytes stay, else at the data end.
int32_t place(OxaArchive* a, size_t k, ArchiveEntry e, Grown& g) {
    const uint64_t B = uint64_t(a->dir.dataStart) + uint64_t(e.dataOffset);
    const bool last = e.dataOffset + e.dataSize == a->dir.dataSize && growsBehind(g, uint64_t(e.dataSize));
    const uint64_t dst = last ? B : a->dirPos();
    if (g.size > uint64_t(INT64_MAX) / 2 - dst) return OXA_UNSUPPORTED;
    uint64_t most = 0;
    for (const Piece& p : g.pieces)
        if (!p.mem) most = std::max(most, std::min(p.bytes, OXA_MOVE_PIECE));
    void* buf = most ? std::malloc(size_t(most)) : nullptr;
    if (most && !buf) return -ERR_NOMEM;
    const uint64_t end = grownEnd(a, dst, g.size);
    OxaAside aside;
    int32_t s = oxaSetAside(a, end, &aside);
    if (s) {
        std::free(buf);
        return s;
    }
    for (const Piece& p : g.pieces) {
        if (s) break;
        if (p.mem) s = oxaWriteAt(a->fd, dst + p.to, p.mem, p.bytes);
        else if (dst + p.to != B + p.from) s = oxaMoveBlock(a->fd, buf, B + p.from, dst + p.to, p.bytes);
    }
    std::free(buf);
    return commit(a, k, e, g.size, !last, s, aside, end);
}

int32_t complexFits(const ArchiveEntry* e, bool xComplex) {
    const bool stored = (e->complexFlag & 1) != 0;
    if (stored == xComplex) return 0;
    return xComplex ? OXA_X_COMPLEX : OXA_X_REAL;
}

int32_t appendMatrix(OxaArchive* a, size_t k, ArchiveEntry e, const ValueCell* x) {
    const double* xd;
    uint64_t xr, xc;
    if (valType(x) == VT_SCALAR) {
        xd = &x->value, xr = 1, xc = 1;
    } else {
        if (valIsEmpty(x) || !x->data) return e.columns == 0 ? 0 : OXA_INDEX_COUNT;
        xd = static_cast<const double*>(x->data), xr = uint64_t(x->rows), xc = uint64_t(x->cols);
    }
    if (int64_t(xc) != e.columns) return OXA_INDEX_COUNT;
    const bool complex = valType(x) != VT_SCALAR && valIsComplex(x);
    if (int32_t s = complexFits(&e, complex)) return s;
    if (e.elementFormat != OXA_FORMAT_DOUBLE) return OXA_UNSUPPORTED;
    const uint64_t parts = complex ? 2 : 1;
    uint64_t n, bytes;
    if (e.rows <= 0 || !mulOk(uint64_t(e.rows), xc, &n) || !mulOk(n, 8 * parts, &bytes) || bytes != uint64_t(e.dataSize))
        return OXA_SHORT_READ;
    const uint64_t m = xr * xc, c = 8 * m, h = bytes / parts;
    Grown g;
    g.stored(0, 0, h);
    g.fresh(h, doublesOf(a, xd, m));
    if (complex) {
        g.stored(h + c, h, h);
        g.fresh(2 * h + c, doublesOf(a, xd + m, m));
    }
    g.size = bytes + parts * c;
    e.rows += int64_t(xr);
    return place(a, k, e, g);
}

int32_t appendArray(OxaArchive* a, size_t k, ArchiveEntry e, const ValueCell* x) {
    if (valType(x) != VT_ARRAY) return OXA_UNSUPPORTED;
    const uint64_t dims = e.dimensionCount > 0 ? uint64_t(e.dimensionCount) : 0;
    if (x->rows != int64_t(dims) || dims == 0 || e.dataSize == 0) return OXA_INDEX_COUNT;
    const bool complex = valIsComplex(x);
    if (int32_t s = complexFits(&e, complex)) return s;
    if (e.elementFormat != OXA_FORMAT_DOUBLE) return OXA_UNSUPPORTED;
    const uint64_t parts = complex ? 2 : 1, b = 8 * dims, bytes = uint64_t(e.dataSize);
    if (bytes % 8 || bytes < b || (bytes - b) % (8 * parts)) return OXA_SHORT_READ;
    std::vector<double> o(dims);
    const uint64_t B = uint64_t(a->dir.dataStart) + uint64_t(e.dataOffset);
    if (int32_t s = oxaReadAt(a, B, o.data(), b)) return s;
    if (a->swapped) swapElements64(o.data(), dims);
    const auto* xo = static_cast<const double*>(x->data);
    uint64_t stored = 1, m = 1;
    for (uint64_t i = 0; i < dims; ++i) {
        if (i > 0 && !(xo[i] == o[i])) return OXA_INDEX_COUNT;
        if (!(o[i] >= 0 && o[i] < 9e15) || !(xo[i] >= 0 && xo[i] < 9e15) || !mulOk(stored, uint64_t(o[i]), &stored) ||
            !mulOk(m, uint64_t(xo[i]), &m))
            return OXA_SHORT_READ;
    }
    const uint64_t e1 = (bytes - b) / parts;
    if (stored * 8 != e1) return OXA_SHORT_READ;
    if (m == 0) return 0;
    o[0] += xo[0];
    const uint64_t d = 8 * m;
    Grown g;
    g.fresh(0, doublesOf(a, o.data(), dims));
    g.stored(b, b, e1);
    g.fresh(b + e1, doublesOf(a, xo + dims, m));
    if (complex) {
        g.stored(b + e1 + d, b + e1, e1);
        g.fresh(b + 2 * e1 + d, doublesOf(a, xo + dims + m, m));
    }
    g.size = bytes + parts * d;
    return place(a, k, e, g);
}

int32_t appendString(OxaArchive* a, size_t k, ArchiveEntry e, const ValueCell* x) {
    if (valType(x) != VT_STRING) return OXA_UNSUPPORTED;
    // A string stored from an empty value has no terminator: the value goes at the block start.
    uint64_t chars = 0;
    if (e.dataSize > 0) {
        if (e.columns < 1 || e.columns > e.dataSize) return OXA_SHORT_READ;
        chars = uint64_t(e.columns) - 1;
    }
    const uint64_t l = uint64_t(valStringLength(x)) + 1;
    const uint64_t cols = chars + l, size = valWordsFor(cols) * 8;
    std::vector<unsigned char> add = bytesOf(x->data, l - 1);
    add.resize(size_t(size - chars), 0); // terminator and padding
    Grown g;
    g.stored(0, 0, chars);
    g.fresh(chars, std::move(add));
    g.size = size;
    e.columns = int64_t(cols);
    return place(a, k, e, g);
}

int32_t appendStrArray(OxaArchive* a, size_t k, ArchiveEntry e, const ValueCell* x) {
    if (valType(x) != VT_STRARRAY) return OXA_UNSUPPORTED;
    if (x->cols != e.columns) return OXA_INDEX_COUNT;
    const bool narrow = e.revision < OXA_REVISION, limited = e.revision > OXA_REVISION;
    const uint64_t D = narrow ? 8 : 16, bytes = uint64_t(e.dataSize);
    uint64_t s = 0, table = 0;
    if (bytes > 0 && (e.rows <= 0 || e.columns <= 0 || !mulOk(uint64_t(e.rows), uint64_t(e.columns), &s) ||
                      !mulOk(s, D, &table) || table > bytes))
        return OXA_SHORT_READ;
    if (bytes == 0) return OXA_INDEX_COUNT; // no stored layout to grow
    if (limited && s * 16 > OXA_STRARRAY_LIMIT) return OXA_STRARRAY_TOO_BIG;
    std::vector<StrArrayEntry> r;
    const uint64_t B = uint64_t(a->dir.dataStart) + uint64_t(e.dataOffset);
    if (int32_t st = oxaReadStrTable(a, &e, B, s, bytes - table, &r)) return st;
    const uint64_t C = r[s - 1].offset + r[s - 1].length;
    const uint64_t n = uint64_t(x->rows) * uint64_t(x->cols);
    const StrArrayEntry* xr = valStrArrayEntries(x);
    const char* xc = valStrArrayChars(x);
    // The new records and characters, packed behind the stored ones.
    std::vector<unsigned char> recs(size_t(n * D)), chars;
    uint64_t at = C;
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t len = xr[i].length;
        if ((narrow || limited) && (at > 0xFFFFFFFFu || len > 0xFFFFFFFFu)) return narrow ? OXA_OFFSET_TOO_BIG : OXA_STRARRAY_TOO_BIG;
        unsigned char* p = recs.data() + i * D;
        if (narrow) {
            uint32_t w[2] = {uint32_t(at), uint32_t(len)};
            if (a->swapped) w[0] = swap32(w[0]), w[1] = swap32(w[1]);
            std::memcpy(p, w, 8);
        } else {
            uint64_t w[2] = {at, len};
            if (a->swapped) w[0] = swap64(w[0]), w[1] = swap64(w[1]);
            std::memcpy(p, w, 16);
        }
        chars.insert(chars.end(), xc + xr[i].offset, xc + xr[i].offset + len);
        chars.back() = 0;
        at += len;
    }
    const uint64_t area = valWordsFor(at) * 8;
    chars.resize(size_t(area - C), 0);
    Grown g;
    g.stored(0, 0, table);
    g.fresh(table, std::move(recs));
    g.stored(table + n * D, table, C);
    g.fresh(table + n * D + C, std::move(chars));
    g.size = table + n * D + area;
    e.rows += x->rows;
    return place(a, k, e, g);
}

// Rows onto a stored sparse matrix, inside its block: only the block's head (content word, header,
// set record) is read; x's vectors are written behind the stored ones in the block's layout and
// byte order. In place the new vectors go first, over the old directory, and the head, whose old
// bytes are put back on a later failure, last; relocated, the new vectors, then the stored ones
// moved, then the head, all past the data end. The entry keeps its revision.
int32_t appendSparse(OxaArchive* a, size_t k, ArchiveEntry e, const ValueCell* x) {
    if (valType(x) != VT_SPARSEMAT) return OXA_UNSUPPORTED;
    const auto* m = valIsEmpty(x) ? nullptr : static_cast<const SparseMatrix*>(x->data);
    if (!m) return e.columns == 0 ? 0 : OXA_INDEX_COUNT; // the empty value: no rows, no columns
    if (x->cols != e.columns) return OXA_INDEX_COUNT;
    const bool complex = valIsComplex(x);
    if (int32_t s = complexFits(&e, complex)) return s;
    // Only rows held whole in their vectors can be appended as vectors.
    const SparseVectorSet* set = m->vectors;
    if (m->diag || m->rowIndexBuffer || m->colIndexBuffer || sparseClass(m) != SPARSE_GENERAL ||
        m->rows != uint64_t(x->rows) || m->cols != uint64_t(x->cols) ||
        (set ? !set->vectors || set->count != m->rows || set->length != m->cols : m->rows && m->cols))
        return OXA_UNSUPPORTED;
    if (m->rows == 0) return 0;
    if (e.dataSize == 0) return OXA_INDEX_COUNT; // stored from the empty value: no block to grow
    const uint32_t rev = e.revision;
    const bool narrow = rev < OXA_REVISION;
    const uint64_t rows = uint64_t(e.rows), old = uint64_t(e.dataSize);
    uint64_t vecBytes = 0, nz = 0, maxRows = INT64_MAX;
    if (set) {
        for (uint64_t i = 0; i < set->count; ++i) {
            const auto* v = static_cast<const SparseRealVector*>(set->vectors[i]);
            if (v->length != m->cols || v->count > v->capacity || (narrow && v->capacity > 0xFFFFFFFFu))
                return narrow && v->capacity > 0xFFFFFFFFu ? OXA_OFFSET_TOO_BIG : OXA_UNSUPPORTED;
            nz += v->count;
        }
        if (narrow && nz > 0xFFFFFFFFu) return OXA_OFFSET_TOO_BIG;
        vecBytes = sparseVectorsSize(set, complex, narrow);
    }
    if (narrow) maxRows = 0xFFFFFFFFu;
    if (m->rows > maxRows - rows) return narrow ? OXA_OFFSET_TOO_BIG : OXA_UNSUPPORTED;

    const uint64_t B = uint64_t(a->dir.dataStart) + uint64_t(e.dataOffset);
    OxaBlockIn in = oxaBlockInOf(a, &e);
    SparseBlockHead h;
    if (int32_t s = sparseBlockHeadRead(&in, rev, &h)) return s;
    const uint32_t c = h.content;
    // A diagonal kept apart would lie between the old and the new rows; a class other than
    // general keeps only part of its rows in the vectors.
    if (c & (SPARSE_BLOCK_DIAG | SPARSE_BLOCK_ARRAYS) || h.structClass != SPARSE_GENERAL) return OXA_UNSUPPORTED;
    const uint64_t R = sparseBlockHeadBytes(rev, true);
    const bool hasSet = c & (SPARSE_BLOCK_SET | SPARSE_BLOCK_VECTORS);
    // The head must describe the entry and a block that ends where its vectors end.
    if (c > SPARSE_BLOCK_VECTORS || h.rows != rows || h.cols != uint64_t(e.columns) ||
        (hasSet ? h.count != rows || h.length != h.cols || old < R || (c == SPARSE_BLOCK_SET && (rows || old != R))
                : old != h.bytes || (rows && h.cols)) ||
        (narrow && h.total > 0xFFFFFFFFu))
        return OXA_SHORT_READ;
    if (narrow && nz > 0xFFFFFFFFu - h.total) return OXA_OFFSET_TOO_BIG;
    const uint64_t at = old + (set && !hasSet ? R - h.bytes : 0); // where the new vectors go
    const uint64_t size = at + vecBytes;
    // The grown block always goes to the data end: the head is rewritten, so the stored block
    // stays whole until the directory commits.
    const uint64_t dst = a->dirPos();
    if (size > uint64_t(INT64_MAX) / 2 - dst) return OXA_UNSUPPORTED;
    const uint64_t end = grownEnd(a, dst, size);
    OxaAside aside;
    if (int32_t s = oxaSetAside(a, end, &aside)) return s;
    unsigned char head[sizeof h.raw];
    const uint64_t headBytes = sparseBlockHeadGrow(&h, rev, a->swapped, m->rows, set, head);

    int32_t s = 0;
    if (vecBytes) {
        uint64_t count = 0;
        OxaBlockOut out;
        out.fd = a->fd;
        out.swapped = a->swapped;
        out.count = &count;
        s = out.seek(dst + at) ? sparseVectorsWrite(&out, set, complex, narrow) : OXA_SHORT_WRITE;
        if (!s && count != vecBytes) s = OXA_SHORT_WRITE;
    }
    if (!s && c == SPARSE_BLOCK_VECTORS && old > R) {
        void* buf = std::malloc(size_t(std::min(old - R, OXA_MOVE_PIECE)));
        s = buf ? oxaMoveBlock(a->fd, buf, B + R, dst + R, old - R) : -ERR_NOMEM;
        std::free(buf);
    }
    if (!s) s = oxaWriteAt(a->fd, dst, head, headBytes);
    e.rows += x->rows;
    return commit(a, k, e, size, true, s, aside, end);
}

} // namespace

int32_t oxaAppendValue(OxaArchive* a, size_t k, const ValueCell* x) {
    ArchiveEntry e{};
    if (int32_t s = oxaEntryAt(a, k, &e)) return s;
    switch (e.type) {
    case OXA_MATRIX:
        if (valType(x) != VT_MAT && valType(x) != VT_SCALAR) return OXA_UNSUPPORTED;
        return appendMatrix(a, k, e, x);
    case OXA_ARRAY: return appendArray(a, k, e, x);
    case OXA_STRING: return appendString(a, k, e, x);
    case OXA_STRARRAY: return appendStrArray(a, k, e, x);
    case OXA_SPARSE: return appendSparse(a, k, e, x);
    default: return OXA_UNSUPPORTED;
    }
}

int32_t intr_oxaappend(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeWriteArgs(ctx, top, &args)) return oxaFail(ctx, top, e);
    char name[OXA_NAME_BYTES];
    const bool fits = oxaNameArg(args.arg(3), name);
    OxaArchive a;
    int32_t s = oxaOpenArchive(args.arg(1), FILEIO_READWRITE, &a);
    if (!s && !fits) s = OXA_NAME_TOO_LONG;
    int64_t k = -1;
    if (!s) s = oxaReadDirectory(&a);
    if (!s) k = oxaFind(&a, name);
    // A name not stored is written as a new variable.
    if (!s) s = k < 0 ? oxaWriteValue(&a, args.arg(2), name, ctx.ws) : oxaAppendValue(&a, size_t(k), args.arg(2));
    a.oxaClose();
    if (s < 0) return oxaFail(ctx, top, -s);
    return oxaFinishNumber(ctx, args, top, s);
}
