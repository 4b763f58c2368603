// Appending against an in-memory model: random appends onto every dense kind, in both byte
// orders, for the last block (grown in place) and a block that another follows (relocated).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/oxaappend.h"
#include "archive/oxaread.h"
#include "archive/oxasparse.h"
#include "oxatestdir.h"

namespace {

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
                const bool last = old.dataOffset + old.dataSize == before;
                EXPECT_EQ(now.dataOffset, last ? old.dataOffset : before) << f;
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
          {"sp", sparseCell(2, 2, {1, 0, 0, 2})}});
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

// A stored sparse matrix is rebuilt with the new rows: in place as the last block, else at the
// data end; the entry's rows follow.
TEST_F(OxaAppend, SparseRowsAreAppended) {
    both({{"sp", sparseCell(2, 2, {1, 0, 0, 2})}, {"tail", matCell(1, 1, {9})}, {"last", sparseCell(1, 2, {0, 3})}});
    for (const char* f : {"n.oxa", "s.oxa"}) {
        const ArchiveEntry lastOld = entry(f, "last");
        ASSERT_EQ(append(f, "last", sparseCell(2, 2, {0, 0, 7, 0})), 0) << f;
        EXPECT_EQ(entry(f, "last").dataOffset, lastOld.dataOffset) << f;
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

} // namespace
