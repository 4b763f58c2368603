// The in-memory workbook: cells placed within the sheet and book limits, and date numbers.
// Not the exported calls (xlbook.cpp) nor a file reader.
#include "bookmodel.h"

namespace {

// Packs row and column into one 64-bit key, row in the upper half, under which a sheet's cells are
// stored. XlBook::put checks the limits and files each cell by that key, at looks it up, and
// cellAt unpacks the keys in placement order. Date conversion stands apart and touches no book.
uint64_t cellKey(int row, int col) { return uint64_t(uint32_t(row)) << 32 | uint32_t(col); }

} // namespace

const BookCell* XlSheet::at(int row, int col) const {
    if (row < 0 || col < 0) return nullptr;
    const auto it = cells.find(cellKey(row, col));
    return it == cells.end() ? nullptr : &it->second;
}

bool XlSheet::cellAt(int64_t index, int* row, int* col) const {
    if (index < 0 || uint64_t(index) >= placed.size()) return false;
    const uint64_t key = placed[size_t(index)];
    *row = int(key >> 32);
    *col = int(uint32_t(key));
    return true;
}

bool XlBook::put(XlSheet* sheet, int64_t row, int64_t col, BookCell cell) {
    if (row < 0 || col < 0 || row >= XLBOOK_ROWS_MAX || col >= XLBOOK_COLS_MAX) {
        error = "A cell lies outside the sheet's limits";
        return false;
    }
    // Counts placements, not distinct cells: writing one place twice uses up two.
    if (++cellCount > XLBOOK_CELLS_MAX) {
        error = "The workbook has too many cells";
        return false;
    }
    // Subtracting 1 makes the very first cell ask, then cells 65537, 131073 and so on.
    if ((cellCount - 1) % XLBOOK_POLL_CELLS == 0 && stopTest && stopTest()) {
        stopped = true;
        error = "Stopped";
        return false;
    }
    if (row >= sheet->rows) sheet->rows = int(row + 1);
    if (col >= sheet->cols) sheet->cols = int(col + 1);
    const uint64_t key = cellKey(int(row), int(col));
    // A repeated place replaces the cell but keeps its first position, so placed holds no
    // duplicate keys.
    if (sheet->cells.insert_or_assign(key, std::move(cell)).second) sheet->placed.push_back(key);
    return true;
}

double bookDateNumber(bool date1904, int year, int month, int day, int hour, int minute, double second) {
    using namespace std::chrono;
    const sys_days d{std::chrono::year{year} / month / day};
    double days = double((d - (date1904 ? DAY0_1904 : DAY0_1900)).count());
    // 28 February 1900 lies 60 days after day 0 and becomes 59, while 1 March stays 61; whole
    // dates skip 60.
    if (!date1904 && days < FAKE_LEAP_DAY + 1) days -= 1;
    // The time is a fraction of a day: 18:00 adds 0.75.
    return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}
