// Read drivers of the dense kinds. One body serves both byte orders: numbers are reversed after
// the read when the archive is swapped. Sizes are derived from the entry in 64 bits, with every
// product checked, and must agree with the block's dataSize before anything is built.
#include "archive/oxaread.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/oxaaccess.h"
#include "values/blockalloc.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/probe.h"

namespace {

// Turns one directory entry and its data block into a value that owns a newly allocated block.
// oxaReadValue is the way in: it sorts out the kinds, has the entry checked, and passes an empty
// block to emptyValue and others to the reader of their kind. A reader settles the sizes,
// allocates with oxaAllocWords, reads, reverses bytes if needed and assigns out last. On failure
// it frees its block and leaves out alone, returning a positive status or a negated error number.
bool mulOk(uint64_t a, uint64_t b, uint64_t* out) { return !__builtin_mul_overflow(a, b, out); }

// Entry offsets count from the start of the data area, not of the file: a dataStart of 200 and an
// offset of 48 give position 248.
uint64_t blockPos(const OxaArchive* a, const ArchiveEntry* e) { return uint64_t(a->dir.dataStart) + uint64_t(e->dataOffset); }

} // namespace

char* oxaAllocWords(uint64_t n) {
    uint64_t bytes = valWordsFor(n) * 8;
    if (bytes == 0) bytes = 8;
    if (bytes > uint64_t(SIZE_MAX) / 2) return nullptr;
    auto* p = static_cast<char*>(valBlockAlloc(size_t(bytes)));
    // Clearing the last word before the read leaves zeros behind data of odd length: for 13 bytes
    // the block has 16, and the final 3 stay zero.
    if (p) std::memset(p + bytes - 8, 0, 8);
    return p;
}

namespace {

char* allocWords(uint64_t n) { return oxaAllocWords(n); }

int32_t emptyValue(int32_t type, ValueCell* out) {
    ValueCell v{};
    switch (type) {
    case OXA_MATRIX:
        if (valSetEmptyMatrix(&v)) return -ERR_NOMEM;
        break;
    case OXA_ARRAY: {
        auto* d = reinterpret_cast<double*>(allocWords(16));
        if (!d) return -ERR_NOMEM;
        // An empty array still needs an order in front of its data: one order of 1, then the
        // placeholder, which makes 2 words.
        d[0] = 1.0;
        d[1] = emptyPlaceholder();
        v.flags = VT_ARRAY | VF_EMPTY;
        v.data = d;
        v.rows = 1;
        v.size = 2;
        break;
    }
    case OXA_STRING: {
        char* s = allocWords(1);
        if (!s) return -ERR_NOMEM;
        valSetString(&v, s, 1);
        break;
    }
    default: { // a 1x1 string array holding ""
        // One 16-byte descriptor and one character make 17 bytes, rounded up to the 3 words set as
        // size below. The cleared last word supplies the terminator.
        char* b = allocWords(STRARRAY_ENTRY_BYTES + 1);
        if (!b) return -ERR_NOMEM;
        const StrArrayEntry e{0, 1};
        std::memcpy(b, &e, sizeof e);
        v.flags = VT_STRARRAY;
        v.data = b;
        v.rows = v.cols = 1;
        v.size = 3;
        break;
    }
    }
    *out = v;
    return 0;
}

int32_t readMatrix(const OxaArchive* a, const ArchiveEntry* e, ValueCell* out) {
    const bool complex = (e->complexFlag & 1) != 0;
    uint64_t n, bytes;
    // Signs are tested before the casts, since a negative order would turn into a huge unsigned
    // one. A complex 3x2 matrix needs 6 * 16 = 96 bytes, and any other dataSize is refused.
    if (e->rows <= 0 || e->columns <= 0 || !mulOk(uint64_t(e->rows), uint64_t(e->columns), &n) ||
        !mulOk(n, complex ? 16 : 8, &bytes) || bytes != uint64_t(e->dataSize))
        return OXA_SHORT_READ;
    char* data = allocWords(bytes);
    if (!data) return -ERR_NOMEM;
    if (int32_t s = oxaReadAt(a, blockPos(a, e), data, bytes)) {
        std::free(data);
        return s;
    }
    // Real and imaginary parts are separate 8-byte numbers, so a complex block is reversed word by
    // word like a real one.
    if (a->swapped) swapElements64(data, bytes / 8);
    ValueCell v{};
    valSetMatrix(&v, data, e->rows, e->columns);
    v.size = bytes / 8;
    if (complex) v.flags |= VF_COMPLEX;
    *out = v;
    return 0;
}

int32_t readArray(const OxaArchive* a, const ArchiveEntry* e, ValueCell* out) {
    const bool complex = (e->complexFlag & 1) != 0;
    const uint64_t bytes = uint64_t(e->dataSize);
    const uint64_t dims = e->dimensionCount > 0 ? uint64_t(e->dimensionCount) : 0;
    if (dims == 0 || bytes % 8 || bytes / 8 < dims) return OXA_SHORT_READ;
    auto* data = reinterpret_cast<double*>(allocWords(bytes));
    if (!data) return -ERR_NOMEM;
    int32_t s = oxaReadAt(a, blockPos(a, e), data, bytes);
    // The orders are doubles in the same block and are reversed with the data, which must happen
    // before the loop below reads them.
    if (!s && a->swapped) swapElements64(data, bytes / 8);
    // The orders must multiply, with the imaginary parts, to exactly the words behind them.
    uint64_t count = 1, words;
    for (uint64_t k = 0; !s && k < dims; ++k) {
        const double o = data[k];
        // Written as a negated range so that a NaN fails too. The upper bound, 2 to the 53rd, also
        // keeps the cast to an integer defined.
        if (!(o >= 0 && o < 9.007199254740992e15) || !mulOk(count, uint64_t(o), &count)) s = OXA_SHORT_READ;
    }
    // Orders 2, 3 and 4 give 24 elements: the block must hold 27 words when real, 3 + 48 = 51 when
    // complex.
    if (!s && (!mulOk(count, complex ? 2 : 1, &words) || words != bytes / 8 - dims)) s = OXA_SHORT_READ;
    if (s) {
        std::free(data);
        return s;
    }
    ValueCell v{};
    v.flags = VT_ARRAY | (complex ? VF_COMPLEX : 0);
    v.data = data;
    // For an array rows holds the number of orders, not a row count.
    v.rows = int64_t(dims);
    v.size = bytes / 8;
    *out = v;
    return 0;
}

int32_t readString(const OxaArchive* a, const ArchiveEntry* e, ValueCell* out) {
    const uint64_t bytes = uint64_t(e->dataSize);
    // The length includes the terminator and may be smaller than the block, as with 6 characters
    // in 8 bytes, but never larger.
    if (e->columns < 1 || uint64_t(e->columns) > bytes) return OXA_SHORT_READ;
    char* s = allocWords(bytes); // a block of odd length is zero-padded to whole words
    if (!s) return -ERR_NOMEM;
    if (int32_t st = oxaReadAt(a, blockPos(a, e), s, bytes)) {
        std::free(s);
        return st;
    }
    // The terminator is written whatever the file holds there, so the string ends within its
    // stated length.
    s[e->columns - 1] = '\0';
    ValueCell v{};
    valSetString(&v, s, uint64_t(e->columns));
    v.size = valWordsFor(bytes);
    *out = v;
    return 0;
}

// Revision 8 (and above): 16-byte descriptors; below 8: {u32 offset, u32 length}, widened.
int32_t readStrArray(const OxaArchive* a, const ArchiveEntry* e, ValueCell* out) {
    const uint64_t bytes = uint64_t(e->dataSize);
    if (e->revision > OXA_REVISION && bytes > OXA_STRARRAY_LIMIT) return OXA_STRARRAY_TOO_BIG;
    const bool narrow = e->revision < OXA_REVISION;
    uint64_t n, table, wide;
    // The table's size on disk depends on the revision, its size in memory does not: a 2x3 array
    // has 48 bytes of narrow descriptors, widened to 96.
    if (e->rows <= 0 || e->columns <= 0 || !mulOk(uint64_t(e->rows), uint64_t(e->columns), &n) ||
        !mulOk(n, narrow ? 8 : 16, &table) || table > bytes || !mulOk(n, STRARRAY_ENTRY_BYTES, &wide))
        return OXA_SHORT_READ;
    const uint64_t chars = bytes - table;
    // Leaves room for the sum and for rounding it up to a whole word without wrapping round.
    if (wide > UINT64_MAX - chars - 8) return OXA_SHORT_READ;
    char* block = allocWords(wide + chars);
    if (!block) return -ERR_NOMEM;
    int32_t s = 0;
    auto* d = reinterpret_cast<StrArrayEntry*>(block);
    if (narrow) {
        std::vector<uint32_t> raw;
        try {
            // Narrow descriptors go through a buffer of their own because they are half as wide as
            // those in the block.
            raw.resize(size_t(2 * n));
        } catch (...) {
            std::free(block);
            return -ERR_NOMEM;
        }
        s = oxaReadAt(a, blockPos(a, e), raw.data(), table);
        for (uint64_t i = 0; !s && i < n; ++i) {
            uint32_t o = raw[2 * i], l = raw[2 * i + 1];
            if (a->swapped) o = swap32(o), l = swap32(l);
            d[i] = {o, l};
        }
    } else {
        s = oxaReadAt(a, blockPos(a, e), block, table);
        if (!s && a->swapped) swapElements64(block, 2 * n);
    }
    // The characters follow the wide table in memory but the stored table on disk, hence the two
    // different distances. Offsets count from the character area, so widening does not change
    // them.
    char* area = block + wide;
    if (!s) s = oxaReadAt(a, blockPos(a, e) + table, area, chars);
    // Every element lies inside the character area and ends in its terminator.
    for (uint64_t i = 0; !s && i < n; ++i) {
        // The offset is compared first so that the subtraction cannot go below zero. With 10
        // characters, offset 8 and length 3 fail because only 2 remain.
        if (d[i].length == 0 || d[i].offset > chars || d[i].length > chars - d[i].offset) s = OXA_SHORT_READ;
        else area[d[i].offset + d[i].length - 1] = '\0';
    }
    if (s) {
        std::free(block);
        return s;
    }
    ValueCell v{};
    v.flags = VT_STRARRAY;
    v.data = block;
    v.rows = e->rows;
    v.cols = e->columns;
    v.size = valWordsFor(wide + chars);
    *out = v;
    return 0;
}

} // namespace

int32_t oxaReadValue(const OxaArchive* a, const ArchiveEntry* e, ValueCell* out) {
    const int32_t type = e->type;
    // A sparse matrix or structure is read by its own built-in; any other type is a damaged entry.
    if (type == OXA_SPARSE || type == OXA_STRUCT) return -ERR_INVALID_ARG;
    if (type != OXA_MATRIX && type != OXA_ARRAY && type != OXA_STRING && type != OXA_STRARRAY) return OXA_SHORT_READ;
    if ((type == OXA_MATRIX || type == OXA_ARRAY) && e->elementFormat != OXA_FORMAT_DOUBLE) return OXA_UNSUPPORTED;
    if (int32_t s = oxaCheckEntry(a, e)) return s;
    // An empty block must be caught here, as the readers would refuse it as a short read.
    if (e->dataSize == 0) return emptyValue(type, out);
    switch (type) {
    case OXA_MATRIX: return readMatrix(a, e, out);
    case OXA_ARRAY: return readArray(a, e, out);
    case OXA_STRING: return readString(a, e, out);
    default: return readStrArray(a, e, out);
    }
}
