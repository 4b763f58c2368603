// The book layer's exported calls over the in-memory workbook, dates split in the book's system.
// Not a file reader (xlsxread.cpp, xlsproc.cpp) nor the model itself (bookmodel.cpp).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "bookmodel.h"

namespace {

// The last date number of either system: 31 December 9999.
constexpr double DATE_NUMBER_MAX = 2958466;
constexpr int64_t MS_PER_DAY = 86400000;

const BookCell* cellOf(XlSheet* sheet, int row, int col) { return sheet ? sheet->at(row, col) : nullptr; }

// The first bytes of each family: a zip's local header (.xlsx, .xlsm) and a compound document
// (.xls of BIFF8 and the BIFF5 books inside one).
constexpr unsigned char ZIP_MAGIC[] = {'P', 'K', 0x03, 0x04};
constexpr unsigned char COMPOUND_MAGIC[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Whether the file is read as Office Open XML: by its first bytes where they name a family, else
// as the factory said (that reader then tells what the file is not).
bool readAsXlsx(const char* fileName, bool factoryXlsx) {
    unsigned char head[sizeof COMPOUND_MAGIC] = {};
    size_t n = 0;
    if (FILE* f = std::fopen(fileName, "rb")) {
        n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    if (n >= sizeof ZIP_MAGIC && std::memcmp(head, ZIP_MAGIC, sizeof ZIP_MAGIC) == 0) return true;
    if (n == sizeof COMPOUND_MAGIC && std::memcmp(head, COMPOUND_MAGIC, sizeof COMPOUND_MAGIC) == 0) return false;
    return factoryXlsx;
}

} // namespace

extern "C" {

XlBook* xlbook_create_xls(void) { return new (std::nothrow) XlBook; }

XlBook* xlbook_create_xlsx(void) {
    XlBook* b = new (std::nothrow) XlBook;
    if (b) b->xlsx = true;
    return b;
}

int xlbook_load(XlBook* book, const char* fileName) {
    if (!book) return 0;
    book->sheets.clear();
    book->cellCount = 0;
    book->stopped = false;
    book->error.clear();
    if (!fileName) {
        book->error = "No file name";
        return 0;
    }
    const bool ok = readAsXlsx(fileName, book->xlsx) ? xlsxLoad(book, fileName) : xlsLoad(book, fileName);
    if (!ok) book->sheets.clear();
    return ok ? 1 : 0;
}

const char* xlbook_error_message(XlBook* book) { return book ? book->error.c_str() : ""; }

void xlbook_set_stop_test(XlBook* book, XlStopTest test) {
    if (book) book->stopTest = test;
}

int xlbook_stopped(XlBook* book) { return book && book->stopped ? 1 : 0; }

int xlbook_sheet_count(XlBook* book) { return book ? int(book->sheets.size()) : 0; }

XlSheet* xlbook_get_sheet(XlBook* book, int index) {
    if (!book || index < 0 || size_t(index) >= book->sheets.size()) return nullptr;
    return &book->sheets[size_t(index)];
}

int xlbook_date_unpack(XlBook* book, double value, int* year, int* month, int* day, int* hour, int* minute,
                       int* second, int* msec) {
    using namespace std::chrono;
    if (!book || !std::isfinite(value) || value < 0 || value >= DATE_NUMBER_MAX) return 0;
    int64_t ms = std::llround(value * double(MS_PER_DAY));
    int64_t days = ms / MS_PER_DAY;
    ms %= MS_PER_DAY;
    if (!book->date1904 && days < FAKE_LEAP_DAY + 1 && days > 0) days += 1;
    const year_month_day ymd{(book->date1904 ? DAY0_1904 : DAY0_1900) + std::chrono::days{days}};
    *year = int(ymd.year());
    *month = int(unsigned(ymd.month()));
    *day = int(unsigned(ymd.day()));
    *hour = int(ms / 3600000);
    *minute = int(ms / 60000 % 60);
    *second = int(ms / 1000 % 60);
    *msec = int(ms % 1000);
    return 1;
}

void xlbook_release(XlBook* book) { delete book; }

const char* xlbook_sheet_name(XlSheet* sheet) { return sheet ? sheet->name.c_str() : ""; }
int xlbook_sheet_rows(XlSheet* sheet) { return sheet ? sheet->rows : 0; }
int xlbook_sheet_cols(XlSheet* sheet) { return sheet ? sheet->cols : 0; }
int64_t xlbook_sheet_cell_count(XlSheet* sheet) { return sheet ? int64_t(sheet->placed.size()) : 0; }

int xlbook_sheet_cell_at(XlSheet* sheet, int64_t index, int* row, int* col) {
    return sheet && row && col && sheet->cellAt(index, row, col) ? 1 : 0;
}

int xlbook_sheet_cell_type(XlSheet* sheet, int row, int col) {
    const BookCell* c = cellOf(sheet, row, col);
    return c ? c->type : XLCELL_EMPTY;
}

int xlbook_sheet_is_date(XlSheet* sheet, int row, int col) {
    const BookCell* c = cellOf(sheet, row, col);
    return c && c->type == XLCELL_NUMBER && c->date ? 1 : 0;
}

double xlbook_sheet_read_num(XlSheet* sheet, int row, int col) {
    const BookCell* c = cellOf(sheet, row, col);
    return c && (c->type == XLCELL_NUMBER || c->type == XLCELL_BOOLEAN) ? c->number : 0;
}

const char* xlbook_sheet_read_str(XlSheet* sheet, int row, int col) {
    const BookCell* c = cellOf(sheet, row, col);
    return c && c->type == XLCELL_STRING ? c->text.c_str() : nullptr;
}

int xlbook_sheet_read_bool(XlSheet* sheet, int row, int col) {
    const BookCell* c = cellOf(sheet, row, col);
    return c && c->type == XLCELL_BOOLEAN && c->number != 0 ? 1 : 0;
}

} // extern "C"
