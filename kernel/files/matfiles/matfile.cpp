// Matrix, string and procedure files. Writers go through a temporary file renamed over the
// target; readers size everything from the header in 64 bits and check it against the file size
// before they allocate.
#include "files/matfiles/matfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "values/blockalloc.h"
#include "core/codeverify.h"
#include "core/codewords.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/messages.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "core/trap.h"
#include "values/valuecell.h"
#include "files/matfiles/asciiload.h"
#include "values/dfmeta.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "files/io/probe.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

// Saves values to matrix, string and procedure files and loads them back. matfileWrite chooses a
// writer by value type; the writer fills a header and passes it with the data to writeFile as a
// list of pieces. matfileRead opens a file once and tries readV96, readV92 and readLegacy in that
// order, then lets markEmpty adjust the cell. The handlers below take names from the stack, build
// paths from the directories kept in the workspace, and put the result into an argument cell.
constexpr int32_t ITEM_PATH = 0;
constexpr uint32_t OPERAND_LOCAL = 7;
constexpr uint32_t ELEMENT_DOUBLE = 1008;
constexpr uint32_t MAX_DIMS = 1u << 16;        // dimension words a reader accepts
constexpr uint16_t LEGACY_COMPLEX = 0x8086;
constexpr uint32_t PROC_VERSION_MAJOR = 25, PROC_VERSION_MINOR = 0, PROC_VERSION_REV = 1;
constexpr uint32_t PROC_OLDEST_MAJOR = 15;

// The dimension words are rounded up to a multiple of 8 bytes, so the doubles behind them stay
// aligned: one or two words add 8 bytes, three add 16, none adds nothing.
uint32_t headerSize(uint32_t dims) { return MATFILE_HEADER + (4 * dims + 7) / 8 * 8; }

// Dimension words of a matrix: none for 1x1, the columns of one row, else rows and columns.
uint32_t matrixDims(int64_t rows, int64_t cols, uint32_t* out) {
    // A 1 x 5 matrix stores the single word 5, a 5 x 1 matrix the two words 5 and 1. shapeOf
    // undoes this on reading.
    if (rows == 1 && cols == 1) return 0;
    if (rows == 1) {
        out[0] = uint32_t(cols);
        return 1;
    }
    out[0] = uint32_t(rows);
    out[1] = uint32_t(cols);
    return 2;
}

// A run of bytes to write. It does not own them; they must stay alive until writeFile returns.
struct Piece {
    const void* p;
    uint64_t n;
};

// Writes the pieces in order. After a failed write the rest are skipped, but fileIoAtomicEnd still
// runs and is told of the failure. A failed write is reported as a full disk, and a failure at the
// end alone as a file that cannot be created.
int32_t writeFile(const char* path, const std::vector<Piece>& pieces) {
    FileIoAtomic a;
    if (fileIoAtomicBegin(&a, path) != 0) return ERR_CANNOT_CREATE_FILE;
    bool ok = true;
    for (const Piece& pc : pieces)
        if (ok && pc.n) ok = fileIoAtomicWrite(&a, pc.p, pc.n) == int64_t(pc.n);
    if (fileIoAtomicEnd(&a, ok) != 0) return ok ? ERR_CANNOT_CREATE_FILE : ERR_DISK_FULL;
    return 0;
}

void v96Header(uint32_t* h, uint32_t magic, uint32_t version) {
    // Clearing first makes the words that a writer does not set zero in the file.
    std::memset(h, 0, MATFILE_HEADER);
    byteOrderProbeFill(h, magic, version);
}

int32_t writeMatrix(const char* path, int64_t rows, int64_t cols, const double* data, bool complex, int32_t layout,
                    const double* nd, uint32_t ndDims) {
    // The extra word covers the rounding in headerSize: three dimensions fill 12 bytes, but the
    // header grows by 16, and writeFile reads all of them.
    std::vector<uint32_t> h(MATFILE_HEADER / 4 + (ndDims > 2 ? ndDims : 2) + 1, 0);
    uint32_t dims[2] = {0, 0};
    uint32_t d = nd ? ndDims : matrixDims(rows, cols, dims);
    uint32_t hs = headerSize(d);
    // For an N-d array the count starts at 1 and is multiplied by the orders; rows and cols are
    // passed as 0 in that case and play no part.
    uint64_t n = nd ? 1 : uint64_t(rows) * uint64_t(cols);
    if (nd)
        for (uint32_t k = 0; k < ndDims; ++k) n *= uint64_t(nd[k]);
    // This layout has no byte-order probe; readV92 recognizes it by the magic in word 1 and takes
    // the complex flag from word 5 and the number of dimensions from word 6.
    if (layout == 92) {
        h[1] = MAGIC_V92_MATRIX;
        h[2] = 3;
        h[3] = h[4] = 1;
        h[5] = complex;
        h[6] = d;
        h[7] = hs;
    } else {
        // Readers of this layout address the words by byte offset, four times the index: the
        // complex flag in word 13 is read at 52, the dimension count in word 15 at 60 and the data
        // offset in word 18 at 72.
        v96Header(h.data(), MAGIC_MATRIX_FILE, 1);
        h[10] = 1;
        h[11] = ELEMENT_DOUBLE;
        h[12] = 8;
        h[13] = complex;
        h[14] = 1;
        h[15] = d;
        h[16] = 1;
        h[18] = hs;
    }
    for (uint32_t k = 0; k < d; ++k) h[32 + k] = nd ? uint32_t(int64_t(nd[k])) : dims[k];
    // Complex data is one block with all real parts followed by all imaginary parts, hence twice
    // the bytes.
    return writeFile(path, {{h.data(), hs}, {data, n * 8 * (complex ? 2 : 1)}});
}

// Two sizes are stored: the block in 8-byte words and the text length, which includes the
// terminator. readStringData needs both, as the block may be longer than the text.
int32_t writeString(const char* path, const ValueCell* v, int32_t layout) {
    uint32_t h[MATFILE_HEADER / 4] = {};
    if (layout == 92) {
        h[1] = MAGIC_V92_STRING;
        h[2] = 3;
        h[3] = h[4] = 1;
        h[5] = uint32_t(v->size);
        h[6] = uint32_t(v->cols);
    } else {
        v96Header(h, MAGIC_STRING_FILE, 1);
        h[11] = 1;
        h[12] = uint32_t(v->size);
        h[13] = uint32_t(v->cols);
        h[18] = MATFILE_HEADER;
    }
    return writeFile(path, {{h, MATFILE_HEADER}, {v->data, v->size * 8}});
}

int32_t writeStringArray(const char* path, const ValueCell* v) {
    const uint64_t n = uint64_t(v->rows) * uint64_t(v->cols);
    // The block starts with one offset and length entry per element; whatever is left of it is the
    // character area.
    const uint64_t chars = v->size * 8 - STRARRAY_ENTRY_BYTES * n;
    // Blocks up to 4 GiB store the table as 32-bit pairs. A larger one may hold offsets that need
    // more, so its 64-bit entries are written as they are.
    const bool wide = v->size * 8 > 0xFFFFFFFFull;
    const uint32_t width = wide ? 2 : 1;
    std::vector<uint32_t> narrow;
    if (!wide) {
        // resize throws when memory runs out; the exception is turned into an error number here.
        try {
            narrow.resize(2 * n);
        } catch (...) {
            return ERR_NOMEM;
        }
        const StrArrayEntry* e = valStrArrayEntries(v);
        for (uint64_t i = 0; i < n; ++i) {
            narrow[2 * i] = uint32_t(e[i].offset);
            narrow[2 * i + 1] = uint32_t(e[i].length);
        }
    }
    // An element takes two numbers of 4 bytes times the width: 8 bytes in the narrow form and 16
    // in the wide one.
    const uint64_t table = n * 8 * width;
    uint32_t h[MATFILE_HEADER / 4 + 2] = {};
    v96Header(h, MAGIC_STRING_ARRAY_FILE, width);
    uint32_t dims[2];
    uint32_t d = matrixDims(v->rows, v->cols, dims);
    uint32_t hs = headerSize(d);
    h[11] = 1;
    h[12] = uint32_t(valWordsFor(table + chars));
    h[15] = d;
    h[16] = 1;
    h[18] = hs;
    for (uint32_t k = 0; k < d; ++k) h[32 + k] = dims[k];
    static const char zeros[8] = {};
    // Fills the data up to whole words, to match the word count in the header: 21 bytes of table
    // and characters get 3 bytes of padding.
    const uint64_t pad = valWordsFor(table + chars) * 8 - (table + chars);
    return writeFile(path, {{h, hs},
                            {wide ? v->data : static_cast<const void*>(narrow.data()), table},
                            {valStrArrayChars(v), chars},
                            {zeros, pad}});
}

int32_t writeProcedure(const char* path, const ValueCell* v) {
    // A procedure that refers to globals is refused before anything is written.
    if (v->flags & PROC_REFERS_GLOBALS) return ERR_CANT_SAVE_GLOBAL_REFERENCES;
    uint32_t h[MATFILE_HEADER / 4] = {};
    h[1] = MAGIC_V92_PROC;
    h[2] = v->flags;
    h[3] = uint32_t(v->size);
    h[4] = uint32_t(v->rows);
    h[5] = PROC_VERSION_MAJOR;
    h[6] = PROC_VERSION_MINOR;
    h[7] = PROC_VERSION_REV;
    // size counts words and rows the bytes of code in use. The buffer starts as zeros, so the
    // unused tail is written as zeros: 20 bytes in 3 words leave 4 of them.
    std::vector<char> code(v->size * 8, 0);
    if (v->data) std::memcpy(code.data(), v->data, size_t(uint64_t(v->rows) < v->size * 8 ? v->rows : v->size * 8));
    return writeFile(path, {{h, MATFILE_HEADER}, {code.data(), code.size()}});
}

// ---- Reading ----

struct Reader {
    Workspace* ws;
    // Borrowed: matfileRead opens and closes this handle, so the read functions can return at any
    // point without closing it.
    int32_t h;
    int64_t size;
    // Whether n bytes from the current position are there and were read.
    bool read(void* p, uint64_t n) const { return fileTableRead(ws, h, p, n) == int64_t(n); }
    bool seek(uint64_t off) const { return off <= uint64_t(size) && fileTableSeek(ws, h, int64_t(off), 0) == int64_t(off); }
    // Whether n bytes fit in the file from off.
    bool fits(uint64_t off, uint64_t n) const { return off <= uint64_t(size) && n <= uint64_t(size) - off; }
};

// The factors come from a file header and can have any value, so products are checked for overflow
// before they size a block or are compared with the file.
bool mulOk(uint64_t a, uint64_t b, uint64_t* out) { return !__builtin_mul_overflow(a, b, out); }

// Reads n doubles (twice that when complex) at off into a new matrix cell.
int32_t readMatrixData(const Reader& r, uint64_t off, int64_t rows, int64_t cols, bool complex, int32_t swapped,
                       ValueCell* out) {
    uint64_t n, bytes;
    // Passing this test bounds the allocation below by the length of the file: a damaged header
    // claiming a huge matrix fails here.
    if (!mulOk(uint64_t(rows), uint64_t(cols), &n) || !mulOk(n, complex ? 16 : 8, &bytes) || !r.fits(off, bytes))
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    // No 0 x c matrices: the empty matrix, which is saved without data; data after it is damage.
    if (n == 0) return r.fits(off, 1) ? ERR_FILE_HAS_BEEN_TRUNCATED : valSetEmptyMatrix(out);
    void* data = valBlockAlloc(size_t(bytes));
    if (!data) return ERR_NOMEM;
    if (!r.seek(off) || !r.read(data, bytes)) {
        // Until valSetMatrix runs, this function alone owns the block, so a failed read must free
        // it.
        std::free(data);
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    }
    // bytes / 8 counts the imaginary parts too, so both halves are swapped.
    if (swapped) swapElements64(data, bytes / 8);
    valSetMatrix(out, data, rows, cols);
    // valSetMatrix is told only the shape; a complex matrix needs its size set to twice the
    // element count and its flag added.
    out->size = bytes / 8;
    if (complex) out->flags |= VF_COMPLEX;
    return 0;
}

// An N-d array: the orders as doubles, then the elements.
int32_t readArrayData(const Reader& r, uint64_t off, const uint32_t* dims, uint32_t d, bool complex, int32_t swapped,
                      ValueCell* out) {
    uint64_t n = 1, bytes;
    for (uint32_t k = 0; k < d; ++k)
        if (!mulOk(n, dims[k], &n)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    if (!mulOk(n, complex ? 16 : 8, &bytes) || !r.fits(off, bytes)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    // The orders take the first d doubles of the block: a real 2 x 3 x 4 array has 3 orders and 24
    // elements, so 216 bytes and a size of 27.
    auto* data = static_cast<double*>(valBlockAlloc(size_t(8 * d + bytes)));
    if (!data) return ERR_NOMEM;
    for (uint32_t k = 0; k < d; ++k) data[k] = double(dims[k]);
    if (!r.seek(off) || !r.read(data + d, bytes)) {
        std::free(data);
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    }
    // Only the elements are swapped. The orders were built from dimension words that readDims had
    // already put in native order.
    if (swapped) swapElements64(data + d, bytes / 8);
    *out = ValueCell{};
    out->flags = VT_ARRAY | (complex ? VF_COMPLEX : 0);
    out->data = data;
    // For this type rows holds the number of dimensions, which matfileWrite relies on to find the
    // elements behind the orders.
    out->rows = d;
    out->size = d + bytes / 8;
    return 0;
}

int32_t readStringData(const Reader& r, uint64_t off, uint64_t words, uint64_t length, ValueCell* out) {
    uint64_t bytes;
    // The length includes the terminator, so it must be at least 1 and lie within the block; the
    // write to s[length - 1] depends on both.
    if (length == 0 || !mulOk(words, 8, &bytes) || length > bytes || !r.fits(off, bytes)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    auto* s = static_cast<char*>(valBlockAlloc(size_t(bytes)));
    if (!s) return ERR_NOMEM;
    if (!r.seek(off) || !r.read(s, bytes)) {
        std::free(s);
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    }
    // The terminator is set whatever the file holds there, so the text ends within its block.
    s[length - 1] = '\0';
    *out = ValueCell{};
    valSetString(out, s, length);
    out->size = words;
    return 0;
}

// Dimension words of a matrix or string-array header: rows and columns.
void shapeOf(const uint32_t* dims, uint32_t d, int64_t* rows, int64_t* cols) {
    *rows = d == 2 ? dims[0] : 1;
    *cols = d == 0 ? 1 : d == 1 ? dims[0] : dims[1];
}

int32_t readDims(const Reader& r, uint32_t d, int32_t swapped, std::vector<uint32_t>* dims) {
    // The count is limited before the vector is sized by it. 4ull makes the product 64 bits wide.
    if (d > MAX_DIMS || !r.fits(MATFILE_HEADER, 4ull * d)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    // At least one element is kept, so a 1 x 1 shape without dimension words still gives a valid
    // vector.
    dims->assign(d ? d : 1, 0);
    if (d && (!r.seek(MATFILE_HEADER) || !r.read(dims->data(), 4ull * d))) return ERR_FILE_HAS_BEEN_TRUNCATED;
    if (swapped)
        for (uint32_t& w : *dims) w = swap32(w);
    return 0;
}

int32_t readStringArray(const Reader& r, const uint32_t* h, int32_t swapped, ValueCell* out) {
    // The width of the table's numbers, 1 for 32 bits and 2 for 64, which writeStringArray hands
    // to v96Header as the version.
    const uint32_t width = probeWord(h, 32, swapped);
    const uint32_t d = probeWord(h, 60, swapped);
    const uint64_t off = probeWord(h, 72, swapped);
    const uint64_t dataWords = probeWord(h, 48, swapped);
    if ((width != 1 && width != 2) || d > 2) return ERR_FILE_HAS_BEEN_TRUNCATED;
    std::vector<uint32_t> dims;
    if (int32_t e = readDims(r, d, swapped, &dims)) return e;
    int64_t rows, cols;
    shapeOf(dims.data(), d, &rows, &cols);
    uint64_t n, table, dataBytes;
    // The data must be at least as long as the table, or the subtraction giving chars would wrap
    // around. An array without elements is refused as well.
    if (!mulOk(uint64_t(rows), uint64_t(cols), &n) || n == 0 || !mulOk(n, 8ull * width, &table) ||
        !mulOk(dataWords, 8, &dataBytes) || dataBytes < table || !r.fits(off, dataBytes))
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    const uint64_t chars = dataBytes - table;
    std::vector<uint64_t> raw;
    std::vector<uint32_t> raw32;
    try {
        // Just one of the two vectors is filled, depending on the width; the loop below widens
        // either kind to 64 bits.
        if (width == 2) raw.resize(2 * n);
        else raw32.resize(2 * n);
    } catch (...) {
        return ERR_NOMEM;
    }
    // This read leaves the file position at the first character, where the later read of the area
    // continues without a seek.
    if (!r.seek(off) || !r.read(width == 2 ? static_cast<void*>(raw.data()) : raw32.data(), table))
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    // Entries in memory are STRARRAY_ENTRY_BYTES long whatever the width in the file, so the block
    // is sized from that and not from table.
    auto* block = static_cast<char*>(valBlockAlloc(size_t(n * STRARRAY_ENTRY_BYTES + chars)));
    if (!block) return ERR_NOMEM;
    auto* e = reinterpret_cast<StrArrayEntry*>(block);
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t o = width == 2 ? raw[2 * i] : raw32[2 * i];
        uint64_t l = width == 2 ? raw[2 * i + 1] : raw32[2 * i + 1];
        if (swapped) {
            o = width == 2 ? swap64(o) : swap32(uint32_t(o));
            l = width == 2 ? swap64(l) : swap32(uint32_t(l));
        }
        // Every element must lie in the character area and end in its terminator.
        if (l == 0 || o > chars || l > chars - o) {
            std::free(block);
            return ERR_FILE_HAS_BEEN_TRUNCATED;
        }
        e[i] = {o, l};
    }
    char* area = block + n * STRARRAY_ENTRY_BYTES;
    if (!r.read(area, chars)) {
        std::free(block);
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    }
    // This index stays inside the area because the loop above refused zero lengths and ranges
    // running past the end.
    for (uint64_t i = 0; i < n; ++i) area[e[i].offset + e[i].length - 1] = '\0';
    *out = ValueCell{};
    out->flags = VT_STRARRAY;
    out->data = block;
    out->rows = rows;
    out->cols = cols;
    out->size = valWordsFor(n * STRARRAY_ENTRY_BYTES + chars);
    return 0;
}

int32_t readV96(const Reader& r, int32_t kind, int32_t dataload, int32_t swapped, ValueCell* out) {
    uint32_t h[MATFILE_HEADER / 4];
    // The caller's probe read has moved the file position, so the whole header is read again from
    // the start.
    if (!r.seek(0) || !r.read(h, MATFILE_HEADER)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    const uint32_t magic = probeWord(h, PROBE_MAGIC_OFFSET, swapped);
    const uint64_t off = probeWord(h, 72, swapped);
    switch (magic) {
    case MAGIC_MATRIX_FILE: {
        const uint32_t d = probeWord(h, 60, swapped);
        const bool complex = probeWord(h, 52, swapped) != 0;
        std::vector<uint32_t> dims;
        if (int32_t e = readDims(r, d, swapped, &dims)) return e;
        // Three or more dimensions always make an N-d array. With fewer, the kind decides: the
        // same two-dimension file is an array for MF_ARRAY and a matrix otherwise, and dataload
        // always takes the matrix.
        if (d >= 3 || (kind == MF_ARRAY && !dataload)) return readArrayData(r, off, dims.data(), d, complex, swapped, out);
        int64_t rows, cols;
        shapeOf(dims.data(), d, &rows, &cols);
        return readMatrixData(r, off, rows, cols, complex, swapped, out);
    }
    case MAGIC_STRING_ARRAY_FILE: return readStringArray(r, h, swapped, out);
    case MAGIC_STRING_FILE:
        return readStringData(r, off, probeWord(h, 48, swapped), probeWord(h, 52, swapped), out);
    default: return ERR_INVALID_FILE_TYPE;
    }
}

// 1 read, 0 not a v92 file of the wanted magic, or an error number above 1.
int32_t readV92(const Reader& r, int32_t kind, uint32_t wanted, int32_t dataload, ValueCell* out) {
    uint32_t h[8];
    // A file too short for this header may still be a legacy one, so the answer is "not this
    // layout" and not an error.
    if (!r.seek(0) || !r.read(h, sizeof h)) return 0;
    uint32_t magic = h[1];
    int32_t swapped = 0;
    // Matrices and strings are accepted in either byte order. Procedure code is taken in native
    // order only, so its swapped magic is not recognized.
    if (magic == swap32(MAGIC_V92_MATRIX) || magic == swap32(MAGIC_V92_STRING)) {
        magic = swap32(magic);
        swapped = 1;
    }
    if (magic != MAGIC_V92_MATRIX && magic != MAGIC_V92_STRING && magic != MAGIC_V92_PROC) return 0;
    // A wanted magic of 0 accepts any of the three kinds.
    if (wanted && magic != wanted) return 0;
    auto w = [&](int i) { return swapped ? swap32(h[i]) : h[i]; };
    int32_t e;
    if (magic == MAGIC_V92_MATRIX) {
        const uint32_t d = w(6);
        if (d > 2) return ERR_FILE_HAS_BEEN_TRUNCATED;
        std::vector<uint32_t> dims;
        if ((e = readDims(r, d, swapped, &dims))) return e;
        int64_t rows, cols;
        shapeOf(dims.data(), d, &rows, &cols);
        e = readMatrixData(r, headerSize(d), rows, cols, w(5) != 0, swapped, out);
    } else if (magic == MAGIC_V92_STRING) {
        e = readStringData(r, MATFILE_HEADER, w(5), w(6), out);
    } else {
        // Loading by data type alone is meant for values, so a procedure is refused there.
        if (dataload) return ERR_INVALID_FILE_TYPE;
        const uint32_t version[3] = {h[5], h[6], h[7]};
        const uint32_t oldest[3] = {PROC_OLDEST_MAJOR, 0, 0};
        // Compares major, minor and revision in turn: 14.9.9 comes before 15.0.0 and is refused,
        // 15.0.0 itself is accepted.
        if (std::lexicographical_compare(version, version + 3, oldest, oldest + 3)) return ERR_MUST_RECOMPILED_UNDER_CURRENT;
        const uint64_t words = h[3], length = h[4];
        uint64_t bytes;
        if (!mulOk(words, 8, &bytes) || length > bytes || !r.fits(MATFILE_HEADER, bytes)) return ERR_FILE_HAS_BEEN_TRUNCATED;
        // A procedure without code still gets a block of 8 bytes, so data is not null.
        void* code = valBlockAlloc(size_t(bytes ? bytes : 8));
        if (!code) return ERR_NOMEM;
        if (!r.seek(MATFILE_HEADER) || !r.read(code, bytes)) {
            std::free(code);
            return ERR_FILE_HAS_BEEN_TRUNCATED;
        }
        *out = ValueCell{};
        // The type is part of the flags from the file, so the cell is filled in first and then
        // checked as a whole by valType and codeVerifyProcedure.
        out->flags = h[2];
        out->rows = int64_t(length);
        out->size = words;
        out->data = code;
        e = 0;
        // Only a procedure, function or keyword with a sound body, whose code names what this
        // workspace holds, is handed on.
        const uint32_t t = valType(out);
        if ((t != VT_PROC && t != VT_FUN && t != VT_KEYWORD) || !codeVerifyProcedure(out, codeVerifyLimitsOf(r.ws))) {
            // The cell already points to the block, so it must be emptied along with the free, or
            // the caller would be left with a dangling pointer.
            std::free(code);
            *out = ValueCell{};
            return ERR_FILE_HAS_BEEN_TRUNCATED;
        }
    }
    (void)kind;
    // Success is turned into 1, because 0 tells matfileRead to try the legacy layouts.
    return e ? e : 1;
}

int32_t readLegacy(const Reader& r, int32_t kind, uint32_t wanted, ValueCell* out) {
    unsigned char b[16];
    if (!r.seek(0) || !r.read(b, sizeof b)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    // Fields are put together from single bytes, low byte first, so the host's byte order does not
    // matter: DD EE reads as 0xEEDD.
    auto u16 = [&](int o) { return uint16_t(b[o] | b[o + 1] << 8); };
    auto u32 = [&](int o) { return uint32_t(u16(o)) | uint32_t(u16(o + 2)) << 16; };
    const uint16_t magic = u16(0);
    // The second byte separates two header forms of 16 bytes. With 0xEE the sizes are 32-bit
    // fields after the type; otherwise they are 16-bit fields before it.
    const bool first = b[1] == 0xEE;
    const uint16_t type = first ? u16(2) : u16(8);
    const uint64_t rows = first ? u32(4) : u16(2), cols = first ? u32(8) : u16(4);
    const uint64_t bytes = first ? u32(12) : u16(6);
    const bool isMatrix = magic == 0xEEDD || magic == 0xDDDD;
    const bool isString = magic == 0xEEDF || magic == 0xDFDF;
    if (magic == 0xEEDE || magic == 0xDEDE) return ERR_INVALID_FILE_TYPE;
    if (wanted == MAGIC_V92_MATRIX && !isMatrix) return ERR_INVALID_FILE_TYPE;
    if (wanted == MAGIC_V92_STRING && !isString) return ERR_INVALID_FILE_TYPE;
    if (wanted == MAGIC_V92_PROC) return ERR_INVALID_FILE_TYPE;
    if (isMatrix) return readMatrixData(r, 16, int64_t(rows), int64_t(cols), type == LEGACY_COMPLEX, 0, out);
    // Legacy strings: the byte count, rounded up to whole words; string arrays of these layouts
    // are not read.
    if (isString && type != 31 && type != 143) {
        if (bytes == 0) return ERR_FILE_HAS_BEEN_TRUNCATED;
        // One byte more than the text leaves room for a terminator: 8 bytes of text need 9 and so
        // take 2 words.
        uint64_t words = valWordsFor(bytes + 1);
        if (!r.fits(16, bytes)) return ERR_FILE_HAS_BEEN_TRUNCATED;
        auto* s = static_cast<char*>(valBlockAlloc(size_t(words * 8)));
        if (!s) return ERR_NOMEM;
        std::memset(s, 0, size_t(words * 8));
        if (!r.seek(16) || !r.read(s, bytes)) {
            std::free(s);
            return ERR_FILE_HAS_BEEN_TRUNCATED;
        }
        // The text ends at its first zero byte: 10 stored bytes starting with "abc" and a zero
        // give length 4. Without a zero among them the cleared byte after the text ends it, giving
        // 11.
        uint64_t len = strnlen(s, size_t(bytes)) + 1;
        *out = ValueCell{};
        valSetString(out, s, len);
        out->size = words;
        return 0;
    }
    (void)kind;
    return ERR_INVALID_FILE_TYPE;
}

// The empty-matrix rule: a 1x1 real matrix holding the empty placeholder is empty.
void markEmpty(ValueCell* c) {
    if (valType(c) != VT_MAT || valIsComplex(c) || c->rows != 1 || c->cols != 1 || !c->data) return;
    uint64_t bits;
    std::memcpy(&bits, c->data, 8);
    // The mask drops the sign and keeps the exponent with the top four fraction bits. An infinity
    // gives exactly 0x7FF00000 and fails the test below, so only a NaN whose low 32 bits are
    // NAN_CODE_EMPTY counts.
    const uint32_t hi = uint32_t(bits >> 32) & 0x7FFF0000u;
    if (hi > 0x7FF00000u && uint32_t(bits) == NAN_CODE_EMPTY) c->flags |= VF_EMPTY;
}

const char* defaultExt(int32_t kind) {
    switch (kind) {
    case MF_STRING: return ".fst";
    case MF_PROC: return ".fcg";
    default: return ".fmt";
    }
}

uint32_t v92Magic(int32_t kind) {
    switch (kind) {
    case MF_STRING: return MAGIC_V92_STRING;
    case MF_PROC: return MAGIC_V92_PROC;
    default: return MAGIC_V92_MATRIX;
    }
}

// Looking for a dot in this part alone keeps one in a directory name from passing for an
// extension: "/a.b/c" gives "c".
const char* lastComponent(const char* p) {
    const char* s = std::strrchr(p, '/');
    return s ? s + 1 : p;
}

// Raises with the file and line currently held in the state and a detail such as the path. The
// callers then pass 0 to StackWhackError, as the error has already been raised.
void raise(ExecState* st, int32_t err, const char* detail) {
    vmRaiseError(st, nullptr, err, detail, int32_t(st->fileId), int32_t(st->line), st->srcFile, int32_t(st->srcLine),
                 &st->errorCounter);
}

// The cell a save operand names, or null.
ValueCell* operandCell(VmContext& ctx, uint32_t kind, int64_t ref) {
    if (kind == OPERAND_LOCAL) {
        CallFrame* f = ctx.frame;
        // Locals count from 1 above argBase; a reference beyond the frame's top gives null, which
        // the save handler reports as an internal error. Other operand kinds are offsets into the
        // symbol table.
        if (!f || ref < 1 || f->argBase + ref > f->top) return nullptr;
        return &ctx.stack[f->argBase + ref];
    }
    SymbolValue* v = symValueByOffset(ctx.ws, ref);
    return v ? &v->cell : nullptr;
}

char* dirFor(Workspace* ws, uint32_t opcode) {
    switch (opcode) {
    case OPC_LOADP: case OPC_LOADF: case OPC_LOADK: return ws->loadpPath;
    case OPC_LOADS: return ws->loadsPath;
    default: return ws->loadmPath;
    }
}

int32_t kindFor(uint32_t opcode) {
    switch (opcode) {
    case OPC_LOADS: return MF_STRING;
    case OPC_LOADARRAY: return MF_ARRAY;
    case OPC_LOADP: case OPC_LOADF: case OPC_LOADK: return MF_PROC;
    default: return MF_MATRIX;
    }
}

// Stores a path setting: the directory with a trailing separator.
int32_t storeDir(char* dest, const char* dir) {
    // The setting is put together here first, so a path that is too long leaves the old directory
    // in place.
    char buf[1024];
    int32_t e = matfileName(buf, "", dir, "");
    size_t n = std::strlen(buf);
    if (e == 0 && n && buf[n - 1] != '/') {
        // Adding the separator needs room for it and the terminator: a path of 1022 characters
        // still fits, one of 1023 does not.
        if (n + 1 >= sizeof buf) return ERR_PATH_TOO_LONG;
        buf[n++] = '/';
        buf[n] = '\0';
    }
    if (e == 0) std::memcpy(dest, buf, n + 1);
    return e;
}

} // namespace

int32_t matfileName(char* out, const char* dir, const char* name, const char* ext) {
    // A local copy, because pathToNative works in place and name must stay as it is.
    char n[2048];
    if (std::strlen(name) >= sizeof n) return ERR_PATH_TOO_LONG;
    std::strcpy(n, name);
    pathToNative(n);
    // The directory applies only to a name without one of its own: "x" in "/d" with ".fmt" becomes
    // "/d/x.fmt", while "/e/x" becomes "/e/x.fmt".
    const bool prefix = dir && dir[0] && !pathHasDirectory(n);
    const size_t dl = prefix ? std::strlen(dir) : 0;
    const bool sep = prefix && dir[dl - 1] != '/' && dir[dl - 1] != '\\';
    const size_t total = dl + (sep ? 1 : 0) + std::strlen(n) + std::strlen(ext);
    // out must hold 1024 bytes. A total of 1023 leaves one for the terminator, so the snprintf
    // below cannot cut the path.
    if (total > 1023) return ERR_PATH_TOO_LONG;
    std::snprintf(out, 1024, "%s%s%s%s", prefix ? dir : "", sep ? "/" : "", n, ext);
    // The directory and extension have been added since the first conversion, so the whole path is
    // converted once more.
    pathToNative(out);
    return 0;
}

int32_t matfileNameArg(const ValueCell* arg, char* out) {
    // The length is checked before copying, since callers pass buffers of VAL_CSTRING_MAX + 1
    // bytes.
    if (valStringLength(arg) > int64_t(VAL_CSTRING_MAX)) return ERR_PATH_TOO_LONG;
    valToCString(out, arg);
    return 0;
}

int32_t matfileWrite(const char* path, const ValueCell* v, int32_t layout) {
    switch (valType(v)) {
    case VT_SCALAR: {
        // A scalar is kept in the cell and has no data block, so a local copy supplies the address
        // that must last until the write is done.
        double x = v->value;
        return writeMatrix(path, 1, 1, &x, false, layout, nullptr, 0);
    }
    case VT_MAT:
        return writeMatrix(path, v->rows, v->cols, static_cast<const double*>(v->data), valIsComplex(v), layout,
                           nullptr, 0);
    case VT_ARRAY: {
        // The older layout is read back with at most two dimensions, so an N-d array cannot be
        // stored in it.
        if (layout == 92) return ERR_ILLEGAL_TYPE_SAVE;
        const auto* d = static_cast<const double*>(v->data);
        // The orders lie in front of the elements in one block: d serves as the list of orders and
        // d + v->rows as the data.
        return writeMatrix(path, 0, 0, d + v->rows, valIsComplex(v), 96, d, uint32_t(v->rows));
    }
    case VT_STRING: return writeString(path, v, layout);
    case VT_STRARRAY: return writeStringArray(path, v);
    case VT_PROC: case VT_FUN: case VT_KEYWORD: return writeProcedure(path, v);
    default: return ERR_ARG_TYPE;
    }
}

int32_t matfileRead(Workspace* ws, ExecState* st, const char* path, int32_t kind, uint32_t magic, int32_t dataload,
                    ValueCell* out) {
    int32_t h = fileTableOpen(ws, st, path, 0);
    if (h < 0) return fileTableOpenError();
    Reader r{ws, h, fileIoSize(fileTableFd(ws, h))};
    *out = ValueCell{};
    int32_t e;
    uint32_t probe[PROBE_SIZE / 4];
    int32_t swapped = 0, bitOrder = 0;
    // The probe is tried first and marks the newer layout. A file too short for it, or without it,
    // goes on to the older readers.
    if (r.size >= int64_t(PROBE_SIZE) && r.read(probe, PROBE_SIZE) && checkByteOrderProbe(probe, &swapped, &bitOrder)) {
        e = bitOrder ? ERR_FILE_HAS_WRONG_BIT : readV96(r, kind, dataload, swapped, out);
    } else {
        // With dataload the file itself decides the type, so no magic is demanded.
        e = readV92(r, kind, dataload ? 0 : magic, dataload, out);
        // readV92 answers 1 for a finished read, which becomes 0; its 0 passes the file on to
        // readLegacy, and a larger number is kept as the error.
        e = e == 1 ? 0 : e == 0 ? readLegacy(r, kind, dataload ? 0 : magic, out) : e;
    }
    // All the readers return to this point, so the handle is closed on success and on failure
    // alike.
    fileTableClose(ws, st, h);
    if (e == 0) markEmpty(out);
    return e;
}

int32_t matfileSaveHandler(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    // A reference to the context's own code pointer: the operand words taken here move execution
    // past them. The number taken must match the form of the instruction.
    const uint32_t*& pc = *ctx.pc;
    const int32_t item = int32_t(pc[0]);
    const int32_t layout = int32_t(pc[1]);
    pc += 2;
    if (top - ctx.frame->top != 1) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_PARAM_COUNT);
    ValueCell* arg = &ctx.stack[top];
    if (arg->flags & VF_REFERENCE) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    char name[VAL_CSTRING_MAX + 1];
    const int32_t nameErr = matfileNameArg(arg, name);
    // The name has been copied out, so its cell can go. From here on the stack height is top - 1,
    // and the later returns use that.
    valRelease(ws, arg);
    if (nameErr) return StackWhackError(ws, ctx.stack, ctx.freed, top - 1, nameErr);
    if (item == ITEM_PATH) {
        if (int32_t e = storeDir(ws->savePath, name)) return StackWhackError(ws, ctx.stack, ctx.freed, top - 1, e);
        return top - 1;
    }
    // Only a save of a value carries these operands; the path form has returned before them.
    const uint32_t kind = *pc++;
    const int64_t ref = codeTakeQword(pc);
    // The extension of the last component is dropped; the type gives the new one.
    char* dot = std::strrchr(const_cast<char*>(lastComponent(name)), '.');
    // A backslash after the dot means that the dot belongs to a directory name, so nothing is cut.
    if (dot && !std::strchr(dot, '\\')) *dot = '\0';
    ValueCell* cell = operandCell(ctx, kind, ref);
    if (!cell) return StackWhackError(ws, ctx.stack, ctx.freed, top - 1, ERR_INTERNAL);
    const uint32_t type = valType(cell);
    const char* ext = (type == VT_STRING || type == VT_STRARRAY) ? ".fst"
                      : (type == VT_PROC || type == VT_FUN || type == VT_KEYWORD) ? ".fcg"
                                                                                 : ".fmt";
    char path[1024];
    if (int32_t e = matfileName(path, ws->savePath, name, ext)) {
        raise(ctx.state, e, name);
        return StackWhackError(ws, ctx.stack, ctx.freed, top - 1, 0);
    }
    // Cleared beforehand so that a value left by earlier work is not reported as the cause of a
    // failed write.
    errno = 0;
    // Procedures are passed as layout 92 whatever the instruction asks for, the one header form
    // writeProcedure produces.
    int32_t e = matfileWrite(path, cell, (type == VT_PROC || type == VT_FUN || type == VT_KEYWORD) ? 92 : layout);
    if (e == ERR_ARG_TYPE) e = ERR_ILLEGAL_TYPE_SAVE;
    if (e) {
        // Running out of memory goes straight to StackWhackError; other failures are raised with
        // the path as detail.
        if (e == ERR_NOMEM) return StackWhackError(ws, ctx.stack, ctx.freed, top - 1, e);
        if (e == ERR_DISK_FULL || e == ERR_CANNOT_CREATE_FILE) reportWriteFailure(ws, int32_t(OPC_SAVE), path, errno);
        raise(ctx.state, e, path);
        return StackWhackError(ws, ctx.stack, ctx.freed, top - 1, 0);
    }
    return top - 1;
}

int32_t matfileLoadHandler(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    const uint32_t*& pc = *ctx.pc;
    const int32_t item = int32_t(*pc++);
    ValueCell* arg = &ctx.stack[top];
    if (item == ITEM_PATH) {
        if (top - ctx.frame->top != 1) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_PARAM_COUNT);
        char dir[VAL_CSTRING_MAX + 1];
        const int32_t nameErr = matfileNameArg(arg, dir);
        valRelease(ws, arg);
        if (nameErr) return StackWhackError(ws, ctx.stack, ctx.freed, top - 1, nameErr);
        // The opcode selects the setting to change: matrix, string and procedure loads keep
        // separate directories.
        if (int32_t e = storeDir(dirFor(ws, ctx.opcode), dir)) return StackWhackError(ws, ctx.stack, ctx.freed, top - 1, e);
        return top - 1;
    }
    const int32_t ascii = int32_t(*pc++);
    if (top - ctx.frame->top != 2) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_PARAM_COUNT);
    if (arg->flags & VF_REFERENCE) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    char name[VAL_CSTRING_MAX + 1];
    dfDetachMetainfo(ws, arg);
    if (int32_t e = matfileNameArg(arg, name)) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    const int32_t kind = kindFor(ctx.opcode);
    // A dot in the file name turns off both the default extension and the check of the magic. As a
    // matrix load, "x" opens x.fmt and asks for a matrix, while "x.dat" is opened as written.
    const bool hasDot = std::strchr(lastComponent(name), '.') != nullptr;
    char path[1024];
    int32_t e = matfileName(path, dirFor(ws, ctx.opcode), name, ascii || hasDot ? "" : defaultExt(kind));
    // The file is read into a separate cell, so the name on the stack stays intact until the load
    // has succeeded.
    ValueCell value{};
    if (!e) {
        e = ascii ? asciiReadFile(ws, ctx.state, path, &value)
                  : matfileRead(ws, ctx.state, path, kind, hasDot ? 0 : v92Magic(kind), 0, &value);
    }
    if (e) {
        if (e == ERR_NOMEM || e == ERR_USER_INTERRUPT) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
        raise(ctx.state, e, path);
        return StackWhackError(ws, ctx.stack, ctx.freed, top, 0);
    }
    valRelease(ws, arg);
    *arg = value;
    return top;
}

int32_t intr_datasave(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    if (top - ctx.frame->top < 2) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    ValueCell* file = &ctx.stack[top - 1];
    ValueCell* x = &ctx.stack[top];
    if ((file->flags & VF_REFERENCE) || (x->flags & VF_REFERENCE))
        return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    const uint32_t type = valType(x);
    if (type != VT_SCALAR && type != VT_MAT && type != VT_ARRAY && type != VT_STRING && type != VT_STRARRAY)
        return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_ARG_TYPE);
    dfDetachMetainfo(ws, x);
    char name[VAL_CSTRING_MAX + 1];
    if (int32_t e = matfileNameArg(file, name)) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    char* dot = std::strrchr(const_cast<char*>(lastComponent(name)), '.');
    if (dot) *dot = '\0';
    char path[1024];
    int32_t e = matfileName(path, ws->savePath, name, (type == VT_STRING || type == VT_STRARRAY) ? ".fst" : ".fmt");
    if (e) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    // Set up before the write so that it covers the whole of it; a failure it has seen is reported
    // even though the program carries on.
    const WriteFailureWatch watch;
    e = matfileWrite(path, x, 96);
    if (int err; watch.failed(&err)) reportWriteFailure(ws, int32_t(ctx.opcode), path, err);
    // Running out of memory ends the call with an error; other write failures come back to the
    // program as -1.
    if (e == ERR_NOMEM) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    valRelease(ws, x);
    valRelease(ws, file);
    // Both arguments have been released, and the result takes the lower cell, so the stack ends
    // one shorter.
    valSetScalar(file, e ? -1.0 : 0.0);
    return top - 1;
}

int32_t intr_dataload(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    if (top - ctx.frame->top < 1) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    ValueCell* file = &ctx.stack[top];
    if (file->flags & VF_REFERENCE) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    char name[VAL_CSTRING_MAX + 1];
    if (int32_t e = matfileNameArg(file, name)) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    pathToNative(name);
    const char* dot = std::strrchr(lastComponent(name), '.');
    // The extension is required and compared without regard to case. It sets the kind passed on,
    // but with a magic of 0 the file's own header decides what is loaded.
    const bool fmt = dot && strncasecmp(dot + 1, "fmt", 3) == 0;
    const bool fst = dot && strncasecmp(dot + 1, "fst", 3) == 0;
    if (!fmt && !fst) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_INVALID_FILE_TYPE);
    // A pipe, a device or a folder is refused before it is opened (a pipe would hold the open).
    if (const char* why = pathNotFileReason(name)) {
        // Under this trap flag a refused path becomes a return code in the argument's cell;
        // without it the error names the path and the reason.
        if (ctx.state->trapFlags & TRAP_RETURN_CODES)
            return vmTrapError(ctx.state, ctx.stack, ctx.freed, top, file, ERR_COULDNT_OPEN, ERR_COULDNT_OPEN);
        return vmIntrinsicErrorf(ctx.state, OPC_DATALOAD, nullptr, 1, ctx.stack, ctx.freed, top, ERR_COULDNT_OPEN,
                                 "'%s': %s", name, why);
    }
    ValueCell value{};
    int32_t e = matfileRead(ws, ctx.state, name, fmt ? MF_MATRIX : MF_STRING, 0, 1, &value);
    // A file that cannot be read (missing, damaged, too large) is the error code under trap 1.
    if (e == ERR_USER_INTERRUPT) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    if (e) return vmTrapError(ctx.state, ctx.stack, ctx.freed, top, file, e, e);
    valRelease(ws, file);
    *file = value;
    return top;
}

void matfileRegister() {
    vmRegisterHandler(OPC_SAVE, matfileSaveHandler);
    // One handler serves all the load opcodes; it derives the kind, directory and default
    // extension from ctx.opcode.
    for (uint32_t op : {OPC_LOAD, OPC_LOADM, OPC_LOADARRAY, OPC_LOADF, OPC_LOADK, OPC_LOADP, OPC_LOADS})
        vmRegisterHandler(op, matfileLoadHandler);
    vmRegisterHandler(OPC_DATASAVE, intr_datasave);
    vmRegisterHandler(OPC_DATALOAD, intr_dataload);
}
