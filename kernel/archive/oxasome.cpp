// oxareadsome: one body for both byte orders; numbers are reversed after the read when the archive
// is swapped. The stored block is measured from its entry (every product checked) and the request
// is tested against it before the elements are read, so no read leaves the variable's block.
#include "archive/oxasome.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxahandlers.h"
#include "archive/oxaread.h"
#include "archive/oxastrset.h"
#include "archive/oxaupdate.h"
#include "archive/oxawrite.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"

namespace {

// Reads or overwrites a run of consecutive elements inside one stored variable. The two intrinsics
// check their arguments, open the archive, read its directory, look up the name and pass the entry
// to oxaReadSome or oxaWriteSome, which branch on the stored type. For numbers storedCount sizes
// the entry, positionOf turns the index into one 1-based position and startOf accepts it only when
// the run fits. Reads hand over a new value at the end; number and character writes become Patch
// records that applyBeside puts into a block copy. Negative results end as errors, positive ones
// as statuses.
bool mulOk(uint64_t a, uint64_t b, uint64_t* out) { return !__builtin_mul_overflow(a, b, out); }

// A request value truncated toward zero; false for NaN, infinities and what no position can be.
bool truncOf(double x, int64_t* out) {
    // The negated comparison also catches NaN, which compares false with everything. The limit is
    // 2^53, up to which a double holds every integer exactly, so the cast below cannot overflow:
    // 2.9 gives 2, -0.5 gives 0.
    if (!(std::fabs(x) < 9.007199254740992e15)) return false;
    *out = int64_t(std::trunc(x));
    return true;
}

uint64_t blockPos(const OxaArchive* a, const ArchiveEntry* e) { return uint64_t(a->dir.dataStart) + uint64_t(e->dataOffset); }

// The shape of the result: rows, columns and count; dims > 0 for an N-d array result.
struct Shape {
    uint64_t rows = 0, cols = 1, count = 0;
    uint64_t dims = 0;
    std::vector<double> orders;
};

// Turns the orders argument into a Shape. {2, 3, 4} with allowArray gives rows 2, cols 3, count 24
// and dims 3; without it the third order is ignored and count is 6. A single order n gives an n by
// 1 result.
int32_t shapeOf(const double* orders, uint64_t n, bool allowArray, Shape* sh) {
    if (n == 0) return OXA_OUT_OF_RANGE;
    std::vector<int64_t> o;
    for (uint64_t k = 0; k < n && (k < 2 || allowArray); ++k) {
        int64_t v;
        if (!truncOf(orders[k], &v) || v < 0) return OXA_OUT_OF_RANGE;
        o.push_back(v);
    }
    sh->rows = uint64_t(o[0]);
    sh->cols = o.size() > 1 ? uint64_t(o[1]) : 1;
    uint64_t c = 1;
    for (int64_t v : o)
        if (!mulOk(c, uint64_t(v), &c)) return OXA_OUT_OF_RANGE;
    sh->count = c;
    if (o.size() > 2) {
        sh->dims = o.size();
        for (int64_t v : o) sh->orders.push_back(double(v));
    }
    return 0;
}

// 0-based start s of a request of c elements among stored ones; OXA_OUT_OF_RANGE unless it fits.
int32_t startOf(double p, uint64_t c, uint64_t stored, uint64_t* s) {
    int64_t q;
    if (!truncOf(p, &q) || q < 1) return OXA_OUT_OF_RANGE;
    const uint64_t s0 = uint64_t(q - 1);
    // c is compared first because stored - c would wrap for a larger c. With 10 stored and c = 4
    // the last accepted s0 is 6, position 7; with c = 0 position 11, one past the end, still
    // passes.
    if (c > stored || s0 > stored - c) return OXA_OUT_OF_RANGE;
    *s = s0;
    return 0;
}

// Elements of a dense numeric entry, checked against its dataSize.
int32_t storedCount(const ArchiveEntry* e, uint64_t* n) {
    const uint64_t bytes = uint64_t(e->dataSize);
    // A complex entry keeps all real parts first and then all imaginary parts, so its element data
    // is twice as long.
    const uint64_t parts = (e->complexFlag & 1) ? 2 : 1;
    *n = 0;
    if (bytes == 0) return 0;
    if (e->type == OXA_MATRIX) {
        uint64_t c, b;
        if (e->rows <= 0 || e->columns <= 0 || !mulOk(uint64_t(e->rows), uint64_t(e->columns), &c) ||
            !mulOk(c, 8 * parts, &b) || b != bytes)
            return OXA_SHORT_READ;
        *n = c;
        return 0;
    }
    const uint64_t dims = e->dimensionCount > 0 ? uint64_t(e->dimensionCount) : 0;
    // The block of an N-d array starts with one double per dimension. For orders 2, 3, 4 and
    // complex elements it has 3 + 48 = 51 doubles, 408 bytes, which gives (51 - 3) / 2 = 24
    // elements.
    if (dims == 0 || bytes % 8 || bytes / 8 < dims || (bytes / 8 - dims) % parts) return OXA_SHORT_READ;
    *n = (bytes / 8 - dims) / parts;
    return 0;
}

// The 1-based start (not yet truncated) that index gives in entry e of stored elements: one value
// is a position in the element sequence; a matrix or string array takes (row, column), further
// values ignored; an N-d array one value per dimension, weighted by the stored orders.
int32_t positionOf(const OxaArchive* a, const ArchiveEntry* e, const double* index, uint64_t ni, uint64_t stored,
                   double* p) {
    if (ni == 0) return OXA_OUT_OF_RANGE;
    *p = index[0];
    if (ni == 1) return 0;
    // Row-major order: in a matrix with 4 columns, (2, 3) becomes 1 * 4 + 3 = 7.
    if (e->type != OXA_ARRAY) {
        *p = (index[0] - 1) * double(e->columns) + index[1];
        return 0;
    }
    const uint64_t dims = uint64_t(e->dimensionCount);
    if (ni != dims) return OXA_INDEX_COUNT;
    if (stored == 0) return OXA_OUT_OF_RANGE; // no orders stored to weigh the index by
    std::vector<double> o;
    try {
        o.resize(size_t(dims));
    } catch (...) {
        return -ERR_NOMEM;
    }
    if (int32_t s = oxaReadAt(a, blockPos(a, e), o.data(), 8 * dims)) return s;
    if (a->swapped) swapElements64(o.data(), dims);
    // The last index stays 1-based; each earlier one is reduced by 1 and weighted with the product
    // of the orders after it. For orders 2, 3, 4 the index (2, 1, 3) gives 1 * 12 + 0 * 4 + 3 =
    // 15, and (2, 3, 4) gives 24, the last element.
    double q = 0;
    for (uint64_t m = 0; m < dims; ++m) {
        int64_t i;
        if (!truncOf(index[m], &i)) return OXA_OUT_OF_RANGE;
        double stride = 1;
        for (uint64_t k = m + 1; k < dims; ++k) stride *= std::trunc(o[k]);
        q += m + 1 < dims ? double(i - 1) * stride : double(i);
    }
    *p = q;
    return 0;
}

int32_t emptyMatrix(ValueCell* out) {
    ValueCell v{};
    if (valSetEmptyMatrix(&v)) return -ERR_NOMEM;
    *out = v;
    return 0;
}

int32_t readNumeric(const OxaArchive* a, const ArchiveEntry* e, const double* index, uint64_t ni,
                    const double* orders, uint64_t no, ValueCell* out) {
    if (e->elementFormat != OXA_FORMAT_DOUBLE) return OXA_UNSUPPORTED;
    const bool complex = (e->complexFlag & 1) != 0;
    uint64_t stored;
    if (int32_t s = storedCount(e, &stored)) return s;
    Shape sh;
    if (int32_t s = shapeOf(orders, no, true, &sh)) return s;
    const uint64_t dims = e->type == OXA_ARRAY ? uint64_t(e->dimensionCount) : 0;
    double p;
    if (int32_t s = positionOf(a, e, index, ni, stored, &p)) return s;
    uint64_t s0;
    if (int32_t s = startOf(p, sh.count, stored, &s0)) return s;
    // Tested after startOf, so an empty request still needs a position from 1 to stored + 1.
    if (sh.count == 0) return emptyMatrix(out);
    const uint64_t parts = complex ? 2 : 1;
    const uint64_t words = sh.dims + sh.count * parts; // counts are at most stored, so no overflow
    auto* data = reinterpret_cast<double*>(oxaAllocWords(8 * words));
    if (!data) return -ERR_NOMEM;
    for (uint64_t k = 0; k < sh.dims; ++k) data[k] = sh.orders[k];
    double* el = data + sh.dims;
    const uint64_t first = blockPos(a, e) + 8 * dims;
    int32_t s = oxaReadAt(a, first + 8 * s0, el, 8 * sh.count);
    // The imaginary parts form a second run, stored elements further on. With 24 stored, s0 = 14
    // and count = 3, the reads start at doubles 14 and 38 behind the orders, and the second lands
    // right after the real parts in memory.
    if (!s && complex) s = oxaReadAt(a, first + 8 * stored + 8 * s0, el + sh.count, 8 * sh.count);
    if (s) {
        std::free(data);
        return s;
    }
    // Only the elements are reversed; the orders in front came from the request and already have
    // this machine's order.
    if (a->swapped) swapElements64(el, sh.count * parts);
    ValueCell v{};
    if (sh.dims) {
        v.flags = VT_ARRAY;
        v.data = data;
        v.rows = int64_t(sh.dims);
    } else {
        valSetMatrix(&v, data, int64_t(sh.rows), int64_t(sh.cols));
    }
    if (complex) v.flags |= VF_COMPLEX;
    v.size = words;
    *out = v;
    return 0;
}

int32_t readString(const OxaArchive* a, const ArchiveEntry* e, const double* index, uint64_t ni,
                   const double* orders, uint64_t no, ValueCell* out) {
    if (ni != 1 || no != 1) return ni > 1 || no > 1 ? -ERR_NOT_SCALAR : OXA_OUT_OF_RANGE;
    uint64_t chars = 0;
    if (e->dataSize > 0) {
        if (e->columns < 1 || e->columns > e->dataSize) return OXA_SHORT_READ;
        // columns counts the terminator, so a stored "abcd" has columns 5 and offers 4 characters.
        chars = uint64_t(e->columns) - 1;
    }
    int64_t c;
    if (!truncOf(orders[0], &c) || c < 0) return OXA_OUT_OF_RANGE;
    // The count may be 0 at one past the last character.
    uint64_t s0;
    int64_t p;
    if (!truncOf(index[0], &p) || p < 1 || uint64_t(p - 1) > chars || uint64_t(c) > chars - uint64_t(p - 1))
        return OXA_OUT_OF_RANGE;
    s0 = uint64_t(p - 1);
    char* buf = oxaAllocWords(uint64_t(c) + 1);
    if (!buf) return -ERR_NOMEM;
    std::memset(buf, 0, valWordsFor(uint64_t(c) + 1) * 8);
    if (c > 0) {
        if (int32_t s = oxaReadAt(a, blockPos(a, e) + s0, buf, uint64_t(c))) {
            std::free(buf);
            return s;
        }
    }
    ValueCell v{};
    valSetString(&v, buf, uint64_t(c) + 1);
    v.size = valWordsFor(uint64_t(c) + 1);
    *out = v;
    return 0;
}

// Descriptors of revision 8 and above are 16 bytes {u64 offset, u64 length}, below 8 they are
// {u32 offset, u32 length}; the result always has the 16-byte form, rebased to the first element.
int32_t readStrArray(const OxaArchive* a, const ArchiveEntry* e, const double* index, uint64_t ni,
                     const double* orders, uint64_t no, ValueCell* out) {
    const bool narrow = e->revision < OXA_REVISION;
    const bool limited = e->revision > OXA_REVISION;
    const uint64_t r = narrow ? 8 : 16;
    const uint64_t bytes = uint64_t(e->dataSize);
    uint64_t stored = 0, table = 0;
    // The block is the descriptor table followed by the characters; the table of all stored
    // elements has to fit into it.
    if (bytes > 0 && (e->rows <= 0 || e->columns <= 0 || !mulOk(uint64_t(e->rows), uint64_t(e->columns), &stored) ||
                      !mulOk(stored, r, &table) || table > bytes))
        return OXA_SHORT_READ;
    Shape sh;
    if (int32_t s = shapeOf(orders, no, false, &sh)) return s;
    double p;
    if (int32_t s = positionOf(a, e, index, ni, stored, &p)) return s;
    uint64_t s0;
    if (int32_t s = startOf(p, sh.count, stored, &s0)) return s;
    // startOf accepts a count of 0, so it is refused here, which also guarantees that d[0] exists
    // below.
    if (sh.count == 0) return OXA_OUT_OF_RANGE; // a string array has at least one element
    const uint64_t c = sh.count;
    if (limited && 16 * c > OXA_STRARRAY_LIMIT) return OXA_STRARRAY_TOO_BIG;
    std::vector<StrArrayEntry> d;
    try {
        d.resize(size_t(c));
    } catch (...) {
        return -ERR_NOMEM;
    }
    const uint64_t base = blockPos(a, e);
    if (narrow) {
        std::vector<uint32_t> raw;
        try {
            raw.resize(size_t(2 * c));
        } catch (...) {
            return -ERR_NOMEM;
        }
        if (int32_t s = oxaReadAt(a, base + 8 * s0, raw.data(), 8 * c)) return s;
        for (uint64_t i = 0; i < c; ++i) {
            uint32_t o = raw[2 * i], l = raw[2 * i + 1];
            if (a->swapped) o = swap32(o), l = swap32(l);
            d[i] = {o, l};
        }
    } else {
        if (int32_t s = oxaReadAt(a, base + 16 * s0, d.data(), 16 * c)) return s;
        if (a->swapped) swapElements64(d.data(), 2 * c);
    }
    // The selected elements lie back to back inside the character area.
    const uint64_t area = bytes - table, g = d[0].offset;
    uint64_t sum = 0;
    for (uint64_t i = 0; i < c; ++i) {
        // A length includes the terminator, so 0 is invalid. Requiring each offset to continue
        // where the previous element ended lets one read fetch all characters. With offsets 20, 23
        // and lengths 3, 4 the rebased offsets are 0, 3 and sum is 7. Subtracting the offset from
        // area avoids an overflowing sum.
        if (d[i].length == 0 || d[i].offset != g + sum || d[i].offset > area || d[i].length > area - d[i].offset)
            return OXA_SHORT_READ;
        d[i].offset -= g;
        sum += d[i].length;
    }
    const uint64_t total = 16 * c + valWordsFor(sum) * 8;
    if (limited && total > OXA_STRARRAY_LIMIT) return OXA_RESULT_TOO_BIG;
    char* block = oxaAllocWords(total);
    if (!block) return -ERR_NOMEM;
    std::memset(block, 0, total);
    std::memcpy(block, d.data(), 16 * c);
    char* chars = block + 16 * c;
    if (int32_t s = oxaReadAt(a, base + table + g, chars, sum)) {
        std::free(block);
        return s;
    }
    // Forces the last byte of each element to be the terminator, whatever the archive holds there.
    for (uint64_t i = 0; i < c; ++i) chars[d[i].offset + d[i].length - 1] = '\0';
    ValueCell v{};
    v.flags = VT_STRARRAY;
    v.data = block;
    v.rows = int64_t(sh.rows);
    v.cols = int64_t(sh.cols);
    v.size = total / 8;
    *out = v;
    return 0;
}

// A position or shape argument: a scalar, or a matrix of one column. 0 or an error number.
int32_t valuesOf(const ValueCell* c, double* scalar, const double** values, uint64_t* n) {
    // The value goes into the caller's scalar and values points at it, so that variable has to
    // outlive the use of values. For a matrix, values points into the cell and is not owned.
    if (valType(c) == VT_SCALAR) {
        *scalar = c->value;
        *values = scalar;
        *n = 1;
        return 0;
    }
    if (valType(c) != VT_MAT) return ERR_ARG_TYPE;
    if (valIsEmpty(c) || !c->data) {
        *values = nullptr;
        *n = 0;
        return 0;
    }
    if (c->cols > 1) return ERR_NOT_COLUMN;
    *values = static_cast<const double*>(c->data);
    *n = c->rows > 0 ? uint64_t(c->rows) : 0;
    return 0;
}

// The doubles of a numeric x and their number: a scalar, a matrix, or an N-d array's elements
// behind its orders. False for other kinds.
bool numbersOf(const ValueCell* x, const double** re, uint64_t* n) {
    // n counts elements, not doubles: for a complex x the imaginary parts start at re + n, as
    // writeNumeric expects.
    switch (valType(x)) {
    case VT_SCALAR:
        *re = &x->value;
        *n = 1;
        return true;
    case VT_MAT:
        *re = static_cast<const double*>(x->data);
        *n = valIsEmpty(x) || !x->data ? 0 : uint64_t(x->rows) * uint64_t(x->cols);
        return true;
    case VT_ARRAY: {
        const auto* d = static_cast<const double*>(x->data);
        *re = d + x->rows;
        uint64_t c = 1;
        for (int64_t k = 0; k < x->rows; ++k) c *= uint64_t(std::max(0.0, std::trunc(d[k])));
        *n = valIsEmpty(x) ? 0 : c;
        return true;
    }
    default: return false;
    }
}

// Bytes that a partial write changes in a variable's block: at `at` from the block's start.
struct Patch {
    uint64_t at;
    const void* p;
    uint64_t n;
};

// The patches into a copy of variable k's block, which then takes the old block's place.
int32_t applyBeside(OxaArchive* a, size_t k, const Patch* patches, size_t count) {
    // The callback receives the position of the copy, so patch offsets stay relative to the block
    // wherever the copy lies.
    return oxaReplaceBeside(a, k, [&](uint64_t pos) -> int32_t {
        for (size_t i = 0; i < count; ++i)
            if (patches[i].n && oxaWriteAt(a->fd, pos + patches[i].at, patches[i].p, patches[i].n)) return OXA_SHORT_WRITE;
        return 0;
    });
}

// Overwrites numbers in a stored matrix or N-d array. The shape of x is ignored and only its
// element sequence counts, so a 2 by 2 matrix fills four consecutive elements.
int32_t writeNumeric(OxaArchive* a, size_t k, const ArchiveEntry* e, const ValueCell* x, const double* index,
                     uint64_t ni) {
    const double* re;
    uint64_t n;
    if (e->elementFormat != OXA_FORMAT_DOUBLE || !numbersOf(x, &re, &n)) return OXA_UNSUPPORTED;
    uint64_t stored;
    if (int32_t s = storedCount(e, &stored)) return s;
    double p;
    if (int32_t s = positionOf(a, e, index, ni, stored, &p)) return s;
    uint64_t s0;
    if (int32_t s = startOf(p, n, stored, &s0)) return s;
    const bool complex = (e->complexFlag & 1) != 0, xComplex = valType(x) != VT_SCALAR && valIsComplex(x);
    // Mixed kinds are refused because a real block has no room for imaginary parts, and a real x
    // would leave old ones in place.
    if (xComplex != complex) return xComplex ? OXA_X_COMPLEX : OXA_X_REAL;
    if (n == 0) return 0;
    const uint64_t parts = complex ? 2 : 1;
    std::vector<double> swapped;
    // x belongs to the caller, so its numbers are reversed in a copy. The copy is declared outside
    // this block because the patches point into it until applyBeside returns.
    if (a->swapped) {
        try {
            swapped.assign(re, re + n * parts);
        } catch (...) {
            return -ERR_NOMEM;
        }
        swapElements64(swapped.data(), n * parts);
        re = swapped.data();
    }
    const uint64_t first = 8 * (e->type == OXA_ARRAY ? uint64_t(e->dimensionCount) : 0);
    // The second patch covers the imaginary parts. With 24 stored elements, 3 orders, s0 = 14 and
    // n = 3, the patches start at bytes 24 + 112 = 136 and 136 + 192 = 328 and are 24 bytes each.
    const Patch patches[2] = {{first + 8 * s0, re, 8 * n}, {first + 8 * stored + 8 * s0, re + n, complex ? 8 * n : 0}};
    return applyBeside(a, k, patches, 2);
}

// Overwrites characters without changing the string's length: "XY" at position 3 of "abcdef" gives
// "abXYef". Only index[0] is read; oxaWriteSome has already refused any other number of values.
int32_t writeString(OxaArchive* a, size_t k, const ArchiveEntry* e, const ValueCell* x, const double* index) {
    const char* chars;
    uint64_t len;
    if (valType(x) == VT_STRING) {
        chars = static_cast<const char*>(x->data);
        len = uint64_t(valStringLength(x));
    } else if (valType(x) == VT_STRARRAY) {
        if (x->rows * x->cols != 1) return OXA_OUT_OF_RANGE;
        chars = valStrArrayChars(x);
        // The entry length includes the terminator, which must not be written into the middle of
        // the stored text.
        len = valStrArrayEntries(x)[0].length - 1;
    } else {
        return OXA_UNSUPPORTED;
    }
    uint64_t stored = 0;
    if (e->dataSize > 0) {
        if (e->columns < 1 || e->columns > e->dataSize) return OXA_SHORT_READ;
        stored = uint64_t(e->columns) - 1;
    }
    uint64_t s0;
    if (int32_t s = startOf(index[0], len, stored, &s0)) return s;
    if (len == 0) return 0;
    const Patch patch{s0, chars, len};
    return applyBeside(a, k, &patch, 1);
}

} // namespace

int32_t oxaReadSome(const OxaArchive* a, const ArchiveEntry* e, const double* index, uint64_t ni,
                    const double* orders, uint64_t no, ValueCell* out) {
    switch (e->type) {
    case OXA_MATRIX:
    case OXA_ARRAY: return readNumeric(a, e, index, ni, orders, no, out);
    case OXA_STRING: return readString(a, e, index, ni, orders, no, out);
    case OXA_STRARRAY: return readStrArray(a, e, index, ni, orders, no, out);
    default: return -ERR_INVALID_ARG;
    }
}

// Takes file, variable name, position and shape as arguments 1 to 4. Their kinds are checked
// before the archive is opened; from then on s carries the first failure through the steps, and
// oxaClose is reached on every path.
int32_t intr_oxareadsome(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 4, &args)) return oxaFail(ctx, top, e);
    double oScalar, iScalar;
    const double *orders, *index;
    uint64_t no, ni;
    const ValueCell* oc = args.arg(4);
    if (valType(oc) != VT_SCALAR && (oc->flags & VF_REFERENCE)) return oxaFail(ctx, top, ERR_MISSING_ARGS);
    if (int32_t e = valuesOf(oc, &oScalar, &orders, &no)) return oxaFail(ctx, top, e);
    if (int32_t e = valuesOf(args.arg(3), &iScalar, &index, &ni)) return oxaFail(ctx, top, e);
    if (!oxaIsString(args.arg(2)) || !oxaIsString(args.arg(1))) return oxaFail(ctx, top, ERR_ARG_TYPE);
    char name[OXA_NAME_BYTES];
    const bool fits = oxaNameArg(args.arg(2), name);
    OxaArchive a;
    int32_t s = oxaOpenArchive(args.arg(1), FILEIO_READ, &a);
    if (!s && a.dir.variableCount <= 0) s = OXA_NO_VARIABLES;
    if (!s) s = fits ? oxaReadDirectory(&a) : OXA_NOT_FOUND; // a longer name equals no stored one
    ArchiveEntry e{};
    if (!s) {
        const int64_t k = oxaFind(&a, name);
        s = k < 0 ? OXA_NOT_FOUND : oxaEntryAt(&a, uint64_t(k), &e);
    }
    ValueCell v{};
    if (!s) s = oxaReadSome(&a, &e, index, ni, orders, no, &v);
    a.oxaClose();
    // A negative s is an error number and is raised; a positive one is handed back as a status.
    // Only 0 leaves a value in v.
    if (s < 0) return oxaFail(ctx, top, -s);
    if (s) return oxaFinishStatus(ctx, args, top, s);
    return oxaFinish(ctx, args, top, &v);
}

int32_t oxaWriteSome(OxaArchive* a, size_t k, const ValueCell* x, const double* index, uint64_t ni) {
    ArchiveEntry e{};
    if (int32_t s = oxaEntryAt(a, k, &e)) return s;
    if (ni == 0) return OXA_OUT_OF_RANGE;
    switch (e.type) {
    case OXA_MATRIX:
    case OXA_ARRAY: return writeNumeric(a, k, &e, x, index, ni);
    case OXA_STRING:
        if (ni > 1) return -ERR_NOT_SCALAR;
        return writeString(a, k, &e, x, index);
    case OXA_STRARRAY: {
        if (valType(x) != VT_STRARRAY && valType(x) != VT_STRING) return OXA_UNSUPPORTED;
        double p;
        // The 0 for stored has no effect, as positionOf uses it only for N-d arrays. p comes back
        // untruncated and not yet tested against the stored elements.
        if (int32_t s = positionOf(a, &e, index, ni, 0, &p)) return s;
        return oxaWriteSomeStrArray(a, k, x, p);
    }
    default: return OXA_UNSUPPORTED;
    }
}

int32_t intr_oxawritesome(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 4, &args)) return oxaFail(ctx, top, e);
    if (args.arg(1)->flags & VF_REFERENCE) return oxaFail(ctx, top, ERR_MISSING_ARGS);
    if (!oxaIsString(args.arg(1)) || !oxaIsString(args.arg(3))) return oxaFail(ctx, top, ERR_ARG_TYPE);
    double iScalar;
    const double* index;
    uint64_t ni;
    if (int32_t e = valuesOf(args.arg(4), &iScalar, &index, &ni)) return oxaFail(ctx, top, e);
    char name[OXA_NAME_BYTES];
    const bool fits = oxaNameArg(args.arg(3), name);
    OxaArchive a;
    int32_t s = oxaOpenArchive(args.arg(1), FILEIO_READWRITE, &a);
    // A name that does not fit is reported differently by byte order: a swapped archive gives
    // OXA_NAME_TOO_LONG, a native one with variables OXA_NOT_FOUND.
    if (!s && !fits && a.swapped) s = OXA_NAME_TOO_LONG;
    if (!s && a.dir.variableCount <= 0) s = OXA_NO_VARIABLES;
    if (!s) s = fits ? oxaReadDirectory(&a) : OXA_NOT_FOUND;
    if (!s) {
        const int64_t k = oxaFind(&a, name);
        s = k < 0 ? OXA_NOT_FOUND : oxaWriteSome(&a, size_t(k), args.arg(2), index, ni);
    }
    a.oxaClose();
    if (s < 0) return oxaFail(ctx, top, -s);
    return oxaFinishNumber(ctx, args, top, s);
}
