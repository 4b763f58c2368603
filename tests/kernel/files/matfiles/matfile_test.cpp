/*
 * Exercises matfileWrite and matfileRead on real files in a temporary directory, and matfileName
 * by itself. Some tests write a cell, check raw header words at fixed byte offsets and load the
 * file back; others build swapped, damaged or older files by hand and expect a value or an exact
 * error code. Cells read through the fixture's load() collect in one list that TearDown frees, so
 * a test must not free them. In version 96 files the magic sits at byte 28, the dimension count at
 * 60, the data offset at 72 and the dimension words from 128.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/closeall.h"
#include "files/matfiles/matfile.h"
#include "files/io/probe.h"
#include "state/workspace.h"
#include "filebytes.h"

namespace {


// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// The caller must make sure that off + 4 lies within b, as nothing here checks it.
uint32_t word(const Bytes& b, size_t off) {
    uint32_t w;
    std::memcpy(&w, b.data() + off, 4);
    return w;
}

// Grows b when the word would end past it, so a file can be built field by field and skipped bytes
// stay zero. bigEndian reverses the host's order, which gives big-endian bytes on a little-endian
// host.
void put32(Bytes& b, size_t off, uint32_t w, bool bigEndian = false) {
    if (b.size() < off + 4) b.resize(off + 4);
    if (bigEndian) w = swap32(w);
    std::memcpy(b.data() + off, &w, 4);
}

void putDouble(Bytes& b, size_t off, double d, bool bigEndian = false) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    if (bigEndian) u = swap64(u);
    if (b.size() < off + 8) b.resize(off + 8);
    std::memcpy(b.data() + off, &u, 8);
}

double elem(const ValueCell& c, uint64_t i) { return static_cast<const double*>(c.data)[i]; }

class MatFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orvex-matfile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ws = std::make_unique<Workspace>();
    }
    void TearDown() override {
        for (ValueCell& c : loaded) std::free(c.data);
        stmt_closeall(ws.get(), nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string path(const std::string& leaf) const { return dir + "/" + leaf; }
    // Only a successful read is recorded. The list holds a copy of the cell, so the buffer can
    // still be freed in TearDown after the test's own cell has gone out of scope.
    int32_t load(const std::string& leaf, int32_t kind, ValueCell* out, uint32_t magic = 0, int32_t dataload = 0) {
        int32_t e = matfileRead(ws.get(), nullptr, path(leaf).c_str(), kind, magic, dataload, out);
        if (e == 0) loaded.push_back(*out);
        return e;
    }
    // d must hold rows * cols doubles, or twice as many for a complex matrix, because size is
    // doubled to count both parts: 1 x 2 complex needs four.
    static ValueCell matrix(std::vector<double>& d, int64_t rows, int64_t cols, bool complex = false) {
        ValueCell c{};
        valSetMatrix(&c, d.data(), rows, cols);
        if (complex) {
            c.flags |= VF_COMPLEX;
            c.size *= 2;
        }
        return c;
    }

    std::string dir;
    std::unique_ptr<Workspace> ws;
    std::vector<ValueCell> loaded;
};

TEST_F(MatFileTest, MatrixHeadersCarryTheirDimensionWords) {
    // The data offset is a multiple of 8. A 1 x 3 matrix stores one dimension word, so 128 + 4 =
    // 132 is rounded up to 136; a 3 x 1 matrix stores two and reaches 136 exactly; a 1 x 1 matrix
    // stores none and its data start at 128.
    struct Case {
        int64_t rows, cols;
        uint32_t dims;
        uint32_t header;
        std::vector<uint32_t> words;
    } cases[] = {
        {1, 1, 0, 128, {}},
        {1, 3, 1, 136, {3}},
        {3, 1, 2, 136, {3, 1}},
        {2, 3, 2, 136, {2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<double> d(size_t(c.rows * c.cols));
        for (size_t i = 0; i < d.size(); ++i) d[i] = double(i) + 0.5;
        ValueCell v = matrix(d, c.rows, c.cols);
        const std::string leaf = "m" + std::to_string(c.rows) + "x" + std::to_string(c.cols) + ".fmt";
        ASSERT_EQ(matfileWrite(path(leaf).c_str(), &v, 96), 0);
        Bytes b = slurp(path(leaf));
        ASSERT_EQ(b.size(), c.header + 8 * d.size()) << leaf;
        int32_t swapped = -1, bits = -1;
        EXPECT_EQ(checkByteOrderProbe(b.data(), &swapped, &bits), 1);
        EXPECT_EQ(swapped, 0);
        // These twelve words cover bytes 28 to 75. Only the dimension count at 60 and the data
        // offset at 72 depend on the shape.
        const uint32_t expected[] = {MAGIC_MATRIX_FILE, 1, 0, 1, 1008, 8, 0, 1, c.dims, 1, 0, c.header};
        for (size_t k = 0; k < 12; ++k) EXPECT_EQ(word(b, 28 + 4 * k), expected[k]) << leaf << " word at " << 28 + 4 * k;
        for (size_t k = 76; k < 128; k += 4) EXPECT_EQ(word(b, k), 0u) << leaf << " at " << k;
        for (size_t k = 0; k < c.words.size(); ++k) EXPECT_EQ(word(b, 128 + 4 * k), c.words[k]) << leaf;
        ValueCell back{};
        ASSERT_EQ(load(leaf, MF_MATRIX, &back), 0) << leaf;
        EXPECT_EQ(valType(&back), VT_MAT);
        EXPECT_EQ(back.rows, c.rows);
        EXPECT_EQ(back.cols, c.cols);
        for (size_t i = 0; i < d.size(); ++i) EXPECT_EQ(elem(back, i), d[i]);
    }
}

TEST_F(MatFileTest, ComplexEmptyAndV92Matrices) {
    std::vector<double> d = {1, 2, 10, 20};
    ValueCell z = matrix(d, 1, 2, true);
    ASSERT_EQ(matfileWrite(path("z.fmt").c_str(), &z, 96), 0);
    EXPECT_EQ(word(slurp(path("z.fmt")), 52), 1u);
    ASSERT_EQ(matfileWrite(path("z92.fmt").c_str(), &z, 92), 0);
    Bytes b92 = slurp(path("z92.fmt"));
    // The data begin at 136, and two complex elements take four doubles, 32 bytes.
    ASSERT_EQ(b92.size(), 136u + 32);
    const uint32_t v92[] = {0, MAGIC_V92_MATRIX, 3, 1, 1, 1, 1, 136};
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(word(b92, 4 * k), v92[k]) << k;
    EXPECT_EQ(word(b92, 128), 2u);
    for (const char* leaf : {"z.fmt", "z92.fmt"}) {
        ValueCell back{};
        // The version 92 magic is passed for both files, so the version 96 file must load under it
        // too.
        ASSERT_EQ(load(leaf, MF_MATRIX, &back, MAGIC_V92_MATRIX), 0) << leaf;
        EXPECT_TRUE(valIsComplex(&back));
        EXPECT_EQ(back.size, 4u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(elem(back, i), d[size_t(i)]) << leaf;
    }

    std::vector<double> e = {emptyPlaceholder()};
    // An empty matrix is still a 1 x 1 cell with one placeholder element; the VF_EMPTY flag is
    // what marks it, so the flag has to survive the round trip.
    ValueCell empty = matrix(e, 1, 1);
    empty.flags |= VF_EMPTY;
    ASSERT_EQ(matfileWrite(path("e.fmt").c_str(), &empty, 96), 0);
    ValueCell back{};
    ASSERT_EQ(load("e.fmt", MF_MATRIX, &back), 0);
    EXPECT_TRUE(valIsEmpty(&back));

    // The row word at 128 keeps its initial 0 while the column word at 132 becomes 3. No data
    // follow the header, and none are needed for 0 * 3 elements.
    Bytes zeroRows(136, 0);
    byteOrderProbeFill(zeroRows.data(), MAGIC_MATRIX_FILE, 1);
    put32(zeroRows, 60, 2);
    put32(zeroRows, 72, 136);
    put32(zeroRows, 132, 3);
    spit(path("zero.fmt"), zeroRows);
    ValueCell none{};
    ASSERT_EQ(load("zero.fmt", MF_MATRIX, &none), 0);
    EXPECT_TRUE(valIsEmpty(&none)) << "a 0 x 3 header gives the empty matrix";

    // An array cell keeps its dimensions in front of its elements. rows holds the number of
    // dimensions, 3, and data starts with 2, 1, 2, followed by 2 * 1 * 2 = 4 elements, so size is
    // 3 + 4 = 7.
    ValueCell nd{};
    std::vector<double> arr = {2, 1, 2, 5, 6, 7, 8};
    nd.flags = VT_ARRAY;
    nd.rows = 3;
    nd.data = arr.data();
    nd.size = 7;
    EXPECT_EQ(matfileWrite(path("a92.fmt").c_str(), &nd, 92), ERR_ILLEGAL_TYPE_SAVE);
    ASSERT_EQ(matfileWrite(path("a.fmt").c_str(), &nd, 96), 0);
    Bytes ab = slurp(path("a.fmt"));
    EXPECT_EQ(word(ab, 60), 3u);
    // Three dimension words end at 128 + 12 = 140, which is rounded up to 144.
    EXPECT_EQ(word(ab, 72), 144u);
    ValueCell arrBack{};
    ASSERT_EQ(load("a.fmt", MF_MATRIX, &arrBack), 0);
    EXPECT_EQ(valType(&arrBack), VT_ARRAY);
    EXPECT_EQ(arrBack.rows, 3);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(elem(arrBack, i), arr[size_t(i)]);
}

TEST_F(MatFileTest, StringsInBothLayoutsAndStringArraysWithTheirTable) {
    char text[8] = "hello";
    ValueCell s{};
    // The length of 6 counts the terminating zero, and the files store it that way.
    valSetString(&s, text, 6);
    ASSERT_EQ(matfileWrite(path("s92.fst").c_str(), &s, 92), 0);
    Bytes b = slurp(path("s92.fst"));
    // The 6 characters end at 128 + 6 = 134, and padding brings the file to a multiple of 8.
    ASSERT_EQ(b.size(), 136u);
    EXPECT_EQ(word(b, 4), MAGIC_V92_STRING);
    EXPECT_EQ(word(b, 20), 1u);
    EXPECT_EQ(word(b, 24), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 128)), "hello");
    ASSERT_EQ(matfileWrite(path("s.fst").c_str(), &s, 96), 0);
    Bytes b96 = slurp(path("s.fst"));
    EXPECT_EQ(word(b96, 28), MAGIC_STRING_FILE);
    EXPECT_EQ(word(b96, 48), 1u);
    EXPECT_EQ(word(b96, 52), 6u);
    for (const char* leaf : {"s92.fst", "s.fst"}) {
        ValueCell back{};
        ASSERT_EQ(load(leaf, MF_STRING, &back, MAGIC_V92_STRING), 0) << leaf;
        EXPECT_EQ(valType(&back), VT_STRING);
        EXPECT_EQ(back.cols, 6);
        EXPECT_STREQ(static_cast<const char*>(back.data), "hello");
    }

    const char* texts[] = {"a", "bcd", "", "ef"};
    ValueCell sa{};
    ASSERT_EQ(valSetStringArray(&sa, 2, 2, texts), 0);
    ASSERT_EQ(matfileWrite(path("sa.fst").c_str(), &sa, 96), 0);
    Bytes ab = slurp(path("sa.fst"));
    EXPECT_EQ(word(ab, 28), MAGIC_STRING_ARRAY_FILE);
    EXPECT_EQ(word(ab, 32), 1u) << "32-bit table";
    EXPECT_EQ(word(ab, 60), 2u);
    EXPECT_EQ(word(ab, 72), 136u);
    // The table starts at the data offset with an offset and a length for each string. "bcd"
    // begins at 2, right after "a" and its zero, and takes 4 bytes with its own.
    EXPECT_EQ(word(ab, 136), 0u);
    EXPECT_EQ(word(ab, 140), 2u) << "length of \"a\" with its zero";
    EXPECT_EQ(word(ab, 144), 2u);
    EXPECT_EQ(word(ab, 148), 4u);
    ValueCell back{};
    ASSERT_EQ(load("sa.fst", MF_STRING, &back), 0);
    EXPECT_EQ(valType(&back), VT_STRARRAY);
    ASSERT_EQ(back.rows * back.cols, 4);
    for (uint64_t i = 0; i < 4; ++i) EXPECT_STREQ(valStringElement(&back, i), texts[i]) << i;
    // sa was not read through load(), so TearDown does not free it.
    std::free(sa.data);
}

TEST_F(MatFileTest, BigEndianFilesLoadWithEveryElementReversed) {
    // v92 complex 1x2 matrix written in the other byte order.
    Bytes v92(128, 0);
    put32(v92, 4, MAGIC_V92_MATRIX, true);
    put32(v92, 8, 3, true);
    put32(v92, 20, 1, true);
    put32(v92, 24, 1, true);
    put32(v92, 28, 136, true);
    put32(v92, 128, 2, true);
    put32(v92, 132, 0);
    const double vals[] = {1.5, -2.25, 3.0, 4.0};
    for (int i = 0; i < 4; ++i) putDouble(v92, 136 + 8 * size_t(i), vals[i], true);
    spit(path("be92.fmt"), v92);
    // v96 2x1 real matrix with the byte-order flag.
    Bytes v96(136, 0);
    // Magic and version are filled with 0 here and then written swapped below. The flag at byte 20
    // is all ones, which reads the same in either byte order, so a reader can recognise it before
    // it knows the order.
    byteOrderProbeFill(v96.data(), 0, 0);
    put32(v96, 20, 0xFFFFFFFFu);
    put32(v96, 28, MAGIC_MATRIX_FILE, true);
    put32(v96, 32, 1, true);
    put32(v96, 60, 2, true);
    put32(v96, 72, 136, true);
    put32(v96, 128, 2, true);
    put32(v96, 132, 1, true);
    putDouble(v96, 136, 7.0, true);
    putDouble(v96, 144, -8.5, true);
    spit(path("be96.fmt"), v96);

    ValueCell a{};
    ASSERT_EQ(load("be92.fmt", MF_MATRIX, &a, MAGIC_V92_MATRIX), 0);
    EXPECT_EQ(a.rows, 1);
    EXPECT_EQ(a.cols, 2);
    ASSERT_TRUE(valIsComplex(&a));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(elem(a, uint64_t(i)), vals[i]);
    ValueCell b{};
    ASSERT_EQ(load("be96.fmt", MF_MATRIX, &b), 0);
    EXPECT_EQ(b.rows, 2);
    EXPECT_EQ(b.cols, 1);
    EXPECT_EQ(elem(b, 0), 7.0);
    EXPECT_EQ(elem(b, 1), -8.5);

    // The bit-order flag is now set as well. Swapping bytes cannot repair that, so the file must
    // be refused although its other fields are unchanged.
    put32(v96, 24, 0xFFFFFFFFu);
    spit(path("bits.fmt"), v96);
    ValueCell c{};
    EXPECT_EQ(load("bits.fmt", MF_MATRIX, &c), ERR_FILE_HAS_WRONG_BIT);
}

TEST_F(MatFileTest, ReadersRefuseWhatTheHeaderCannotBack) {
    // Gives a version 96 header whose probe is valid and whose data offset is 136, so a refusal
    // comes from the fields added afterwards or from the magic.
    auto v96 = [](uint32_t magic, uint32_t dims) {
        Bytes b(128, 0);
        byteOrderProbeFill(b.data(), magic, 1);
        put32(b, 60, dims);
        put32(b, 72, 136);
        return b;
    };
    // Both dimensions are 4294967295. Their product times 8 bytes does not fit in 64 bits, so a
    // size computed without an overflow check could wrap to a smaller number.
    Bytes huge = v96(MAGIC_MATRIX_FILE, 2);
    put32(huge, 128, 0xFFFFFFFFu);
    put32(huge, 132, 0xFFFFFFFFu);
    // The dimension words alone would need about 16 GB, while the file ends at byte 128.
    Bytes manyDims = v96(MAGIC_MATRIX_FILE, 0xFFFFFFFFu);
    // A 2 x 2 matrix needs 32 bytes of data, but only one double follows the header.
    Bytes shortData = v96(MAGIC_MATRIX_FILE, 2);
    put32(shortData, 128, 2);
    put32(shortData, 132, 2);
    putDouble(shortData, 136, 1.0);
    // One string whose table entry asks for offset 4 and length 9, so it would end at 13, past the
    // 8 characters stored from byte 144.
    Bytes badTable = v96(MAGIC_STRING_ARRAY_FILE, 1);
    put32(badTable, 48, 2);
    put32(badTable, 128, 1);
    put32(badTable, 136, 4);   // offset beyond the 8 characters
    put32(badTable, 140, 9);
    badTable.resize(152, 'x');
    // A length of 0 cannot be right even for an empty string, since lengths include the
    // terminating zero.
    Bytes zeroFirst = badTable;
    put32(zeroFirst, 136, 0);
    put32(zeroFirst, 140, 0);
    // The header announces 9 characters, but only 8 lie between byte 128 and the end of the file.
    Bytes stringTooLong = v96(MAGIC_STRING_FILE, 0);
    put32(stringTooLong, 48, 1);
    put32(stringTooLong, 52, 9);
    put32(stringTooLong, 72, 128);
    stringTooLong.resize(136, 'y');
    Bytes unknown = v96(0xABCDEF07u, 0);
    Bytes proc14(136, 0);
    put32(proc14, 4, MAGIC_V92_PROC);
    put32(proc14, 8, 8);
    put32(proc14, 12, 1);
    put32(proc14, 16, 4);
    put32(proc14, 20, 14);
    put32(proc14, 24, 9);
    // Differs from proc14 in the words at 20 and 24. With 14 at byte 20 the file must be
    // recompiled; with 15 it gets past that check, and the result depends on the kind asked for
    // and on dataload.
    Bytes proc15 = proc14;
    put32(proc15, 20, 15);
    put32(proc15, 24, 0);
    Bytes legacyProc = {0xDE, 0xEE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes tiny = {1, 2, 3};

    struct Case {
        const char* leaf;
        const Bytes* bytes;
        int32_t kind;
        uint32_t magic;
        int32_t dataload;
        int32_t error;
    } cases[] = {
        {"huge.fmt", &huge, MF_MATRIX, 0, 0, ERR_FILE_HAS_BEEN_TRUNCATED},
        {"dims.fmt", &manyDims, MF_MATRIX, 0, 0, ERR_FILE_HAS_BEEN_TRUNCATED},
        {"short.fmt", &shortData, MF_MATRIX, 0, 0, ERR_FILE_HAS_BEEN_TRUNCATED},
        {"table.fst", &badTable, MF_STRING, 0, 0, ERR_FILE_HAS_BEEN_TRUNCATED},
        {"zero.fst", &zeroFirst, MF_STRING, 0, 0, ERR_FILE_HAS_BEEN_TRUNCATED},
        {"str.fst", &stringTooLong, MF_STRING, 0, 0, ERR_FILE_HAS_BEEN_TRUNCATED},
        {"unknown.fmt", &unknown, MF_MATRIX, 0, 0, ERR_INVALID_FILE_TYPE},
        {"p14.fcg", &proc14, MF_PROC, MAGIC_V92_PROC, 0, ERR_MUST_RECOMPILED_UNDER_CURRENT},
        {"p15.fcg", &proc15, MF_PROC, MAGIC_V92_PROC, 1, ERR_INVALID_FILE_TYPE},
        {"p15m.fmt", &proc15, MF_MATRIX, MAGIC_V92_MATRIX, 0, ERR_INVALID_FILE_TYPE},
        {"legacy.fcg", &legacyProc, MF_PROC, 0, 0, ERR_INVALID_FILE_TYPE},
        {"tiny.fmt", &tiny, MF_MATRIX, 0, 0, ERR_FILE_HAS_BEEN_TRUNCATED},
    };
    for (const Case& c : cases) {
        spit(path(c.leaf), *c.bytes);
        ValueCell out{};
        EXPECT_EQ(load(c.leaf, c.kind, &out, c.magic, c.dataload), c.error) << c.leaf;
    }
    ValueCell out{};
    EXPECT_EQ(load("nothing.fmt", MF_MATRIX, &out), ERR_FILE_NOT_FOUND);
    // A procedure file whose block holds no procedure header and code is damaged.
    spit(path("p15.fcg"), proc15);
    EXPECT_EQ(load("p15.fcg", MF_PROC, &out, MAGIC_V92_PROC), ERR_FILE_HAS_BEEN_TRUNCATED);
}

TEST_F(MatFileTest, LegacyLayoutsAndAnyExtension) {
    // Both older layouts have a 16-byte header with the data straight behind it. The type comes
    // from the content, so the second one loads as a matrix despite its .txt name.
    Bytes first = {0xDD, 0xEE, 0x86, 0x80, 1, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0};
    putDouble(first, 16, 3.0);
    putDouble(first, 24, 4.0);
    Bytes second = {0xDD, 0xDD, 2, 0, 1, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putDouble(second, 16, 5.0);
    putDouble(second, 24, 6.0);
    spit(path("first.fmt"), first);
    spit(path("second.txt"), second);
    ValueCell a{}, b{};
    ASSERT_EQ(load("first.fmt", MF_MATRIX, &a, MAGIC_V92_MATRIX), 0);
    EXPECT_TRUE(valIsComplex(&a));
    EXPECT_EQ(elem(a, 0), 3.0);
    EXPECT_EQ(elem(a, 1), 4.0);
    ASSERT_EQ(load("second.txt", MF_MATRIX, &b), 0);
    EXPECT_EQ(b.rows, 2);
    EXPECT_EQ(b.cols, 1);
    EXPECT_EQ(elem(b, 1), 6.0);
    ValueCell c{};
    EXPECT_EQ(load("second.txt", MF_STRING, &c, MAGIC_V92_STRING), ERR_INVALID_FILE_TYPE);
}

TEST_F(MatFileTest, AFailedWriteKeepsTheOldFile) {
    std::vector<double> small = {1, 2};
    ValueCell v = matrix(small, 1, 2);
    ASSERT_EQ(matfileWrite(path("keep.fmt").c_str(), &v, 96), 0);
    const Bytes before = slurp(path("keep.fmt"));
    std::vector<double> big(4096, 9.0);
    ValueCell w = matrix(big, 64, 64);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that matfileWrite can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = saved;
    // Only the soft limit is lowered, so the process may raise it again. The new matrix needs 64 *
    // 64 * 8 = 32768 bytes of data, far more than 4096.
    lim.rlim_cur = 4096; // the disk fills up halfway through the data
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const int32_t rc = matfileWrite(path("keep.fmt").c_str(), &w, 96);
    // Limit and handler are restored before the results are checked, so that later writes in the
    // process do not run into them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rc, ERR_DISK_FULL);
    EXPECT_EQ(slurp(path("keep.fmt")), before);
    std::string cmd = "ls '" + dir + "' | wc -l";
    FILE* p = popen(cmd.c_str(), "r");
    int n = 0;
    ASSERT_EQ(std::fscanf(p, "%d", &n), 1);
    pclose(p);
    EXPECT_EQ(n, 1) << "the temporary file is removed";
}

TEST(MatFileName, DirectoriesExtensionsAndLength) {
    char out[1024];
    // The joining slash is added only where one is missing, and an empty directory adds none. A
    // name with its own directory ignores dir, the dot in "my.dir" does not count as an extension,
    // and backslashes become slashes.
    struct Case {
        const char* dir;
        const char* name;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"/data", "x", ".fmt", "/data/x.fmt"},
        {"/data/", "x", ".fmt", "/data/x.fmt"},
        {"", "x", ".fmt", "x.fmt"},
        {"/data", "/my.dir/y", ".fmt", "/my.dir/y.fmt"},
        {"/data", "sub\\y", ".fst", "sub/y.fst"},
        {"c:", "x", "", "c:/x"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(matfileName(out, c.dir, c.name, c.ext), 0) << c.name;
        EXPECT_STREQ(out, c.expected);
    }
    std::string longName(1020, 'n');
    // The buffer holds 1024 bytes including the terminating zero. 1020 + 4 characters need 1025
    // and fail, while 1020 + 3 need exactly 1024 and fit. With "/d", the slash counts too: 2 + 1 +
    // 1020 + 1 = 1024 characters, one too many.
    EXPECT_EQ(matfileName(out, "", longName.c_str(), ".fmt"), ERR_PATH_TOO_LONG);
    EXPECT_EQ(matfileName(out, "", longName.c_str(), "..."), 0);
    EXPECT_EQ(matfileName(out, "/d", longName.c_str(), "x"), ERR_PATH_TOO_LONG);
}

} // namespace
