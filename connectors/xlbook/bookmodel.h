// The in-memory workbook both file readers fill: sheets of sparse cells and the date system.
// Not a reader of any format (xlsxread.cpp, xlsread.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "xlbook.h"

// Sheet size a workbook may claim: the limits of current spreadsheet programs.
constexpr int XLBOOK_ROWS_MAX = 1048576;
constexpr int XLBOOK_COLS_MAX = 16384;
// Cells of one book held in memory: a hostile file cannot make a load take more than a few
// gigabytes.
constexpr int64_t XLBOOK_CELLS_MAX = int64_t(1) << 25;

struct BookCell {
    XlCellType type = XLCELL_EMPTY;
    bool date = false;
    double number = 0; // numbers, and 0 or 1 for booleans
    std::string text;
};

struct XlSheet {
    std::string name;
    int rows = 0, cols = 0;
    std::unordered_map<uint64_t, BookCell> cells;

    const BookCell* at(int row, int col) const;
};

struct XlBook {
    bool xlsx = false;
    bool date1904 = false;
    std::vector<XlSheet> sheets;
    std::string error;
    int64_t cellCount = 0;

    // Places a cell; false (with error set) past the sheet limits or the book's cell limit.
    bool put(XlSheet* sheet, int64_t row, int64_t col, BookCell cell);
};

// Readers of the two families: fill book, or false with book->error set.
bool xlsxLoad(XlBook* book, const std::string& fileName);
bool xlsLoad(XlBook* book, const std::string& fileName);

// The date number of a calendar date and time in a book's date system (for readers that get
// dates as texts).
double bookDateNumber(bool date1904, int year, int month, int day, int hour, int minute, double second);
