/*
 * Checks that the size, writer and reader of sparse matrix blocks agree in both byte orders.
 * Matrices are built by record, turned into bytes by blockOf, read again by readBack under a
 * chosen byte order and revision, and compared slot by slot by expectSameRecord. Other tests cut
 * or patch those bytes, use C streams, or go through whole archives. Ownership is by hand: a
 * matrix on the heap ends in sparseFree, one read into a local variable in releaseCopy.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include "archive/oxablockio.h"
#include "archive/oxaformat.h"
#include "archive/oxasparse.h"
#include "files/io/probe.h"
#include "values/valuecell.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsevector.h"
#include "oxatestdir.h"

namespace {

// A record built field by field: one vector per row with the given capacities, each holding
// min(capacity, columns) entries at positions 0, 1, ...; a diagonal and the optional arrays on request.
SparseMatrix* record(uint64_t rows, uint64_t cols, bool complex, uint32_t cls, std::vector<uint64_t> caps, bool diag,
                     bool arrays = false, uint32_t seed = 1) {
    SparseMatrix* m = complex ? sparseNewComplex(rows, cols) : sparseNewReal(rows, cols);
    sparseSetClass(m, cls);
    m->state = SPARSE_STATE_FINAL;
    double x = seed;
    for (uint64_t r = 0; r < caps.size() && m->vectors; ++r) {
        // A capacity may exceed the number of columns, but positions must stay below it, so only
        // min(capacity, columns) slots are filled and the rest stay unused.
        const uint64_t n = caps[r] < cols ? caps[r] : cols;
        if (complex) {
            SparseComplexVector* v = sparseSetVectorComplex(m->vectors, r);
            sparseVectorReserveComplex(v, cols, caps[r]);
            // x is raised between the two parts: from seed 1 the entries are 1 - 2i, 2 - 3i and so
            // on. Real and imaginary parts thus differ in size as well as sign, and swapping them
            // would show.
            for (uint64_t k = 0; k < n; ++k) v->re[k] = x++, v->im[k] = -x, v->indices[k] = k;
            v->count = n;
        } else {
            SparseRealVector* v = sparseSetVector(m->vectors, r);
            sparseVectorReserve(v, cols, caps[r]);
            for (uint64_t k = 0; k < n; ++k) v->values[k] = x++, v->indices[k] = k;
            v->count = n;
        }
        // The set's total has to equal the sum of the vectors' counts, since the reader refuses a
        // block in which they differ.
        m->vectors->total += n;
    }
    if (diag) {
        // A Hermitian class stores only real diagonal values. Other complex classes store all real
        // parts and then all imaginary parts, which doubles the array.
        const uint64_t parts = complex && !sparseClassIsHermitian(cls) ? 2 : 1;
        m->diag = static_cast<double*>(std::calloc(size_t(m->diagLen * parts), 8));
        for (uint64_t k = 0; k < m->diagLen * parts; ++k) m->diag[k] = 0.5 + double(k);
        m->nzDiag = m->diagLen;
    }
    // The two arrays have one element more than there are rows and columns. Starting at 10 and at
    // 20 keeps them distinguishable, so storing one in place of the other would show.
    if (arrays) {
        m->rowIndexBuffer = static_cast<uint64_t*>(std::calloc(size_t(rows + 1), 8));
        m->colIndexBuffer = static_cast<uint64_t*>(std::calloc(size_t(cols + 1), 8));
        for (uint64_t k = 0; k <= rows; ++k) m->rowIndexBuffer[k] = 10 + k;
        for (uint64_t k = 0; k <= cols; ++k) m->colIndexBuffer[k] = 20 + k;
    }
    return m;
}

// Frees a record held by value, as sparseFree frees one on the heap.
void releaseCopy(SparseMatrix* m) {
    // sparseFree releases the record along with its arrays, so a record on the stack must first
    // move into a malloc block. Clearing the original afterwards keeps its pointers from being
    // used or freed a second time.
    auto* h = static_cast<SparseMatrix*>(std::malloc(sizeof *m));
    *h = *m;
    sparseFree(h);
    *m = SparseMatrix{};
}

// The cell only borrows m. Callers release the matrix with sparseFree and must not pass this cell
// to freeCell as well.
ValueCell cellOf(SparseMatrix* m, bool complex) {
    ValueCell c{};
    c.flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
    c.rows = int64_t(m->rows);
    c.cols = int64_t(m->cols);
    c.size = SPARSE_MATRIX_WORDS;
    c.data = m;
    return c;
}

template <class V> void expectSameVector(const V* a, const V* b, bool complex, const std::string& what) {
    ASSERT_EQ(a->length, b->length) << what;
    ASSERT_EQ(a->capacity, b->capacity) << what;
    ASSERT_EQ(a->count, b->count) << what;
    // Without capacity there may be no arrays at all, and memcmp must not be given null pointers.
    if (a->capacity == 0) return;
    // Compares up to capacity and not just up to count, so unused slots must survive the trip as
    // well.
    EXPECT_EQ(std::memcmp(a->indices, b->indices, a->capacity * 8), 0) << what;
    if constexpr (std::is_same_v<V, SparseComplexVector>) {
        EXPECT_EQ(std::memcmp(a->re, b->re, a->capacity * 8), 0) << what;
        EXPECT_EQ(std::memcmp(a->im, b->im, a->capacity * 8), 0) << what;
    } else {
        EXPECT_EQ(std::memcmp(a->values, b->values, a->capacity * 8), 0) << what;
    }
    (void)complex;
}

// Field by field, every slot of every array (unused slots included).
void expectSameRecord(const SparseMatrix* a, const SparseMatrix* b, bool complex, const std::string& what) {
    EXPECT_EQ(a->state, b->state) << what;
    // a is the record that was read, b the one that was written. Only b is masked, so the reader
    // must already have cleared all but the low ten bits.
    EXPECT_EQ(a->flags, b->flags & 0x3FFu) << what;
    EXPECT_EQ(a->rows, b->rows) << what;
    EXPECT_EQ(a->cols, b->cols) << what;
    EXPECT_EQ(std::memcmp(a->reserved, b->reserved, sizeof a->reserved), 0) << what;
    EXPECT_EQ(a->diagLen, b->diagLen) << what;
    EXPECT_EQ(a->nzDiag, b->nzDiag) << what;
    // Both sides must agree on whether a part exists before it is followed. A failed ASSERT leaves
    // this helper only, and the calling test goes on.
    ASSERT_EQ(a->vectors == nullptr, b->vectors == nullptr) << what;
    if (a->vectors) {
        ASSERT_EQ(a->vectors->count, b->vectors->count) << what;
        EXPECT_EQ(a->vectors->length, b->vectors->length) << what;
        EXPECT_EQ(a->vectors->total, b->vectors->total) << what;
        for (uint64_t i = 0; i < a->vectors->count; ++i) {
            if (complex) expectSameVector(sparseSetVectorComplex(a->vectors, i), sparseSetVectorComplex(b->vectors, i), true, what);
            else expectSameVector(sparseSetVector(a->vectors, i), sparseSetVector(b->vectors, i), false, what);
        }
    }
    ASSERT_EQ(a->diag == nullptr, b->diag == nullptr) << what;
    if (a->diag) {
        const uint64_t parts = complex && !sparseClassIsHermitian(sparseClass(b)) ? 2 : 1;
        EXPECT_EQ(std::memcmp(a->diag, b->diag, a->diagLen * parts * 8), 0) << what;
    }
    ASSERT_EQ(a->rowIndexBuffer == nullptr, b->rowIndexBuffer == nullptr) << what;
    // One test serves both arrays, because record makes them together or not at all.
    if (a->rowIndexBuffer) {
        EXPECT_EQ(std::memcmp(a->rowIndexBuffer, b->rowIndexBuffer, (a->rows + 1) * 8), 0) << what;
        EXPECT_EQ(std::memcmp(a->colIndexBuffer, b->colIndexBuffer, (a->cols + 1) * 8), 0) << what;
    }
}

// Blocks pass through real files in the test directory. The writer works on a C stream and the
// reader on a file descriptor, so each direction uses its own input or output record.
class SparseBlock : public OxaDir {
protected:
    // The block of m as the native or swapped writer produces it, with the writer's count.
    Bytes blockOf(const SparseMatrix* m, bool complex, bool swapped, uint64_t* count) {
        const std::string p = path("block.bin");
        FILE* f = std::fopen(p.c_str(), "wb");
        *count = 0;
        OxaBlockOut out;
        out.stream = f;
        out.swapped = swapped;
        out.count = count;
        EXPECT_EQ(sparseBlockWrite(&out, m, complex), 0);
        // Closing flushes the stream's buffer; without it, slurp could miss the last bytes.
        std::fclose(f);
        return slurp(p);
    }
    // Reads a block from bytes in the given order and layout.
    int32_t readBack(const Bytes& b, bool swapped, uint32_t revision, SparseMatrix* m, bool complex) {
        const std::string p = path("in.bin");
        spit(p, b);
        int fd = fileIoOpen(p.c_str(), FILEIO_READ);
        OxaBlockIn in;
        in.fd = fd;
        in.swapped = swapped;
        // end tells the reader where the block stops. It is what lets a cut block or an oversized
        // count be recognised.
        in.end = b.size();
        const int32_t s = sparseBlockRead(&in, revision, m, complex);
        if (!s) {
            // A successful read must also consume every byte, so a reader that skips a trailing
            // part fails here. After success the caller owns the arrays in m.
            EXPECT_EQ(in.pos, in.end) << "the whole block is read";
        }
        fileIoClose(fd);
        return s;
    }
};

// The bytes the Parts' cases occupy: from the size, from the writer in both orders, and back.
TEST_F(SparseBlock, SizesEqualWriterInBothOrders) {
    // The first size is 4 bytes of content word, 96 of matrix record, 32 of set record, 40 for
    // each of two real vectors, and 8 + 8 for one value and its position: 228. A complex vector
    // record takes 48, so the Hermitian case is 4 + 96 + 32 + 96 + 24 + 16 = 268, and a diagonal
    // with imaginary parts adds 16. In the content word 2 stands for the vectors, 4 for the
    // diagonal and 8 for the optional arrays.
    struct Case {
        const char* what;
        SparseMatrix* m;
        bool complex;
        uint32_t content;
        uint64_t bytes;
    } cases[] = {
        {"general 2x3, capacities 0 and 1", record(2, 3, false, SPARSE_GENERAL, {0, 1}, false), false, 2, 228},
        {"complex Hermitian class 5", record(2, 2, true, SPARSE_HERMITIAN_5, {1, 0}, true), true, 6, 268},
        {"complex class 1: real then imaginary diagonal", record(2, 2, true, SPARSE_SYMMETRIC_1, {1, 0}, true), true, 6, 284},
        {"real symmetric 3x3 with its diagonal", record(3, 3, false, SPARSE_SYMMETRIC, {1, 1, 1}, true), false, 6, 324},
        {"the optional arrays", record(2, 3, false, SPARSE_GENERAL, {0, 1}, false, true), false, 10, 228 + 56},
        {"no vector set (0 rows)", record(0, 3, false, SPARSE_GENERAL, {}, false), false, 0, 100},
    };
    for (Case& c : cases) {
        ValueCell cell = cellOf(c.m, c.complex);
        // The size is computed without writing. It has to equal both the writer's own count and
        // the bytes found in the file.
        EXPECT_EQ(sparseBlockSize(&cell), c.bytes) << c.what;
        for (bool swapped : {false, true}) {
            uint64_t count;
            const Bytes b = blockOf(c.m, c.complex, swapped, &count);
            EXPECT_EQ(count, c.bytes) << c.what;
            ASSERT_EQ(b.size(), c.bytes) << c.what;
            EXPECT_EQ(swapped ? swap32(at<uint32_t>(b, 0)) : at<uint32_t>(b, 0), c.content) << c.what;
            SparseMatrix back;
            ASSERT_EQ(readBack(b, swapped, OXA_REVISION, &back, c.complex), 0) << c.what;
            expectSameRecord(&back, c.m, c.complex, c.what);
            releaseCopy(&back);
        }
        sparseFree(c.m);
    }
    ValueCell empty{};
    // An empty sparse value takes no block at all, not even a content word.
    ASSERT_EQ(oxaEmptySparse(&empty), 0);
    EXPECT_EQ(sparseBlockSize(&empty), 0u);
    freeCell(empty);
}

TEST_F(SparseBlock, SwappedLayoutIsBigEndian) {
    SparseMatrix* m = record(2, 3, false, SPARSE_GENERAL, {0, 1}, false);
    uint64_t count;
    const Bytes b = blockOf(m, false, true, &count);
    // The first eight bytes are two 32-bit fields, content 2 and state 3. The row count is a
    // 64-bit field, 32 bytes into the matrix record that starts at 4, so its 2 lands in the last
    // of eight bytes.
    const Bytes head(b.begin(), b.begin() + 8), rows(b.begin() + 36, b.begin() + 44);
    EXPECT_EQ(head, (Bytes{0, 0, 0, 2, 0, 0, 0, 3}));
    EXPECT_EQ(rows, (Bytes{0, 0, 0, 0, 0, 0, 0, 2}));
    sparseFree(m);
}

// The 2x3 matrix in the 32-bit layout: 4 + 64 + 16 + 20 + 20 + 8 + 4 = 136 bytes.
Bytes narrowBlock() {
    // Starts from zeros, so fields not set below, such as the capacity and count of vector 0, are
    // 0.
    Bytes b(136, 0);
    put<uint32_t>(b, 0, 2);
    put<int32_t>(b, 4, 3);      // state
    put<uint32_t>(b, 4 + 32, 2); // rows
    put<uint32_t>(b, 4 + 36, 3);
    // The smaller of 2 rows and 3 columns.
    put<uint32_t>(b, 4 + 56, 2); // diagonal length
    put<uint32_t>(b, 68, 2);     // set: count, length, total
    put<uint32_t>(b, 72, 3);
    put<uint32_t>(b, 76, 1);
    put<uint32_t>(b, 84, 3);     // vector 0: length 3, capacity 0
    put<uint32_t>(b, 104, 3);    // vector 1: length 3, capacity 1, one entry
    put<uint32_t>(b, 108, 1);
    put<uint32_t>(b, 112, 1);
    // The record of vector 1 runs from 104 to 124. Its one value follows there, and its 32-bit
    // position at 132 ends the block at 136.
    put<double>(b, 124, 7.5);
    put<uint32_t>(b, 132, 2);
    return b;
}

TEST_F(SparseBlock, NarrowLayoutIsWidenedAndNewerRevisionsReadAsEight) {
    // Revision 0 must be read in the 32-bit layout too, just like 7.
    for (uint32_t revision : {7u, 0u}) {
        SparseMatrix m;
        ASSERT_EQ(readBack(narrowBlock(), false, revision, &m, false), 0) << revision;
        EXPECT_EQ(m.rows, 2u);
        EXPECT_EQ(m.diagLen, 2u);
        ASSERT_NE(m.vectors, nullptr);
        const SparseRealVector* v = sparseSetVector(m.vectors, 1);
        ASSERT_EQ(v->capacity, 1u);
        EXPECT_EQ(v->values[0], 7.5);
        EXPECT_EQ(v->indices[0], 2u);
        // A vector of capacity 0 gets no value array, so code that walks the vectors must look at
        // capacity before following the pointer.
        EXPECT_EQ(sparseSetVector(m.vectors, 0)->values, nullptr);
        uint64_t count;
        const Bytes wide = blockOf(&m, false, false, &count);
        // Writing gives the wide layout whatever was read: the 136 bytes of the narrow block
        // become 228, the size the same matrix has when built directly.
        EXPECT_EQ(count, 228u);
        for (uint32_t later : {8u, 9u, 0xFFFFFFFFu}) {
            SparseMatrix again;
            ASSERT_EQ(readBack(wide, false, later, &again, false), 0) << later;
            expectSameRecord(&again, &m, false, "revision " + std::to_string(later));
            releaseCopy(&again);
        }
        releaseCopy(&m);
    }
}

TEST_F(SparseBlock, StoredFieldsAreKeptAndOtherFlagBitsCleared) {
    SparseMatrix* m = record(2, 2, false, SPARSE_UPPER, {2, 1}, true);
    m->state = SPARSE_STATE_ASSEMBLING;
    // Sets bits on both sides of the ten-bit border. 0x2, 0x4 and 5 << 7 = 0x280 lie below 0x400
    // and must come back; 0xFFFFFC00 covers all the bits above and must not.
    m->flags |= 0x2 | 0x4 | (5u << 7) | 0xFFFFFC00u;
    // The four reserved words carry different values, so losing one or mixing up their order would
    // show.
    for (int k = 0; k < 4; ++k) m->reserved[k] = 0x1111111111111111ull * uint64_t(k + 1);
    for (bool swapped : {false, true}) {
        uint64_t count;
        SparseMatrix back;
        ASSERT_EQ(readBack(blockOf(m, false, swapped, &count), swapped, 8, &back, false), 0);
        EXPECT_EQ(back.flags, (m->flags & 0x3FFu));
        EXPECT_EQ(back.state, SPARSE_STATE_ASSEMBLING);
        expectSameRecord(&back, m, false, swapped ? "swapped" : "native");
        releaseCopy(&back);
    }
    sparseFree(m);
}

// Every cut of a block fails with 4 and, under the sanitizer build, leaks nothing.
TEST_F(SparseBlock, BlockCutAnywhereIsShortRead) {
    // Chosen to have every kind of part: complex vectors, one of them without capacity, a diagonal
    // with both halves and the optional arrays. The cuts thus fall into each of them.
    SparseMatrix* m = record(3, 3, true, SPARSE_SYMMETRIC_1, {2, 0, 1}, true, true);
    uint64_t count;
    for (bool swapped : {false, true}) {
        const Bytes b = blockOf(m, true, swapped, &count);
        // Runs from an empty file up to one byte less than the full block.
        for (size_t cut = 0; cut < b.size(); ++cut) {
            SparseMatrix back;
            EXPECT_EQ(readBack(Bytes(b.begin(), b.begin() + long(cut)), swapped, 8, &back, true), OXA_SHORT_READ) << cut;
            // A failed read must leave no set and no diagonal behind in the record. The test
            // therefore has nothing to release, and calling releaseCopy only after success is
            // enough.
            EXPECT_EQ(back.vectors, nullptr);
            EXPECT_EQ(back.diag, nullptr);
        }
    }
    sparseFree(m);
}

// Counts that disagree or that no bytes back are refused before anything is sized by them.
TEST_F(SparseBlock, DamagedCountsAreRefused) {
    SparseMatrix* m = record(2, 3, false, SPARSE_GENERAL, {0, 1}, false);
    uint64_t count;
    const Bytes good = blockOf(m, false, false, &count);
    sparseFree(m);
    // Offsets: header 4, set 100, vector 0 at 132, vector 1 at 172, its value 212, position 220.
    struct Patch {
        // The two huge values are picked to wrap around. 2^60 slots of 16 bytes are 2^64, and 2^62
        // vectors of 40 bytes are 10 times 2^64; both products are 0 in 64 bits. A bound computed
        // by plain multiplication would let them pass, so the count has to be checked against the
        // bytes that are left.
        const char* what;
        size_t off;
        uint64_t value;
        int width;
    } patches[] = {
        {"both set bits", 0, 3, 4},
        {"unknown content bit", 0, 0x12, 4},
        {"no set for a 2x3 matrix", 0, 0, 4},
        {"state 0", 4, 0, 4},
        {"complex field against a real entry", 24, 1, 4},
        {"diagonal longer than the matrix", 84, 3, 8},
        {"vector count not the rows", 100, 3, 8},
        {"vector length not the columns", 108, 4, 8},
        {"total not the stored entries", 116, 2, 8},
        {"nonzeros beyond capacity", 188, 2, 8},
        {"capacity beyond the block", 180, uint64_t(1) << 60, 8},
        {"position beyond the vector length", 220, 3, 8},
        {"huge vector count", 100, uint64_t(1) << 62, 8},
    };
    for (const Patch& p : patches) {
        // Each case starts from the good block, so a refusal comes from the one patched field.
        Bytes b = good;
        if (p.width == 4) put<uint32_t>(b, p.off, uint32_t(p.value));
        else put<uint64_t>(b, p.off, p.value);
        SparseMatrix back;
        EXPECT_EQ(readBack(b, false, 8, &back, false), OXA_SHORT_READ) << p.what;
    }
    SparseMatrix back;
    // The block itself is undamaged here; the refusal comes from the caller expecting complex
    // values where the record says real.
    EXPECT_EQ(readBack(good, false, 8, &back, true), OXA_SHORT_READ) << "complex entry, real block";
}

// A vector set without its vector array is stored with its set record; only an empty one is read.
TEST_F(SparseBlock, SetWithoutVectorsHasItsSetRecord) {
    SparseMatrix* m = record(0, 3, false, SPARSE_GENERAL, {}, false);
    // record leaves no set for 0 rows, so one is attached by hand. calloc leaves its count, total
    // and vector array zero, and its length must match the 3 columns.
    m->vectors = static_cast<SparseVectorSet*>(std::calloc(1, sizeof(SparseVectorSet)));
    m->vectors->length = 3;
    ValueCell cell = cellOf(m, false);
    uint64_t count;
    const Bytes b = blockOf(m, false, false, &count);
    // The 100 bytes of content word and matrix record, plus 32 for the set record.
    EXPECT_EQ(sparseBlockSize(&cell), 132u);
    EXPECT_EQ(count, 132u);
    // Content 1 marks a set record without vectors. It is kept apart from 2, and a content word
    // with both bits is refused as damaged.
    EXPECT_EQ(at<uint32_t>(b, 0), 1u);
    SparseMatrix back;
    ASSERT_EQ(readBack(b, false, 8, &back, false), 0);
    ASSERT_NE(back.vectors, nullptr);
    EXPECT_EQ(back.vectors->vectors, nullptr);
    releaseCopy(&back);
    sparseFree(m);
}

TEST_F(SparseBlock, StreamFormsRoundTrip) {
    SparseMatrix* m = record(3, 4, true, SPARSE_GENERAL, {3, 0, 2}, false, true);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("xyz", f); // a block need not start the file
    uint64_t count = 0;
    ASSERT_EQ(sparseBlockWriteStream(f, m, &count, 1), 0);
    ValueCell cell = cellOf(m, true);
    EXPECT_EQ(count, sparseBlockSize(&cell));
    // C requires a reposition between writing and reading on the same stream. This one also
    // returns to the start of the block, behind the three letters.
    std::fseek(f, 3, SEEK_SET);
    SparseMatrix back;
    ASSERT_EQ(sparseBlockReadStream(f, &back, 1), 0);
    expectSameRecord(&back, m, true, "stream");
    releaseCopy(&back);
    std::fseek(f, 4, SEEK_SET); // one byte in: the block is cut short at the end of the file
    // back needs no release after this: releaseCopy has cleared it, and the failing read hands
    // over nothing.
    EXPECT_EQ(sparseBlockReadStream(f, &back, 1), OXA_SHORT_READ);
    std::fclose(f);
    sparseFree(m);
}

// Random matrices of every class, real and complex, through archives of both byte orders; the
// swapped archive is byte for byte the converter's twin of the native one.
TEST_F(SparseBlock, RandomMatricesRoundTripInBothOrders) {
    std::mt19937 rng(49);
    std::vector<std::pair<SparseMatrix*, bool>> values;
    // Seven classes, each real and complex, give 14 matrices. Class 0 never gets a diagonal, the
    // others usually do, and capacities from 0 to 4 can exceed the columns of a small matrix.
    for (uint32_t cls = 0; cls <= 6; ++cls)
        for (bool complex : {false, true}) {
            const uint64_t n = 1 + rng() % 6;
            std::vector<uint64_t> caps(n);
            for (uint64_t& c : caps) c = rng() % 5;
            values.push_back({record(n, n, complex, cls, caps, cls != 0 && rng() % 3 != 0, rng() % 4 == 0, rng() % 100), complex});
        }
    create("n.oxa");
    create("s.oxa", true);
    for (size_t k = 0; k < values.size(); ++k) {
        ValueCell c = cellOf(values[k].first, values[k].second);
        c.flags |= VF_STATIC;
        const std::string var = "v" + std::to_string(k);
        // Both archives receive the same variables in the same order, without which the byte
        // comparison below could not hold.
        ASSERT_EQ(write("n.oxa", &c, var.c_str()), 0);
        ASSERT_EQ(write("s.oxa", &c, var.c_str()), 0);
    }
    EXPECT_EQ(oxaToSwapped(slurp(path("n.oxa"))), slurp(path("s.oxa")));
    for (const char* file : {"n.oxa", "s.oxa"})
        for (size_t k = 0; k < values.size(); ++k) {
            OxaArchive a;
            ArchiveEntry e{};
            const std::string var = "v" + std::to_string(k);
            ASSERT_EQ(find(file, var.c_str(), &a, &e), 0);
            EXPECT_EQ(e.type, OXA_SPARSE);
            ValueCell got{};
            ASSERT_EQ(oxaReadSparseValue(&a, &e, &got), 0) << file << var;
            // An exact comparison: no further flag may be set on the value that was read. It has
            // its own copy of the matrix, freed by freeCell, while the originals live until the
            // end of the test.
            EXPECT_EQ(got.flags, VT_SPARSEMAT | (values[k].second ? VF_COMPLEX : 0));
            expectSameRecord(static_cast<SparseMatrix*>(got.data), values[k].first, values[k].second, file + var);
            freeCell(got);
        }
    for (auto& [m, complex] : values) sparseFree(m);
}

TEST_F(SparseBlock, EmptyValueIsAnEntryWithoutBlock) {
    create("e.oxa");
    ValueCell empty{};
    ASSERT_EQ(oxaEmptySparse(&empty), 0);
    ASSERT_EQ(write("e.oxa", &empty, "e"), 0);
    OxaArchive a;
    ArchiveEntry e{};
    ASSERT_EQ(find("e.oxa", "e", &a, &e), 0);
    // The entry alone tells that the value is empty, as there are no bytes in the data area to
    // read.
    EXPECT_EQ(e.dataSize, 0);
    ValueCell got{};
    ASSERT_EQ(oxaReadSparseValue(&a, &e, &got), 0);
    EXPECT_EQ(got.flags, VT_SPARSEMAT | VF_EMPTY);
    EXPECT_EQ(got.rows, 1);
    EXPECT_EQ(got.size, 1u);
    // Compared as bits because the pattern is a NaN, which as a double would be unequal even to
    // itself.
    EXPECT_EQ(std::bit_cast<uint64_t>(*static_cast<double*>(got.data)), 0x7FFFFFFF0000FFFFull);
    freeCell(got);
    freeCell(empty);
    a.oxaClose();
    create("es.oxa", true);
    ASSERT_EQ(oxaEmptySparse(&empty), 0);
    // An archive in swapped order refuses the empty value with a status of its own, although the
    // same write succeeds in a native one. The cell remains the caller's to free.
    EXPECT_EQ(write("es.oxa", &empty, "e"), OXA_EMPTY_SWAPPED);
    freeCell(empty);
}

} // namespace
