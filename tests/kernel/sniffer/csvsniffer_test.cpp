// The CSV dialect sniffer: files, texts in memory, the frequency and the quote method.
#include <gtest/gtest.h>

#include "sniffer/csvsniffer.h"
#include "sniffertestfiles.h"

namespace {

// An input and the dialect expected for it. A delimiter of 0 means that none was found. A
// skipInitialSpace of -1 belongs to the default dialect, so it tells "nothing recognised" apart
// from a dialect that was recognised but has no delimiter, where it is 0.
struct DialectCase {
    const char* name;
    std::string bytes;
    char delimiter;
    char quoteChar;
    int32_t doubleQuote;
    int32_t skipInitialSpace;
    double skippedLines;
};

// Uses EXPECT for each field, so one run reports all the fields that differ, labelled with the
// name of the case.
void expectDialect(const CSVDialect& d, const DialectCase& c) {
    EXPECT_EQ(d.delimiter, c.delimiter) << c.name;
    EXPECT_EQ(d.quoteChar, c.quoteChar) << c.name;
    EXPECT_EQ(d.doubleQuote, c.doubleQuote) << c.name;
    EXPECT_EQ(d.skipInitialSpace, c.skipInitialSpace) << c.name;
    EXPECT_EQ(d.skippedLines, c.skippedLines) << c.name;
}

// Ten lines of commas under a first line of one semicolon.
std::string semicolonThenCommas() {
    std::string s = "a;b\n";
    for (int i = 0; i < 9; ++i) s += "1,2,3\n";
    return s;
}

// Commas agree on 14 of 20 lines after the second chunk of ten.
std::string agreementOfSevenTenths() {
    // The first ten lines split 6 to 4 in favour of one comma. Two commas become the most common
    // count only when the second chunk is added, with 14 lines of 20.
    std::string s;
    for (int i = 0; i < 6; ++i) s += "1,2\n";
    for (int i = 0; i < 14; ++i) s += "1,2,3\n";
    return s;
}

} // namespace

// The first line alone decides about the blank after the delimiter: "a; b; c" gives 1 even if a
// later line lacks the blanks, and "a;b;c" gives 0 even if later lines have them. In a tie with
// the semicolon, the comma or the tab wins. Where the counts vary from line to line, the delimiter
// comes from the quotes.
TEST(CsvSniffFile, Dialects) {
    const DialectCase cases[] = {
        {"plain comma file", "a,b,c\n1,2,3\n4,5,6\n", ',', '"', 0, 0, 0},
        {"leading blank lines counted, later ones kept", "\n  \n \t \na,b\n1,2\n\n3,4\n", ',', '"', 0, 0, 3},
        {"semicolon and blank", "a; b; c\nd; e; f\ng; h; i\n", ';', '"', 0, 1, 0},
        {"first line without the blank", "a;b;c\nd; e; f\ng; h; i\n", ';', '"', 0, 0, 0},
        {"a later line without the blank", "a; b; c\nd;e;f\ng; h; i\n", ';', '"', 0, 1, 0},
        {"comma and semicolon equally often", "a,b;c\nd,e;f\ng,h;i\n", ',', '"', 0, 0, 0},
        {"tab and semicolon equally often", "a\tb;c\nd\te;f\ng\th;i\n", '\t', '"', 0, 0, 0},
        {"no agreement: the quote method's delimiter", "\"a\",b\n\"c\",d,e\n\"f\",g,h,i\n\"j\",k,l,m,n\n", ',', '"',
         0, 0, 0},
        {"double-quoted fields", "\"a\",\"b\"\n\"c\",\"d\"\n", ',', '"', 0, 0, 0},
        {"single-quoted fields", "'a','b'\n'c','d'\n", ',', '\'', 0, 0, 0},
        {"doubled quotes", "x,\"he said \"\"hi\"\" there\",y\nz,\"plain\",w\n", ',', '"', 1, 0, 0},
        {"CR LF line ends", "a,b\r\n1,2\r\n", ',', '"', 0, 0, 0},
        {"bare CR line ends", "a;b\r1;2\r3;4\r", ';', '"', 0, 0, 0},
        {"byte-order mark before a quoted column", "\xEF\xBB\xBF\"name\"\n\"a\"\n\"b\"\n", 0, '"', 0, 0, 0},
        {"only blank lines", "\n \n\t\n", 0, '"', 0, -1, 0},
        {"quoted line feeds join lines", "id;text;n\n1;\"a\nb\";3\n2;\"c\r\nd\";4\n", ';', '"', 0, 0, 0},
        {"empty file", "", 0, '"', 0, -1, 0},
    };
    SnifferFiles files;
    const CSVSniffer sniffer;
    // Numbers the files, so each case is sniffed from a file of its own.
    int n = 0;
    for (const DialectCase& c : cases)
        expectDialect(sniffer.sniffFile(files.write("f" + std::to_string(n++) + ".csv", c.bytes), 200), c);
}

TEST(CsvSniffFile, LineCountLimitsTheSample) {
    SnifferFiles files;
    const CSVSniffer sniffer;
    const std::string path = files.write("mixed.csv", semicolonThenCommas());
    // With one line the sample is "a;b" alone; with 200 the nine comma lines outweigh it.
    EXPECT_EQ(sniffer.sniffFile(path, 1).delimiter, ';');
    EXPECT_EQ(sniffer.sniffFile(path, 200).delimiter, ',');
    // Skipped lines count toward the limit.
    const std::string blanks = files.write("blanks.csv", "\n\na,b\n");
    // The two blank lines use up the limit before any text is reached. The result is then the
    // default dialect, which reports no skipped lines although two were passed over.
    EXPECT_EQ(sniffer.sniffFile(blanks, 2).delimiter, 0);
    EXPECT_EQ(sniffer.sniffFile(blanks, 2).skippedLines, 0);
    // The third line is "a,b", so a dialect is found and the two blank lines before it are
    // reported.
    EXPECT_EQ(sniffer.sniffFile(blanks, 3).skippedLines, 2);
}

// Lines longer than the bytes a sniff reads: the dialect comes from what lies within them.
TEST(CsvSniffFile, LongLinesAreSniffedFromTheirStart) {
    SnifferFiles files;
    const CSVSniffer sniffer;
    // The text grows until it is just longer than the bytes read and holds no line feed, so the
    // end of this line lies outside the sample.
    std::string wide;
    while (wide.size() <= CSV_SNIFF_BYTES) wide += "abc;";
    EXPECT_EQ(sniffer.sniffFile(files.write("wide.csv", wide + "x\n1;2\n"), 200).delimiter, ';');
    // Here two complete comma lines come before the long one, and the many semicolons of the cut
    // line do not outweigh them.
    EXPECT_EQ(sniffer.sniffFile(files.write("late.csv", "a,b\n1,2\n" + wide + "\n"), 200).delimiter, ',');
    // Without a line end or a candidate character in the sample, the sniff still ends, with no
    // delimiter.
    EXPECT_EQ(sniffer.sniffFile(files.write("nolf.csv", std::string(CSV_SNIFF_BYTES + 10, 'x')), 200).delimiter, 0);
}

TEST(CsvSniffFile, UnusablePathsAndCountsGiveTheDefault) {
    SnifferFiles files;
    const CSVSniffer sniffer;
    const std::string good = files.write("good.csv", "a,b\n1,2\n");
    // The empty bytes are not used: this case serves only as the expected result.
    const DialectCase none{"default", "", 0, '"', 0, -1, 0};
    expectDialect(sniffer.sniffFile(files.dir() + "/missing.csv", 200), none);
    expectDialect(sniffer.sniffFile("", 200), none);
    expectDialect(sniffer.sniffFile(files.dir(), 200), none); // a folder
    // The file is readable and has a clear delimiter, so the default here is due to the line count
    // alone.
    expectDialect(sniffer.sniffFile(good, 0), none);
    expectDialect(sniffer.sniffFile(good, -5), none);
}

// This method looks at quotes and what stands next to them, so plain comma text gives the default.
// The bar, parenthesis, bracket and backslash are special characters in regular expressions and
// must still be matched as plain text when doubled quotes are searched for. The bytes above 0x7f
// are not valid UTF-8, yet the comma has to be found among them.
TEST(CsvSniffText, QuoteMethod) {
    const DialectCase cases[] = {
        {"no quotes: default", "a,b,c\n1,2,3\n4,5,6\n", 0, '"', 0, -1, 0},
        {"two quoted columns (second pattern)", "\"a\",\"b\"\n\"c\",\"d\"\n", ',', '"', 0, 0, 0},
        {"single quotes", "'a','b'\n'c','d'\n", ',', '\'', 0, 0, 0},
        {"blank after every delimiter", "x, \"a\", y\nz, \"b\", w\n", ',', '"', 0, 1, 0},
        {"vertical bar", "\"a\"|\"b\"|\"c\"\n\"d\"|\"e\"|\"f\"\n", '|', '"', 0, 0, 0},
        {"vertical bar, doubled quotes", "x|\"a \"\"b\"\" c\"|y\n", '|', '"', 1, 0, 0},
        {"opening parenthesis, doubled quotes", "x(\"a \"\"b\"\" c\"(y\n", '(', '"', 1, 0, 0},
        {"closing bracket, doubled quotes", "x]\"a \"\"b\"\" c\"]y\n", ']', '"', 1, 0, 0},
        {"backslash delimiter", "x\\\"a\"\\y\n", '\\', '"', 0, 0, 0},
        {"one quoted line alone (fourth pattern)", "\"just one field\"\n", 0, '"', 0, 0, 0},
        {"bytes above 0x7f", "\xe4,\"\xf6\xfc\",\xff\n", ',', '"', 0, 0, 0},
        {"empty text", "", 0, '"', 0, -1, 0},
    };
    const CSVSniffer sniffer;
    for (const DialectCase& c : cases) expectDialect(sniffer.guessQuoteAndDelimiter(c.bytes, ""), c);
}

TEST(CsvSniffText, AllowedDelimitersFilterTheQuoteMethod) {
    const CSVSniffer sniffer;
    const std::string text = "x;\"a\";y\nz;\"b\";w\n";
    EXPECT_EQ(sniffer.guessQuoteAndDelimiter(text, "").delimiter, ';');
    // The semicolon is found next to the quotes but is not in the allowed list, so no delimiter is
    // reported, while the quote character is still set.
    EXPECT_EQ(sniffer.guessQuoteAndDelimiter(text, ",").delimiter, 0);
    EXPECT_EQ(sniffer.guessQuoteAndDelimiter(text, ",").quoteChar, '"');
}

// The blank flag is set when the first line has as many delimiters followed by a blank as it has
// delimiters. For semicolonThenCommas the first line has no comma, so 0 equals 0 and the flag is
// 1.
TEST(CsvSniffText, FrequencyMethod) {
    const CSVSniffer sniffer;
    struct Case {
        const char* name;
        std::string text;
        char delimiter;
        int32_t skipInitialSpace;
    } cases[] = {
        {"no lines", "", 0, 0},
        {"line breaks only", "\r\n\n", 0, 0},
        {"colon", "a:b\nc:d\n", ':', 0},
        {"a character outside the candidates is never taken", "a#b\nc#d\n", 0, 0},
        {"bar, before the colons and blanks of date-times", "id|t\n1|2024-01-05 10:01:00\n2|2024-01-05 10:02:00\n", '|', 0},
        {"tab, a header starting with an empty field", "\ta\tt\n0\t1\tx\n1\t2\ty\n", '\t', 0},
        {"varying counts", "a,b\nc,d,e\nf,g,h,i\nj,k,l,m,n\n", 0, 0},
        {"agreement 0.8 in a chunk of ten (no comma on the first line: 0 of 0 blanks)", semicolonThenCommas(), ',', 1},
        {"agreement of exactly 0.7 over two chunks is not enough", agreementOfSevenTenths(), 0, 0},
    };
    for (const Case& c : cases) {
        // This method reports the double quote and no doubling in each case, and 0 for the blank
        // flag when it finds no delimiter, unlike the -1 of the default dialect.
        const CSVDialect d = sniffer.guessDelimiter(c.text);
        EXPECT_EQ(d.delimiter, c.delimiter) << c.name;
        EXPECT_EQ(d.skipInitialSpace, c.skipInitialSpace) << c.name;
        EXPECT_EQ(d.quoteChar, '"') << c.name;
        EXPECT_EQ(d.doubleQuote, 0) << c.name;
    }
}
