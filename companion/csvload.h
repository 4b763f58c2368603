// The companion library's CSV loader: reads a delimited text file into the blocks dlcsvload hands
// back (header, data, error tables, lookup), all on the C heap in the interpreter's value layout.
// Not the sniffer (the dialect comes from the caller) nor the parser (delimtext/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/orveximport.h" // the status codes of a load (CsvStatus)

// Where an output column goes, as the lookup block's second row says.
enum CsvBlockKind : int { CSV_TO_STRINGS = 0, CSV_TO_MATRIX = 1 };

struct CsvRequest {
    std::string path;
    int importType = 1;          // 1 matrix, 0 string array, other: as 1
    bool columnsKnown = false;   // false: every column of the file goes to the import type's block
    std::vector<int64_t> stringColumns;  // 1-based, ascending
    std::vector<int64_t> numericColumns; // 1-based, ascending
    char delimiter = ',';
    char quote = '"';
    int64_t skipLines = 0;   // lines skipped before anything is read
    bool headerOnly = false; // read the record of the line after the skipped ones as the header
    // with headerOnly: the names as loadd takes them from a header it finds itself
    // (CSV_LOAD_HEADER_FITTED)
    bool headerFitted = false;
    int64_t firstRow = 1;    // 1-based, counted among the nonblank records after the skipped lines
    int64_t rowCount = -1;   // -1: through the last row
};

// One faulty cell or record: the code, the 1-based row and column (0 when not a cell) and the
// two texts the preview shows.
struct CsvError {
    int code;
    int64_t row, col;
    std::string title, detail;
};

struct CsvResult {
    int status = CSV_OK;
    std::vector<std::string> header;
    std::vector<std::string> strings; // stringRows x stringCols, row by row
    int64_t stringRows = 0, stringCols = 0;
    std::vector<double> numbers; // matrixRows x matrixCols, row by row
    int64_t matrixRows = 0, matrixCols = 0;
    std::vector<double> lookup; // 3 x lookupCols, row by row
    int64_t lookupCols = 0;
    std::vector<CsvError> errors;
};

// Codes of the error table's first column.
enum CsvErrorCode : int {
    CSVERR_NOT_A_NUMBER = 1,
    CSVERR_SHORT_RECORD = 2,
    CSVERR_OPEN_QUOTE = 3,
    CSVERR_FILE = 4,
    CSVERR_LONG_RECORD = 5, // more fields than a row has: the ones past them are not read
};

// Reads the file as the request says, through the delimited-text reader the loader uses (lines
// as it numbers them, blank ones holding no row; the fields a row has as it counts them); never
// throws.
CsvResult csvLoad(const CsvRequest& req);
