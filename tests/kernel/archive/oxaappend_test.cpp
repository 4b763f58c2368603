// Appending against an in-memory model: random appends onto every dense kind, in both byte
// orders, for the last block (grown in place) and a block that another follows (relocated).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "archive/oxaappend.h"
#include "archive/oxaread.h"
#include "archive/oxasparse.h"
#include "archive/oxastrset.h"
#include "oxatestdir.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsematrix.h"
#include "core/valsparse.h"

namespace {

// A real symmetric 2x2 matrix, its diagonal kept apart from its vectors.
ValueCell symmetricCell() {
    SparseMatrix* m = sparseNewReal(2, 2);
    sparseSetProperty(m, SPARSE_PROP_SYMMETRIC);
    sparseSetElement(m, 5, 0, 0);
    sparseSetElement(m, 7, 1, 0);
    sparseFinalize(m);
    ValueCell c{};
    c.flags = VT_SPARSEMAT;
    c.data = m;
    c.size = SPARSE_MATRIX_WORDS;
    c.rows = c.cols = 2;
    return c;
}

class OxaAppend : public OxaDir {
public:
    int32_t append(const std::string& leaf, const char* var, ValueCell x) {
        OxaArchive a;
        int32_t s = oxaOpenArchive(name(leaf), FILEIO_READWRITE, &a);
        if (!s) s = oxaReadDirectory(&a);
        if (!s) {
            const int64_t k = oxaFind(&a, var);
            s = k < 0 ? OXA_NOT_FOUND : oxaAppendValue(&a, size_t(k), &x);
        }
        freeCell(x);
        return s;
    }
    ArchiveEntry entry(const std::string& leaf, const char* var, int64_t* dataSize = nullptr) {
        OxaArchive a;
        ArchiveEntry e{};
        EXPECT_EQ(find(leaf, var, &a, &e), 0);
        if (dataSize) *dataSize = a.dir.dataSize;
        return e;
    }
};

// Rows of a matrix and planes of an array: the real parts, then the imaginary parts.
TEST_F(OxaAppend, NumericAppendsEqualTheModel) {
    std::mt19937 rng(3);
    for (int round = 0; round < 8; ++round) {
        const bool complex = round % 2, array = round % 4 >= 2;
        const int64_t c = 1 + rng() % 4;
        int64_t r = 1 + rng() % 3;
        std::vector<double> re, im;
        auto more = [&](int64_t rows, std::vector<double>* xr, std::vector<double>* xi) {
            for (int64_t i = 0; i < rows * c; ++i) xr->push_back(double(rng() % 100)), xi->push_back(-double(rng() % 100));
        };
        more(r, &re, &im);
        auto cell = [&](int64_t rows, std::vector<double> xr, const std::vector<double>& xi) {
            if (complex) xr.insert(xr.end(), xi.begin(), xi.end());
            return array ? arrayCell({double(rows), 1, double(c)}, xr, complex) : matCell(rows, c, xr, complex);
        };
        // A tail block behind "v" in round 0, 1, 4, 5; none otherwise.
        if (round % 4 < 2) both({{"v", cell(r, re, im)}, {"tail", matCell(1, 1, {9})}});
        else both({{"v", cell(r, re, im)}});
        for (int k = 0; k < 4; ++k) {
            const int64_t add = 1 + rng() % 3;
            std::vector<double> xr, xi;
            more(add, &xr, &xi);
            for (const char* f : {"n.oxa", "s.oxa"}) {
                int64_t before;
                const ArchiveEntry old = entry(f, "v", &before);
                ASSERT_EQ(append(f, "V", cell(add, xr, xi)), 0) << f;
                const ArchiveEntry now = entry(f, "v");
                // In place only where the stored bytes stay put: the last block of a real matrix.
                const bool inPlace = old.dataOffset + old.dataSize == before && !complex && !array;
                EXPECT_EQ(now.dataOffset, inPlace ? old.dataOffset : before) << f;
                EXPECT_EQ(now.dataSize, old.dataSize + 8 * add * c * (complex ? 2 : 1));
            }
            re.insert(re.end(), xr.begin(), xr.end());
            im.insert(im.end(), xi.begin(), xi.end());
            r += add;
            for (const char* f : {"n.oxa", "s.oxa"}) {
                ValueCell got = whole(f, "v");
                const double* d = static_cast<const double*>(got.data) + (array ? 3 : 0);
                if (array) EXPECT_EQ(static_cast<const double*>(got.data)[0], double(r));
                else EXPECT_EQ(got.rows, r);
                for (size_t i = 0; i < re.size(); ++i) {
                    EXPECT_EQ(d[i], re[i]) << f << " " << i;
                    if (complex) {
                        EXPECT_EQ(d[re.size() + i], im[i]) << f << " " << i;
                    }
                }
                freeCell(got);
                if (round % 4 < 2) {
                    ValueCell t = whole(f, "tail");
                    EXPECT_EQ(static_cast<const double*>(t.data)[0], 9.0);
                    freeCell(t);
                }
            }
        }
    }
}

TEST_F(OxaAppend, RefusalsLeaveTheArchiveAsItWas) {
    both({{"m", matCell(2, 3, {1, 2, 3, 4, 5, 6})},
          {"c", matCell(1, 1, {1, 2}, true)},
          {"a", arrayCell({2, 3, 4}, std::vector<double>(24))},
          {"sa", stringArrayCell(2, 1, {"a", "bc"})},
          {"e", emptyCell()},
          {"sp", sparseCell(2, 2, {1, 0, 0, 2})},
          {"csp", sparseCell(1, 2, {1, 0, 0, 2}, true)},
          {"sym", symmetricCell()}});
    ValueCell none{};
    ASSERT_EQ(oxaEmptySparse(&none), 0);
    struct Case {
        const char* var;
        ValueCell x;
        int32_t status;
    } cases[] = {
        {"m", matCell(2, 4, std::vector<double>(8)), OXA_INDEX_COUNT},
        {"m", matCell(1, 3, std::vector<double>(6), true), OXA_X_COMPLEX},
        {"m", scalarCell(1), OXA_INDEX_COUNT},
        {"m", stringCell("x"), OXA_UNSUPPORTED},
        {"c", matCell(1, 1, {1}), OXA_X_REAL},
        {"a", arrayCell({5, 3, 5}, std::vector<double>(75)), OXA_INDEX_COUNT},
        {"a", arrayCell({1, 12}, std::vector<double>(12)), OXA_INDEX_COUNT},
        {"a", matCell(1, 4, std::vector<double>(4)), OXA_UNSUPPORTED},
        {"sa", stringArrayCell(1, 2, {"p", "q"}), OXA_INDEX_COUNT},
        {"sa", stringCell("p"), OXA_UNSUPPORTED},
        {"e", matCell(1, 2, {1, 2}), OXA_INDEX_COUNT},
        {"sp", matCell(1, 2, {1, 2}), OXA_UNSUPPORTED},
        {"sp", sparseCell(1, 3, {1, 0, 2}), OXA_INDEX_COUNT},
        {"sp", sparseCell(1, 2, {1, 0, 0, 2}, true), OXA_X_COMPLEX},
        {"m", sparseCell(1, 3, {1, 0, 2}), OXA_UNSUPPORTED},
        {"csp", sparseCell(1, 2, {1, 0}), OXA_X_REAL},
        {"sp", none, OXA_INDEX_COUNT},
        // A diagonal kept apart, stored or appended, cannot take rows as vectors.
        {"sym", sparseCell(1, 2, {1, 0}), OXA_UNSUPPORTED},
        {"sp", symmetricCell(), OXA_UNSUPPORTED},
    };
    for (const char* f : {"n.oxa", "s.oxa"}) {
        const Bytes before = slurp(path(f));
        for (Case& k : cases) {
            ValueCell x = k.x;
            OxaArchive a;
            ASSERT_EQ(oxaOpenArchive(name(f), FILEIO_READWRITE, &a), 0);
            ASSERT_EQ(oxaReadDirectory(&a), 0);
            EXPECT_EQ(oxaAppendValue(&a, size_t(oxaFind(&a, k.var)), &x), k.status) << f << " " << k.var;
        }
        EXPECT_EQ(slurp(path(f)), before) << f;
    }
    for (Case& k : cases) freeCell(k.x);
}

// Rows onto a stored sparse matrix: at the data end, even as the last block (its head is
// rewritten); the entry's rows follow.
TEST_F(OxaAppend, SparseRowsAreAppended) {
    both({{"sp", sparseCell(2, 2, {1, 0, 0, 2})}, {"tail", matCell(1, 1, {9})}, {"last", sparseCell(1, 2, {0, 3})}});
    for (const char* f : {"n.oxa", "s.oxa"}) {
        int64_t lastEnd;
        const ArchiveEntry lastOld = entry(f, "last", &lastEnd);
        ASSERT_EQ(append(f, "last", sparseCell(2, 2, {0, 0, 7, 0})), 0) << f;
        EXPECT_EQ(entry(f, "last").dataOffset, lastEnd) << f;
        EXPECT_GT(entry(f, "last").dataSize, lastOld.dataSize) << f;
        EXPECT_EQ(entry(f, "last").rows, 3);
        int64_t before;
        const ArchiveEntry old = entry(f, "sp", &before);
        ASSERT_EQ(append(f, "sp", sparseCell(1, 2, {5, 0})), 0) << f;
        const ArchiveEntry now = entry(f, "sp");
        EXPECT_EQ(now.rows, 3);
        EXPECT_EQ(now.dataOffset, before) << f;
        EXPECT_GT(now.dataSize, old.dataSize);
        {
            OxaArchive a;
            ArchiveEntry e{};
            ValueCell v{};
            ASSERT_EQ(find(f, "sp", &a, &e), 0);
            ASSERT_EQ(oxaReadSparseValue(&a, &e, &v), 0);
            EXPECT_EQ(v.rows, 3);
            EXPECT_EQ(v.cols, 2);
            freeCell(v);
        }
        ValueCell t = whole(f, "tail");
        EXPECT_EQ(static_cast<const double*>(t.data)[0], 9.0);
        freeCell(t);
    }
}

TEST_F(OxaAppend, StringsAndStringArrays) {
    both({{"s", stringCell("abc")}, {"s4", stringCell("abcd")}, {"es", stringCell("")},
          {"sa", stringArrayCell(2, 1, {"a", "bc"})}, {"tail", matCell(1, 1, {9})}});
    for (const char* f : {"n.oxa", "s.oxa"}) {
        ASSERT_EQ(append(f, "s", stringCell("de")), 0);
        EXPECT_EQ(entry(f, "s").columns, 6);
        EXPECT_EQ(entry(f, "s").dataSize, 8);
        ASSERT_EQ(append(f, "s4", stringCell("efgh")), 0);
        EXPECT_EQ(entry(f, "s4").columns, 9);
        EXPECT_EQ(entry(f, "s4").dataSize, 16);
        ASSERT_EQ(append(f, "es", stringCell("xyz")), 0);
        ASSERT_EQ(append(f, "sa", stringArrayCell(1, 1, {"def"})), 0);
        EXPECT_EQ(entry(f, "sa").dataSize, 64);
        EXPECT_EQ(entry(f, "sa").rows, 3);
        for (auto [var, want] : {std::pair<const char*, const char*>{"s", "abcde"}, {"s4", "abcdefgh"}, {"es", "xyz"}}) {
            ValueCell v = whole(f, var);
            EXPECT_STREQ(static_cast<const char*>(v.data), want) << f << " " << var;
            freeCell(v);
        }
        ValueCell v = whole(f, "sa");
        EXPECT_STREQ(valStringElement(&v, 0), "a");
        EXPECT_STREQ(valStringElement(&v, 1), "bc");
        EXPECT_STREQ(valStringElement(&v, 2), "def");
        EXPECT_EQ(valStrArrayEntries(&v)[2].offset, 5u);
        freeCell(v);
        ValueCell t = whole(f, "tail");
        EXPECT_EQ(static_cast<const double*>(t.data)[0], 9.0);
        freeCell(t);
    }
}

// ---- Sparse matrices ----

constexpr size_t DIR_HEADER = 40;

// The 32-bit layout of a 64-bit block (native order, content word 0 to 2).
Bytes narrowBlock(const Bytes& b, bool complex) {
    Bytes out;
    const auto u32 = [&](uint64_t v) {
        const uint32_t w = uint32_t(v);
        const auto* p = reinterpret_cast<const unsigned char*>(&w);
        out.insert(out.end(), p, p + 4);
    };
    const auto raw = [&](size_t off, size_t n) { out.insert(out.end(), b.begin() + long(off), b.begin() + long(off + n)); };
    const uint32_t content = at<uint32_t>(b, 0);
    EXPECT_LE(content, 2u);
    raw(0, 4 + 32);
    for (int k = 0; k < 8; ++k) u32(at<uint64_t>(b, 4 + 32 + 8 * k));
    size_t pos = 100;
    if (!content) return out;
    const uint64_t count = at<uint64_t>(b, pos);
    for (int k = 0; k < 3; ++k) u32(at<uint64_t>(b, pos + 8 * k));
    u32(0);
    pos += 32;
    for (uint64_t i = 0; content == 2 && i < count; ++i) {
        const uint64_t cap = at<uint64_t>(b, pos + 8);
        for (int k = 0; k < 3; ++k) u32(at<uint64_t>(b, pos + 8 * k));
        out.resize(out.size() + (complex ? 12 : 8), 0);
        pos += complex ? 48 : 40;
        const size_t doubles = size_t(cap) * (complex ? 2 : 1) * 8;
        raw(pos, doubles);
        pos += doubles;
        for (uint64_t j = 0; j < cap; ++j) u32(at<uint64_t>(b, pos + 8 * j));
        pos += size_t(cap) * 8;
    }
    EXPECT_EQ(pos, b.size());
    return out;
}

// The archive with the block of every sparse entry passed through edit (revision, complex flag),
// the entry's revision set to what edit leaves it; blocks keep their order, packed again.
template <class Edit> Bytes relayout(const Bytes& in, Edit edit) {
    const uint32_t start = at<uint32_t>(in, DIR_HEADER + 24);
    const int64_t size = at<int64_t>(in, DIR_HEADER + 56), n = at<int64_t>(in, DIR_HEADER + 16);
    Bytes dir(in.begin() + long(start + size), in.begin() + long(start + size + 144 * n));
    std::vector<size_t> order(static_cast<size_t>(n));
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return at<int64_t>(dir, 144 * x + 48) < at<int64_t>(dir, 144 * y + 48); });
    Bytes out(in.begin(), in.begin() + start);
    for (size_t k : order) {
        const size_t e = 144 * k;
        const int64_t off = at<int64_t>(dir, e + 48), bytes = at<int64_t>(dir, e + 56);
        Bytes block(in.begin() + long(start + off), in.begin() + long(start + off + bytes));
        if (at<int32_t>(dir, e) == OXA_SPARSE && bytes) {
            uint32_t revision = at<uint32_t>(dir, e + 16);
            block = edit(block, &revision, (at<int32_t>(dir, e + 12) & 1) != 0);
            put<uint32_t>(dir, e + 16, revision);
        }
        put<int64_t>(dir, e + 48, int64_t(out.size() - start));
        put<int64_t>(dir, e + 56, int64_t(block.size()));
        out.insert(out.end(), block.begin(), block.end());
    }
    put<int64_t>(out, DIR_HEADER + 56, int64_t(out.size() - start));
    out.insert(out.end(), dir.begin(), dir.end());
    return out;
}

Bytes withNarrowSparse(const Bytes& in) {
    return relayout(in, [](const Bytes& b, uint32_t* revision, bool complex) {
        *revision = 7;
        return narrowBlock(b, complex);
    });
}

class OxaAppendSparse : public OxaAppend {
public:
    // n.oxa holding vars, its sparse blocks in the 32-bit layout when narrow; s.oxa its twin.
    void make(std::vector<std::pair<const char*, ValueCell>> vars, bool narrow) {
        both(std::move(vars));
        if (!narrow) return;
        spit(path("n.oxa"), withNarrowSparse(slurp(path("n.oxa"))));
        spit(path("s.oxa"), oxaToSwapped(slurp(path("n.oxa"))));
    }
    // The stored sparse var as dense rows: real parts, then imaginary parts; also each
    // vector's capacity.
    std::vector<double> dense(const std::string& f, const char* var, int64_t* rows, std::vector<uint64_t>* caps = nullptr) {
        OxaArchive a;
        ArchiveEntry e{};
        ValueCell v{};
        std::vector<double> d;
        EXPECT_EQ(find(f, var, &a, &e), 0);
        EXPECT_EQ(oxaReadSparseValue(&a, &e, &v), 0) << f << " " << var;
        if (!v.data) return d;
        const auto* m = static_cast<const SparseMatrix*>(v.data);
        const bool complex = e.complexFlag & 1;
        const uint64_t n = m->rows * m->cols;
        *rows = int64_t(m->rows);
        d.assign(size_t(n * (complex ? 2 : 1)), 0.0);
        for (uint64_t i = 0; m->vectors && i < m->vectors->count; ++i) {
            const void* p = m->vectors->vectors[i];
            if (complex) {
                const auto* c = static_cast<const SparseComplexVector*>(p);
                for (uint64_t j = 0; j < c->count; ++j) {
                    d[size_t(i * m->cols + c->indices[j])] = c->re[j];
                    d[size_t(n + i * m->cols + c->indices[j])] = c->im[j];
                }
                if (caps) caps->push_back(c->capacity);
            } else {
                const auto* r = static_cast<const SparseRealVector*>(p);
                for (uint64_t j = 0; j < r->count; ++j) d[size_t(i * m->cols + r->indices[j])] = r->values[j];
                if (caps) caps->push_back(r->capacity);
            }
        }
        freeCell(v);
        return d;
    }
};

// Bytes the vectors of a sparse cell take in a block: record and capacity slots per vector.
uint64_t vectorBytes(const ValueCell& x, bool narrow) {
    const auto* m = static_cast<const SparseMatrix*>(x.data);
    const bool complex = valIsComplex(&x);
    const uint64_t rec = narrow ? (complex ? 24 : 20) : (complex ? 48 : 40);
    const uint64_t slot = (complex ? 16 : 8) + (narrow ? 4 : 8);
    uint64_t n = 0;
    for (uint64_t i = 0; m->vectors && i < m->vectors->count; ++i)
        n += rec + slot * static_cast<const SparseRealVector*>(m->vectors->vectors[i])->capacity;
    return n;
}

// Random rows appended to random sparse matrices, real and complex, in both layouts and byte
// orders, grown in place as the last block and relocated when another block follows; the
// stored result always equals the rows stacked in memory.
TEST_F(OxaAppendSparse, AppendsEqualTheModel) {
    std::mt19937 rng(17);
    for (int round = 0; round < 8; ++round) {
        const bool complex = round & 1, tail = round & 2, narrow = round & 4;
        const int64_t c = 1 + rng() % 5;
        int64_t r = 1 + rng() % 4;
        std::vector<double> re, im;
        auto cell = [&](int64_t rows) {
            std::vector<double> xr(size_t(rows * c)), xi(size_t(rows * c));
            for (size_t i = 0; i < xr.size(); ++i)
                if (rng() % 5 < 2) xr[i] = double(1 + rng() % 50), xi[i] = complex ? -double(rng() % 50) : 0.0;
            re.insert(re.end(), xr.begin(), xr.end());
            im.insert(im.end(), xi.begin(), xi.end());
            xr.insert(xr.end(), xi.begin(), xi.end());
            return sparseCell(rows, c, xr, complex);
        };
        std::vector<std::pair<const char*, ValueCell>> vars = {{"v", cell(r)}};
        if (tail) vars.push_back({"tail", matCell(1, 1, {9})});
        make(std::move(vars), narrow);
        for (int k = 0; k < 3; ++k) {
            const int64_t add = 1 + rng() % 3;
            ValueCell x = cell(add);
            for (const char* f : {"n.oxa", "s.oxa"}) {
                int64_t before;
                const ArchiveEntry old = entry(f, "v", &before);
                ValueCell copy = x;
                ASSERT_EQ(valCopySparse(&copy), 0);
                const uint64_t grows = vectorBytes(copy, narrow);
                ASSERT_EQ(append(f, "v", copy), 0) << f << " round " << round;
                const ArchiveEntry now = entry(f, "v");
                // Always at the data end: the head of the stored block is rewritten.
                EXPECT_EQ(now.dataOffset, before) << f;
                EXPECT_EQ(uint64_t(now.dataSize), uint64_t(old.dataSize) + grows) << f;
                EXPECT_EQ(now.rows, old.rows + add);
                EXPECT_EQ(now.revision, narrow ? 7u : 8u);
            }
            freeCell(x);
            r += add;
            std::vector<double> want = re;
            if (complex) want.insert(want.end(), im.begin(), im.end());
            for (const char* f : {"n.oxa", "s.oxa"}) {
                int64_t rows = 0;
                EXPECT_EQ(dense(f, "v", &rows), want) << f << " round " << round;
                EXPECT_EQ(rows, r);
                if (tail) {
                    ValueCell t = whole(f, "tail");
                    EXPECT_EQ(static_cast<const double*>(t.data)[0], 9.0);
                    freeCell(t);
                }
            }
        }
    }
}

// A number of width bytes at off, stored in the archive's order.
uint64_t number(const Bytes& b, size_t off, size_t width, bool swapped) {
    uint64_t v = 0;
    for (size_t k = 0; k < width; ++k) v |= uint64_t(b[off + (swapped ? width - 1 - k : k)]) << (8 * k);
    return v;
}

// A stored block without vectors (0 rows), with no set record (content word 0) or an empty one
// (content word 1), takes its first vectors right behind the set record, in place and relocated.
TEST_F(OxaAppendSparse, BlockWithoutVectorsTakesItsFirstVectors) {
    for (bool narrow : {false, true})
        for (bool withSet : {false, true}) {
            both({{"v", sparseCell(0, 3, {})}, {"tail", matCell(1, 1, {9})}, {"w", sparseCell(0, 3, {})}});
            Bytes b = slurp(path("n.oxa"));
            if (withSet)
                b = relayout(b, [](const Bytes& blk, uint32_t*, bool) {
                    Bytes o = blk;
                    put<uint32_t>(o, 0, 1);
                    Bytes set(32, 0);
                    put<uint64_t>(set, 8, 3);
                    o.insert(o.end(), set.begin(), set.end());
                    return o;
                });
            if (narrow) b = withNarrowSparse(b);
            spit(path("n.oxa"), b);
            spit(path("s.oxa"), oxaToSwapped(b));
            const size_t R = narrow ? 84 : 132, w = narrow ? 4 : 8;
            const std::string what = std::string(narrow ? "narrow" : "wide") + (withSet ? " content 1" : " content 0");
            for (const char* f : {"n.oxa", "s.oxa"})
                for (const char* var : {"v", "w"}) {
                    ASSERT_EQ(append(f, var, sparseCell(2, 3, {0, 4, 0, 5, 0, 6})), 0) << f << " " << var << " " << what;
                    const ArchiveEntry e = entry(f, var);
                    EXPECT_EQ(e.rows, 2);
                    EXPECT_EQ(uint64_t(e.dataSize), R + 2 * (narrow ? 20 : 40) + 3 * (8 + w)) << what;
                    const Bytes now = slurp(path(f));
                    const size_t B = 128 + size_t(e.dataOffset);
                    const bool sw = f[0] == 's';
                    EXPECT_EQ(number(now, B, 4, sw), 2u) << what;
                    EXPECT_EQ(number(now, B + 4 + 32, w, sw), 2u) << what; // the header's rows
                    EXPECT_EQ(number(now, R - (narrow ? 16 : 32) + B, w, sw), 2u) << what; // vector count
                    EXPECT_EQ(number(now, B + R, w, sw), 3u) << what; // the first vector's length
                    int64_t rows = 0;
                    EXPECT_EQ(dense(f, var, &rows), (std::vector<double>{0, 4, 0, 5, 0, 6})) << f << " " << what;
                }
        }
}

// A complex value whose vectors have different capacities, one with spare slots, keeps every
// real part, imaginary part, position and capacity, in both byte orders and both layouts.
TEST_F(OxaAppendSparse, ComplexVectorsOfDifferentCapacities) {
    const std::vector<double> stored = {0, 1, 0, 0, 0, 2, 0, 0};
    const std::vector<double> re = {1, 2, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0}, im = {-1, -2, -3, 0, 0, 0, -4, 0, 0, 0, 0, 0};
    auto value = [&] {
        std::vector<double> d = re;
        d.insert(d.end(), im.begin(), im.end());
        ValueCell x = sparseCell(3, 4, d, true);
        auto* m = static_cast<SparseMatrix*>(x.data);
        EXPECT_EQ(sparseVectorReserveComplex(static_cast<SparseComplexVector*>(m->vectors->vectors[1]), 4, 5), 0);
        return x;
    };
    std::vector<uint64_t> want;
    {
        ValueCell x = value();
        const auto* m = static_cast<const SparseMatrix*>(x.data);
        for (uint64_t i = 0; i < 3; ++i) want.push_back(static_cast<const SparseComplexVector*>(m->vectors->vectors[i])->capacity);
        freeCell(x);
    }
    EXPECT_EQ(want[1], 5u);
    for (bool narrow : {false, true}) {
        make({{"z", sparseCell(1, 4, stored, true)}, {"tail", matCell(1, 1, {9})}}, narrow);
        for (const char* f : {"s.oxa", "n.oxa"}) {
            ASSERT_EQ(append(f, "z", value()), 0) << f;
            int64_t rows = 0;
            std::vector<uint64_t> caps;
            const std::vector<double> got = dense(f, "z", &rows, &caps);
            std::vector<double> model = {0, 1, 0, 0};
            model.insert(model.end(), re.begin(), re.end());
            model.insert(model.end(), {0, 2, 0, 0});
            model.insert(model.end(), im.begin(), im.end());
            EXPECT_EQ(got, model) << f << (narrow ? " narrow" : "");
            ASSERT_EQ(caps.size(), 4u);
            EXPECT_EQ(std::vector<uint64_t>(caps.begin() + 1, caps.end()), want) << f;
        }
    }
}

// A complex 1000x1000 matrix as the last block: its imaginary half (8,000,000 bytes) moves up
// behind the new real parts in pieces, from its end; every stored part reads back in its place.
TEST_F(OxaAppend, LargeComplexMatrixKeepsBothHalves) {
    const int64_t n = 1000;
    std::vector<double> d(size_t(2 * n * n));
    for (size_t i = 0; i < d.size(); ++i) d[i] = double(i) + 0.5;
    create("n.oxa");
    ValueCell v = matCell(n, n, d, true);
    ASSERT_EQ(write("n.oxa", &v, "big"), 0);
    freeCell(v);
    std::vector<double> row(size_t(2 * n));
    for (int64_t j = 0; j < n; ++j) row[size_t(j)] = -double(j), row[size_t(n + j)] = -1e6 - double(j);
    ASSERT_EQ(append("n.oxa", "big", matCell(1, n, row, true)), 0);
    ValueCell got = whole("n.oxa", "big");
    ASSERT_EQ(got.rows, n + 1);
    const auto* g = static_cast<const double*>(got.data);
    const size_t re = size_t((n + 1) * n);
    size_t bad = 0;
    for (size_t i = 0; i < size_t(n * n); ++i) bad += g[i] != d[i] || g[re + i] != d[size_t(n * n) + i];
    for (int64_t j = 0; j < n; ++j) bad += g[size_t(n * n + j)] != row[size_t(j)] || g[re + size_t(n * n + j)] != row[size_t(n + j)];
    EXPECT_EQ(bad, 0u);
    freeCell(got);
}

// A revision-7 string array whose character area passes 4 GiB (a file with holes): appending or
// rewriting elements so that an offset passes 32 bits gives 22 before anything is written.
TEST_F(OxaAppend, NarrowOffsetsPast32BitsAreRefused) {
    create("n.oxa");
    ValueCell v = matCell(1, 3, {0, 0, 0}); // a 24-byte block, re-described below
    ASSERT_EQ(write("n.oxa", &v, "sa"), 0);
    freeCell(v);
    Bytes small = slurp(path("n.oxa"));
    const size_t e = 128 + 24;
    put<int32_t>(small, e, OXA_STRARRAY);
    put<uint32_t>(small, e + 16, 7);
    put<int64_t>(small, e + 24, 3);
    put<int64_t>(small, e + 32, 1);
    const uint64_t lengths[3] = {0xFFFFFFF0u, 2, 2};
    const uint64_t bytes = 24 + uint64_t(0xFFFFFFF8u); // records, then the characters padded to 8
    for (bool sw : {false, true}) {
        Bytes b = sw ? oxaToSwapped(small) : small;
        auto num = [&](size_t off, uint64_t x, size_t width) {
            for (size_t k = 0; k < width; ++k) b[off + (sw ? width - 1 - k : k)] = (unsigned char)(x >> (8 * k));
        };
        uint64_t off = 0;
        for (int k = 0; k < 3; ++k) num(128 + 8 * k, off, 4), num(128 + 8 * k + 4, lengths[k], 4), off += lengths[k];
        num(e + 56, bytes, 8);
        num(40 + 56, bytes, 8);
        const std::string f = sw ? "s.oxa" : "n.oxa";
        const int fd = ::open(path(f).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const off_t end = off_t(128 + bytes + 144);
        ASSERT_EQ(ftruncate(fd, end), 0);
        ASSERT_EQ(pwrite(fd, b.data(), 152, 0), 152);
        ASSERT_EQ(pwrite(fd, b.data() + e, 144, off_t(128 + bytes)), 144);
        struct stat st;
        ASSERT_EQ(fstat(fd, &st), 0);
        ::close(fd);
        if (uint64_t(st.st_blocks) * 512 > (uint64_t(1) << 24)) GTEST_SKIP() << "the file system gives no holes";
        const Bytes head(b.begin(), b.begin() + 152), dir(b.begin() + long(e), b.begin() + long(e + 144));
        auto unchanged = [&] {
            const int r = ::open(path(f).c_str(), O_RDONLY);
            Bytes h(152), d(144);
            struct stat now;
            EXPECT_EQ(fstat(r, &now), 0);
            EXPECT_EQ(pread(r, h.data(), 152, 0), 152);
            EXPECT_EQ(pread(r, d.data(), 144, off_t(128 + bytes)), 144);
            ::close(r);
            EXPECT_EQ(now.st_size, end) << f;
            EXPECT_EQ(h, head) << f;
            EXPECT_EQ(d, dir) << f;
        };
        // The second new element would start past 32 bits.
        EXPECT_EQ(append(f, "sa", stringArrayCell(2, 1, {"abcdefghijklmn", "i"})), OXA_OFFSET_TOO_BIG) << f;
        unchanged();
        // A longer second element moves the third one's offset past 32 bits.
        {
            OxaArchive a;
            ASSERT_EQ(oxaOpenArchive(name(f), FILEIO_READWRITE, &a), 0);
            ASSERT_EQ(oxaReadDirectory(&a), 0);
            ValueCell x = stringCell("abcdefghijklmnopqrst");
            EXPECT_EQ(oxaWriteSomeStrArray(&a, 0, &x, 2), OXA_OFFSET_TOO_BIG) << f;
            freeCell(x);
        }
        unchanged();
        std::remove(path(f).c_str());
    }
}

// A 32-bit block holds at most 4,294,967,295 rows: one more gives 22, with nothing written.
TEST_F(OxaAppendSparse, NarrowRowsPast32BitsAreRefused) {
    make({{"flat", sparseCell(1, 0, {})}}, true);
    for (const char* f : {"n.oxa", "s.oxa"}) {
        Bytes b = slurp(path(f));
        const bool sw = f[0] == 's';
        const int64_t size = int64_t(number(b, 40 + 56, 8, sw));
        const size_t e = 128 + size_t(size);
        for (size_t k = 0; k < 8; ++k) b[e + 24 + k] = 0, b[128 + 4 + 32 + k % 4] = 0xFF;
        for (size_t k = 0; k < 4; ++k) b[e + 24 + (sw ? 7 - k : k)] = 0xFF; // entry rows 0xFFFFFFFF
        spit(path(f), b);
        int64_t rows = 0;
        EXPECT_EQ(dense(f, "flat", &rows).size(), 0u);
        EXPECT_EQ(rows, 0xFFFFFFFF);
        EXPECT_EQ(append(f, "flat", sparseCell(1, 0, {})), OXA_OFFSET_TOO_BIG) << f;
        EXPECT_EQ(slurp(path(f)), b) << f;
    }
}

// A write that falls short part-way (the file-size limit) gives 3 and leaves the stored matrix
// as it was: when the new vectors fall short, and when the directory behind them does, after the
// head inside the block was rewritten; in place and relocated, in both byte orders.
TEST_F(OxaAppendSparse, ShortWritesLeaveTheStoredMatrix) {
    const std::vector<double> stored = {1, 0, 2, 0, 3, 0};
    for (bool last : {true, false})
        for (bool late : {false, true}) {
            if (last) make({{"tail", matCell(1, 1, {9})}, {"v", sparseCell(2, 3, stored)}}, false);
            else make({{"v", sparseCell(2, 3, stored)}, {"tail", matCell(1, 1, {9})}}, false);
            for (const char* f : {"n.oxa", "s.oxa"}) {
                int64_t data;
                const ArchiveEntry e = entry(f, "v", &data);
                const uint64_t vectors = 40 + 16 * 2;
                // Where the new directory goes: the new data end.
                const uint64_t end = 128 + uint64_t(data) + vectors + (last ? 0 : uint64_t(e.dataSize));
                rlimit saved{};
                ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
                auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
                rlimit lim = saved;
                lim.rlim_cur = late ? end + 8 : 128 + uint64_t(data) + 10;
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
                const int32_t s = append(f, "v", sparseCell(1, 3, {4, 0, 5}));
                setrlimit(RLIMIT_FSIZE, &saved);
                std::signal(SIGXFSZ, oldHandler);
                const std::string what = std::string(f) + (last ? " last" : " relocated") + (late ? " directory" : " vectors");
                EXPECT_EQ(s, OXA_SHORT_WRITE) << what;
                int64_t rows = 0;
                EXPECT_EQ(dense(f, "v", &rows), stored) << what;
                EXPECT_EQ(rows, 2) << what;
                EXPECT_EQ(append(f, "v", sparseCell(1, 3, {4, 0, 5})), 0) << what;
                EXPECT_EQ(dense(f, "v", &rows), (std::vector<double>{1, 0, 2, 0, 3, 0, 4, 0, 5})) << what;
            }
        }
}

} // namespace
