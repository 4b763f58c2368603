// The import services of the embedding interface, for C++ hosts: the sniffer's column kinds and
// date-format table, the column information of an import, the CSV dialect sniffer, header
// detection and date-format guessing over a preview's cells, and (rsbridge.h) the statistical-file
// layer that the import readers call. The sniffer's own detection beside them stays internal
// (sniffer/columndetect.h, sniffer/dateformats.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rsbridge/rsbridge.h"

// ---- column kinds and the date-format table of imports and the data page

// Column type codes of the import and the data page.
enum ColumnType : int32_t {
    COLTYPE_NONE = -1,
    COLTYPE_STRING = 0,
    COLTYPE_NUMERIC = 1,
    COLTYPE_CATEGORY = 2,
    COLTYPE_DATE = 3,
};

// "String", "Numeric", "Category", "Date"; empty for any other code.
std::string columnTypeName(int32_t type);

constexpr int DATE_FORMAT_ROWS = 43;

// The (pattern, format) rows in table order; a copy.
std::vector<std::pair<std::string, std::string>> dateFormatTable();

// ---- the column information of a sniffed table: the column types, and the header and data rows
// with the date formats of an import

class HeaderColumnInfo {
public:
    virtual ~HeaderColumnInfo();

    void setColumnType(int32_t column, int32_t type);
    int32_t columnType(int32_t column) const; // COLTYPE_NONE when the column has none
    int32_t columnCount() const;              // columns that have a type
    std::vector<int32_t> columnTypes() const; // columnType(c) for c below columnCount()
    bool isEmpty() const;
    bool hasType(int32_t type) const;
    std::vector<int32_t> columnsOfType(int32_t type) const;
    std::vector<int32_t> columnsOfTypes(const std::vector<int32_t>& types) const;
    void replaceType(int32_t from, int32_t to);
    void resetTypes(int32_t count, int32_t type);
    void clearTypes();
    void swapTypes(HeaderColumnInfo& other);

private:
    std::unordered_map<int32_t, int32_t> types_;
};

class ImportHeaderColumnInfo : public HeaderColumnInfo {
public:
    explicit ImportHeaderColumnInfo(int32_t importKind = -1) : importKind_(importKind) {}
    ~ImportHeaderColumnInfo() override;

    int32_t importKind() const { return importKind_; }
    void setImportKind(int32_t k) { importKind_ = k; }
    bool hasHeader() const { return hasHeader_; }
    void setHasHeader(bool b) { hasHeader_ = b; }
    int32_t headerRow() const { return headerRow_; }
    void setHeaderRow(int32_t r) { headerRow_ = r; }
    int32_t startRow() const { return startRow_; }
    void setStartRow(int32_t r) { startRow_ = r; }
    int32_t endRow() const { return endRow_; }
    void setEndRow(int32_t r) { endRow_ = r; }
    std::string dateFormat(int32_t column) const; // empty when the column has none
    void setDateFormat(int32_t column, const std::string& format);
    // Removes every type and date format; the row fields stay.
    virtual void clear();

private:
    int32_t importKind_;
    bool hasHeader_ = false;
    int32_t headerRow_ = -1;
    int32_t startRow_ = 0;
    int32_t endRow_ = -1;
    std::unordered_map<int32_t, std::string> dateFormats_;
};

// ---- the CSV dialect sniffer: guesses the delimiter, quote character, doubled quotes, blanks
// after the delimiter and leading blank lines of delimited text in a file or in memory

// The sniffed dialect; plain and copyable, returned by value.
struct CSVDialect {
    char delimiter = 0;         // 0: none found
    char quoteChar = '"';
    int32_t doubleQuote = 0;    // 1: quotes are written doubled inside quoted fields
    int32_t skipInitialSpace = -1; // 1: every delimiter is followed by one blank; -1 undecided
    double skippedLines = 0;    // blank lines before the first line with content (files only)
};

// Bytes of a file that a sniff looks at: longer lines, or a stream without line feeds, are sniffed
// from what lies within them, and the readers read them whole with that dialect.
constexpr size_t CSV_SNIFF_BYTES = size_t(1) << 20;

// The delimiters the frequency method accepts, in order of preference.
constexpr char CSV_CANDIDATE_DELIMITERS[] = {',', '\t', ';', '|', ' ', ':'};

class AbstractSniffer {
public:
    virtual ~AbstractSniffer();
};

// Holds no data; the shared quote-pattern table is built by the first one constructed.
// No operation throws or reports; unusable input gives the default dialect.
class CSVSniffer : public AbstractSniffer {
public:
    CSVSniffer();
    ~CSVSniffer() override;

    // Both methods over at most `lines` lines within the file's first CSV_SNIFF_BYTES, blank leading
    // lines skipped and counted, lines joined where a double-quoted field holds a line feed.
    CSVDialect sniffFile(const std::string& path, int32_t lines) const;
    // Both methods over a text, combined as for a file: the frequency method's delimiter unless it
    // found none, the quote method's quoting where the two agree.
    CSVDialect sniffText(const std::string& text) const;
    // The quote method; an empty `allowed` accepts any delimiter.
    CSVDialect guessQuoteAndDelimiter(const std::string& text, const std::string& allowed) const;
    // The frequency method over the candidate delimiters, counting only the characters outside
    // the runs that `quote` quotes (a delimiter inside a quoted field is text).
    CSVDialect guessDelimiter(const std::string& text, char quote = '"') const;
};

// ---- the words for a missing value

// The texts other tools write for a missing number: "NA", "N/A", "n/a", "NaN", "nan", "NULL",
// "#N/A" and ".". A number or date column reads them as missing besides blank cells.
const std::vector<std::string>& delimMissingWords();

// ---- header detection and date formats over a table of text cells

using SniffRow = std::vector<std::string>;
using SniffTable = std::vector<SniffRow>;

bool isCategorical(const std::vector<std::string>& values, const std::string& missingText);
ImportHeaderColumnInfo detectHeader(const SniffTable& rows, const std::string& missingText, double tolerance);
// The format that most values match, when at least trunc(threshold x values) do; else empty.
std::string guessDateFormat(const std::vector<std::string>& values, double threshold);

// ---- the companion library's CSV loader dlcsvload

// What one call reads, its 17th argument: the data, the header line's fields, or the names as
// loadd takes them from a header line it finds itself (a header one field short of the rows names
// no first column: its first name is "", the row names R writes).
enum CsvLoadCall : int { CSV_LOAD_DATA = 0, CSV_LOAD_HEADER = 1, CSV_LOAD_HEADER_FITTED = 2 };

// What one call returns: below CSV_FAILED is success.
enum CsvStatus : int {
    CSV_OK = 0,
    CSV_CELL_ERRORS = 1, // loaded; some cells are listed in the error tables
    CSV_FAILED = 11,     // the first failing code: the importer treats 11 and above as failed
    CSV_CANNOT_OPEN = 11,
    CSV_BAD_ARGUMENTS = 12,
    CSV_TOO_LARGE = 13, // more cells than a block can hold, or no memory for them
    CSV_NOT_TEXT = 14,  // UTF-16 text or a NUL byte that more data follows: refused as the loader refuses it
};
