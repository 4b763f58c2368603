// Delimited text read from its bytes: lines, fields at one delimiter character with quoted runs,
// numbers converted in place, large texts in chunks on several threads.
// Not the dialect and column sniffer (sniffer/) nor the loader procedure that decides the columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/orveximport.h" // delimMissingWords, which hosts call

// A whole text and its dialect. Lines end at "\n", "\r\n" or a bare "\r"; a leading UTF-8 byte
// order mark is no part of the first line. A quote character opens a quoted run anywhere in a
// field, the next single one closes it, and a doubled one inside stands for one; a delimiter or a
// line end in a run is text. A record is a line, or the lines that a run's line ends join; it is
// numbered by its first line, and the lines inside it start no row. Texts as files hold them go
// through delimQuotedFields first, which leaves a quote character that does not start a field as
// text.
struct DelimText {
    const char* p;
    uint64_t n;
    char delimiter;
    char quote;
    bool quoteFree = false; // known to hold no quote character (delimQuotedFields found none)
};

// The offsets of the first bytes a and b of the n bytes at p into *atA and *atB (n: none), looked
// for in one pass on the task pool.
void delimFind(const char* p, uint64_t n, char a, char b, uint64_t* atA, uint64_t* atB);

// A quote character opens a quoted run only as a field's first character; anywhere else (inside
// an unquoted field, after a run's closing quote) it is text, as in 12" pipe or say "hi". Where
// the text holds such a quote, *copy becomes the text with each field that holds one written as a
// quoted run (its quotes doubled) and t points into it: the same lines, records and cells under
// the rule of DelimText. Else t stays as it is, quoteFree set where it holds no quote character
// (looked for unless quoteFree is set already). False when out of memory.
bool delimQuotedFields(DelimText* t, std::string* copy);

// The first rows and the checks of a whole text.
struct DelimScan {
    std::vector<std::string> head;  // cells of the head rows, row by row, want of them a row
    std::vector<int64_t> headLines; // their 1-based line numbers
    std::vector<int64_t> headFields; // the fields each of them has (before padding or dropping)
    int64_t lastLine = 0;           // the last nonblank line, 0 when the text has none
    int64_t want = 0;               // the fields a row must have
    int64_t badLine = 0;            // the first data line with another count (0: none) ...
    int64_t badFields = 0;          // ... and its count
    int64_t openLine = 0;           // the line of a record whose quoted run the text ends in (0: none)
};

// The first headRows nonblank lines (and the line headerRow when it comes later) and the field
// count each row must have: the header line's when headerRow > 0 names a nonblank line, else the
// count most of the head rows have (the smallest of equals). Lines above the first one of that
// count are titles and are not checked. False when out of memory.
bool delimScan(const DelimText& t, int64_t headerRow, int64_t headRows, DelimScan* out);

// Where each chunk's lines start and which rows they give.
struct DelimChunk {
    uint64_t begin, end;
    int64_t firstLine; // the line number of the chunk's first line
    int64_t firstRow;  // 0-based row of its first row in range
    int64_t rows;      // its nonblank lines in range
    // false only where the text holds no carriage return, the chunk no quote character
    bool carriageReturns = true, quotes = true;
};
struct DelimPlan {
    std::vector<DelimChunk> chunks;
    int64_t first = 0, last = 0; // the lines in range; last 0: to the end
    int64_t rows = 0;
};

// The rows of the nonblank lines first to last (last 0: to the end). False when out of memory.
bool delimPlan(const DelimText& t, int64_t first, int64_t last, DelimPlan* plan);

// The line each of the 1-based records starts (0: past the end) into lines, one a record, and the
// records of the text into *count. A record is a line (a blank one too), or the lines that a quoted
// run's line ends join. False when out of memory.
bool delimRecordLines(const DelimText& t, const std::vector<int64_t>& records, std::vector<int64_t>* lines,
                      int64_t* count);

// The columns taken: 0-based fields, each a number, a date or a text.
enum class DelimColumn : uint8_t { Text, Number, Date };
// A cell of a date column (no missing text) by its column's format into *x; false when the cell
// is no date of it (a fault). Called from several threads at once.
using DelimDateCell = bool (*)(const void* format, const char* p, uint64_t n, double* x);
struct DelimColumns {
    std::vector<int64_t> field;
    std::vector<DelimColumn> mode;
    std::vector<const void*> format;  // each date column's format for dateCell (others: none)
    DelimDateCell dateCell = nullptr; // set when a column is a date column
    std::vector<std::string> missing; // texts that mean missing in number and date columns, besides ""
    bool exactWholes = false;         // count the whole numbers that no double holds exactly
    int64_t want = 0;                 // fields of a row: fewer are padded with "", more dropped
};

// The text cells of a fill, row by row: each cell's characters and a terminator in one pool.
struct DelimTexts {
    std::vector<char> pool;
    std::vector<uint64_t> length; // with the terminator
};

// The cells of each number column (in their order) that are no number, not blank and no missing
// text, and of each date column those that are no missing text and no date of its format; the line
// of the first of them (0: none). Number and date columns count in one order.
// With exactWholes, the cells of each number column that are whole numbers of more digits than a
// double holds exactly (an id such as 9007199254740993, read as its nearest double) and the line of
// the first of them.
struct DelimFaults {
    std::vector<int64_t> count, firstLine;
    std::vector<int64_t> inexact, inexactLine;
};

// Fills numbers (plan.rows x the number and date columns, row by row; missing where a cell is
// empty, a missing text or a fault) and texts (the text columns) from the planned rows, the faults
// of the number and date columns and the fields each row has (before padding or dropping) when asked. False when
// out of memory.
bool delimFill(const DelimText& t, const DelimPlan& plan, const DelimColumns& c, double* numbers,
                  DelimTexts* texts, DelimFaults* faults = nullptr, std::vector<int64_t>* rowFields = nullptr);

// A cell read whole as an infinity as other tools write it: blanks and tabs around
// [-+]inf or [-+]infinity in any case. False when the cell is no such text.
bool delimInfinity(const char* p, uint64_t n, double* x);

// The size of the text without the lines of blanks and tabs (and empty lines) at its end.
uint64_t delimTrailingBlanksCut(const char* p, uint64_t n);

// A cell of a number column into *x: its number or infinity, or missing when it is blank, one of
// c's missing texts or no number. False for the last: a fault.
bool delimNumberCell(const DelimColumns& c, const char* p, uint64_t n, double* x);

// A cell read whole as a decimal number: blanks and tabs around [-+]digits[.digits][e[-+]digits]
// (or [-+].digits...), correctly rounded. False when the cell is no such number.
bool delimNumber(const char* p, uint64_t n, double* x);
