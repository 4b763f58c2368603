/*
 * Checks archive creation, writing and reading on real files in a temporary directory, mostly
 * against bytes and offsets worked out by hand. An archive here is 128 bytes of headers, the data
 * blocks end to end, then a directory of 144-byte entries. The fixture writes and reads through
 * the archive calls, while the helpers pick values straight out of the file's bytes, so writer and
 * reader are also tested apart from each other. Archives in the other byte order come from
 * oxaToSwapped, and damaged or old ones are built by buildArchive or by patching single header
 * fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxaformat.h"
#include "archive/oxaread.h"
#include "archive/oxawrite.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "../../support/cells.h"
#include "../files/filebytes.h"
#include "oxaswap.h"

namespace {

// Copies instead of casting the pointer, because an offset need not be aligned for T. The value is
// taken in the host's byte order and nothing checks the range, so tests assert the file size
// first.
template <class T> T at(const Bytes& b, size_t off) {
    T v;
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}
template <class T> void put(Bytes& b, size_t off, T v) { std::memcpy(b.data() + off, &v, sizeof v); }
// Reads a value stored most significant byte first by reversing it for a little-endian host: the
// bytes AB CD EF 08 become 08 EF CD AB in r, which is 0xABCDEF08 as a uint32_t.
template <class T> T big(const Bytes& b, size_t off) {
    unsigned char r[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) r[i] = b[off + sizeof(T) - 1 - i];
    T v;
    std::memcpy(&v, r, sizeof v);
    return v;
}

// One stored variable of a hand-built archive: its entry (offset and index filled in) and block.
struct Var {
    ArchiveEntry e;
    Bytes block;
};

// Fills in what every entry needs and leaves the rest zero. A zero dataSize tells buildArchive to
// use the block's real length, and the zeroed name field keeps its terminator however long the
// name is.
ArchiveEntry entry(int32_t type, const char* name, int64_t rows = 0, int64_t cols = 0) {
    ArchiveEntry e{};
    e.type = type;
    e.elementFormat = (type == OXA_STRING || type == OXA_STRARRAY) ? 0 : OXA_FORMAT_DOUBLE;
    e.revision = OXA_REVISION;
    e.rows = rows;
    e.columns = cols;
    std::strncpy(e.name, name, sizeof e.name - 1);
    return e;
}

Bytes doubles(std::initializer_list<double> xs) {
    Bytes b(xs.size() * 8);
    size_t k = 0;
    for (double x : xs) put(b, 8 * k++, x);
    return b;
}

// A native archive holding vars, blocks end to end and the directory behind them.
Bytes buildArchive(std::vector<Var> vars) {
    Bytes f(128, 0);
    // Forty bytes of first header. The tests below patch three of its words: byte 20 is the
    // byte-order flag (0 for native), byte 28 the magic and byte 32 the version. The second header
    // starts at byte 40.
    const int32_t probe[10] = {-1, 0, -1, 0, -1, 0, 0, int32_t(OXA_MAGIC), 2, 0};
    std::memcpy(f.data(), probe, 40);
    put<int32_t>(f, 40, 1);
    put<uint32_t>(f, 64, 128);
    int64_t size = 0;
    for (size_t k = 0; k < vars.size(); ++k) {
        vars[k].e.entryIndex = int64_t(k) + 1;
        vars[k].e.dataOffset = size;
        // A size already set by the test is kept even when it is wrong, which is how an entry can
        // claim more bytes than its block has.
        if (vars[k].e.dataSize == 0) vars[k].e.dataSize = int64_t(vars[k].block.size());
        f.insert(f.end(), vars[k].block.begin(), vars[k].block.end());
        // Counts the bytes really added, not the claimed dataSize, so one false entry shifts
        // neither the later offsets nor the data size in the header.
        size += int64_t(vars[k].block.size());
    }
    // Entries go in as raw struct bytes, so ArchiveEntry must have the file's layout and its size
    // of 144 bytes, the step entryAt uses.
    for (const Var& v : vars) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v.e);
        f.insert(f.end(), p, p + sizeof v.e);
    }
    put<int64_t>(f, 56, int64_t(vars.size()));
    put<int64_t>(f, 96, size);
    return f;
}

// Each test gets its own directory. Cells placed in owned, both file names and values read, live
// until TearDown, so tests must not free them.
class Oxa : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orvex-oxa-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        for (ValueCell& c : owned) freeCell(c);
        (void)std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string path(const std::string& leaf) const { return dir + "/" + leaf; }
    // The reference points into owned and is good only until the next name() or successful read(),
    // as either may make the vector move its cells.
    ValueCell& name(const std::string& leaf) {
        owned.push_back(stringCell(path(leaf)));
        return owned.back();
    }
    int32_t create(const std::string& leaf, int64_t overwrite = 1) { return oxaCreate(&name(leaf), overwrite); }
    // Takes over v and frees it even when the write is refused. A test that needs the value
    // afterwards passes a copy flagged VF_STATIC. The archive object ends with the call; one still
    // held open would block the next open of the file.
    int32_t write(const std::string& leaf, ValueCell v, const char* var) {
        OxaArchive a;
        int32_t s = oxaOpenArchive(&name(leaf), FILEIO_READWRITE, &a);
        if (!s) s = oxaWriteValue(&a, &v, var);
        freeCell(v);
        return s;
    }
    // Reads by name; a status, the value kept for TearDown.
    int32_t read(const std::string& leaf, const char* var, ValueCell* out) {
        OxaArchive a;
        // Each step runs only while s is 0, so the first failing status is the one returned and
        // later calls never see a half-read archive. The index is turned into an unsigned number
        // only after oxaFind has given one that is not negative.
        int32_t s = oxaOpenArchive(&name(leaf), FILEIO_READ, &a);
        if (!s) s = oxaReadDirectory(&a);
        if (!s && a.dir.variableCount <= 0) s = OXA_NO_VARIABLES;
        int64_t k = -1;
        if (!s && (k = oxaFind(&a, var)) < 0) s = OXA_NOT_FOUND;
        ArchiveEntry e{};
        if (!s) s = oxaEntryAt(&a, uint64_t(k), &e);
        *out = ValueCell{};
        if (!s) s = oxaReadValue(&a, &e, out);
        // owned and *out now share one block, and TearDown frees it. After a failure nothing is
        // kept.
        if (!s) owned.push_back(*out);
        return s;
    }
    std::string dir;
    std::vector<ValueCell> owned;
};

// Offsets in an entry count from the start of the data area, taken here as byte 128. Only for
// native archives whose entry has been checked or built by the writer.
Bytes blockOf(const Bytes& f, const ArchiveEntry& e) {
    return Bytes(f.begin() + long(128 + e.dataOffset), f.begin() + long(128 + e.dataOffset + e.dataSize));
}
// The directory starts where the data ends, and k counts from 0 while entryIndex counts from 1.
// With one 48-byte block, entry 0 is at 128 + 48 = 176.
ArchiveEntry entryAt(const Bytes& f, int64_t k) {
    ArchiveEntry e;
    std::memcpy(&e, f.data() + 128 + at<int64_t>(f, 96) + 144 * k, 144);
    return e;
}

void expectSameValue(const ValueCell& got, const ValueCell& want, const std::string& what) {
    // Only type, complex and empty flags are compared, since storage flags such as VF_STATIC may
    // differ between a value and its copy read from the file.
    EXPECT_EQ(got.flags & (VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY), want.flags & (VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY)) << what;
    EXPECT_EQ(got.rows, want.rows) << what;
    if (valType(&want) != VT_ARRAY) {
        EXPECT_EQ(got.cols, want.cols) << what;
    }
    // Stops before the comparison below, which reads want.size words from both blocks. Sizes are
    // in 8-byte words, and elements must agree bit for bit; strings are compared only up to their
    // terminator.
    ASSERT_EQ(got.size, want.size) << what;
    if (valType(&want) == VT_STRING) {
        EXPECT_STREQ(static_cast<char*>(got.data), static_cast<char*>(want.data)) << what;
    } else if (!valIsEmpty(&want)) {
        EXPECT_EQ(std::memcmp(got.data, want.data, want.size * 8), 0) << what;
    }
}

TEST_F(Oxa, NewArchiveIsTheTwoHeaders) {
    ASSERT_EQ(create("new.oxa"), 0);
    const Bytes f = slurp(path("new.oxa"));
    ASSERT_EQ(f.size(), 128u);
    const int32_t words[10] = {-1, 0, -1, 0, -1, 0, 0, int32_t(0xABCDEF08u), 2, 0};
    EXPECT_EQ(std::memcmp(f.data(), words, 40), 0);
    EXPECT_EQ(at<int32_t>(f, 40), 1);
    EXPECT_EQ(at<uint32_t>(f, 64), 128u);
    // Bytes 64 to 67 hold the data start checked above; all others after the first word of the
    // second header must be zero, including the variable count at 56 and the data size at 96.
    for (size_t off = 44; off < 128; ++off)
        if (off < 64 || off >= 68) {
            EXPECT_EQ(f[off], 0) << off;
        }
}

TEST_F(Oxa, MatrixBlockAndEntry) {
    ASSERT_EQ(create("m.oxa"), 0);
    ASSERT_EQ(write("m.oxa", matCell(2, 3, {1, 2, 3, 4, 5, 6}), "x"), 0);
    const Bytes f = slurp(path("m.oxa"));
    ASSERT_EQ(f.size(), 128u + 48 + 144);
    EXPECT_EQ(at<int64_t>(f, 56), 1);
    EXPECT_EQ(at<int64_t>(f, 96), 48);
    EXPECT_EQ(Bytes(f.begin() + 128, f.begin() + 176), doubles({1, 2, 3, 4, 5, 6}));
    const ArchiveEntry e = entryAt(f, 0);
    // Plain numbers stand here instead of the named constants, so a changed constant, which would
    // change the file format, fails this test.
    EXPECT_EQ(e.type, 30);
    EXPECT_EQ(e.elementFormat, 10);
    EXPECT_EQ(e.revision, 8u);
    EXPECT_EQ(e.rows, 2);
    EXPECT_EQ(e.columns, 3);
    EXPECT_EQ(e.entryIndex, 1);
    EXPECT_EQ(e.dataOffset, 0);
    EXPECT_EQ(e.dataSize, 48);
    EXPECT_STREQ(e.name, "x");
    EXPECT_EQ(e.largeFlag, 0);
}

TEST_F(Oxa, BlocksOfEveryDenseKind) {
    struct Case {
        const char* what;
        ValueCell value;
        int32_t type;
        int64_t rows, cols;
        int32_t dims, complex;
        Bytes block;
    };
    // Two 16-byte descriptors of offset and length, (0, 2) and (2, 3), then the characters.
    // Lengths count the terminator, so "a" and "bc" take 5 bytes, padded with zeros from 37 to 40.
    Bytes sa(40, 0);
    put<uint64_t>(sa, 0, 0), put<uint64_t>(sa, 8, 2), put<uint64_t>(sa, 16, 2), put<uint64_t>(sa, 24, 3);
    std::memcpy(sa.data() + 32, "a\0bc", 5);
    // A string block is rounded up to 8 bytes with its terminator included: "abc" needs 4 bytes
    // and gets 8, while "abcdefgh" needs 9 and gets 16. The terminator is also counted in the
    // entry's columns, 4 and 9.
    Bytes abc(8, 0), eight(16, 0);
    std::memcpy(abc.data(), "abc", 4);
    std::memcpy(eight.data(), "abcdefgh", 9);
    std::vector<double> orders = {2, 3, 4}, elements(24);
    for (int k = 0; k < 24; ++k) elements[size_t(k)] = k + 1;
    // An array's block starts with its orders as doubles: 3 orders and 24 elements make 27 * 8 =
    // 216 bytes. From k = 3 on, k - 2 gives the elements 1 to 24.
    Bytes arr(216);
    for (int k = 0; k < 27; ++k) put<double>(arr, 8 * size_t(k), k < 3 ? orders[size_t(k)] : k - 2);
    std::vector<Case> cases = {
        {"complex 2x2", complexCell(2, 2, {1, 2, 3, 4}, {5, 6, 7, 8}), 30, 2, 2, 0, 1, doubles({1, 2, 3, 4, 5, 6, 7, 8})},
        {"2x3x4 array", arrayCell(orders, elements), 20, 0, 0, 3, 0, arr},
        {"abc", stringCell("abc"), 40, 0, 4, 0, 0, abc},
        {"8 characters", stringCell("abcdefgh"), 40, 0, 9, 0, 0, eight},
        {"2x1 string array", stringArrayCell(2, 1, {"a", "bc"}), 50, 2, 1, 0, 0, sa},
        {"empty matrix", emptyCell(), 30, 0, 0, 0, 0, {}},
    };
    ASSERT_EQ(create("k.oxa"), 0);
    // write frees each value, so after this loop only the expected numbers and bytes of a case may
    // be used.
    for (size_t k = 0; k < cases.size(); ++k)
        ASSERT_EQ(write("k.oxa", cases[k].value, ("v" + std::to_string(k)).c_str()), 0) << cases[k].what;
    const Bytes f = slurp(path("k.oxa"));
    int64_t end = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const ArchiveEntry e = entryAt(f, int64_t(k));
        EXPECT_EQ(e.type, c.type) << c.what;
        EXPECT_EQ(e.rows, c.rows) << c.what;
        EXPECT_EQ(e.columns, c.cols) << c.what;
        EXPECT_EQ(e.dimensionCount, c.dims) << c.what;
        EXPECT_EQ(e.complexFlag, c.complex) << c.what;
        EXPECT_EQ(e.entryIndex, int64_t(k) + 1) << c.what;
        EXPECT_EQ(e.dataOffset, end) << c.what << ": blocks lie end to end";
        EXPECT_EQ(blockOf(f, e), c.block) << c.what;
        // The blocks take 64, 216, 8, 16, 40 and 0 bytes, so end reaches 344. The empty matrix
        // adds nothing, and its offset equals the end of the data.
        end += e.dataSize;
    }
    EXPECT_EQ(at<int64_t>(f, 96), end);
    EXPECT_EQ(f.size(), size_t(128 + end) + 144 * cases.size()) << "the directory follows the last block";
}

TEST_F(Oxa, NamesAndKinds) {
    ASSERT_EQ(create("n.oxa"), 0);
    // 79 characters is the longest name accepted; one more is refused, not cut.
    const std::string n79(79, 'q');
    EXPECT_EQ(write("n.oxa", scalarCell(3.5), n79.c_str()), 0);
    EXPECT_EQ(write("n.oxa", scalarCell(1), (n79 + "q").c_str()), OXA_NAME_TOO_LONG);
    EXPECT_EQ(write("n.oxa", scalarCell(1), "Abc"), 0);
    // Names are compared without regard to case, and the refused write leaves the first value:
    // reading "ABC" below still gives 1. An empty name is allowed, but also only once.
    EXPECT_EQ(write("n.oxa", scalarCell(2), "aBC"), OXA_DUPLICATE);
    EXPECT_EQ(write("n.oxa", scalarCell(1), ""), 0);
    EXPECT_EQ(write("n.oxa", scalarCell(1), ""), OXA_DUPLICATE);
    ValueCell proc{};
    proc.flags = VT_PROC;
    EXPECT_EQ(write("n.oxa", proc, "pr"), OXA_UNSUPPORTED);
    const Bytes f = slurp(path("n.oxa"));
    // Of the seven writes four were refused, so the count must be 3: the long name, "Abc" and the
    // empty name.
    EXPECT_EQ(at<int64_t>(f, 56), 3);
    const ArchiveEntry e = entryAt(f, 0);
    EXPECT_EQ(std::string(e.name), n79);
    EXPECT_EQ(e.type, 30);
    EXPECT_EQ(e.rows, 1);
    EXPECT_EQ(at<double>(f, 128), 3.5);
    ValueCell v;
    EXPECT_EQ(read("n.oxa", "ABC", &v), 0);
    EXPECT_EQ(static_cast<double*>(v.data)[0], 1.0);
}

// Every dense kind, written natively, read back equal from the archive and from its swapped twin.
TEST_F(Oxa, RoundTripInBothByteOrders) {
    std::vector<std::pair<const char*, ValueCell>> values = {
        {"m", matCell(2, 3, {1, -2, 3.5, 4, 5, 6})},
        {"z", complexCell(2, 2, {1, 2, 3, 4}, {5, 6, 7, 8})},
        {"a", arrayCell({2, 3, 4}, std::vector<double>(24, 1.25))},
        {"ac", arrayCell({2, 1, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, true)},
        {"s", stringCell("abcdefgh")},
        {"sa", stringArrayCell(2, 2, {"a", "bcd", "", "efghijklm"})},
        {"e", emptyCell()},
        {"es", stringCell("")},
    };
    ASSERT_EQ(create("r.oxa"), 0);
    for (auto& [n, v] : values) {
        // The copy shares its data with v, which is compared after reading and freed at the end,
        // so write must not release it.
        ValueCell copy = v;
        copy.flags |= VF_STATIC; // the writer must leave the value as it is
        ASSERT_EQ(write("r.oxa", copy, n), 0) << n;
    }
    // The twin is converted from the finished native file, so a fault in reading the other byte
    // order cannot be hidden by a matching one in writing it.
    spit(path("sw.oxa"), oxaToSwapped(slurp(path("r.oxa"))));
    for (const char* file : {"r.oxa", "sw.oxa"})
        for (auto& [n, v] : values) {
            ValueCell got;
            ASSERT_EQ(read(file, n, &got), 0) << file << " " << n;
            expectSameValue(got, v, std::string(file) + " " + n);
        }
    for (auto& [n, v] : values) freeCell(v);
}

// A revision-7 string array {"a", "bc"}: 8-byte descriptors, 5 characters, 3 padding bytes.
TEST_F(Oxa, NarrowStringArrayIsWidened) {
    Bytes block(24, 0);
    // Descriptors (0, 2) and (2, 3) of two 32-bit words each, where the present format has 64-bit
    // ones. Together the block is 16 + 5 + 3 = 24 bytes.
    const uint32_t d[4] = {0, 2, 2, 3};
    std::memcpy(block.data(), d, 16);
    std::memcpy(block.data() + 16, "a\0bc", 5);
    Var v{entry(OXA_STRARRAY, "old", 2, 1), block};
    v.e.revision = 7;
    const Bytes native = buildArchive({v});
    spit(path("n7.oxa"), native);
    spit(path("s7.oxa"), oxaToSwapped(native));
    for (const char* file : {"n7.oxa", "s7.oxa"}) {
        ValueCell got;
        ASSERT_EQ(read(file, "old", &got), 0) << file;
        // In memory each descriptor takes two 8-byte words, and the 5 characters round up to one
        // more: 2 * 2 + 1 = 5 words.
        EXPECT_EQ(got.size, 5u) << file;
        const auto* e = static_cast<const StrArrayEntry*>(got.data);
        EXPECT_EQ(e[0].offset, 0u);
        EXPECT_EQ(e[0].length, 2u);
        EXPECT_EQ(e[1].offset, 2u);
        EXPECT_EQ(e[1].length, 3u);
        EXPECT_STREQ(valStringElement(&got, 1), "bc") << file;
    }
}

TEST_F(Oxa, SwappedArchiveIsReadAndWrittenInItsOwnOrder) {
    ASSERT_EQ(create("e.oxa"), 0);
    spit(path("be.oxa"), oxaToSwapped(slurp(path("e.oxa"))));
    ASSERT_EQ(write("be.oxa", complexCell(2, 2, {1, 2, 3, 4}, {5, 6, 7, 8}), "z"), 0);
    const Bytes before = slurp(path("be.oxa"));
    EXPECT_EQ(write("be.oxa", emptyCell(), "e"), OXA_EMPTY_SWAPPED);
    EXPECT_EQ(slurp(path("be.oxa")), before) << "the refused write changed nothing";
    EXPECT_EQ(write("be.oxa", arrayCell({1}, {0}), "e"), 0) << "a non-empty array is fine";
    const Bytes f = slurp(path("be.oxa"));
    EXPECT_EQ(f[28], 0xAB);
    EXPECT_EQ(f[31], 0x08);
    EXPECT_EQ(big<int64_t>(f, 56), 2);
    // The complex matrix takes 8 doubles, 64 bytes; the array of order 1 takes its order and one
    // element, 16 bytes. The directory therefore starts at 128 + 80.
    EXPECT_EQ(big<int64_t>(f, 96), 64 + 16);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(big<double>(f, 128 + 8 * size_t(k)), k + 1.0);
    const size_t e = 128 + 80;
    EXPECT_EQ(big<int32_t>(f, e), 30);
    EXPECT_EQ(big<int32_t>(f, e + 12), 1);
    // Looks at the raw bytes of rows, so the order is proved once without the help of big(). The
    // name at offset 64 is text and is not reversed.
    EXPECT_EQ(Bytes(f.begin() + long(e + 24), f.begin() + long(e + 32)), (Bytes{0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(big<uint32_t>(f, e + 16), 8u);
    EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + e + 64), "z");
    // The same bytes with the native flag fail the magic test.
    Bytes wrong = f;
    // The magic still lies as AB CD EF 08, which a little-endian reader told the file is native
    // takes for 0x08EFCDAB.
    put<int32_t>(wrong, 20, 0);
    spit(path("wrong.oxa"), wrong);
    ValueCell v;
    EXPECT_EQ(read("wrong.oxa", "z", &v), OXA_NOT_ARCHIVE);
}

TEST_F(Oxa, SwappedStringArrayFromTemporaryAndNamedValue) {
    ASSERT_EQ(create("e.oxa"), 0);
    const Bytes empty = oxaToSwapped(slurp(path("e.oxa")));
    spit(path("t.oxa"), empty);
    spit(path("v.oxa"), empty);
    ValueCell named = stringArrayCell(3, 1, {"x", "yy", "zzz"});
    // view shares the block of named, so this write has to reverse a copy of the descriptors. It
    // must come first, because the write of named below frees the block.
    ValueCell view = named;
    view.flags |= VF_STATIC;
    ASSERT_EQ(write("v.oxa", view, "s"), 0);
    EXPECT_EQ(valStrArrayEntries(&named)[1].length, 3u) << "the named value is not reversed";
    ASSERT_EQ(write("t.oxa", named, "s"), 0); // the cell owns its block: reversed in place, then freed
    EXPECT_EQ(slurp(path("t.oxa")), slurp(path("v.oxa")));
    const Bytes f = slurp(path("t.oxa"));
    // The second descriptor starts 16 bytes into the block: "x" with its terminator takes 2 bytes,
    // so "yy" has offset 2 and length 3.
    EXPECT_EQ(big<uint64_t>(f, 128 + 16), 2u);
    EXPECT_EQ(big<uint64_t>(f, 128 + 24), 3u);
}

TEST_F(Oxa, OpenStatuses) {
    ASSERT_EQ(create("good.oxa"), 0);
    const Bytes good = slurp(path("good.oxa"));
    // 20 bytes end inside the 40-byte first header and 100 inside the second one, so a short read
    // is met in each.
    spit(path("short.oxa"), Bytes(good.begin(), good.begin() + 20));
    spit(path("shortdir.oxa"), Bytes(good.begin(), good.begin() + 100));
    Bytes magic = good, bits = good, v1 = good;
    put<uint32_t>(magic, 28, 0xABCDEF01u);
    put<int32_t>(bits, 24, -1);
    // An archive of version 1 may be read but not written, so it appears twice in the table with
    // different results.
    put<int32_t>(v1, 32, 1);
    spit(path("magic.oxa"), magic);
    spit(path("bits.oxa"), bits);
    spit(path("v1.oxa"), v1);
    struct Case {
        std::string file;
        int32_t mode, status;
    } cases[] = {
        {"missing.oxa", FILEIO_READ, OXA_CANNOT_OPEN},
        {"short.oxa", FILEIO_READ, OXA_SHORT_READ},
        {"shortdir.oxa", FILEIO_READ, OXA_SHORT_READ},
        {"magic.oxa", FILEIO_READ, OXA_NOT_ARCHIVE},
        {"bits.oxa", FILEIO_READ, OXA_NOT_ARCHIVE},
        {"v1.oxa", FILEIO_READ, 0},
        {"v1.oxa", FILEIO_READWRITE, OXA_OLD_VERSION},
        {std::string(1100, 'p'), FILEIO_READ, OXA_CANNOT_OPEN},
        {std::string(1100, 'p'), FILEIO_READWRITE, OXA_CANNOT_OPEN},
    };
    for (const Case& c : cases) {
        OxaArchive a;
        EXPECT_EQ(oxaOpenArchive(&name(c.file), c.mode, &a), c.status) << c.file.substr(0, 20) << " mode " << c.mode;
    }
    // Passed without name(), which puts the directory in front and so never gives an empty name.
    ValueCell empty = stringCell("");
    OxaArchive a;
    EXPECT_EQ(oxaOpenArchive(&empty, FILEIO_READ, &a), OXA_EMPTY_NAME);
    EXPECT_EQ(oxaCreate(&empty, 1), OXA_EMPTY_NAME);
    freeCell(empty);
}

TEST_F(Oxa, ArchiveHeldOpenCannotBeOpenedAgain) {
    ASSERT_EQ(create("held.oxa"), 0);
    OxaArchive first;
    ASSERT_EQ(oxaOpenArchive(&name("held.oxa"), FILEIO_READ, &first), 0);
    int32_t second = -1;
    // Taken before the thread starts, so the thread does not touch owned, and no name() call comes
    // before the join that could move the cell.
    ValueCell& n = name("held.oxa");
    std::thread t([&] {
        OxaArchive a;
        second = oxaOpenArchive(&n, FILEIO_READ, &a);
    });
    t.join();
    EXPECT_EQ(second, OXA_CANNOT_OPEN);
    first.oxaClose();
    OxaArchive again;
    EXPECT_EQ(oxaOpenArchive(&name("held.oxa"), FILEIO_READ, &again), 0) << "closed, it opens at once";
}

TEST_F(Oxa, CreateNeverTouchesAnExistingFileWithoutOverwrite) {
    // The content is not an archive, so the refusal rests on the file being there at all. With
    // overwrite set, the same file is replaced by a bare 128-byte archive.
    spit(path("keep.oxa"), std::string("precious"));
    EXPECT_EQ(create("keep.oxa", 0), OXA_EXISTS);
    EXPECT_EQ(slurpText(path("keep.oxa")), "precious");
    EXPECT_EQ(create("keep.oxa", 1), 0);
    EXPECT_EQ(slurp(path("keep.oxa")).size(), 128u);
    EXPECT_EQ(create("no/such/dir.oxa", 0), OXA_CANNOT_CREATE);
}

// Damaged archives: the reader checks each count, offset and size before it builds a value.
TEST_F(Oxa, DamagedArchivesAreRefused) {
    // A correct 2x2 matrix in 32 bytes. Each case spoils one field of it, so the expected status
    // can come from that field alone.
    auto mat = [] { return Var{entry(OXA_MATRIX, "v", 2, 2), doubles({1, 2, 3, 4})}; };
    Bytes sa(40, 0);
    // The second descriptor claims 2 + 30 = 32 bytes of characters, but after 32 bytes of
    // descriptors the 40-byte block has only 8. Read as 3 rows, the descriptors alone would need
    // 48 bytes.
    put<uint64_t>(sa, 8, 2), put<uint64_t>(sa, 16, 2), put<uint64_t>(sa, 24, 30);
    struct Case {
        const char* what;
        Var var;
        int32_t status;
    };
    // Sparse and structure entries are refused with an error of their own, unlike type 19, which
    // is of no kind. The huge row count is there because rows * columns * 8 would overflow 64 bits
    // before it could be compared with dataSize.
    std::vector<Case> cases = {
        {"matrix rows disagree with dataSize", [&] { Var v = mat(); v.e.rows = 3; return v; }(), OXA_SHORT_READ},
        {"matrix rows negative", [&] { Var v = mat(); v.e.rows = -2; return v; }(), OXA_SHORT_READ},
        {"matrix rows overflow", [&] { Var v = mat(); v.e.rows = INT64_MAX; return v; }(), OXA_SHORT_READ},
        {"element format 11", [&] { Var v = mat(); v.e.elementFormat = 11; return v; }(), OXA_UNSUPPORTED},
        {"block past the data area", [&] { Var v = mat(); v.e.dataSize = 64; return v; }(), OXA_SHORT_READ},
        {"array orders disagree", Var{[] { ArchiveEntry e = entry(OXA_ARRAY, "v"); e.dimensionCount = 2; return e; }(),
                                      doubles({2, 3, 1, 2})}, OXA_SHORT_READ},
        {"array orders NaN", Var{[] { ArchiveEntry e = entry(OXA_ARRAY, "v"); e.dimensionCount = 1; return e; }(),
                                 doubles({std::nan(""), 1})}, OXA_SHORT_READ},
        {"string longer than its block", Var{entry(OXA_STRING, "v", 0, 9), Bytes(8, 'a')}, OXA_SHORT_READ},
        {"descriptor past the characters", Var{entry(OXA_STRARRAY, "v", 2, 1), sa}, OXA_SHORT_READ},
        {"string-array table larger than the block", Var{entry(OXA_STRARRAY, "v", 3, 1), sa}, OXA_SHORT_READ},
        {"sparse entry", Var{entry(OXA_SPARSE, "v", 2, 2), doubles({0})}, -ERR_INVALID_ARG},
        {"structure entry", Var{entry(OXA_STRUCT, "v", 1, 1), doubles({0})}, -ERR_INVALID_ARG},
        {"type of no kind", Var{entry(ArchiveEntryType(19), "v", 1, 1), doubles({0})}, OXA_SHORT_READ},
    };
    for (const Case& c : cases) {
        spit(path("bad.oxa"), buildArchive({c.var}));
        ValueCell v;
        EXPECT_EQ(read("bad.oxa", "v", &v), c.status) << c.what;
    }
    // Counts and offsets of the directory header checked against the file length.
    const Bytes good = buildArchive({mat()});
    struct Header {
        const char* what;
        size_t off;
        int64_t value;
    } headers[] = {{"huge variableCount", 56, INT64_MAX / 2}, {"dataSize past the end", 96, 1 << 20},
                   {"negative dataSize", 96, -8}, {"dataStart inside the headers", 64, 8}};
    for (const Header& h : headers) {
        Bytes f = good;
        // The data start is a 32-bit field; storing 8 bytes there would also change the field
        // behind it.
        if (h.off == 64) put<uint32_t>(f, h.off, uint32_t(h.value));
        else put<int64_t>(f, h.off, h.value);
        spit(path("badh.oxa"), f);
        ValueCell v;
        EXPECT_EQ(read("badh.oxa", "v", &v), OXA_SHORT_READ) << h.what;
        // The writer must refuse too, since it places its block and the new directory by these
        // same header fields.
        EXPECT_EQ(write("badh.oxa", scalarCell(1), "w"), OXA_SHORT_READ) << h.what;
    }
}

TEST_F(Oxa, StringBlockOfOddLengthIsZeroPadded) {
    Bytes block = {'h', 'e', 'l', 'l', 'o', 0};
    spit(path("odd.oxa"), buildArchive({Var{entry(OXA_STRING, "s", 0, 6), block}}));
    ValueCell v;
    ASSERT_EQ(read("odd.oxa", "s", &v), 0);
    // Six bytes round up to one 8-byte word, while cols keeps the true length of 6 with its
    // terminator. The two bytes the file does not have must read as zeros.
    EXPECT_EQ(v.size, 1u);
    EXPECT_EQ(v.cols, 6);
    EXPECT_EQ(std::memcmp(v.data, "hello\0\0\0", 8), 0);
}

// The disk fills up while the block, or after it the directory, is written: the header never
// counts the new entry, and the archive still describes its old variables.
TEST_F(Oxa, FailedWriteLeavesTheOldArchive) {
    // The old archive is 128 + 16 + 144 bytes; the new block ends at 8336, its directory at 8624.
    for (rlim_t limit : {rlim_t(8192), rlim_t(8400)}) {
        // Limit 8192 stops the write inside the new block; 8400 lets the block end at 8336 and
        // stops inside the directory. Creating the file anew gives both rounds the same start.
        ASSERT_EQ(create("full.oxa"), 0);
        ASSERT_EQ(write("full.oxa", matCell(1, 2, {7, 8}), "old"), 0);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write past the
        // limit fail with an error the writer can report, so this must come before the limit is
        // set.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved;
        // Only the soft limit is lowered, which an ordinary process may raise again.
        lim.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        const int32_t s = write("full.oxa", matCell(32, 32, std::vector<double>(1024, 1.0)), "big");
        // Restored before the checks, because a failing ASSERT leaves the test and would keep the
        // limit for all later ones.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(s, OXA_SHORT_WRITE) << limit;
        EXPECT_EQ(at<int64_t>(slurp(path("full.oxa")), 56), 1) << limit;
        ValueCell v;
        // The new block starts at byte 144, just where the old directory stood, so an unchanged
        // header alone is not enough: finding "old" shows that its entry can still be read after
        // the failed write.
        ASSERT_EQ(read("full.oxa", "old", &v), 0) << limit;
        EXPECT_EQ(static_cast<double*>(v.data)[1], 8.0);
        EXPECT_EQ(read("full.oxa", "big", &v), OXA_NOT_FOUND) << limit;
        EXPECT_EQ(write("full.oxa", scalarCell(1), "next"), 0) << "the archive stays writable";
    }
}

// The swapped archive of the language tests is the converter's twin of the native one.
TEST(OxaFixtures, SwappedFixtureIsTheTwinOfTheNativeOne) {
    const Bytes native = slurp(std::string(OXA_FIXTURES) + "/native.oxa");
    // Checked first so that the comparison is made on real bytes.
    ASSERT_FALSE(native.empty());
    EXPECT_EQ(oxaToSwapped(native), slurp(std::string(OXA_FIXTURES) + "/swapped.oxa"));
}

} // namespace
