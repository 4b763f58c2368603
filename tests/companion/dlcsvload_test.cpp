// The companion library's CSV loader through its 29 arguments, called as the importer's header
// and data calls make them: blocks in value layout, row windows, column lists, the error tables
// and hostile arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "csvload.h"
#include "engine/orveximport.h"
#include "scratchdir.h"

extern "C" int dlcsvload(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                         void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                         void*, void*, void*);

namespace {

std::vector<std::string> texts(const void* block, int64_t n) {
    std::vector<std::string> out;
    const auto* p = static_cast<const char*>(block);
    for (int64_t i = 0; i < n; ++i) {
        uint64_t off, len;
        std::memcpy(&off, p + 16 * i, 8);
        std::memcpy(&len, p + 16 * i + 8, 8);
        out.emplace_back(p + 16 * n + off, len - 1);
    }
    return out;
}

bool isMissing(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u == uint64_t(0x7FFFFFFF) << 32;
}

// One call's arguments and outputs, each output starting null or 0.
struct Call {
    std::string path;
    double importType = 1, known = 0, skip = 0, header = 0, first = 1, count = -1;
    std::vector<double> strCols{0}, numCols{0};
    double nStr = 0, nNum = 0, zero = 0;
    std::string delim = ",", quote = "\"";
    double unused = 0, nErr = 0, nHead = 0, nLook = 0, sRows = 0, sCols = 0, mRows = 0, mCols = 0;
    void *codes = nullptr, *msgs = nullptr, *head = nullptr, *look = nullptr, *sa = nullptr, *mat = nullptr;

    void columns(std::vector<double> s, std::vector<double> n) {
        known = -1;
        nStr = double(s.size());
        nNum = double(n.size());
        strCols = s.empty() ? std::vector<double>{0} : s;
        numCols = n.empty() ? std::vector<double>{0} : n;
    }
    int run() {
        return dlcsvload(&unused, &codes, &msgs, &nErr, path.data(), &importType, &known, strCols.data(), &nStr,
                         numCols.data(), &nNum, &zero, &zero, delim.data(), quote.data(), &skip, &header, &first,
                         &count, &head, &nHead, &look, &nLook, &sa, &sRows, &sCols, &mat, &mRows, &mCols);
    }
    double m(int r, int c) const { return static_cast<const double*>(mat)[r * int(mCols) + c]; }
    ~Call() {
        for (void* p : {codes, msgs, head, look, sa, mat}) std::free(p);
    }
};

class CsvLoad : public ::testing::Test {
protected:
    ScratchDir scratch{"csvload"};
    std::string file(const std::string& text) { return scratch.write("a.csv", text); }
};

TEST_F(CsvLoad, HeaderCallThenDataCallWithKnownColumns) {
    const std::string p = file("\n\nname;price;qty\n\"a;b\";1.5;2\nc;\"2,5\";\n\"say \"\"hi\"\"\";1e3;4\n");
    Call h;
    h.path = p;
    h.delim = ";";
    h.importType = 0;
    h.columns({1}, {2, 3});
    h.skip = 2 + 0; // skipped blank lines + header row
    h.header = 1;
    h.first = h.count = 0;
    EXPECT_EQ(h.run(), CSV_OK);
    ASSERT_EQ(h.nHead, 3);
    EXPECT_EQ(texts(h.head, 3), (std::vector<std::string>{"name", "price", "qty"}));
    EXPECT_EQ(h.mat, nullptr);

    Call d;
    d.path = p;
    d.delim = ";";
    d.columns({1}, {2, 3});
    d.skip = 2;
    d.first = 2; // the row after the header
    EXPECT_EQ(d.run(), CSV_CELL_ERRORS); // "2,5" is not a number
    ASSERT_EQ(d.sRows, 3);
    EXPECT_EQ(texts(d.sa, 3), (std::vector<std::string>{"a;b", "c", "say \"hi\""}));
    ASSERT_EQ(d.mRows, 3);
    ASSERT_EQ(d.mCols, 2);
    EXPECT_EQ(d.m(0, 0), 1.5);
    EXPECT_TRUE(isMissing(d.m(1, 0)));
    EXPECT_TRUE(isMissing(d.m(1, 1))); // empty: missing, no error
    EXPECT_EQ(d.m(2, 0), 1000);
    // The lookup: source column, block (0 strings, 1 matrix), place in the block.
    ASSERT_EQ(d.nLook, 3);
    const auto* lk = static_cast<const double*>(d.look);
    EXPECT_EQ(std::vector<double>(lk, lk + 9), (std::vector<double>{1, 2, 3, 0, 1, 1, 1, 1, 2}));
    // The error tables: a heading row, then code, row and column of the cell.
    ASSERT_EQ(d.nErr, 2);
    const auto* codes = static_cast<const double*>(d.codes);
    EXPECT_EQ(codes[5], CSVERR_NOT_A_NUMBER);
    EXPECT_EQ(codes[8], 3);
    EXPECT_EQ(codes[9], 2);
    EXPECT_EQ(texts(d.msgs, 4)[3], "'2,5'");
}

// The header call as loadd names the columns (CSV_LOAD_HEADER_FITTED) beside the header line's
// own fields (CSV_LOAD_HEADER): only a header one field short of every row below it (R's row
// names) gains an unnamed first column; a title line, a ragged file or another shortfall keep the
// line's fields.
TEST_F(CsvLoad, HeaderCallsAsTheLoaderNamesColumns) {
    const struct {
        const char* name;
        const char* text;
        double skip;
        std::vector<std::string> own, fitted;
    } cases[] = {
        {"rowNames", "a,b\nr1,1,2\nr2,3,4\n", 0, {"a", "b"}, {"", "a", "b"}},
        {"sameCount", "a,b\n1,2\n3,4\n", 0, {"a", "b"}, {"a", "b"}},
        {"twoShort", "a\nr,1,2\ns,3,4\n", 0, {"a"}, {"a"}},
        {"longer", "a,b,c\n1,2\n3,4\n", 0, {"a", "b", "c"}, {"a", "b", "c"}},
        {"raggedBelow", "a,b\nr1,1,2\nr2,3\nr3,5,6\nr4,7,8\n", 0, {"a", "b"}, {"a", "b"}},
        {"afterATitle", "made by hand\na,b\nr1,1,2\nr2,3,4\n", 1, {"a", "b"}, {"", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = file(c.text);
        for (const CsvLoadCall call : {CSV_LOAD_HEADER, CSV_LOAD_HEADER_FITTED}) {
            Call h;
            h.path = p;
            h.importType = 0;
            h.skip = c.skip;
            h.header = double(call);
            h.first = h.count = 0;
            EXPECT_EQ(h.run(), CSV_OK);
            const std::vector<std::string>& want = call == CSV_LOAD_HEADER ? c.own : c.fitted;
            ASSERT_EQ(h.nHead, double(want.size()));
            EXPECT_EQ(texts(h.head, int64_t(want.size())), want);
        }
    }
}

TEST_F(CsvLoad, RowWindowsAndUnknownColumns) {
    const std::string p = file("1,2\r\n3,4,5\r\n6\r\n7,8\r\n");
    struct Case {
        double first, count, importType;
        double rows, cols;
        bool matrix;
    } cases[] = {
        {1, -1, 1, 4, 2, true},  // every row; the count most rows have sets the columns
        {2, 2, 1, 2, 2, true},   // rows 2 and 3
        {4, 10, 0, 1, 2, false}, // past the end: what there is, as texts
        {9, -1, 1, 0, 0, true},  // no row at all
    };
    for (const Case& c : cases) {
        Call d;
        d.path = p;
        d.first = c.first;
        d.count = c.count;
        d.importType = c.importType;
        EXPECT_LT(d.run(), CSV_FAILED);
        EXPECT_EQ(c.matrix ? d.mRows : d.sRows, c.rows) << c.first;
        EXPECT_EQ(c.matrix ? d.mCols : d.sCols, c.cols) << c.first;
    }
    Call all;
    all.path = p;
    all.run();
    EXPECT_EQ(all.m(1, 1), 4);
    EXPECT_TRUE(isMissing(all.m(2, 1))); // a short row: missing, and listed
    ASSERT_EQ(all.nErr, 3);
    const auto* codes = static_cast<const double*>(all.codes);
    EXPECT_EQ(std::vector<double>(codes + 5, codes + 15), (std::vector<double>{CSVERR_LONG_RECORD, 0, 0, 2, 3,
                                                                               CSVERR_SHORT_RECORD, 0, 0, 3, 2}));
}

TEST_F(CsvLoad, FailuresKeepTheirErrorTable) {
    Call missing;
    missing.path = scratch.path("none.csv");
    EXPECT_EQ(missing.run(), CSV_CANNOT_OPEN);
    EXPECT_EQ(missing.nErr, 2);
    EXPECT_EQ(texts(missing.msgs, 4)[2], "Cannot open file");

    const std::string p = file("1,2\n");
    const auto bad = [&](auto change) {
        Call c;
        c.path = p;
        change(c);
        return c.run();
    };
    EXPECT_EQ(bad([](Call& c) { c.nStr = 3; }), CSV_BAD_ARGUMENTS);     // a count past the one-element list
    EXPECT_EQ(bad([](Call& c) { c.nNum = -1; }), CSV_BAD_ARGUMENTS);
    EXPECT_EQ(bad([](Call& c) { c.columns({0.5}, {}); }), CSV_BAD_ARGUMENTS);
    EXPECT_EQ(bad([](Call& c) { c.first = NAN; }), CSV_BAD_ARGUMENTS);
    EXPECT_EQ(bad([](Call& c) { c.delim = ""; }), CSV_BAD_ARGUMENTS);
    EXPECT_EQ(bad([](Call& c) { c.path.clear(); c.path.shrink_to_fit(); c.skip = 1e300; }), CSV_BAD_ARGUMENTS);
}

TEST_F(CsvLoad, OpenQuoteIsListedAndTheRestLoads) {
    Call d;
    d.path = file("1,2\n3,\"4\n5,6\n");
    d.importType = 0;
    EXPECT_EQ(d.run(), CSV_CELL_ERRORS);
    EXPECT_EQ(d.sRows, 2);
    EXPECT_EQ(texts(d.sa, 4)[3], "4\n5,6\n");
    EXPECT_EQ(static_cast<const double*>(d.codes)[5], CSVERR_OPEN_QUOTE);
}

// Lines of blanks and tabs at the end of the file, as editors leave them, hold no row and are no
// short record, as for the loader.
TEST_F(CsvLoad, BlankLinesAtTheEndHoldNoRow) {
    Call d;
    d.path = file("1,3\n2,4\n   \n\t\n");
    EXPECT_LT(d.run(), CSV_FAILED);
    EXPECT_EQ(d.mRows, 2);
    EXPECT_EQ(d.mCols, 2);
    EXPECT_EQ(d.nErr, 0);
    EXPECT_EQ(d.m(1, 1), 4);
}

// A quote inside an unquoted cell (12" pipe, as R's write.table(quote = FALSE) writes it) is text
// in the preview as in the loader: no rows merge.
TEST_F(CsvLoad, QuoteInsideACellIsText) {
    Call d;
    d.path = file("item,qty\n12\" pipe,10\nelbow,20\nsay \"hi\",30\n");
    d.importType = 0;
    EXPECT_LT(d.run(), CSV_FAILED);
    ASSERT_EQ(d.sRows, 4); // the header line too: this call skips none
    ASSERT_EQ(d.sCols, 2);
    EXPECT_EQ(texts(d.sa, 8), (std::vector<std::string>{"item", "qty", "12\" pipe", "10", "elbow", "20", "say \"hi\"", "30"}));
}

// NUL bytes as the loader takes them: NULs that only pad the end end the text (what a killed
// writer or a preallocated copy leaves); a NUL that more data follows and UTF-16 text, with or
// without a byte order mark, are refused, in the loader's words, with no block.
TEST_F(CsvLoad, NulBytesEndTheTextOrRefuseIt) {
    std::string utf16, lines = "x\n";
    for (char c : std::string("x\n10\n20\n30\n")) utf16 += {c, '\0'};
    for (int k = 0; k < 30000; ++k) lines += "10\n"; // past the first block the loader reads
    const struct {
        const char* name;
        std::string bytes;
        const char* why; // empty: loaded
    } cases[] = {
        {"padding", std::string("x\n10\n20\n30\n") + std::string(8, '\0'), ""},
        {"nulThenData", std::string("x\n10\n20\0\n30\n", 12),
         "line 3 holds a NUL byte (file offset 7) that more data follows: the file is no text or was damaged"},
        {"nulThenDataPastTheFirstBlock", lines + std::string("\0" "5\n", 3),
         "line 30002 holds a NUL byte (file offset 90002) that more data follows: the file is no text or was damaged"},
        {"utf16le", utf16, "the file is UTF-16 text (little-endian, without a byte order mark): save it as UTF-8 first"},
        {"utf16leBom", "\xFF\xFE" + utf16,
         "the file is UTF-16 text (it starts with a UTF-16 byte order mark): save it as UTF-8 first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Call d;
        d.path = file(c.bytes);
        d.importType = 0;
        if (!*c.why) {
            EXPECT_EQ(d.run(), CSV_OK);
            ASSERT_EQ(d.sRows, 4); // the header line too: this call skips none
            ASSERT_EQ(d.sCols, 1);
            EXPECT_EQ(texts(d.sa, 4), (std::vector<std::string>{"x", "10", "20", "30"}));
            continue;
        }
        EXPECT_EQ(d.run(), CSV_NOT_TEXT);
        EXPECT_EQ(d.sa, nullptr);
        ASSERT_EQ(d.nErr, 2);
        EXPECT_EQ(static_cast<const double*>(d.codes)[5], CSVERR_FILE);
        EXPECT_EQ(texts(d.msgs, 4)[3], d.path + ": " + c.why);
    }
}

} // namespace
