// Partial reads against an in-memory model: for random shapes, positions and kinds, a run read
// from the archive equals the same slice of the value in memory, in both byte orders, for blocks
// that end the data area and blocks that do not.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/oxaread.h"
#include "archive/oxasome.h"
#include "base/errortable.h"
#include "oxatestdir.h"

namespace {

// Each helper starts from a fresh OxaArchive and a file name, so a result comes from the stored
// bytes and not from a directory left over by an earlier call. Positions go in as doubles and
// count from 1.
class OxaSome : public OxaDir {
public:
    // Reads a run of var; out is valid on 0.
    int32_t some(const std::string& leaf, const char* var, std::vector<double> index, std::vector<double> orders,
                 ValueCell* out) {
        OxaArchive a;
        ArchiveEntry e{};
        int32_t s = find(leaf, var, &a, &e);
        // index says where the run starts and orders gives the shape of the result. When find
        // fails, its status is passed on and out stays untouched.
        if (!s) s = oxaReadSome(&a, &e, index.data(), index.size(), orders.data(), orders.size(), out);
        return s;
    }
    // Overwrites a run of var from index with x (freed here).
    int32_t writeSome(const std::string& leaf, const char* var, ValueCell x, std::vector<double> index) {
        OxaArchive a;
        int32_t s = oxaOpenArchive(name(leaf), FILEIO_READWRITE, &a);
        if (!s) s = oxaReadDirectory(&a);
        if (!s) {
            const int64_t k = oxaFind(&a, var);
            // oxaFind reports a missing name as a negative number. It has to be caught before the
            // cast to size_t, which would turn it into a huge entry index.
            s = k < 0 ? OXA_NOT_FOUND : oxaWriteSome(&a, size_t(k), &x, index.data(), index.size());
        }
        // Reached on each path, a failed open included, so callers can build the cell right inside
        // the call and must not free it again.
        freeCell(x);
        return s;
    }
    std::vector<std::string> strings(const std::string& leaf, const char* var) {
        ValueCell v = whole(leaf, var);
        std::vector<std::string> out;
        // Elements are taken by linear index and copied into std::string before the cell that
        // holds the characters is freed.
        for (int64_t i = 0; i < v.rows * v.cols; ++i) out.push_back(valStringElement(&v, uint64_t(i)));
        freeCell(v);
        return out;
    }
};

// An array cell keeps its orders in front of its elements, and rows is their number. For orders
// {1, r, c} the first element is therefore at d + 3; a matrix starts at d.
const double* elems(const ValueCell& v) {
    const auto* d = static_cast<const double*>(v.data);
    return valType(&v) == VT_ARRAY ? d + v.rows : d;
}

TEST_F(OxaSome, NumericRunsEqualSlicesOfTheModel) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        // Twelve rounds cover all eight mixes of real or complex, matrix or array, and v stored
        // first or last. The arrays fall on rounds 0, 3, 6 and 9, whose remainders by four are 0,
        // 3, 2 and 1.
        const bool complex = round % 2, array = round % 3 == 0;
        const int64_t r = 1 + rng() % 4, c = 1 + rng() % 5, n = r * c;
        // A complex value holds its n real parts first and its n imaginary parts after them. The
        // numbers are whole, so the later comparisons can be exact.
        std::vector<double> vals(size_t(n * (complex ? 2 : 1)));
        for (auto& x : vals) x = double(rng() % 1000) - 500;
        ValueCell v = array ? arrayCell({1, double(r), double(c)}, vals, complex) : matCell(r, c, vals, complex);
        // "tail" ends the data area for the even rounds only.
        if (round % 4 < 2) both({{"v", v}, {"tail", matCell(1, 1, {9})}});
        else both({{"tail", matCell(1, 1, {9})}, {"v", v}});
        for (int k = 0; k < 10; ++k) {
            // s is a zero-based start below n, and cnt lies between 1 and n - s, so the run fits
            // and neither remainder divides by zero. With n = 1 this gives s = 0 and cnt = 1.
            const int64_t s = rng() % n, cnt = 1 + rng() % (n - s);
            std::vector<double> orders;
            // All three forms ask for cnt elements. One or two orders must give a matrix, three an
            // array.
            switch (rng() % 3) {
            case 0: orders = {double(cnt)}; break;
            case 1: orders = {1, double(cnt)}; break;
            default: orders = {1, 1, double(cnt)}; break;
            }
            for (const char* f : {"n.oxa", "s.oxa"}) {
                ValueCell got{};
                // The variable was stored as v and is asked for as V, so the lookup has to ignore
                // case as well.
                ASSERT_EQ(some(f, "V", {double(s + 1)}, orders, &got), 0) << f << " " << s << " " << cnt;
                EXPECT_EQ(valType(&got), orders.size() > 2 ? VT_ARRAY : VT_MAT);
                EXPECT_EQ(valIsComplex(&got), complex);
                const double* g = elems(got);
                for (int64_t i = 0; i < cnt; ++i) {
                    EXPECT_EQ(g[i], vals[size_t(s + i)]) << f;
                    if (complex) {
                        // The result packs its imaginary parts right behind its own cnt real
                        // parts, while the stored value has them n further on. With n = 6, s = 2
                        // and cnt = 3, vals[8] must arrive at g[3].
                        EXPECT_EQ(g[cnt + i], vals[size_t(n + s + i)]) << f;
                    }
                }
                if (orders.size() > 2) {
                    EXPECT_EQ(static_cast<const double*>(got.data)[2], double(cnt));
                }
                freeCell(got);
            }
            ValueCell got{};
            // The smallest overrun: n - s + 1 elements from position s + 1 end at n + 1. It must
            // be refused even when tail lies right behind v and there would be bytes to read.
            EXPECT_EQ(some("n.oxa", "v", {double(s + 1)}, {double(n - s + 1)}, &got), OXA_OUT_OF_RANGE);
        }
    }
}

TEST_F(OxaSome, PositionsAndRefusals) {
    std::vector<double> seq(24);
    // Each element equals its own position counted from 1, so the expected first value is also the
    // position that the index must resolve to.
    for (size_t i = 0; i < 24; ++i) seq[i] = double(i + 1);
    both({{"m", matCell(3, 4, std::vector<double>(seq.begin(), seq.begin() + 12))},
          {"a", arrayCell({2, 3, 4}, seq)},
          {"e", emptyCell()}});
    // Indices resolve in row order: {2, 3} in the 3x4 matrix is 4 + 3 = 7, and {2, 1, 1} in the
    // 2x3x4 array is 12 + 1 = 13. An array takes one index or one for each dimension, so {2, 1} is
    // a wrong count. Orders {-2, -3} multiply to 6 and are still refused, so a check of the
    // product alone would not do.
    struct Case {
        const char* var;
        std::vector<double> index, orders;
        int32_t status;
        double first;
    } cases[] = {
        {"m", {2, 3}, {2, 2}, 0, 7},       // runs on across the row end
        {"m", {12}, {1}, 0, 12},
        {"m", {12}, {2}, OXA_OUT_OF_RANGE, 0},
        {"m", {0}, {1}, OXA_OUT_OF_RANGE, 0},
        {"m", {-5}, {2}, OXA_OUT_OF_RANGE, 0},
        {"m", {NAN}, {1}, OXA_OUT_OF_RANGE, 0},
        {"m", {1}, {-1}, OXA_OUT_OF_RANGE, 0},
        {"m", {1}, {NAN}, OXA_OUT_OF_RANGE, 0},
        {"m", {}, {1}, OXA_OUT_OF_RANGE, 0},
        {"m", {1}, {}, OXA_OUT_OF_RANGE, 0},
        {"m", {1}, {-2, -3}, OXA_OUT_OF_RANGE, 0},
        {"a", {2, 1, 1}, {1}, 0, 13},
        {"a", {2, 3, 4}, {1}, 0, 24},
        {"a", {2, 3, 4}, {2}, OXA_OUT_OF_RANGE, 0},
        {"a", {2, 1}, {1}, OXA_INDEX_COUNT, 0},
        {"e", {1}, {1}, OXA_OUT_OF_RANGE, 0},
    };
    for (const Case& k : cases)
        for (const char* f : {"n.oxa", "s.oxa"}) {
            ValueCell got{};
            const int32_t s = some(f, k.var, k.index, k.orders, &got);
            EXPECT_EQ(s, k.status) << f << " " << k.var << " " << k.first;
            // Only a successful read hands over a cell, so a refused one is neither compared nor
            // freed.
            if (s == 0) {
                EXPECT_EQ(elems(got)[0], k.first) << f;
                freeCell(got);
            }
        }
}

TEST_F(OxaSome, StringsAndStringArrays) {
    both({{"s", stringCell("abcdef")},
          {"sa", stringArrayCell(2, 2, {"a", "bb", "ccc", "dddd"})},
          {"sp", sparseCell(2, 2, {1, 0, 0, 2})}});
    for (const char* f : {"n.oxa", "s.oxa"}) {
        ValueCell got{};
        ASSERT_EQ(some(f, "s", {2}, {3}, &got), 0);
        EXPECT_STREQ(static_cast<const char*>(got.data), "bcd");
        // The column count of a string includes its terminator: three characters make 4.
        EXPECT_EQ(got.cols, 4);
        freeCell(got);
        // In a string of six, position 7 is just behind the last character and is valid for a run
        // of length 0, which gives the empty string. Position 8 is refused even for that.
        ASSERT_EQ(some(f, "s", {7}, {0}, &got), 0);
        EXPECT_STREQ(static_cast<const char*>(got.data), "");
        freeCell(got);
        EXPECT_EQ(some(f, "s", {5}, {3}, &got), OXA_OUT_OF_RANGE);
        EXPECT_EQ(some(f, "s", {8}, {0}, &got), OXA_OUT_OF_RANGE);
        // A string takes a single index. Codes from the error table come back negated, which keeps
        // them apart from the OXA_ statuses in the same return value.
        EXPECT_EQ(some(f, "s", {1, 1}, {1}, &got), -ERR_NOT_SCALAR);
        EXPECT_EQ(some(f, "sp", {1}, {1}, &got), -ERR_INVALID_ARG);

        ASSERT_EQ(some(f, "sa", {2}, {2}, &got), 0);
        EXPECT_EQ(got.rows, 2);
        EXPECT_EQ(got.cols, 1);
        // Offsets are counted anew for the result. In the stored block bb begins behind the two
        // bytes of a and its terminator, but here it is the first element and must start at 0.
        EXPECT_EQ(valStrArrayEntries(&got)[0].offset, 0u);
        EXPECT_STREQ(valStringElement(&got, 0), "bb");
        EXPECT_STREQ(valStringElement(&got, 1), "ccc");
        // size counts 8-byte words: two 16-byte descriptors, then bb and ccc with their
        // terminators, 3 + 4 = 7 bytes padded to 8. That is 40 bytes, or 5 words.
        EXPECT_EQ(got.size, (2 * 16 + 8) / 8u);
        freeCell(got);
        ASSERT_EQ(some(f, "sa", {2, 2}, {1}, &got), 0);
        EXPECT_STREQ(valStringElement(&got, 0), "dddd");
        freeCell(got);
        EXPECT_EQ(some(f, "sa", {4}, {2}, &got), OXA_OUT_OF_RANGE);
    }
}

// A string array stored with revision 7 (8-byte descriptors) reads into the 16-byte form; a
// damaged descriptor that points outside the block is refused, never followed.
TEST_F(OxaSome, NarrowStringArrayAndDamagedDescriptors) {
    create("n.oxa");
    ValueCell v = matCell(1, 3, {0, 0, 0}); // a 24-byte block, then re-described below
    ASSERT_EQ(write("n.oxa", &v, "old"), 0);
    freeCell(v);
    Bytes b = slurp(path("n.oxa"));
    // Pairs of offset and length, the length counting the terminator: a takes bytes 0 and 1, bc
    // takes bytes 2 to 4.
    const uint32_t d[4] = {0, 2, 2, 3};
    std::memcpy(b.data() + 128, d, 16);
    std::memcpy(b.data() + 144, "a\0bc\0\0\0\0", 8);
    // The data area starts at byte 128 and holds this one block of 24 bytes, so the directory
    // entry follows at 152. The puts below turn it into a 2x1 string array of revision 7, while
    // its offset and size stay valid.
    const size_t e = 128 + 24;
    put<int32_t>(b, e, OXA_STRARRAY);
    put<uint32_t>(b, e + 16, 7);
    put<int64_t>(b, e + 24, 2);
    put<int64_t>(b, e + 32, 1);
    spit(path("n.oxa"), b);
    // The twin is made from the patched bytes, so both files describe the same narrow array.
    spit(path("s.oxa"), oxaToSwapped(b));
    for (const char* f : {"n.oxa", "s.oxa"}) {
        ValueCell got{};
        ASSERT_EQ(some(f, "old", {2}, {1}, &got), 0) << f;
        // The second element starts at offset 2 in the file but opens the result, so its offset
        // must become 0. Its length stays 3, terminator included.
        EXPECT_EQ(valStrArrayEntries(&got)[0].offset, 0u);
        EXPECT_EQ(valStrArrayEntries(&got)[0].length, 3u);
        EXPECT_STREQ(valStringElement(&got, 0), "bc");
        freeCell(got);
    }
    put<uint32_t>(b, 128 + 8, 200); // second element's offset past the character area
    spit(path("n.oxa"), b);
    ValueCell got{};
    EXPECT_EQ(some("n.oxa", "old", {1}, {2}, &got), OXA_SHORT_READ);
}

// Each run is applied to the model first and then to both files. The whole variable is compared
// afterwards, so a write that strays outside its run shows up too.
TEST_F(OxaSome, NumericWritesEqualEditsOfTheModel) {
    std::mt19937 rng(11);
    for (int round = 0; round < 12; ++round) {
        const bool complex = round % 2, array = round % 3 == 0;
        const int64_t r = 1 + rng() % 4, c = 1 + rng() % 5, n = r * c;
        std::vector<double> model(size_t(n * (complex ? 2 : 1)));
        for (auto& x : model) x = double(rng() % 1000);
        ValueCell v = array ? arrayCell({1, double(r), double(c)}, model, complex) : matCell(r, c, model, complex);
        if (round % 4 < 2) both({{"v", v}, {"tail", matCell(1, 1, {9})}});
        else both({{"tail", matCell(1, 1, {9})}, {"v", v}});
        for (int k = 0; k < 8; ++k) {
            const int64_t s = rng() % n, cnt = 1 + rng() % (n - s);
            std::vector<double> x(size_t(cnt * (complex ? 2 : 1)));
            // New values are zero or negative and the original ones zero or positive, so a write
            // that never reached the file rarely goes unnoticed.
            for (auto& e : x) e = -double(rng() % 1000);
            for (int64_t i = 0; i < cnt; ++i) {
                model[size_t(s + i)] = x[size_t(i)];
                if (complex) model[size_t(n + s + i)] = x[size_t(cnt + i)];
            }
            for (const char* f : {"n.oxa", "s.oxa"}) {
                ASSERT_EQ(writeSome(f, "V", matCell(1, cnt, x, complex), {double(s + 1)}), 0) << f;
                // The probe is one element longer than the run and fits only if s + cnt + 1 <= n.
                // With n = 6 and s = 2, cnt = 3 is written and cnt = 4 is refused. The two extra
                // zeros supply enough values for real and complex alike.
                EXPECT_EQ(writeSome(f, "v", matCell(1, cnt + 1, std::vector<double>(x.size() + 2), complex), {double(s + 1)}),
                          s + cnt + 1 > n ? OXA_OUT_OF_RANGE : 0);
                // undo that probe's write, if it happened, by writing the model's run back
                if (s + cnt + 1 <= n) {
                    // The run to put back is cnt + 1 long, so its imaginary parts begin at cnt + 1
                    // here but still at n + s in the model.
                    std::vector<double> back(size_t((cnt + 1) * (complex ? 2 : 1)));
                    for (int64_t i = 0; i <= cnt; ++i) {
                        back[size_t(i)] = model[size_t(s + i)];
                        if (complex) back[size_t(cnt + 1 + i)] = model[size_t(n + s + i)];
                    }
                    ASSERT_EQ(writeSome(f, "v", matCell(1, cnt + 1, back, complex), {double(s + 1)}), 0);
                }
                // A real x is refused for a complex variable and a complex x for a real one; the
                // status names the kind of x. Two values are passed so that the cell can be built
                // either way.
                EXPECT_EQ(writeSome(f, "v", matCell(1, 1, {1, 1}, !complex), {1}), complex ? OXA_X_REAL : OXA_X_COMPLEX);
                ValueCell got = whole(f, "v");
                const double* g = elems(got);
                for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(g[i], model[i]) << f << " " << i;
                freeCell(got);
                // tail is the neighbour in the data area, before or after v depending on the
                // round, and no write to v may touch it.
                ValueCell t = whole(f, "tail");
                EXPECT_EQ(static_cast<const double*>(t.data)[0], 9.0);
                freeCell(t);
            }
        }
    }
}

TEST_F(OxaSome, WriteRefusalsLeaveTheFileAsItWas) {
    both({{"m", matCell(3, 3, std::vector<double>(9))},
          {"a", arrayCell({2, 3, 4}, std::vector<double>(24))},
          {"s", stringCell("abcdef")},
          {"sp", sparseCell(2, 2, {1, 0, 0, 2})}});
    // Runs that end too late are off by as little as one: three elements from 8 need position 10
    // of 9, and six characters from 2 need position 7 of 6. A string array of two elements is
    // refused for a string, while one of a single element is accepted further down.
    struct Case {
        const char* var;
        ValueCell x;
        std::vector<double> index;
        int32_t status;
    } cases[] = {
        {"m", matCell(1, 3, {1, 2, 3}), {8}, OXA_OUT_OF_RANGE},
        {"m", matCell(1, 1, {1}), {0}, OXA_OUT_OF_RANGE},
        {"m", matCell(1, 1, {1}), {-2}, OXA_OUT_OF_RANGE},
        {"m", matCell(1, 1, {1}), {NAN}, OXA_OUT_OF_RANGE},
        {"m", matCell(1, 1, {1}), {}, OXA_OUT_OF_RANGE},
        {"m", stringCell("x"), {1}, OXA_UNSUPPORTED},
        {"a", matCell(1, 2, {1, 2}), {2, 1}, OXA_INDEX_COUNT},
        {"a", matCell(1, 2, {1, 2}), {24}, OXA_OUT_OF_RANGE},
        {"a", stringCell("x"), {1}, OXA_UNSUPPORTED},
        {"s", stringCell("UVWXYZ"), {2}, OXA_OUT_OF_RANGE},
        {"s", stringArrayCell(1, 2, {"a", "b"}), {1}, OXA_OUT_OF_RANGE},
        {"s", stringCell("x"), {1, 2}, -ERR_NOT_SCALAR},
        {"sp", matCell(1, 1, {1}), {1}, OXA_UNSUPPORTED},
    };
    for (const char* f : {"n.oxa", "s.oxa"}) {
        const Bytes before = slurp(path(f));
        for (Case& k : cases) {
            // Only the cell record is copied, not its data, because each x serves both files and
            // is freed once after the loops. That is also why writeSome, which frees its cell, is
            // not used here.
            ValueCell x = k.x;
            OxaArchive a;
            ASSERT_EQ(oxaOpenArchive(name(f), FILEIO_READWRITE, &a), 0);
            ASSERT_EQ(oxaReadDirectory(&a), 0);
            EXPECT_EQ(oxaWriteSome(&a, size_t(oxaFind(&a, k.var)), &x, k.index.data(), k.index.size()), k.status)
                << f << " " << k.var;
        }
        EXPECT_EQ(slurp(path(f)), before) << f;
    }
    for (Case& k : cases) freeCell(k.x);
    for (const char* f : {"n.oxa", "s.oxa"}) {
        // Five characters from position 2 fill the string exactly up to its sixth; the terminator
        // of x does not count towards the run.
        ASSERT_EQ(writeSome(f, "s", stringCell("VWXYZ"), {2}), 0);
        ASSERT_EQ(writeSome(f, "s", stringArrayCell(1, 1, {"Q"}), {1}), 0);
        ValueCell s = whole(f, "s");
        EXPECT_STREQ(static_cast<const char*>(s.data), "QVWXYZ");
        freeCell(s);
        // {2, 1, 3} is 12 + 0 + 3 = 15. Rows have four elements, so the run covers the last two of
        // one row and the first two of the next. Zero-based, that is 14 to 17, and 13 must keep
        // its zero.
        ASSERT_EQ(writeSome(f, "a", matCell(1, 4, {1, 2, 3, 4}), {2, 1, 3}), 0); // elements 15-18
        ValueCell a = whole(f, "a");
        EXPECT_EQ(elems(a)[13], 0.0);
        EXPECT_EQ(elems(a)[14], 1.0);
        EXPECT_EQ(elems(a)[17], 4.0);
        freeCell(a);
    }
}

// Random element and run rewrites of a string array against a vector of strings: in place when
// the characters keep or lose length, moved to the data end when they grow; the variable behind
// it and the block sizes follow.
TEST_F(OxaSome, StringArrayRewritesEqualTheModel) {
    std::mt19937 rng(5);
    std::vector<std::string> model = {"a", "bb", "c", "dddd", "e", "ff"};
    both({{"sa", stringArrayCell(3, 2, model)}, {"after", matCell(1, 1, {5})}});
    // Words have 0 to 6 equal letters, so empty strings occur too. The two draws may run in either
    // order, so words can differ between compilers, but model and files get the same ones.
    auto word = [&] { return std::string(rng() % 7, char('k' + rng() % 10)); };
    for (int k = 0; k < 30; ++k) {
        const size_t s = rng() % model.size(), m = 1 + rng() % (model.size() - s);
        std::vector<std::string> x;
        for (size_t i = 0; i < m; ++i) x.push_back(word());
        // Half of the single-element writes, on average, pass a plain string instead of a 1x1
        // string array; both must have the same effect.
        const bool element = m == 1 && rng() % 2;
        for (size_t i = 0; i < m; ++i) model[s + i] = x[i];
        for (const char* f : {"n.oxa", "s.oxa"}) {
            // Built anew for each file, because writeSome frees it.
            ValueCell v = element ? stringCell(x[0]) : stringArrayCell(1, int64_t(m), x);
            ASSERT_EQ(writeSome(f, "sa", v, {double(s + 1)}), 0) << f << " " << k;
            EXPECT_EQ(strings(f, "sa"), model) << f << " " << k;
            // These three writes must fail without changing anything: the array has six elements,
            // so two from 6 and one at 7 fall outside, and a number is no string.
            EXPECT_EQ(writeSome(f, "sa", stringArrayCell(1, 2, {"p", "q"}), {6}), OXA_OUT_OF_RANGE);
            EXPECT_EQ(writeSome(f, "sa", stringCell("p"), {7}), OXA_OUT_OF_RANGE);
            EXPECT_EQ(writeSome(f, "sa", matCell(1, 1, {1}), {1}), OXA_UNSUPPORTED);
            ValueCell t = whole(f, "after");
            EXPECT_EQ(static_cast<const double*>(t.data)[0], 5.0);
            freeCell(t);
        }
    }
}

// The worked layout: {a, bb, c} of 56 bytes, rewritten at 2 by xy (equal), x (shrinks in place)
// and wxyz (grows: a new 64-byte block at the end, the old one left as a gap).
TEST_F(OxaSome, StringArrayBlockPlacement) {
    both({{"sa", stringArrayCell(3, 1, {"a", "bb", "c"})}});
    for (const char* f : {"n.oxa", "s.oxa"}) {
        // Opens the file again on each call, so the entry and the size of the data area are those
        // on disk after the last write.
        auto entry = [&] {
            OxaArchive a;
            ArchiveEntry e{};
            EXPECT_EQ(find(f, "sa", &a, &e), 0);
            return std::pair<ArchiveEntry, int64_t>(e, a.dir.dataSize);
        };
        ASSERT_EQ(writeSome(f, "sa", stringCell("xy"), {2}), 0);
        auto [e1, d1] = entry();
        // Three 16-byte descriptors make 48 bytes; the characters with their terminators take 2 +
        // 3 + 2 = 7, padded to 8.
        EXPECT_EQ(e1.dataSize, 56);
        EXPECT_EQ(d1, 56);
        ASSERT_EQ(writeSome(f, "sa", stringCell("x"), {2}), 0);
        auto [e2, d2] = entry();
        EXPECT_EQ(e2.dataOffset, 0);
        EXPECT_EQ(e2.dataSize, 56);
        ASSERT_EQ(writeSome(f, "sa", stringCell("wxyz"), {2}), 0);
        auto [e3, d3] = entry();
        EXPECT_EQ(e3.dataOffset, 56);
        // With wxyz the characters need 2 + 5 + 2 = 9 bytes, padded to 16, and 48 + 16 = 64. The
        // block goes to the old end at 56, which moves the end to 120.
        EXPECT_EQ(e3.dataSize, 64);
        EXPECT_EQ(d3, 120);
        EXPECT_EQ(strings(f, "sa"), (std::vector<std::string>{"a", "wxyz", "c"}));
    }
}

} // namespace
