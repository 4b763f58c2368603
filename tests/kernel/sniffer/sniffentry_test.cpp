// The sniffer's entry points over texts, paths and value cells.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cells.h"
#include "hashpool/hashtables.h"
#include "sniffer/sniffentry.h"
#include "sniffertestfiles.h"

namespace {

// All five fields have to match. The -1 matters most: a file with one quoted column also has no
// delimiter, but its skipInitialSpace is 0.
bool isDefault(const CSVDialect& d) {
    return d.delimiter == 0 && d.quoteChar == '"' && d.doubleQuote == 0 && d.skipInitialSpace == -1 &&
           d.skippedLines == 0;
}

// The format guessed for a cell, or "(none)" for -1; checks the buffer's length and padding.
std::string formatOf(const ValueCell& cell) {
    // Starts as null so that the check below can tell that a refused cell left the pointer alone.
    char* out = nullptr;
    const int32_t n = guessDateFormatOfValue(&cell, &out);
    if (n < 0) {
        EXPECT_EQ(out, nullptr);
        return "(none)";
    }
    std::string f(out);
    // The returned length includes the terminating zero: "%Y-%m-%d" has 8 characters and gives 9,
    // so bytes 9 to 15 are checked as padding. An empty format gives 1.
    EXPECT_EQ(size_t(n), f.size() + 1);
    for (int32_t k = n; k % 8; ++k) EXPECT_EQ(out[k], 0); // zero-filled to a multiple of 8
    // The caller owns the buffer and releases it with free; the text was copied into `f` before
    // that.
    std::free(out);
    return f;
}

} // namespace

TEST(SniffEntries, Dialects) {
    EXPECT_TRUE(isDefault(sniffDialectOfText(nullptr)));
    EXPECT_EQ(sniffDialectOfText("a,b,c\n1,2,3\n").delimiter, ',');
    // A single line is enough here because the quoted fields on both sides show the delimiter.
    EXPECT_EQ(sniffDialectOfText("\"a\";\"b\"\n").delimiter, ';');
    EXPECT_TRUE(isDefault(sniffDialectOfFile(nullptr, 200)));
    SnifferFiles files;
    const std::string path = files.write("d.csv", "\n\na,b\n1,2\n");
    const CSVDialect d = sniffDialectOfFile(path.c_str(), 200);
    EXPECT_EQ(d.delimiter, ',');
    EXPECT_EQ(d.skipInitialSpace, 0);
    EXPECT_EQ(d.skippedLines, 2);
    // The same readable file as above, so the default comes from the line count of 0.
    EXPECT_TRUE(isDefault(sniffDialectOfFile(path.c_str(), 0)));
    EXPECT_TRUE(isDefault(sniffDialectOfFile((files.dir() + "/none.csv").c_str(), 200)));
}

// A text gives the dialect of the same bytes in a file (leading blank lines aside).
TEST(SniffEntries, TextAsFile) {
    SnifferFiles files;
    for (const char* text : {"a,b,c\n1,2,3\n4,5,6\n", "a;b;c\n1;2;3\n", "x, \"a\", y\nz, \"b\", w\n",
                             "\"a\"|\"b\"\n\"c\"|\"d\"\n", "x\t\"p \"\"q\"\"\"\ty\n", "one\n", ""}) {
        const std::string path = files.write("t.csv", text);
        // Both results are computed and compared with each other, not with fixed values, so the
        // two entry points have to agree for texts with and without quotes, and for those that
        // have no delimiter at all.
        const CSVDialect t = sniffDialectOfText(text), f = sniffDialectOfFile(path.c_str(), 200);
        EXPECT_EQ(t.delimiter, f.delimiter) << text;
        EXPECT_EQ(t.quoteChar, f.quoteChar) << text;
        EXPECT_EQ(t.doubleQuote, f.doubleQuote) << text;
        EXPECT_EQ(t.skipInitialSpace, f.skipInitialSpace) << text;
        EXPECT_EQ(t.skippedLines, 0) << text;
    }
}

// Distinguishes two kinds of failure: text without a date format gives an empty format, whereas a
// value that holds no text gives -1, even a number whose digits read like a date. In `col` the
// day-first format fits all 3 values and the month-first one just "01/02/2020".
TEST(SniffEntries, DateFormatOfValues) {
    ValueCell s = stringCell("2020-01-31");
    ValueCell row = stringArrayCell(1, 3, {"2020-01-31", "2020-02-29", "x"});
    ValueCell col = stringArrayCell(3, 1, {"31/01/2020", "13/02/2020", "01/02/2020"});
    ValueCell words = stringArrayCell(1, 2, {"abc", "def"});
    ValueCell number = scalarCell(20200131);
    EXPECT_EQ(formatOf(s), "%Y-%m-%d");
    EXPECT_EQ(formatOf(row), "%Y-%m-%d");
    EXPECT_EQ(formatOf(col), "%d/%m/%Y");
    EXPECT_EQ(formatOf(words), "");
    EXPECT_EQ(formatOf(number), "(none)");
    char* out = nullptr;
    EXPECT_EQ(guessDateFormatOfValue(nullptr, &out), -1);
    for (ValueCell* c : {&s, &row, &col, &words}) freeCell(*c);
}

TEST(SniffEntries, ColumnsWithHeaderAndDates) {
    // The elements are given row by row, so "id" and "date" form row 0 and the dates stand in the
    // second column.
    ValueCell cell = stringArrayCell(3, 2, {"id", "date", "1", "2020-01-31", "2", "2020-02-29"});
    SniffDataResult r = sniffColumnsOfValue(&cell, ".", 1);
    EXPECT_EQ(r.importKind, -1);
    EXPECT_EQ(r.hasHeader, 1);
    EXPECT_EQ(r.headerRow, 0);
    EXPECT_EQ(r.startRow, 1);
    EXPECT_EQ(r.endRow, -1);
    // Stops the test before columnTypes is indexed if the number of columns is wrong.
    ASSERT_EQ(r.columnCount, 2);
    EXPECT_EQ(r.columnTypes[0], 1);
    EXPECT_EQ(r.columnTypes[1], 3);
    ASSERT_NE(r.dateFormats, nullptr);
    EXPECT_EQ(tbbIntStrHashSize(r.dateFormats), 1);
    // The table's keys count columns from 1, while columnTypes is indexed from 0: the date column
    // is columnTypes[1] here and key 2 in the table.
    EXPECT_STREQ(tbbIntStrHashValue(r.dateFormats, 2), "%Y-%m-%d");
    freeSniffDataResult(&r);
    freeCell(cell);
}

TEST(SniffEntries, ColumnsWithoutDatesOrData) {
    ValueCell names = stringArrayCell(3, 2, {"a", "b", "1", "2", "3", "4"});
    SniffDataResult r = sniffColumnsOfValue(&names, ".", 1);
    EXPECT_EQ(r.hasHeader, 1);
    EXPECT_EQ(r.columnCount, 2);
    // Without a date column there is no table at all, not an empty one, so a reader has to test
    // the pointer first.
    EXPECT_EQ(r.dateFormats, nullptr);
    freeSniffDataResult(&r);
    freeCell(names);

    ValueCell one = stringCell("x");
    // The record can be reused because its previous contents were released above. A single string
    // is treated as a table of one row and one column.
    r = sniffColumnsOfValue(&one, ".", 1);
    EXPECT_EQ(r.columnCount, 1);
    EXPECT_EQ(r.columnTypes[0], 0);
    EXPECT_EQ(r.startRow, 0);
    freeSniffDataResult(&r);
    freeCell(one);

    // Values without data give the record of zeros, not -1 for the rows.
    ValueCell empty = emptyCell();
    ValueCell number = scalarCell(3);
    ValueCell flat = stringArrayCell(1, 1, {"x"});
    // Gives an array that still has its block but no rows. The count is put back before freeCell,
    // so the cell matches its block again when it is released.
    flat.rows = 0;
    const ValueCell* none[] = {nullptr, &empty, &number, &flat};
    for (const ValueCell* c : none) {
        r = sniffColumnsOfValue(c, ".", 1);
        EXPECT_EQ(r.importKind, 0);
        EXPECT_EQ(r.hasHeader, 0);
        EXPECT_EQ(r.headerRow, 0);
        EXPECT_EQ(r.startRow, 0);
        EXPECT_EQ(r.endRow, 0);
        EXPECT_EQ(r.columnCount, 0);
        EXPECT_EQ(r.columnTypes, nullptr);
        EXPECT_EQ(r.dateFormats, nullptr);
        // The release function is also called on a record whose pointers are null, so it has to
        // accept that.
        freeSniffDataResult(&r);
    }
    flat.rows = 1;
    freeCell(flat);
    freeCell(empty);
}

TEST(SniffEntries, ElementTablePointingOutsideTheBlockIsRefused) {
    ValueCell cell = stringArrayCell(1, 2, {"2020-01-31", "2020-02-29"});
    // Makes the second element claim 1048576 bytes, far more than the block holds, while the first
    // element remains a proper date.
    valStrArrayEntries(&cell)[1].length = 1u << 20;
    char* out = nullptr;
    // One bad element refuses the whole cell: the valid date in the first element does not lead to
    // a format.
    EXPECT_EQ(guessDateFormatOfValue(&cell, &out), -1);
    SniffDataResult r = sniffColumnsOfValue(&cell, ".", 1);
    EXPECT_EQ(r.columnCount, 0);
    // Restores the length before the cell is released: the 10 characters of "2020-02-29" and the
    // terminating zero.
    valStrArrayEntries(&cell)[1].length = 11;
    freeCell(cell);
}
