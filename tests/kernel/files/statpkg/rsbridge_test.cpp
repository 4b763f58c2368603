// The statistical-package layer over files ReadStat's writer makes here: string-array data, row
// ranges and column lists, missing values and narrow types, value labels, the cell made over its
// texts and the four-message limit of a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "values/valuecell.h"
#include "files/statpkg/rsfiles.h"
#include "handlerfixture.h"
#include "rsbridge/rsbridge.h"
#include "rsfixtures.h"

#include <readstat.h>

namespace {

// Global because the exit handler in fixture() is a lambda without captures, as std::atexit takes
// a plain function pointer. It stays empty until fixture() has run once, so a test that builds a
// path from it must call fixture() first.
std::string fixtureDir;

// The fixtures, written once into a fresh folder removed at exit.
std::string fixture(const char* name) {
    // The initialiser of a static local runs once, so later calls reuse the same folder. The
    // checks in it are EXPECT and not ASSERT because ASSERT macros need a function that returns
    // void.
    static const std::string dir = [] {
        char tmpl[] = "/tmp/rsbridge_test_XXXXXX";
        const char* made = mkdtemp(tmpl);
        EXPECT_NE(made, nullptr);
        EXPECT_TRUE(made && rsWriteFixtures(made));
        // Registered only when the folder was made, so the "/nonexistent" fallback is never handed
        // to remove_all.
        if (made) std::atexit([] { std::filesystem::remove_all(fixtureDir); });
        return fixtureDir = made ? made : "/nonexistent";
    }();
    return dir + "/" + name;
}

// Columns of each file: Stata and SPSS files add two narrow ones.
int32_t columnsOf(const char* file) { return std::strstr(file, ".dta") || std::strstr(file, ".sav") ? 6 : 4; }

// Texts as string-array data.
std::vector<char> pack(const std::vector<std::string>& t) {
    // The block starts with one 16-byte entry per text, an 8-byte offset and an 8-byte length, and
    // the characters follow the last entry. Offsets count from the end of that table and lengths
    // include the closing zero byte. {"ann", "bo"} gives the entries (0, 4) and (4, 3), then 7
    // bytes of characters, 39 bytes in all.
    std::vector<char> block(16 * t.size());
    uint64_t off = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const uint64_t len = t[i].size() + 1;
        std::memcpy(&block[16 * i], &off, 8);
        std::memcpy(&block[16 * i + 8], &len, 8);
        // This can move the vector's storage, so the addresses for the entries are taken afresh in
        // each turn. The copied range ends one past the text to bring its zero byte along.
        block.insert(block.end(), t[i].c_str(), t[i].c_str() + len);
        off += len;
    }
    return block;
}

// The texts of string-array data.
std::vector<std::string> texts(const void* block, int32_t n) {
    std::vector<std::string> out;
    const auto* p = static_cast<const char*>(block);
    // The characters begin after n entries, so n must be the exact count the block was made with;
    // a smaller n would take entries for characters.
    const char* chars = p + 16 * n;
    for (int32_t i = 0; i < n; ++i) {
        uint64_t off, len;
        std::memcpy(&off, p + 16 * i, 8);
        std::memcpy(&len, p + 16 * i + 8, 8);
        // The length counts the zero byte, so the text's last stored byte is at off + len - 1. The
        // next line relies on that zero to find the end of the text.
        EXPECT_EQ(chars[off + len - 1], '\0');
        out.emplace_back(chars + off);
    }
    return out;
}

// Missing is one particular NaN, 0x7FFFFFFF in the high half and zero in the low half. The bits
// are compared because a NaN equals nothing, itself included, and std::isnan would let other NaNs
// pass.
bool isMissing(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    // The cast comes before the shift: shifting a 32-bit value by 32 is undefined.
    return u == uint64_t(0x7FFFFFFF) << 32;
}

TEST(RsBridge, NamesOfEveryFormatAsStringArrayData) {
    for (const char* f : {"people.dta", "people.sav", "people.xpt", "people.sas7bdat"}) {
        void *msgs = nullptr, *names = nullptr;
        int32_t nm = 0, n = 0;
        ASSERT_EQ(rs_orvex_headers(fixture(f).c_str(), "", &msgs, &nm, &names, &n), 0) << f;
        EXPECT_EQ(msgs, nullptr);
        ASSERT_EQ(n, columnsOf(f));
        auto t = texts(names, n);
        // Drops the two extra narrow columns of the Stata and SPSS files, so one expected list
        // serves the four formats.
        t.resize(4);
        // Transport files keep upper-case names.
        std::vector<std::string> lower;
        for (std::string s : t) {
            for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
            lower.push_back(s);
        }
        EXPECT_EQ(lower, (std::vector<std::string>{"id", "name", "score", "group"})) << f;
        // Table and characters are one malloc block, so a single free releases the names.
        std::free(names);
    }
}

TEST(RsBridge, RowRangesAndColumnLists) {
    struct Case {
        // Rows count from 1 and both ends are included; a last of 0 reads to the end. With four
        // rows in the file, {3, 99} gives rows 3 and 4, so 2 rows, and the first cell is the id 3.
        double first, last;
        // Column numbers count from 1, and the result follows the order of the list: {4, 1} on row
        // 4 puts the group, 9, before the id.
        std::vector<double> cols;
        // Compared only as zero or not zero, so the 1 in the table stands for failure of whatever
        // code.
        int rc;
        int32_t rows, columns;
        double firstCell;
    } cases[] = {
        {1, 0, {}, 0, 4, 4, 1},     // all rows, all columns
        {2, 2, {3}, 0, 1, 1, -2.25}, // one cell
        {3, 99, {1, 1}, 0, 2, 2, 3},  // past the end reads to the last row; a repeated column
        {4, 4, {4, 1}, 0, 1, 2, 9},
        {0, 1, {}, 1, 0, 0, 0},      // rows count from 1
        {5, 5, {}, 1, 0, 0, 0},      // past the end
        {3, 2, {}, 1, 0, 0, 0},      // backwards
        {1.5, 2, {}, 1, 0, 0, 0},    // fractional
        {1, 0, {5}, 1, 0, 0, 0},     // no such column (the transport file has four)
        {1, 0, {0}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const double range[2] = {c.first, c.last};
        void* msgs = nullptr;
        double* data = nullptr;
        int32_t nm = 0, rows = -1, cols = -1;
        // An empty list goes in as a null pointer with a count of 0, which selects every column.
        const int rc = rs_orvex_data_only(fixture("people.xpt").c_str(), "", &msgs, &nm, &data, &rows, &cols, range,
                                          c.cols.empty() ? nullptr : c.cols.data(), int32_t(c.cols.size()));
        EXPECT_EQ(rc != 0, c.rc != 0) << c.first << " " << c.last;
        if (rc == 0) {
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(cols, c.columns);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data[0], c.firstCell);
            EXPECT_EQ(nm, 0);
        } else {
            // A failed call leaves the data pointer null, which makes the free below harmless, and
            // brings at least one message that isn't empty.
            EXPECT_EQ(data, nullptr);
            ASSERT_GE(nm, 1);
            EXPECT_FALSE(texts(msgs, nm)[0].empty());
        }
        std::free(data);
        std::free(msgs);
    }
}

TEST(RsBridge, MissingValuesAndTexts) {
    for (const char* f : {"people.dta", "people.sav", "people.xpt", "people.sas7bdat"}) {
        const double range[2] = {1, 0};
        void* msgs = nullptr;
        double* data = nullptr;
        int32_t nm = 0, rows = 0, cols = 0;
        ASSERT_EQ(rs_orvex_data_only(fixture(f).c_str(), "", &msgs, &nm, &data, &rows, &cols, range, nullptr, 0), 0);
        // Cells lie row after row, so row r and column c, both from 0, are at r * w + c. The width
        // differs by format, and the indices below are built from w for that reason: data[2 * w +
        // 2] is the score of the third row, cell 14 in a six-column file and 10 in a four-column
        // one.
        const int32_t w = columnsOf(f);
        ASSERT_EQ(rows, 4);
        ASSERT_EQ(cols, w);
        EXPECT_TRUE(isMissing(data[1])) << f << ": a text column reads as missing";
        EXPECT_TRUE(isMissing(data[2 * w + 2])) << f;
        EXPECT_EQ(data[3 * w + 2], 1e6) << f;
        // Only the six-column files have the narrow variables, at indices 4 and 5. The values
        // -32000 and 32000 lie near the two ends of a 16-bit integer, so a wrong width or a lost
        // sign would show.
        if (w == 6) {
            EXPECT_EQ(data[4], -32000) << f;
            EXPECT_EQ(data[3 * w + 4], 32000) << f;
            EXPECT_EQ(data[2 * w + 5], -1.5) << f;
            EXPECT_TRUE(isMissing(data[w + 5])) << f;
        }
        std::free(data);
        void* strings = nullptr;
        // The same cells read as texts: numbers are written out, a missing number becomes an empty
        // text, and 1e6 comes as plain digits without an exponent.
        ASSERT_EQ(rs_orvex_string_data(nullptr, fixture(f).c_str(), "", &msgs, &nm, &strings, &rows, &cols, range,
                                       nullptr, 0),
                  0);
        const auto t = texts(strings, rows * cols);
        EXPECT_EQ(t[1], "ann") << f;
        EXPECT_EQ(t[w + 2], "-2.25") << f;
        EXPECT_EQ(t[2 * w + 2], "") << f;
        EXPECT_EQ(t[3 * w + 2], "1000000") << f;
        std::free(strings);
    }
}

TEST(RsBridge, ValueLabelsByFormat) {
    struct Case {
        const char* file;
        const char* catalog;
        bool labelled;
    } cases[] = {
        {"people.dta", "", true},
        {"people.sav", "", true},
        {"people.sas7bdat", "formats.sas7bcat", true},
        {"people.sas7bdat", "", false}, // the labels live in the catalog
        {"people.xpt", "", false},
    };
    for (const Case& c : cases) {
        void* msgs = nullptr;
        int32_t nm = 0, rows = 0, cols = 0;
        RsContext* ctx = nullptr;
        // The empty name must not go through fixture(), which would return the path of the folder
        // itself instead of no catalog.
        const std::string cat = *c.catalog ? fixture(c.catalog) : "";
        ASSERT_EQ(rs_orvex_context_open(fixture(c.file).c_str(), cat.c_str(), "", &msgs, &nm, &rows, &cols, &ctx), 0)
            << c.file;
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(cols, columnsOf(c.file));
        double* types = nullptr;
        int32_t nt = 0;
        ASSERT_EQ(rs_orvex_context_get_header_types_extended(ctx, &types, &nt), 0);
        ASSERT_EQ(nt, cols);
        // Type 1 marks a number column (id) and 0 a text column (name).
        EXPECT_EQ(types[0], 1);
        EXPECT_EQ(types[1], 0);
        std::free(types);
        double* idx = nullptr;
        int32_t ni = 0;
        ASSERT_EQ(rs_orvex_context_get_lookup_idxs(ctx, &idx, &ni), 0);
        double* levels = nullptr;
        void* labels = nullptr;
        int32_t nl = 0, nlab = 0;
        // Column 4, counted from 1, is the group. It is asked for in files without labels too,
        // where the call still succeeds but gives no levels and a null label block.
        ASSERT_EQ(rs_orvex_context_get_lookups(ctx, 4, &levels, &nl, &labels, &nlab), 0);
        if (c.labelled) {
            ASSERT_EQ(ni, 1) << c.file;
            EXPECT_EQ(idx[0], 4);
            ASSERT_EQ(nl, 3);
            // Levels and labels run in parallel: code 1 is "low", 2 is "high" and 9 is "unknown".
            EXPECT_EQ((std::vector<double>(levels, levels + 3)), (std::vector<double>{1, 2, 9}));
            EXPECT_EQ(texts(labels, nlab), (std::vector<std::string>{"low", "high", "unknown"}));
        } else {
            EXPECT_EQ(ni, 0) << c.file;
            EXPECT_EQ(nl, 0);
            EXPECT_EQ(labels, nullptr);
        }
        std::free(idx);
        std::free(levels);
        std::free(labels);
        // One column past the last must fail. levels and labels still hold the addresses freed
        // just above, so the null checks that follow prove that the failing call resets its
        // outputs. Without that reset a caller could free them twice.
        EXPECT_NE(rs_orvex_context_get_lookups(ctx, cols + 1, &levels, &nl, &labels, &nlab), 0);
        EXPECT_EQ(levels, nullptr);
        EXPECT_EQ(labels, nullptr);
        // The context is closed last, as the header and lookup calls above all go through it.
        EXPECT_EQ(rs_orvex_context_close(ctx), 0);
    }
}

TEST(RsBridge, CellOverStringArrayData) {
    // Rows 1 to 2 and columns 2 and 3, the name and the score, so a number column is turned into
    // text beside a true text column.
    const double range[2] = {1, 2};
    const double cols[2] = {2, 3};
    void *msgs = nullptr, *strings = nullptr;
    int32_t nm = 0, rows = 0, ncols = 0;
    ASSERT_EQ(rs_orvex_string_data(nullptr, fixture("people.sav").c_str(), "", &msgs, &nm, &strings, &rows, &ncols,
                                   range, cols, 2),
              0);
    ValueCell c{};
    // The test does not free strings after this call; the valRelease of the cell is the only
    // release that follows.
    ASSERT_EQ(valFromBridgeStringArray(&c, rows, ncols, strings), 0);
    EXPECT_EQ(valType(&c), VT_STRARRAY);
    EXPECT_EQ(c.rows, 2);
    EXPECT_EQ(c.cols, 2);
    // {"ann","1.5","bo","-2.25"}: 4 entries of 2 words, 4+4+3+6 = 17 bytes in 3 words.
    EXPECT_EQ(c.size, 2u * 4 + 3);
    // Elements count from 0 along the rows, so 3 is the second row's second column, 1 * 2 + 1.
    EXPECT_STREQ(valStringElement(&c, 3), "-2.25");
    valRelease(nullptr, &c);
    ValueCell e{};
    // No rows, no columns and a null block still make a valid cell, 1 by 1 with an empty text.
    ASSERT_EQ(valFromBridgeStringArray(&e, 0, 0, nullptr), 0);
    EXPECT_EQ(e.rows, 1);
    EXPECT_EQ(e.cols, 1);
    EXPECT_STREQ(valStringElement(&e, 0), "");
    valRelease(nullptr, &e);
}

// The importer's read: both kinds of columns, the header, the {first, one past last} range and
// the progress; no column lists reads text variables as texts and the others as numbers.
struct DataEx {
    // The outputs start as null so that the destructor can free them whether or not the call
    // filled them. Use one object for one run: a second run would overwrite the pointers and leak
    // the first blocks.
    void *msgs = nullptr, *strings = nullptr, *header = nullptr;
    double* data = nullptr;
    int32_t nm = 0, rows = 0, cols = 0, srows = 0, scols = 0, nhead = 0;
    std::vector<double> fractions;
    int run(const std::string& file, const double range[2], std::vector<double> text, std::vector<double> num) {
        // The lambda captures nothing so that it can pass as a C callback; the object reaches it
        // through the user pointer, the last argument of the call below.
        auto progress = [](double f, void* user) {
            static_cast<DataEx*>(user)->fractions.push_back(f);
            return 0;
        };
        return rs_orvex_data_ex(nullptr, file.c_str(), nullptr, "", &msgs, &nm, &data, &rows, &cols, &strings, &srows,
                                &scols, 1, &header, &nhead, range, text.data(), int32_t(text.size()), num.data(),
                                int32_t(num.size()), progress, this);
    }
    // The object owns its blocks through raw pointers and has no copy of its own, so copying it
    // would free each block twice. The tests keep it as a local variable.
    ~DataEx() {
        // data is cast because the elements of a braced list in a range-for must share one type.
        for (void* p : {msgs, strings, header, static_cast<void*>(data)}) std::free(p);
    }
};

TEST(RsBridge, DataExReadsBothKindsWithHeaderAndProgress) {
    // An end equal to the start reads the whole file, not an empty range: the four rows below come
    // from {1, 1}.
    const double all[2] = {1, 1};
    DataEx d;
    ASSERT_EQ(d.run(fixture("people.dta"), all, {2}, {1, 3}), 0);
    ASSERT_EQ(d.nhead, 6);
    // The header names all six variables although the lists pick only three of them.
    EXPECT_EQ(texts(d.header, 6)[1], "name");
    ASSERT_EQ(d.rows, 4);
    ASSERT_EQ(d.cols, 2);
    EXPECT_EQ(d.data[0], 1);
    EXPECT_EQ(d.data[1], 1.5);
    // The number block has two columns, id and score, so index 5 is the third row's score, 2 * 2 +
    // 1, which is missing.
    EXPECT_TRUE(isMissing(d.data[5]));
    ASSERT_EQ(d.srows, 4);
    ASSERT_EQ(d.scols, 1);
    EXPECT_EQ(texts(d.strings, 4), (std::vector<std::string>{"ann", "bo", "cy", "dee"}));
    ASSERT_FALSE(d.fractions.empty());
    // Progress must finish at exactly 1.0, whatever the steps before it were.
    EXPECT_EQ(d.fractions.back(), 1.0);

    const double middle[2] = {2, 4}; // rows 2 and 3
    DataEx m;
    ASSERT_EQ(m.run(fixture("people.sav"), middle, {}, {}), 0);
    EXPECT_EQ(m.rows, 2);
    // Six variables less the one text variable, which comes in the string block instead.
    EXPECT_EQ(m.cols, 5); // every variable but name
    EXPECT_EQ(m.data[0], 2);
    EXPECT_EQ(texts(m.strings, 2), (std::vector<std::string>{"bo", "cy"}));
}

TEST(RsBridge, DataExFailuresGiveMessages) {
    const double all[2] = {1, 1};
    const double pastEnd[2] = {9, 0};
    // Three ways to fail: column 7 of a file with six, a first row of 9 in a file with four rows,
    // and a file that is not there.
    struct Case {
        std::string file;
        const double* range;
        std::vector<double> num;
    } cases[] = {{fixture("people.dta"), all, {7}}, {fixture("people.dta"), pastEnd, {1}}, {"/nonexistent.dta", all, {1}}};
    for (const Case& c : cases) {
        DataEx d;
        EXPECT_NE(d.run(c.file, c.range, {}, c.num), 0) << c.file;
        EXPECT_GT(d.nm, 0);
        EXPECT_EQ(d.data, nullptr);
    }
}

// A Stata file cut short anywhere, in its data rows, its value labels or its closing tags, is
// damaged: opened, it would give fewer rows or labelled columns as bare codes.
TEST(RsBridge, CutStataFilesAreDamaged) {
    for (const char* f : {"people.dta", "people117.dta", "people114.dta"}) {
        const std::string whole = fixture(f);
        const auto size = std::filesystem::file_size(whole);
        // Cut 0 is the control: the untouched copy must open with its four rows, so the failures
        // of the other cuts come from the lost bytes and not from the copying. The casts give the
        // list the type that file_size returns.
        for (uintmax_t cut : {uintmax_t(0), uintmax_t(1), uintmax_t(12), uintmax_t(100), uintmax_t(167)}) {
            const std::string path = fixtureDir + "/cut.dta";
            // Copied whole again for each cut, otherwise the cuts would add up.
            std::filesystem::copy_file(whole, path, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::resize_file(path, size - cut);
            void* msgs = nullptr;
            int32_t nm = 0, rows = 0, cols = 0;
            RsContext* context = nullptr;
            const int rc = rs_orvex_context_open(path.c_str(), "", "", &msgs, &nm, &rows, &cols, &context);
            if (cut == 0) {
                EXPECT_EQ(rc, 0) << f;
                EXPECT_EQ(rows, 4) << f;
            } else {
                EXPECT_NE(rc, 0) << f << " cut by " << cut;
                // Fatal on failure, because the next line reads the first entry of the message
                // block.
                ASSERT_EQ(nm, 1) << f << " cut by " << cut;
                EXPECT_NE(texts(msgs, 1)[0].find("the file is damaged"), std::string::npos);
            }
            // context starts as null and is closed only if the open call set it.
            if (context) rs_orvex_context_close(context);
            std::free(msgs);
        }
    }
}

// An SPSS file whose header claims far more rows than it holds (the case count at byte 80) is
// damaged, read as a block or through the data call: no block the size of the claim is made.
TEST(RsBridge, OverstatedRowCountsAreDamaged) {
    const std::string source = fixture("people.sav"), path = fixtureDir + "/claims.sav";
    // From one row more than the four present up to a claim near the top of a 32-bit integer. The
    // small claim shows that a slight excess is caught as well as an absurd one.
    for (int32_t claim : {5, 1000, 2000000000}) {
        std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
        // Opened for update, as "wb" would empty the file before the four bytes are patched.
        FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fseek(f, 80, SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(&claim, sizeof claim, 1, f), 1u);
        // Closed before the read, as the patched bytes may sit in the stream's buffer until then.
        ASSERT_EQ(std::fclose(f), 0);
        DataEx d;
        EXPECT_NE(d.run(path, nullptr, {}, {}), 0) << claim;
        ASSERT_GT(d.nm, 0) << claim;
        EXPECT_EQ(d.data, nullptr);
    }
}

// The library hands over the bytes with the FILE pointer given to readstat_begin_writing_dta as
// ctx. The result is the number of bytes written, so a full disk shows as a count below len.
ssize_t writeTo(const void* data, size_t len, void* ctx) {
    return ssize_t(std::fwrite(data, 1, len, static_cast<FILE*>(ctx)));
}

// A Stata file of every storage type at the edges of its values, missing codes (. .a .z) among
// them, and strings with blanks around them, written by the library's writer in this release.
bool writeEdges(const std::string& path, int release) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    readstat_writer_t* w = readstat_writer_init();
    readstat_set_data_writer(w, writeTo);
    readstat_writer_set_file_format_version(w, uint8_t(release));
    readstat_variable_t* i8 = readstat_add_variable(w, "i8", READSTAT_TYPE_INT8, 0);
    readstat_variable_t* i16 = readstat_add_variable(w, "i16", READSTAT_TYPE_INT16, 0);
    readstat_variable_t* i32 = readstat_add_variable(w, "i32", READSTAT_TYPE_INT32, 0);
    readstat_variable_t* fl = readstat_add_variable(w, "fl", READSTAT_TYPE_FLOAT, 0);
    readstat_variable_t* db = readstat_add_variable(w, "db", READSTAT_TYPE_DOUBLE, 0);
    // Width 7 makes "abcdefg" below fill its field exactly, leaving no room for a closing zero
    // byte. A reader that looks for one would run on into the next row.
    readstat_variable_t* st = readstat_add_variable(w, "st", READSTAT_TYPE_STRING, 7);
    // The first two values of each integer list are the lowest and the highest that Stata's type
    // holds; the codes above the highest stand for missing values. The -1 checks that the sign
    // survives widening.
    const int8_t i8s[] = {-127, 100, -1};
    const int16_t i16s[] = {-32767, 32740, -1};
    const int32_t i32s[] = {-2147483647, 2147483620, -1};
    // Negative zero equals zero under ==, so the comparison test has to check the sign bit
    // separately.
    const float fls[] = {-1.5f, 1.0e38f, -0.0f};
    const double dbs[] = {-1e300, 8.9e307, 0.1};
    const char* sts[] = {"  ab  ", "abcdefg", "", "\xc3\xa9", " x", " "};
    // The row count is fixed here, before any row is written, and has to match the six turns of
    // the loop.
    bool ok = readstat_begin_writing_dta(w, f, 6) == READSTAT_OK;
    for (int r = 0; ok && r < 6; ++r) {
        ok = readstat_begin_row(w) == READSTAT_OK;
        // Rows 3, 4 and 5 hold .a, .z and the plain missing value in every number column, while
        // their string column still gets a text.
        for (readstat_variable_t* v : {i8, i16, i32, fl, db}) {
            if (r == 3) readstat_insert_tagged_missing_value(w, v, 'a');
            else if (r == 4) readstat_insert_tagged_missing_value(w, v, 'z');
            else if (r == 5) readstat_insert_missing_value(w, v);
        }
        if (r < 3) {
            readstat_insert_int8_value(w, i8, i8s[r]);
            readstat_insert_int16_value(w, i16, i16s[r]);
            readstat_insert_int32_value(w, i32, i32s[r]);
            readstat_insert_float_value(w, fl, fls[r]);
            readstat_insert_double_value(w, db, dbs[r]);
        }
        readstat_insert_string_value(w, st, sts[r]);
        ok = ok && readstat_end_row(w) == READSTAT_OK;
    }
    ok = ok && readstat_end_writing(w) == READSTAT_OK;
    readstat_writer_free(w);
    // fclose stands first so that the file is closed even when ok is false, and so that a failed
    // flush counts as a failure.
    return std::fclose(f) == 0 && ok;
}

// What the library's own reading gives of each cell: missing, its number, or its text.
struct LibraryCells {
    // Both vectors get one entry for each cell in file order, so a cell has the same index in
    // both: r * 6 + c for the six variables of writeEdges.
    std::vector<double> numbers;
    std::vector<std::string> texts;
};

int libraryValue(int, readstat_variable_t* v, readstat_value_t value, void* ctx) {
    auto* cells = static_cast<LibraryCells*>(ctx);
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
        const char* s = readstat_string_value(value);
        // A null string becomes an empty text, as building a std::string from null is undefined.
        cells->texts.emplace_back(s ? s : "");
        cells->numbers.push_back(NAN);
    } else {
        // Missing is tested first and stored as NAN, so the tagged codes .a and .z end up the same
        // as the plain one.
        cells->numbers.push_back(readstat_value_is_missing(value, v) ? NAN : readstat_double_value(value));
        cells->texts.emplace_back();
    }
    return READSTAT_HANDLER_OK;
}

// Keeps nothing of the variables; answering OK rather than skip lets their values go on to the
// value handler.
int anyVariable(int, readstat_variable_t*, const char*, void*) { return READSTAT_HANDLER_OK; }

// Releases before 113 are read by the library, their row count unchecked before the read: one
// that claims billions of rows fails as the library's short read, never as a block the size of
// the claim asked for (out of memory, or the machine's memory taken).
TEST(RsBridge, OverstatedRowCountsOfOldStataReleasesAreShortReads) {
    // Called for its effect alone: it creates the folder and sets fixtureDir for the paths below.
    fixture("people.dta");
    for (int release : {105, 110}) {
        const std::string path = fixtureDir + "/claims" + std::to_string(release) + ".dta";
        ASSERT_TRUE(writeEdges(path, release)) << release;
        // The file holds six rows, so 7 is one too many. Both claims go to the same four bytes,
        // the second over the first, so the file is written once per release.
        for (uint32_t claim : {7u, 2000000000u}) {
            FILE* f = std::fopen(path.c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fseek(f, 6, SEEK_SET), 0); // the row count, in the writer's byte order
            ASSERT_EQ(std::fwrite(&claim, sizeof claim, 1, f), 1u);
            ASSERT_EQ(std::fclose(f), 0);
            DataEx d;
            EXPECT_NE(d.run(path, nullptr, {}, {}), 0) << release << " " << claim;
            ASSERT_EQ(d.nm, 1) << release << " " << claim;
            EXPECT_NE(texts(d.msgs, 1)[0].find("Unable to read from file"), std::string::npos) << texts(d.msgs, 1)[0];
            EXPECT_EQ(d.data, nullptr);
        }
    }
}

// The rows of releases 113-119 are read from the file straight, not by the library: every number
// and missing code is the library's, and every string its text with the blanks after it that
// the library drops.
TEST(RsBridge, StataRowsReadStraightGiveTheLibrarysValues) {
    for (int release : {114, 117, 118, 119}) {
        fixture("people.dta"); // makes the folder
        const std::string file = fixtureDir + "/edges" + std::to_string(release) + ".dta";
        ASSERT_TRUE(writeEdges(file, release)) << release;
        LibraryCells lib;
        readstat_parser_t* p = readstat_parser_init();
        readstat_set_handler_character_encoding(p, "UTF-8");
        readstat_set_variable_handler(p, anyVariable);
        readstat_set_value_handler(p, libraryValue);
        ASSERT_EQ(readstat_parse_dta(p, file.c_str(), &lib), READSTAT_OK) << release;
        readstat_parser_free(p);
        const double range[2] = {1, 0};
        void* msgs = nullptr;
        double* data = nullptr;
        void* strings = nullptr;
        int32_t nm = 0, rows = 0, cols = 0;
        ASSERT_EQ(rs_orvex_data_only(file.c_str(), "", &msgs, &nm, &data, &rows, &cols, range, nullptr, 0), 0);
        // Fatal on a mismatch, as the loop below uses the library's cell count to index data.
        ASSERT_EQ(size_t(rows) * size_t(cols), lib.numbers.size()) << release;
        for (size_t k = 0; k < lib.numbers.size(); ++k) {
            if (k % 6 == 5) continue; // the text column, whose number is missing
            if (std::isnan(lib.numbers[k])) {
                EXPECT_TRUE(isMissing(data[k])) << release << " cell " << k;
            } else {
                // Tells -0.0 from 0.0, which the equality on the next line cannot: cell 15, the
                // third row of fl, is the negative zero.
                EXPECT_EQ(std::signbit(data[k]), std::signbit(lib.numbers[k])) << release << " cell " << k;
                EXPECT_EQ(data[k], lib.numbers[k]) << release << " cell " << k;
            }
        }
        std::free(data);
        const double column[1] = {6};
        // A single column is read, number 6 counted from 1, so the number of texts equals the
        // number of rows.
        ASSERT_EQ(rs_orvex_string_data(nullptr, file.c_str(), "", &msgs, &nm, &strings, &rows, &cols, range, column, 1),
                  0);
        const auto t = texts(strings, rows);
        std::free(strings);
        ASSERT_EQ(t.size(), 6u);
        // Before release 118 the text is not taken as UTF-8: the bytes c3 and a9 are each read as
        // a character of their own, and each becomes two bytes of UTF-8, so two stored bytes come
        // back as four.
        const char* stored[] = {"  ab  ", "abcdefg", "", release < 118 ? "\xc3\x83\xc2\xa9" : "\xc3\xa9", " x", " "};
        for (size_t r = 0; r < 6; ++r) {
            EXPECT_EQ(t[r], stored[r]) << release << " row " << r;
            // Only blanks at the end are removed before comparing with the library's text: "  ab
            // " becomes "  ab" and " " becomes empty, while the leading blank of " x" must survive
            // on both sides.
            std::string trimmed = t[r];
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
            EXPECT_EQ(trimmed, lib.texts[r * 6 + 5]) << release << " row " << r;
        }
    }
}

using RsMessages = HandlerFixture;

TEST_F(RsMessages, AFailureShowsItsFirstFourMessages) {
    const std::vector<char> block = pack({"one", "two", "three", "four", "five", "six"});
    // The messages go over in a malloc block, as the bridge returns them, and the test does not
    // free it after the call.
    void* buffer = std::malloc(block.size());
    std::memcpy(buffer, block.data(), block.size());
    rsReportMessages(ws, buffer, 6);
    // The newline in the search shows that each message ends its own line; five and six must not
    // appear at all.
    EXPECT_NE(err.find("one\n"), std::string::npos);
    EXPECT_NE(err.find("four\n"), std::string::npos);
    EXPECT_EQ(err.find("five"), std::string::npos);
    EXPECT_EQ(err.find("six"), std::string::npos);
}

} // namespace
