// Sparse blocks. One body per direction serves both byte orders and, for reading, both layouts;
// every count read is checked against the bytes left in the block before it sizes anything.
#include "archive/oxasparse.h"

#include <cstdlib>
#include <cstring>

#include "archive/oxaaccess.h"
#include "archive/oxablockio.h"
#include "archive/oxaformat.h"
#include "values/blockalloc.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"
#include "files/io/probe.h"

namespace {

// Stores sparse matrices as blocks and rebuilds them. A block is a content word, a fixed header,
// then the optional parts the content bits announce, in this order: set record, row vectors,
// diagonal, two index arrays. sparseBlockWrite and readBody walk that order in step, and
// sparseMatrixBlockSize has to add up the same parts, so a change to one needs the others. Reading
// hangs each part on the matrix as soon as it is allocated, so that a failure anywhere can release
// what exists. The head functions treat only the front, for adding rows.
constexpr uint32_t CONTENT_BITS = SPARSE_BLOCK_SET | SPARSE_BLOCK_VECTORS | SPARSE_BLOCK_DIAG | SPARSE_BLOCK_ARRAYS;
constexpr uint64_t SET_BYTES = 32;
constexpr uint64_t SET_BYTES_32 = 16;

// Only the first three numbers of a record, length, capacity and count, carry data; writeVectors
// fills the rest with zeros and readVector ignores it.
uint64_t vectorRecordBytes(bool complex, bool narrow) { return narrow ? (complex ? 24 : 20) : (complex ? 48 : 40); }

// Doubles of the diagonal by the caller's complex flag and the stored class.
uint64_t diagDoubles(uint64_t diagLen, uint32_t cls, bool complex) {
    // A Hermitian matrix has a real diagonal, so one double per entry is enough even when the
    // matrix is complex.
    return complex && !sparseClassIsHermitian(cls) ? 2 * diagLen : diagLen;
}

uint32_t contentOf(const SparseMatrix* m) {
    uint32_t c = 0;
    // A set without a vector array is marked SET, one with it VECTORS; the two bits exclude each
    // other, and readBody refuses a block that has both.
    if (m->vectors) c |= m->vectors->vectors ? SPARSE_BLOCK_VECTORS : SPARSE_BLOCK_SET;
    if (m->diag) c |= SPARSE_BLOCK_DIAG;
    if (m->rowIndexBuffer && m->colIndexBuffer) c |= SPARSE_BLOCK_ARRAYS;
    return c;
}

void rev64(void* p, uint64_t n, bool swapped) {
    if (swapped) swapElements64(p, n);
}

// Owned scratch memory of the swapped writer, grown as needed and freed on every exit.
struct Scratch {
    void* p = nullptr;
    uint64_t bytes = 0;
    ~Scratch() { std::free(p); }
    // Never shrinks, so one buffer serves all vectors of a matrix. When realloc fails, the old
    // memory stays in p and the destructor frees it.
    bool reserve(uint64_t n) {
        if (n <= bytes) return true;
        void* q = std::realloc(p, size_t(n));
        if (!q) return false;
        p = q;
        bytes = n;
        return true;
    }
};

// Writes count words of an array, reversed through the scratch buffer in a swapped block.
int32_t writeWords(OxaBlockOut* out, const void* words, uint64_t n, Scratch* s) {
    if (n == 0) return 0;
    const void* from = words;
    if (out->swapped) {
        if (!s->reserve(n * 8)) return -ERR_NOMEM;
        std::memcpy(s->p, words, size_t(n * 8));
        swapElements64(s->p, n);
        from = s->p;
    }
    return out->write(from, n * 8) ? 0 : OXA_SHORT_WRITE;
}

// A number of the layout's width into raw record bytes, in the block's byte order.
void putField(unsigned char* p, uint64_t v, bool narrow, bool swapped) {
    if (narrow) {
        uint32_t w = uint32_t(v);
        if (swapped) w = swap32(w);
        std::memcpy(p, &w, 4);
        return;
    }
    if (swapped) v = swap64(v);
    std::memcpy(p, &v, 8);
}

// Each vector of set: its record, then when its capacity is not 0 its arrays of capacity slots:
// values (real parts, imaginary parts), then positions. The native 64-bit form writes the arrays
// from the vector's memory; the others stage them in scratch and write them in one piece.
int32_t writeVectors(OxaBlockOut* out, const SparseVectorSet* set, bool complex, bool narrow, Scratch* scratch) {
    const bool sw = out->swapped;
    const uint64_t w = narrow ? 4 : 8;
    for (uint64_t i = 0; i < set->count; ++i) {
        const void* v = set->vectors[i];
        // Both vector kinds begin with length, capacity and count.
        const auto* head = static_cast<const SparseRealVector*>(v);
        unsigned char rec[48] = {};
        putField(rec, head->length, narrow, sw);
        putField(rec + w, head->capacity, narrow, sw);
        putField(rec + 2 * w, head->count, narrow, sw);
        if (!out->write(rec, vectorRecordBytes(complex, narrow))) return OXA_SHORT_WRITE;
        const uint64_t cap = head->capacity;
        // A vector without slots is only its record; readVector matches this by reading zero
        // words.
        if (cap == 0) continue;
        const double* values[2];
        const uint64_t* positions;
        int parts = 0;
        if (complex) {
            const auto* c = static_cast<const SparseComplexVector*>(v);
            values[parts++] = c->re, values[parts++] = c->im, positions = c->indices;
        } else {
            const auto* r = static_cast<const SparseRealVector*>(v);
            values[parts++] = r->values, positions = r->indices;
        }
        if (!sw && !narrow) {
            for (int k = 0; k < parts; ++k)
                if (!out->write(values[k], cap * 8)) return OXA_SHORT_WRITE;
            if (!out->write(positions, cap * 8)) return OXA_SHORT_WRITE;
            continue;
        }
        // Staging layout: all doubles first, then positions of width w. A complex vector of
        // capacity 3 in the narrow layout has 6 doubles and takes 48 + 12 = 60 bytes.
        const uint64_t doubles = uint64_t(parts) * cap, bytes = doubles * 8 + cap * w;
        if (!scratch->reserve(bytes)) return -ERR_NOMEM;
        auto* p = static_cast<unsigned char*>(scratch->p);
        for (int k = 0; k < parts; ++k) std::memcpy(p + k * cap * 8, values[k], size_t(cap * 8));
        rev64(p, doubles, sw);
        for (uint64_t j = 0; j < cap; ++j) putField(p + doubles * 8 + j * w, positions[j], narrow, sw);
        if (!out->write(p, bytes)) return OXA_SHORT_WRITE;
    }
    return 0;
}

// ---- Reading ----

// The partly built parts of a record: released on failure, handed over on success.
void releaseParts(SparseMatrix* m, bool complex) {
    // The vectors must be freed by the function for their kind, since complex ones own an extra
    // array. Clearing the pointers below keeps the matrix from referring to freed memory.
    if (complex) sparseVectorSetFreeComplex(m->vectors);
    else sparseVectorSetFree(m->vectors);
    std::free(m->diag);
    std::free(m->rowIndexBuffer);
    std::free(m->colIndexBuffer);
    m->vectors = nullptr;
    m->diag = nullptr;
    m->rowIndexBuffer = m->colIndexBuffer = nullptr;
}

// count words (u64, or u32 widened) into a new array; positions below bound when bound is set.
int32_t readWords(OxaBlockIn* in, bool narrow, uint64_t n, uint64_t** out) {
    *out = nullptr;
    const uint64_t width = narrow ? 4 : 8;
    if (n == 0) return 0;
    // Dividing what is left avoids n * width, which could overflow for a corrupt count, and the
    // test comes before malloc so that the block's size limits the allocation.
    if (n > in->left() / width) return OXA_SHORT_READ;
    auto* w = static_cast<uint64_t*>(std::malloc(size_t(n * 8)));
    if (!w) return -ERR_NOMEM;
    *out = w;
    if (!narrow) {
        if (!in->read(w, n * 8)) return OXA_SHORT_READ;
        rev64(w, n, in->swapped);
        return 0;
    }
    // The u32 words land in the upper half of the array and are widened from the front.
    auto* half = reinterpret_cast<uint32_t*>(w) + n;
    if (!in->read(half, n * 4)) return OXA_SHORT_READ;
    for (uint64_t i = 0; i < n; ++i) w[i] = in->swapped ? swap32(half[i]) : half[i];
    return 0;
}

int32_t readDoubles(OxaBlockIn* in, uint64_t n, double** out) {
    *out = nullptr;
    if (n == 0) return 0;
    if (n > in->left() / 8) return OXA_SHORT_READ;
    auto* d = static_cast<double*>(std::malloc(size_t(n * 8)));
    if (!d) return -ERR_NOMEM;
    *out = d;
    if (!in->read(d, n * 8)) return OXA_SHORT_READ;
    rev64(d, n, in->swapped);
    return 0;
}

// A number of the layout's width from raw record bytes.
uint64_t field(const unsigned char* p, bool narrow, bool swapped) {
    if (narrow) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return swapped ? swap32(v) : v;
    }
    uint64_t v;
    std::memcpy(&v, p, 8);
    return swapped ? swap64(v) : v;
}

// Reads one vector and gives it to *out before its arrays are read, so on failure the set already
// owns the partial vector and sparseBlockRead releases it. stored receives its count for the check
// against the set's total.
int32_t readVector(OxaBlockIn* in, bool narrow, bool complex, uint64_t length, void** out, uint64_t* stored) {
    unsigned char rec[48];
    const uint64_t w = narrow ? 4 : 8;
    if (!in->read(rec, vectorRecordBytes(complex, narrow))) return OXA_SHORT_READ;
    const uint64_t len = field(rec, narrow, in->swapped), cap = field(rec + w, narrow, in->swapped),
                   nz = field(rec + 2 * w, narrow, in->swapped);
    const uint64_t perSlot = (complex ? 16 : 8) + w;
    // perSlot covers values and position of one slot, for example 20 bytes for complex narrow, so
    // this one test bounds all arrays of the vector. nz <= cap keeps the loops over positions
    // inside the array.
    if (len != length || nz > cap || cap > in->left() / perSlot) return OXA_SHORT_READ;
    *stored = nz;
    int32_t s = 0;
    if (complex) {
        auto* v = static_cast<SparseComplexVector*>(std::calloc(1, sizeof(SparseComplexVector)));
        if (!v) return -ERR_NOMEM;
        *out = v;
        v->length = len;
        v->capacity = cap;
        v->count = nz;
        if (!(s = readDoubles(in, cap, &v->re)) && !(s = readDoubles(in, cap, &v->im))) s = readWords(in, narrow, cap, &v->indices);
        for (uint64_t i = 0; !s && i < nz; ++i)
            if (v->indices[i] >= len) s = OXA_SHORT_READ;
        return s;
    }
    auto* v = static_cast<SparseRealVector*>(std::calloc(1, sizeof(SparseRealVector)));
    if (!v) return -ERR_NOMEM;
    *out = v;
    v->length = len;
    v->capacity = cap;
    v->count = nz;
    if (!(s = readDoubles(in, cap, &v->values))) s = readWords(in, narrow, cap, &v->indices);
    for (uint64_t i = 0; !s && i < nz; ++i)
        if (v->indices[i] >= len) s = OXA_SHORT_READ;
    return s;
}

int32_t readBody(OxaBlockIn* in, bool narrow, SparseMatrix* m, bool complex) {
    uint32_t content;
    if (!in->u32(&content)) return OXA_SHORT_READ;
    int32_t f[8];
    uint64_t rows, cols, res[4], diagLen, nzDiag;
    if (narrow) {
        SparseMatrixBlockHeader32 h;
        if (!in->read(&h, sizeof h)) return OXA_SHORT_READ;
        std::memcpy(f, h.fields, sizeof f);
        const auto w = [&](uint32_t v) { return uint64_t(in->swapped ? swap32(v) : v); };
        rows = w(h.rows), cols = w(h.cols), diagLen = w(h.diagLen), nzDiag = w(h.nzDiag);
        for (int k = 0; k < 4; ++k) res[k] = w(h.reservedWords[k]);
    } else {
        SparseMatrixBlockHeader h;
        if (!in->read(&h, sizeof h)) return OXA_SHORT_READ;
        std::memcpy(f, &h, sizeof f);
        if (in->swapped) {
            // Covers rows, cols, the four reserved words, diagLen and nzDiag, which have to lie
            // next to each other in the header.
            swapElements64(&h.rows, 8);
        }
        rows = h.rows, cols = h.cols, diagLen = h.diagLen, nzDiag = h.nzDiag;
        std::memcpy(res, h.reservedWords, sizeof res);
    }
    for (int32_t& x : f)
        if (in->swapped) x = int32_t(swap32(uint32_t(x)));
    // What the rebuilt record must satisfy for the sparse library to use it safely.
    const bool hasSet = content & (SPARSE_BLOCK_SET | SPARSE_BLOCK_VECTORS);
    // A matrix with cells must have a row set. The complex bit must agree with the caller's flag,
    // because that flag decides which vector type and how many doubles are read. diagLen may not
    // exceed the smaller dimension: a 3 by 5 matrix allows 3.
    if ((content & ~CONTENT_BITS) || (content & SPARSE_BLOCK_SET && content & SPARSE_BLOCK_VECTORS) ||
        f[0] < SPARSE_STATE_NEW || f[0] > SPARSE_STATE_UNUSED || (f[5] & 1) != int32_t(complex) ||
        rows > uint64_t(INT64_MAX) || cols > uint64_t(INT64_MAX) || (!hasSet && rows && cols) ||
        diagLen > (rows < cols ? rows : cols) || nzDiag > diagLen)
        return OXA_SHORT_READ;
    *m = SparseMatrix{};
    m->state = f[0];
    // Packs the separate fields back into the flag word, the reverse of sparseBlockWrite; the
    // masks drop stray bits. The complex bit 1 becomes 64 and a last field of 5 becomes 5 * 128 =
    // 640.
    m->flags = uint32_t(f[1] & 1) | uint32_t(f[2] & 1) << 1 | uint32_t(f[3] & 1) << 2 | uint32_t(f[4] & 7) << SPARSE_CLASS_SHIFT |
               uint32_t(f[5] & 1) << 6 | uint32_t(f[6] & 7) << 7;
    m->rows = rows;
    m->cols = cols;
    std::memcpy(m->reserved, res, sizeof res);
    m->diagLen = diagLen;
    m->nzDiag = nzDiag;
    if (hasSet) {
        unsigned char rec[SET_BYTES];
        if (!in->read(rec, narrow ? SET_BYTES_32 : SET_BYTES)) return OXA_SHORT_READ;
        const uint64_t w = narrow ? 4 : 8;
        const uint64_t count = field(rec, narrow, in->swapped), length = field(rec + w, narrow, in->swapped),
                       total = field(rec + 2 * w, narrow, in->swapped);
        // One vector per row; a set without its vector array can only be an empty one.
        if (count != rows || length != cols || (content & SPARSE_BLOCK_SET && count) ||
            (content & SPARSE_BLOCK_VECTORS && count > in->left() / vectorRecordBytes(complex, narrow)))
            return OXA_SHORT_READ;
        auto* set = static_cast<SparseVectorSet*>(std::calloc(1, sizeof(SparseVectorSet)));
        if (!set) return -ERR_NOMEM;
        set->length = length;
        set->total = total;
        m->vectors = set;
        if (content & SPARSE_BLOCK_VECTORS) {
            // calloc leaves the slots of vectors not yet read null. At least one slot is
            // allocated, because a null result for size 0 would look like a lack of memory.
            set->vectors = static_cast<void**>(std::calloc(size_t(count ? count : 1), sizeof(void*)));
            if (!set->vectors) return -ERR_NOMEM;
            set->count = count;
            uint64_t sum = 0;
            for (uint64_t i = 0; i < count; ++i) {
                uint64_t nz;
                if (int32_t s = readVector(in, narrow, complex, length, &set->vectors[i], &nz)) return s;
                sum += nz;
            }
            if (sum != total) return OXA_SHORT_READ;
        } else if (total) {
            return OXA_SHORT_READ;
        }
    }
    if (content & SPARSE_BLOCK_DIAG)
        if (int32_t s = readDoubles(in, diagDoubles(diagLen, sparseClass(m), complex), &m->diag)) return s;
    if (content & SPARSE_BLOCK_ARRAYS) {
        // A position takes at least 4 bytes in either layout, so this coarse test works for both;
        // readWords repeats it with the real width. With 40 bytes left, rows = 10 is refused as it
        // needs 11 positions.
        if (rows >= in->left() / 4 || cols >= in->left() / 4) return OXA_SHORT_READ;
        if (int32_t s = readWords(in, narrow, rows + 1, &m->rowIndexBuffer)) return s;
        if (int32_t s = readWords(in, narrow, cols + 1, &m->colIndexBuffer)) return s;
    }
    return 0;
}

} // namespace

// Adds up what writeVectors writes, by capacity and not by count, since spare slots are stored
// too. Wide real vectors of capacity 4 and 0 need 40 + 64 + 40 = 144 bytes. The cast also serves
// complex vectors because both kinds share their first three fields.
uint64_t sparseVectorsSize(const SparseVectorSet* set, bool complex, bool narrow) {
    const uint64_t slot = (complex ? 16 : 8) + (narrow ? 4 : 8);
    uint64_t n = 0;
    for (uint64_t i = 0; i < set->count; ++i)
        n += vectorRecordBytes(complex, narrow) + slot * static_cast<const SparseRealVector*>(set->vectors[i])->capacity;
    return n;
}

int32_t sparseVectorsWrite(OxaBlockOut* out, const SparseVectorSet* set, bool complex, bool narrow) {
    Scratch scratch;
    return writeVectors(out, set, complex, narrow, &scratch);
}

uint64_t sparseBlockHeadBytes(uint32_t revision, bool withSet) {
    const bool narrow = revision < OXA_REVISION;
    return 4 + (narrow ? sizeof(SparseMatrixBlockHeader32) : sizeof(SparseMatrixBlockHeader)) +
           (withSet ? (narrow ? SET_BYTES_32 : SET_BYTES) : 0);
}

// Reads the head without its vectors. raw keeps the bytes as stored, in the archive's byte order,
// so that sparseBlockHeadGrow can copy them back; the other fields get this machine's order.
int32_t sparseBlockHeadRead(OxaBlockIn* in, uint32_t revision, SparseBlockHead* h) {
    const bool narrow = revision < OXA_REVISION;
    const uint64_t w = narrow ? 4 : 8, head = sparseBlockHeadBytes(revision, false);
    *h = SparseBlockHead{};
    if (!in->read(h->raw, head)) return OXA_SHORT_READ;
    std::memcpy(&h->content, h->raw, 4);
    // The offset from the wide header serves the narrow one too, because the 32-bit fields come
    // first in both.
    std::memcpy(&h->structClass, h->raw + 4 + offsetof(SparseMatrixBlockHeader, structClass), 4);
    if (in->swapped) h->content = swap32(h->content), h->structClass = swap32(h->structClass);
    h->rows = field(h->raw + 4 + 32, narrow, in->swapped);
    h->cols = field(h->raw + 4 + 32 + w, narrow, in->swapped);
    h->bytes = head;
    if (!(h->content & (SPARSE_BLOCK_SET | SPARSE_BLOCK_VECTORS))) return 0;
    const uint64_t set = narrow ? SET_BYTES_32 : SET_BYTES;
    if (!in->read(h->raw + head, set)) return OXA_SHORT_READ;
    h->count = field(h->raw + head, narrow, in->swapped);
    h->length = field(h->raw + head + w, narrow, in->swapped);
    h->total = field(h->raw + head + 2 * w, narrow, in->swapped);
    h->bytes += set;
    return 0;
}

// Builds in out the head of the same block with rows more rows and returns its length. A null set
// changes only the row count. out needs room for a set record even if the stored head has none,
// since a set adds one. With 5 rows, 5 vectors and total 9 stored, adding 2 rows with 2 vectors
// holding 4 elements gives 7, 7 and 13.
uint64_t sparseBlockHeadGrow(const SparseBlockHead* h, uint32_t revision, bool swapped, uint64_t rows,
                             const SparseVectorSet* set, unsigned char* out) {
    const bool narrow = revision < OXA_REVISION;
    const uint64_t w = narrow ? 4 : 8, head = sparseBlockHeadBytes(revision, false);
    std::memcpy(out, h->raw, size_t(h->bytes));
    putField(out + 4 + 32, h->rows + rows, narrow, swapped);
    if (!set) return h->bytes;
    // The block now has vectors, so the SET bit for an empty set has to give way; readBody accepts
    // only one of the two.
    uint32_t content = (h->content & ~SPARSE_BLOCK_SET) | SPARSE_BLOCK_VECTORS;
    if (swapped) content = swap32(content);
    std::memcpy(out, &content, 4);
    uint64_t total = 0;
    for (uint64_t i = 0; i < set->count; ++i) total += static_cast<const SparseRealVector*>(set->vectors[i])->count;
    const bool stored = h->content & (SPARSE_BLOCK_SET | SPARSE_BLOCK_VECTORS);
    unsigned char* rec = out + head;
    std::memset(rec, 0, size_t(narrow ? SET_BYTES_32 : SET_BYTES));
    putField(rec, (stored ? h->count : 0) + set->count, narrow, swapped);
    // length is taken from set, so set must have the column count of the stored vectors, or
    // reading the block fails.
    putField(rec + w, set->length, narrow, swapped);
    putField(rec + 2 * w, (stored ? h->total : 0) + total, narrow, swapped);
    return head + (narrow ? SET_BYTES_32 : SET_BYTES);
}

// Must equal the bytes that sparseBlockWrite puts out: the wide layout is used here as well, and
// the conditions are the same content bits.
uint64_t sparseMatrixBlockSize(const SparseMatrix* m, bool complex) {
    const uint32_t content = contentOf(m);
    uint64_t n = 4 + sizeof(SparseMatrixBlockHeader);
    if (content & (SPARSE_BLOCK_SET | SPARSE_BLOCK_VECTORS)) n += SET_BYTES;
    if (content & SPARSE_BLOCK_VECTORS) n += sparseVectorsSize(m->vectors, complex, false);
    if (content & SPARSE_BLOCK_DIAG) n += 8 * diagDoubles(m->diagLen, sparseClass(m), complex);
    if (content & SPARSE_BLOCK_ARRAYS) n += 8 * (m->rows + 1) + 8 * (m->cols + 1);
    return n;
}

uint64_t sparseBlockSize(const ValueCell* c) {
    // 0 stands for an empty value; oxaReadSparseValue turns an entry without data back into one.
    if (!c || valIsEmpty(c) || !c->data) return 0;
    return sparseMatrixBlockSize(static_cast<const SparseMatrix*>(c->data), valIsComplex(c));
}

void archiveRegisterValueKind() { valRegisterKind(VT_SPARSEMAT, {.storedSize = sparseBlockSize}); }

// Writes the parts in the order readBody expects. contentOf supplies the bits that also guard the
// parts below, so what is announced and what is written cannot differ.
int32_t sparseBlockWrite(OxaBlockOut* out, const SparseMatrix* m, bool complex) {
    const bool sw = out->swapped;
    uint32_t content = contentOf(m);
    // The local content stays in this machine's order because the conditions below test it.
    const uint32_t contentWord = sw ? swap32(content) : content;
    if (!out->write(&contentWord, 4)) return OXA_SHORT_WRITE;
    SparseMatrixBlockHeader h{};
    h.state = m->state;
    h.flagBit0 = int32_t(m->flags & 1);
    h.flagBit1 = int32_t(m->flags >> 1 & 1);
    h.flagBit2 = int32_t(m->flags >> 2 & 1);
    h.structClass = int32_t(sparseClass(m));
    h.complexBit = int32_t(m->flags >> 6 & 1);
    h.flagBits7to9 = int32_t(m->flags >> 7 & 7);
    h.rows = m->rows;
    h.cols = m->cols;
    std::memcpy(h.reservedWords, m->reserved, sizeof h.reservedWords);
    h.diagLen = m->diagLen;
    h.nzDiag = m->nzDiag;
    if (sw) {
        auto* f = reinterpret_cast<uint32_t*>(&h);
        for (int k = 0; k < 8; ++k) f[k] = swap32(f[k]);
        swapElements64(&h.rows, 8);
    }
    if (!out->write(&h, sizeof h)) return OXA_SHORT_WRITE;
    Scratch scratch;
    if (content & (SPARSE_BLOCK_SET | SPARSE_BLOCK_VECTORS)) {
        const SparseVectorSet* s = m->vectors;
        uint64_t rec[4] = {s->count, s->length, s->total, 0};
        rev64(rec, 3, sw);
        if (!out->write(rec, SET_BYTES)) return OXA_SHORT_WRITE;
    }
    if (content & SPARSE_BLOCK_VECTORS)
        if (int32_t s = writeVectors(out, m->vectors, complex, false, &scratch)) return s;
    if (content & SPARSE_BLOCK_DIAG)
        if (int32_t s = writeWords(out, m->diag, diagDoubles(m->diagLen, sparseClass(m), complex), &scratch)) return s;
    if (content & SPARSE_BLOCK_ARRAYS) {
        if (int32_t s = writeWords(out, m->rowIndexBuffer, m->rows + 1, &scratch)) return s;
        if (int32_t s = writeWords(out, m->colIndexBuffer, m->cols + 1, &scratch)) return s;
    }
    return 0;
}

int32_t sparseBlockWriteStream(FILE* stream, const SparseMatrix* m, uint64_t* count, int32_t complexFlag) {
    OxaBlockOut out;
    out.stream = stream;
    out.count = count;
    return sparseBlockWrite(&out, m, complexFlag & 1);
}

int32_t sparseBlockRead(OxaBlockIn* in, uint32_t revision, SparseMatrix* m, bool complex) {
    *m = SparseMatrix{};
    const int32_t s = readBody(in, revision < OXA_REVISION, m, complex);
    // Releases the parts but not m itself, which belongs to the caller; after a failure its part
    // pointers are null.
    if (s) releaseParts(m, complex);
    return s;
}

int32_t sparseBlockReadStream(FILE* stream, SparseMatrix* m, int32_t complexFlag) {
    OxaBlockIn in;
    *m = SparseMatrix{};
    if (!oxaBlockInStream(stream, &in)) return OXA_SHORT_READ;
    return sparseBlockRead(&in, OXA_REVISION, m, complexFlag & 1);
}

// An empty value still owns one allocated word with the placeholder and reports 1 by 1; VF_EMPTY
// tells it from a real matrix, whose data is a SparseMatrix.
int32_t oxaEmptySparse(ValueCell* out) {
    auto* marker = static_cast<double*>(valBlockAlloc(8));
    if (!marker) return -ERR_NOMEM;
    *marker = emptyPlaceholder();
    *out = ValueCell{};
    out->flags = VT_SPARSEMAT | VF_EMPTY;
    out->rows = out->cols = 1;
    out->size = 1;
    out->data = marker;
    return 0;
}

int32_t oxaReadSparseValue(const OxaArchive* a, const ArchiveEntry* e, ValueCell* out) {
    if (int32_t s = oxaCheckEntry(a, e)) return s;
    if (e->dataSize == 0) return oxaEmptySparse(out);
    const bool complex = e->complexFlag & 1;
    OxaBlockIn in = oxaBlockInOf(a, e);
    auto* m = static_cast<SparseMatrix*>(std::calloc(1, sizeof(SparseMatrix)));
    if (!m) return -ERR_NOMEM;
    int32_t s = sparseBlockRead(&in, e->revision, m, complex);
    if (!s && (in.pos != in.end || int64_t(m->rows) != e->rows || int64_t(m->cols) != e->columns)) {
        s = OXA_SHORT_READ; // the block must fill its entry and have its shape
        // Here the matrix is complete, so sparseFree releases all of it, and the null m makes the
        // free below do nothing. After a failed read the parts are already released and only the
        // struct itself remains to be freed.
        sparseFree(m);
        m = nullptr;
    }
    if (s) {
        std::free(m);
        return s;
    }
    ValueCell v{};
    v.flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
    v.rows = e->rows;
    v.cols = e->columns;
    v.size = SPARSE_MATRIX_WORDS;
    v.data = m;
    *out = v;
    return 0;
}
