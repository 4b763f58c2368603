#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "delimtext/delimread.h"
#include "delimtext/textbytes.h"
#include "output/outhandlers.h"
#include "output/outlocale.h"
#include "values/valuecell.h"

namespace {

// The loader's conversion before the reader: a cell that matches its number pattern read by strtof.
bool oldNumber(const std::string& cell, double* x) {
    static const std::regex pattern("^[ \t]*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?[ \t]*$");
    if (!std::regex_match(cell, pattern)) return false;
    OutCLocale c;
    double im;
    strToComplex(cell.c_str(), x, &im);
    return true;
}

uint64_t bitsOf(double x) {
    uint64_t b;
    std::memcpy(&b, &x, 8);
    return b;
}

void expectSameAsOld(const std::string& cell) {
    double want = 0, got = 0;
    const bool wantOk = oldNumber(cell, &want);
    const bool gotOk = delimNumber(cell.data(), cell.size(), &got);
    ASSERT_EQ(gotOk, wantOk) << "'" << cell << "'";
    if (wantOk) { EXPECT_EQ(bitsOf(got), bitsOf(want)) << "'" << cell << "'"; }
}

TEST(DelimNumber, TrickyCellsAsTheOldConversion) {
    const char* cells[] = {
        "0", "-0", "+0", "-0.0", "00012", "1.", ".5", "-.5", "+.5", "5.e3", " 7 ", "\t-3.25\t",
        "0.1", "0.3", "2.2250738585072011e-308", "2.2250738585072014e-308", "4.9406564584124654e-324",
        "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-400", "-1e-400", "1.7976931348623157e308",
        "1.7976931348623158e308", "1.7976931348623159e308", "1e309", "-1e999", "9007199254740993",
        "9007199254740992.5", "123456789012345678901234567890", "0.000000000000000000000000000001234",
        "3.14159265358979323846264338327950288419716939937510582097494459", "1E5", "1e+05", "1e-05",
        "7.038531e-26", "8.98846567431158e307", "9007199254740995", "-9007199254740995", "9223372036854775807",
        "9223372036854776832", "9223372036854776833", "-9223372036854776833", "9999999999999999999",
        "18446744073709550593", "+18014398509481987", "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124", "6.02214076e23", "1e23", "8.5e-1",
        // Not numbers: the old pattern rejects them, and so must the reader.
        "", " ", ".", "-", "+", "e5", "1e", "1e+", "1.5.2", "1,5", "0x1p3", "inf", "nan", "1 2", "--1",
        "1d5", "١", "12a", ".e1", "+-1",
    };
    for (const char* c : cells) expectSameAsOld(c);
}

TEST(DelimNumber, RandomDigitStringsAsTheOldConversion) {
    std::mt19937_64 g(20261228);
    std::uniform_int_distribution<int> digit(0, 9), len(1, 25), exp(-330, 330), coin(0, 3);
    for (int i = 0; i < 20000; ++i) {
        std::string s = coin(g) == 0 ? "-" : "";
        const int n = len(g);
        for (int k = 0; k < n; ++k) s += char('0' + digit(g));
        if (coin(g)) s.insert(size_t(coin(g) == 1 ? 0 : std::min<int>(int(s.size()), 1 + digit(g))), ".");
        if (coin(g) == 0) s += "e" + std::to_string(exp(g));
        expectSameAsOld(s);
    }
}

struct Table {
    DelimScan scan;
    std::vector<double> numbers;
    DelimTexts texts;
    DelimFaults faults;
    int64_t rows = 0;
};

DelimText textOf(const std::string& s, char d = ',', char q = '"') { return {s.data(), s.size(), d, q}; }

// Scans s and fills its columns (1 number, 0 text) from line first on.
Table readAll(const std::string& s, const std::vector<int>& numberColumns, int64_t first = 1, int64_t last = 0,
              int64_t headerRow = -1) {
    Table t;
    const DelimText x = textOf(s);
    EXPECT_TRUE(delimScan(x, headerRow, 100, &t.scan));
    DelimColumns c;
    c.want = t.scan.want;
    c.missing = {"NA"};
    for (size_t j = 0; j < numberColumns.size(); ++j) {
        c.field.push_back(int64_t(j));
        c.mode.push_back(numberColumns[j] ? DelimColumn::Number : DelimColumn::Text);
    }
    DelimPlan plan;
    EXPECT_TRUE(delimPlan(x, first, last, &plan));
    t.rows = plan.rows;
    int64_t k = 0;
    for (int m : numberColumns) k += m;
    t.numbers.assign(size_t(plan.rows * k), 0);
    EXPECT_TRUE(delimFill(x, plan, c, t.numbers.data(), &t.texts, &t.faults));
    return t;
}

std::vector<std::string> textsOf(const DelimTexts& t) {
    std::vector<std::string> out;
    size_t at = 0;
    for (uint64_t n : t.length) {
        out.emplace_back(t.pool.data() + at, n - 1);
        at += n;
    }
    return out;
}

TEST(DelimRead, LineEndsAndByteOrderMark) {
    const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    for (const std::string& e : ends) {
        for (const std::string& bom : {std::string(), std::string("\xEF\xBB\xBF")}) {
            const std::string s = bom + "a,b" + e + "1,x" + e + e + "2,y" + e;
            const Table t = readAll(s, {1, 0}, 2);
            EXPECT_EQ(t.scan.want, 2);
            EXPECT_EQ(t.scan.lastLine, 4);
            EXPECT_EQ(t.scan.head, (std::vector<std::string>{"a", "b", "1", "x", "2", "y"}));
            EXPECT_EQ(t.scan.headLines, (std::vector<int64_t>{1, 2, 4}));
            ASSERT_EQ(t.rows, 2);
            EXPECT_EQ(t.numbers, (std::vector<double>{1, 2}));
            EXPECT_EQ(textsOf(t.texts), (std::vector<std::string>{"x", "y"}));
        }
    }
}

TEST(DelimRead, QuotedRunsMissingTextsAndPadding) {
    const std::string s = "n,t\n\"1\",\"a,b\"\nNA,\"say \"\"hi\"\"\"\n,x\"y\"z\n3\n";
    DelimScan sc;
    ASSERT_TRUE(delimScan(textOf(s), 1, 100, &sc)); // the header's count, so the short last line is ragged
    EXPECT_EQ(sc.badLine, 5);
    EXPECT_EQ(sc.badFields, 1);
    const Table t = readAll(s.substr(0, s.size() - 2), {1, 0}, 2);
    EXPECT_EQ(t.scan.badLine, 0);
    ASSERT_EQ(t.rows, 3);
    EXPECT_EQ(t.numbers[0], 1);
    EXPECT_TRUE(std::isnan(t.numbers[1]) && std::isnan(t.numbers[2]));
    EXPECT_EQ(textsOf(t.texts), (std::vector<std::string>{"a,b", "say \"hi\"", "xyz"}));
}

// A quote character opens a run only as a field's first character; elsewhere it is text. Each
// text read through delimQuotedFields gives the rows and cells listed, the same with CR LF ends.
TEST(DelimRead, QuoteOpensARunOnlyAtAFieldStart) {
    struct Case {
        std::string text;
        std::vector<std::string> cells; // two a row
        bool copied;                    // the text had a quote that starts no field
    };
    const std::vector<Case> cases = {
        {"a,b\n12\" pipe,1\n3/4\" valve,2\n", {"a", "b", "12\" pipe", "1", "3/4\" valve", "2"}, true},
        {"a,b\nsay \"hi\",1\n", {"a", "b", "say \"hi\"", "1"}, true},
        {"a,b\nx\"\"y,1\n", {"a", "b", "x\"\"y", "1"}, true},
        {"a,b\n\"r\"s\"t,1\n", {"a", "b", "rs\"t", "1"}, true}, // after a run's closing quote
        {"a,b\n\"p,\"\"q\"\"\",1\n\"m\nn\",2\n", {"a", "b", "p,\"q\"", "1", "m\nn", "2"}, false},
        {"a,b\n\"ab\"cd,1\n", {"a", "b", "abcd", "1"}, false},
        {"a,b\n1\" cap,\"x,y\"\n\"m\nn\",2\"\n", {"a", "b", "1\" cap", "x,y", "m\nn", "2\""}, true},
    };
    for (const Case& c : cases)
        for (const std::string end : {"\n", "\r\n"}) {
            std::string s;
            for (char ch : c.text) s += ch == '\n' ? end : std::string(1, ch);
            std::vector<std::string> want = c.cells;
            for (std::string& w : want) w = std::regex_replace(w, std::regex("\n"), end);
            DelimText t = textOf(s);
            std::string copy;
            ASSERT_TRUE(delimQuotedFields(&t, &copy));
            EXPECT_EQ(t.p == copy.data(), c.copied) << c.text;
            DelimScan sc;
            ASSERT_TRUE(delimScan(t, -1, 100, &sc));
            EXPECT_EQ(sc.want, 2) << c.text;
            EXPECT_EQ(sc.badLine, 0) << c.text;
            EXPECT_EQ(sc.openLine, 0) << c.text;
            EXPECT_EQ(sc.head, want) << c.text;
            DelimPlan plan;
            ASSERT_TRUE(delimPlan(t, 1, 0, &plan));
            EXPECT_EQ(plan.rows, int64_t(c.cells.size() / 2)) << c.text;
        }
}

// NULs alone at the end end a text; one that other bytes follow is a fault at its offset; UTF-16
// without a byte order mark is told by the NULs of one byte of its pairs.
TEST(TextBytes, NulStopsAndUtf16) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        uint64_t end;
        int64_t fault;
        TextUtf16 utf16;
    };
    const std::vector<Case> cases = {
        {"x\n10\n", 5, -1, TextUtf16::None},
        {"x\n10\n\0\0\0\0"s, 5, -1, TextUtf16::None},
        {"x\n10\0\n20\n"s, 4, 4, TextUtf16::None},
        {"abc\0x\n"s, 3, 3, TextUtf16::None},
        {"x\0,\0y\0\n\0""1\0,\0""2\0\n\0"s, 1, 1, TextUtf16::Little},
        {"\0x\0,\0y\0\n"s, 0, 0, TextUtf16::Big},
        {"", 0, -1, TextUtf16::None},
    };
    for (const Case& c : cases) {
        uint64_t end = 99;
        EXPECT_EQ(textNulStop(c.bytes.data(), c.bytes.size(), &end), c.fault) << c.bytes.size();
        EXPECT_EQ(end, c.end) << c.bytes.size();
        EXPECT_EQ(textUtf16(c.bytes.data(), c.bytes.size()), c.utf16) << c.bytes.size();
    }
}

// The faults of the text s (a header line, then rows) read with its first field a number column
// whose inexact whole numbers are counted.
bool firstColumnFaults(const std::string& s, DelimFaults* faults) {
    DelimColumns c;
    c.want = 2;
    c.field = {0};
    c.mode = {DelimColumn::Number};
    c.exactWholes = true;
    DelimPlan plan;
    if (!delimPlan(textOf(s), 2, 0, &plan)) return false;
    std::vector<double> numbers(size_t(plan.rows));
    DelimTexts texts;
    return delimFill(textOf(s), plan, c, numbers.data(), &texts, faults);
}

// Whole numbers no double holds exactly are counted as printing their nearest double whole and
// comparing would tell: 16 to 19 digits (2^53 and its neighbours, powers of two times a small odd
// number, random digits), longer ones, signs, blanks and leading zeros, in the plain and the
// quoted fill.
TEST(DelimRead, InexactWholesAsTheirPrintedDoubles) {
    std::vector<std::string> cells = {"9007199254740992", "9007199254740993", "9007199254740994",
                                      "-9007199254740993", " 18014398509481988 ", "18014398509481986",
                                      "0009007199254740993", "9223372036854775807", "9223372036854775808",
                                      "18446744073709551615", "123456789012345678901234", "100000000000000000000000",
                                      "1000000000000000", "999999999999999", "+36028797018963968",
                                      "36028797018963971 ", "36028797018963968 "};
    std::mt19937_64 gen(163);
    for (int i = 0; i < 2000; ++i) {
        const int digits = 16 + int(gen() % 4);
        std::string c(1, char('1' + gen() % 9));
        while (int(c.size()) < digits) c += char('0' + gen() % 10);
        cells.push_back(c);
        const uint64_t odd = (gen() % 1000) | 1;
        cells.push_back(std::to_string(odd << (50 + gen() % 4)));
    }
    int64_t want = 0;
    for (const std::string& c : cells) {
        double x;
        ASSERT_TRUE(delimNumber(c.data(), c.size(), &x)) << c;
        std::string digits = c;
        digits.erase(std::remove_if(digits.begin(), digits.end(), [](char ch) { return ch == ' ' || ch == '+' || ch == '-'; }), digits.end());
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        char printed[400];
        std::snprintf(printed, sizeof printed, "%.0f", std::fabs(x));
        want += digits != printed;
    }
    for (const bool quoted : {false, true}) {
        std::string s = "n,t\n";
        for (const std::string& c : cells) s += c + (quoted ? ",\"q\"\n" : ",q\n");
        DelimScan sc;
        ASSERT_TRUE(delimScan(textOf(s), 1, 10, &sc));
        DelimFaults faults;
        ASSERT_TRUE(firstColumnFaults(s, &faults));
        EXPECT_EQ(faults.inexact[0], want) << quoted;
        EXPECT_EQ(faults.inexactLine[0], 3) << quoted; // 9007199254740993
    }
}

// A cell that starts with such a whole number but is none (a fault of its column) is not counted,
// in the plain and the quoted fill; the rows around it are, once also where a quoted field has
// bytes after its closing quote (the row split again).
TEST(DelimRead, ACellThatIsNoNumberIsNoInexactWhole) {
    for (const bool quoted : {false, true}) {
        const std::string q = quoted ? ",\"q\"\n" : ",q\n";
        const std::string s = "n,t\n9007199254740993" + q + "9007199254740993x" + q + "9007199254740995" +
                              (quoted ? ",\"q\"x\n" : q);
        DelimFaults faults;
        ASSERT_TRUE(firstColumnFaults(s, &faults));
        EXPECT_EQ(faults.count[0], 1) << quoted;
        EXPECT_EQ(faults.firstLine[0], 3) << quoted;
        EXPECT_EQ(faults.inexact[0], 2) << quoted;
        EXPECT_EQ(faults.inexactLine[0], 2) << quoted;
    }
}

TEST(DelimRead, TitleLinesAreNotCheckedAndShortRowsPad) {
    const std::string s = "Report\n\na,b,c\n1,2,3\n4,5,6\n";
    const Table t = readAll(s, {0, 1, 1}, 1);
    EXPECT_EQ(t.scan.want, 3);
    EXPECT_EQ(t.scan.badLine, 0);
    EXPECT_EQ(t.scan.head[0], "Report");
    EXPECT_EQ(t.scan.head[1], "");
    ASSERT_EQ(t.rows, 4);
    EXPECT_EQ(textsOf(t.texts), (std::vector<std::string>{"Report", "a", "1", "4"}));
    EXPECT_TRUE(std::isnan(t.numbers[0]));
    EXPECT_EQ(t.numbers[4], 2);
}

// Texts of several chunks: every row in order, blank lines and a range that cut across chunks.
TEST(DelimRead, ChunksKeepRowsInOrder) {
    std::string s = "i,x\r\n";
    const int64_t n = 300000;
    for (int64_t i = 1; i <= n; ++i) {
        s += std::to_string(i) + "," + std::to_string(i) + ".25\r\n";
        if (i % 1000 == 0) s += "\r\n";
    }
    ASSERT_GT(s.size(), size_t(4) << 20); // several chunks
    const Table t = readAll(s, {1, 1}, 2);
    EXPECT_EQ(t.scan.badLine, 0);
    EXPECT_EQ(t.scan.lastLine, n + 1 + n / 1000 - 1);
    ASSERT_EQ(t.rows, n);
    for (int64_t i = 0; i < n; ++i) {
        ASSERT_EQ(t.numbers[size_t(2 * i)], double(i + 1)) << i;
        ASSERT_EQ(t.numbers[size_t(2 * i + 1)], double(i + 1) + 0.25) << i;
    }
    const int64_t first = 150000, last = 250000; // lines; 1001 lines hold 1000 rows
    const Table r = readAll(s, {1, 0}, first, last);
    int64_t blanks = 0;
    for (int64_t line = first; line <= last; ++line) blanks += (line - 1) % 1001 == 0;
    EXPECT_EQ(r.rows, last - first + 1 - blanks);
    const int64_t firstValue = (first - 1) - (first - 1) / 1001; // the row number of line first
    EXPECT_EQ(r.numbers[0], double(firstValue));
}

TEST(DelimRead, RaggedLineFoundInALaterChunk) {
    std::string s = "a,b\n";
    for (int i = 0; i < 400000; ++i) s += "1,2\n";
    s += "1,2,3\n4,5\n";
    DelimScan sc;
    ASSERT_TRUE(delimScan(textOf(s), -1, 100, &sc));
    EXPECT_EQ(sc.badLine, 400002);
    EXPECT_EQ(sc.badFields, 3);
}

// A ragged line's field count for delimiters at every place of lines long and short, among bytes
// that differ from the delimiter in one bit or have the high bit set.
TEST(DelimRead, RaggedLineCountsEveryDelimiter) {
    std::mt19937 gen(11);
    for (char d : {',', ';', '\t', '\x80'}) {
        const std::string others = {char(d ^ 1), char(d ^ 2), char(d ^ 0x80), 'x', '\xff', ' '};
        for (int len = 1; len < 40; ++len) {
            std::string line;
            int64_t fields = 1;
            for (int i = 0; i < len; ++i) {
                const bool delimiter = gen() % 3 == 0;
                line += delimiter ? d : others[gen() % others.size()];
                fields += delimiter;
            }
            const std::string s = std::string("a") + d + "b\n" + line + "\n";
            DelimScan sc;
            ASSERT_TRUE(delimScan(textOf(s, d), 1, 100, &sc));
            EXPECT_EQ(sc.badLine, fields == 2 ? 0 : 2) << len;
            EXPECT_EQ(sc.badFields, fields == 2 ? 0 : fields) << len;
        }
    }
}

// A ragged line with quote characters anywhere (opening runs, doubled inside them, inside
// unquoted fields, after a run): its fields counted as a byte-by-byte walk of the runs counts them,
// lines short and long; a line that leaves a run open is left out.
TEST(DelimRead, RaggedQuotedLineCountsDelimitersOutsideRuns) {
    std::mt19937 gen(12);
    const std::string bytes = {',', ',', '"', '"', 'x', char(',' ^ 1), '\xff', ' '};
    for (int len = 1; len < 70; ++len)
        for (int k = 0; k < 20; ++k) {
            std::string line;
            for (int i = 0; i < len; ++i) line += bytes[gen() % bytes.size()];
            int64_t fields = 1;
            bool quoted = false;
            for (size_t c = 0; c < line.size(); ++c) {
                if (quoted && line[c] == '"' && c + 1 < line.size() && line[c + 1] == '"') ++c;
                else if (line[c] == '"') quoted = !quoted;
                else if (!quoted && line[c] == ',') ++fields;
            }
            if (quoted) continue;
            const std::string s = "a,b\n" + line + "\n";
            DelimScan sc;
            ASSERT_TRUE(delimScan(textOf(s), 1, 100, &sc));
            EXPECT_EQ(sc.openLine, 0) << line;
            EXPECT_EQ(sc.badLine, fields == 2 ? 0 : 2) << line;
            EXPECT_EQ(sc.badFields, fields == 2 ? 0 : fields) << line;
        }
}

// Quoted runs hold line ends (LF, CRLF, bare CR): a record is numbered by its first line, the
// lines inside it start no row, and its cell keeps the line end.
TEST(DelimRead, QuotedLineEndsJoinLines) {
    for (const std::string e : {"\n", "\r\n", "\r"}) {
        const std::string s = "id,text,n" + e + "1,\"two" + e + "lines\",3" + e + "2,\"a \"\"q\"\"" + e + e + "b\",4" + e +
                              "3,plain,5" + e;
        const Table t = readAll(s, {1, 0, 1}, 2);
        EXPECT_EQ(t.scan.want, 3);
        EXPECT_EQ(t.scan.badLine, 0);
        EXPECT_EQ(t.scan.openLine, 0);
        EXPECT_EQ(t.scan.headLines, (std::vector<int64_t>{1, 2, 4, 7}));
        EXPECT_EQ(t.scan.lastLine, 7);
        ASSERT_EQ(t.rows, 3);
        EXPECT_EQ(textsOf(t.texts), (std::vector<std::string>{"two" + e + "lines", "a \"q\"" + e + e + "b", "plain"}));
        EXPECT_EQ(t.numbers, (std::vector<double>{1, 3, 2, 4, 3, 5}));
        const Table r = readAll(s, {1, 0, 1}, 3, 6); // lines 3 to 6: only the record of line 4 starts there
        ASSERT_EQ(r.rows, 1);
        EXPECT_EQ(r.numbers, (std::vector<double>{2, 4}));
    }
}

TEST(DelimRead, UnterminatedQuoteNamesItsLine) {
    DelimScan sc;
    const std::string s = "a,b\n1,x\n2,\"open\n3,y\n";
    ASSERT_TRUE(delimScan(textOf(s), -1, 100, &sc));
    EXPECT_EQ(sc.openLine, 3);
    std::string big = "a,b\n"; // the open run in a later chunk
    for (int i = 0; i < 400000; ++i) big += "1,\"q\"\n";
    big += "2,\"never closed\n4,5\n";
    ASSERT_TRUE(delimScan(textOf(big), -1, 100, &sc));
    EXPECT_EQ(sc.openLine, 400002);
}

// Records whose quoted line ends fall where chunks would be cut: no row is split or lost.
TEST(DelimRead, ChunksDoNotCutQuotedRuns) {
    std::string s = "i,t\n";
    const int64_t n = 300000;
    for (int64_t i = 1; i <= n; ++i) s += std::to_string(i) + ",\"x\n,y\n\"\"z\"\n";
    ASSERT_GT(s.size(), size_t(4) << 20);
    const Table t = readAll(s, {1, 0}, 2);
    EXPECT_EQ(t.scan.badLine, 0);
    EXPECT_EQ(t.scan.openLine, 0);
    ASSERT_EQ(t.rows, n);
    const std::vector<std::string> texts = textsOf(t.texts);
    for (int64_t i = 0; i < n; ++i) {
        ASSERT_EQ(t.numbers[size_t(i)], double(i + 1)) << i;
        ASSERT_EQ(texts[size_t(i)], "x\n,y\n\"z") << i;
    }
}

// Cells of number columns that are no number, not blank and no missing text are counted with the
// line of the first, also in a later chunk.
TEST(DelimRead, FaultsOfNumberColumns) {
    const Table t = readAll("a,b\n1,2\nNA,x\n \t,3\n12abc,0x1A\n,4\n", {1, 1}, 2);
    EXPECT_EQ(t.faults.count, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(t.faults.firstLine, (std::vector<int64_t>{5, 3}));
    std::string s = "a\n";
    for (int i = 0; i < 400000; ++i) s += "1\n";
    s += "n/a\n2\nn/a\n";
    const Table big = readAll(s, {1}, 2);
    EXPECT_EQ(big.faults.count, (std::vector<int64_t>{2}));
    EXPECT_EQ(big.faults.firstLine, (std::vector<int64_t>{400002}));
}

// Everything a read gives: the scan of a text (two head rows, the rest checked in chunks), its
// plan from line 2 and the fill of its fields 1 to 3 (the second a text column).
struct Read {
    DelimScan scan;
    int64_t rows = 0;
    std::vector<uint64_t> numbers;
    std::vector<std::string> texts;
    DelimFaults faults;
};

Read readWith(const std::string& s, char d, const std::vector<std::string>& missing, char q) {
    Read r;
    const DelimText x = textOf(s, d, q);
    EXPECT_TRUE(delimScan(x, -1, 2, &r.scan));
    DelimColumns c;
    c.want = std::max<int64_t>(r.scan.want, 3);
    c.missing = missing;
    c.field = {0, 1, 2};
    c.mode = {DelimColumn::Number, DelimColumn::Text, DelimColumn::Number};
    DelimPlan plan;
    EXPECT_TRUE(delimPlan(x, 2, 0, &plan));
    r.rows = plan.rows;
    std::vector<double> numbers(size_t(2 * plan.rows));
    DelimTexts texts;
    EXPECT_TRUE(delimFill(x, plan, c, numbers.data(), &texts, &r.faults));
    for (double v : numbers) r.numbers.push_back(bitsOf(v));
    r.texts = textsOf(texts);
    return r;
}

// Everything two reads give is the same.
void expectSameRead(const Read& got, const Read& want, const std::string& at) {
    EXPECT_EQ(got.scan.want, want.scan.want) << at;
    EXPECT_EQ(got.scan.head, want.scan.head) << at;
    EXPECT_EQ(got.scan.headLines, want.scan.headLines) << at;
    EXPECT_EQ(got.scan.lastLine, want.scan.lastLine) << at;
    EXPECT_EQ(got.scan.badLine, want.scan.badLine) << at;
    EXPECT_EQ(got.scan.badFields, want.scan.badFields) << at;
    EXPECT_EQ(got.scan.openLine, want.scan.openLine) << at;
    EXPECT_EQ(got.rows, want.rows) << at;
    EXPECT_EQ(got.numbers, want.numbers) << at;
    EXPECT_EQ(got.texts, want.texts) << at;
    EXPECT_EQ(got.faults.count, want.faults.count) << at;
    EXPECT_EQ(got.faults.firstLine, want.faults.firstLine) << at;
}

// Line-feed texts take the reader's word-wise, in-place and quoted-field paths; the same text
// with carriage returns before its line feeds takes the cell-by-cell one, and must read the same:
// delimiters that a number can go on with, missing texts that are numbers, blanks around numbers,
// rows short, long and blank, a last line without its line end, and texts of several chunks;
// numbers beside quoted fields, quoted numbers, a quote inside or after a number, and a quote
// character that a number can go on with.
TEST(DelimRead, LineFeedTextsReadAsCarriageReturnOnes) {
    std::string big = "a,b,c\n";
    std::mt19937 gen(136);
    for (int i = 0; i < 300000; ++i) {
        const int k = int(gen() % 23);
        big += k == 0 ? "\n" : k == 1 ? "7,x\n" : k == 2 ? "1,2,3,4\n" : k == 3 ? "1e,x,--1\n" : "";
        big += std::to_string(gen() % 100000) + (k % 2 ? ".5," : ",") + std::string(size_t(k % 5), 't') + "," +
               std::to_string(int(gen() % 2000) - 1000) + "e" + std::to_string(k - 11) + "\n";
    }
    big += "1,2\n3,4,5,6";
    std::string quoted = "a,b,c\n";
    for (int i = 0; i < 300000; ++i) {
        const int k = int(gen() % 29);
        quoted += k == 0 ? "\n" : k == 1 ? "7,\"x\"\n" : k == 2 ? "1,\"2\",3,4\n" : k == 3 ? "1\"e\",x,--1\n" : "";
        quoted += std::to_string(gen() % 100000) + (k % 2 ? ".5," : ",") +
                  (k % 3 ? "\"" + std::string(size_t(k % 5), 't') + (k % 7 ? "" : ",\"\"q\"\"") + "\"" : "t") + "," +
                  (k % 11 ? "" : " ") + std::to_string(int(gen() % 2000) - 1000) + "e" + std::to_string(k - 14) + "\n";
    }
    struct Case {
        std::string text;
        char d;
        std::vector<std::string> missing;
        char q = '"';
    };
    const Case cases[] = {
        {"a,b,c\n1,x,-2.5\n+.5,y,5.\n00012,,3e5\n1e,z,12a\n 7 ,w,\t3\n1 2,v,\n,,\n", ',', {"NA"}},
        {"a,b,c\n-999,x,1\n5,y,-999\nNA,z,.\n", ',', {"-999", "NA"}},
        {"a.b.c\n1.5.2\n2.25.3\n", '.', {}},
        {"a-b-c\n1-5-2\n-2-x--3\n", '-', {}},
        {"aebec\n1e5e2\n3e4e1\n", 'e', {}},
        {"a;b;c;d\n1;x;2;9\n\n3\n\n\n4;y;5;6;7\n8;z;9", ';', {}},
        {"a\tb\tc\n1\t \t2\n\t\t\n3 \t x\t 4", '\t', {}},
        {big, ',', {"NA"}},
        {"a,b,c\n\"1\",x,2\n3,\"x,y\",4\n5,\"say \"\"hi\"\"\",-6.5e3\n7\"8\",z,9\n10,w,\"11\"\n 12 ,\"v\", 13\n"
         "NA,\"u\",\n1e,\"t\",--1\n2,s\"q\",3\n4,\"r\"s,5\n6,\"\",7\n,,\n8", ',', {"NA"}},
        {"a,b,c\n-999,\"x\",1\n5,\"y\",-999\n", ',', {"-999"}},
        {"a,b,c\n1.5.,x,2\n.7.,y,.5.\n3,.x,y.,4\n", ',', {}, '.'},
        {"a,b,c\n1e5e,x,2\ne7e,y,3ee\n4,x,1e\"e\n", ',', {}, 'e'},
        {"a,b,c\n-1e-5,x,2\n3,-x,y-,-4-\n-.5-,z,1e-3-\n", ',', {}, '-'},
        {quoted, ',', {"NA"}},
    };
    for (const Case& c : cases) {
        std::string crlf;
        for (char ch : c.text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        expectSameRead(readWith(c.text, c.d, c.missing, c.q), readWith(crlf, c.d, c.missing, c.q), c.text.substr(0, 40));
    }
}

} // namespace

namespace {

// Texts whose quoted runs hold line feeds take the word-wise record checks and line counts; the
// same text with bare carriage returns for its line feeds takes the record-by-record cursor, and
// must give the same records, rows, numbers and texts (carriage returns read back as line feeds):
// runs across lines and chunks, blank lines inside and between records, doubled quotes, a ragged
// record after joined lines, and a run left open at the end.
TEST(DelimRead, QuotedLineFeedsReadAsCarriageReturnOnes) {
    std::string big = "a,b,c\n";
    std::mt19937 gen(147);
    for (int i = 0; i < 200000; ++i) {
        const int k = int(gen() % 17);
        big += std::to_string(gen() % 1000) + ",\"" + (k % 3 ? "x" : "x\n") + (k % 5 ? "" : "\n\ny,\"\"z\"\"") +
               "\"," + std::to_string(k) + (k == 7 ? "\n\n" : "\n");
    }
    const std::string cases[] = {
        "a,b,c\n1,\"x\ny\",2\n\n3,\"\n\",4\n5,\"a\"\"\n\"\"b\",6\n",
        "a,b,c\n1,\"x\",2\n3,\"p,\nq\",4,5\n6,y,7\n",
        "a,b,c\n1,x,2\n\"\n\n\",\"\",3\n4,\"open\nto the end,5\n",
        "a,b,c\n1,\"x\ny\",2\n3,\"z\"",
        big,
        big + "9,\"left open\n",
    };
    const auto back = [](std::string s) {
        std::replace(s.begin(), s.end(), '\r', '\n');
        return s;
    };
    for (const std::string& text : cases) {
        std::string cr = text;
        std::replace(cr.begin(), cr.end(), '\n', '\r');
        Read want = readWith(cr, ',', {"NA"}, '"');
        for (std::string& h : want.scan.head) h = back(h);
        for (std::string& x : want.texts) x = back(x);
        expectSameRead(readWith(text, ',', {"NA"}, '"'), want, text.substr(0, 40));
    }
}

} // namespace
