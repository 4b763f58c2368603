// The in-memory workbook both file readers fill: sheets of sparse cells and the date system.
// Not a reader of any format (xlsxread.cpp, xlsproc.cpp).
#pragma once

#include <chrono>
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
// Cells placed between two asks of the book's stop test: well under a millisecond of reading.
constexpr int64_t XLBOOK_POLL_CELLS = int64_t(1) << 16;

// Day 0 of each date system: 1899-12-30 (so that day 61 is 1 March 1900, past the 1900 leap day
// the system counts), and 1904-01-01.
constexpr std::chrono::sys_days DAY0_1900{std::chrono::year{1899} / 12 / 30};
constexpr std::chrono::sys_days DAY0_1904{std::chrono::year{1904} / 1 / 1};
// Day numbers of the 1900 system below this one are one day later than the calendar's, because
// the system counts a 29 February 1900.
constexpr double FAKE_LEAP_DAY = 60;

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
    std::vector<uint64_t> placed; // the keys of cells, in the order they were first placed

    const BookCell* at(int row, int col) const;
    // The place of the index-th cell present; false past the last.
    bool cellAt(int64_t index, int* row, int* col) const;
};

struct XlBook {
    bool xlsx = false;
    bool date1904 = false;
    std::vector<XlSheet> sheets;
    std::string error;
    int64_t cellCount = 0;
    XlStopTest stopTest = nullptr;
    bool stopped = false; // the stop test asked the load to end

    // Places a cell; false (with error set) past the sheet limits or the book's cell limit, or
    // when the stop test, asked at every XLBOOK_POLL_CELLS-th cell from the first, says stop.
    bool put(XlSheet* sheet, int64_t row, int64_t col, BookCell cell);
};

// Readers of the two families: fill book, or false with book->error set. The .xls reader runs
// the program at readerPath (xlsLoad: the one beside this library) on the file.
bool xlsxLoad(XlBook* book, const std::string& fileName);
bool xlsLoad(XlBook* book, const std::string& fileName);
bool xlsLoadThrough(XlBook* book, const std::string& fileName, const std::string& readerPath);

// The date number of a calendar date and time in a book's date system (for readers that get
// dates as texts).
double bookDateNumber(bool date1904, int year, int month, int day, int hour, int minute, double second);
