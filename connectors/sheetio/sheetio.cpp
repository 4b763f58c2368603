// The spreadsheet connector sheetio.so: one sheet of a workbook read through the book layer
// (libxlbook.so beside it, opened at the first read) into variables of the language, for the loader's dllcall statements. Every
// argument comes by address and the callee cannot size a variable, so a read takes two calls:
// sheetio_size tells the shape and the bytes of the texts, sheetio_read fills what the caller
// made of that size. Not a writer, and no header logic: that is the loader's.
//
// The statement cannot read a function's result, so each call also writes its status (0, or a
// SheetioStatus) into its first output.
//
// sheetio_size(path, sheet, range, info, message)
//   path     string, the workbook, read by its content (by its name, .xls or else Office Open
//            XML, where the content is neither)
//   sheet    scalar, 1-based sheet number
//   range    string, the cells to read: "" (or blanks) for every cell from A1 to the sheet's last
//            row and column, else a rectangle "B3:D100" (letters in either case) inside those;
//            at most SHEETIO_CELLS_MAX cells
//   info     5 doubles out: status, rows, columns, bytes of the joined texts, sheets of the book
//   message  a string of at least SHEETIO_MESSAGE_LEN bytes: the reason of a failure
// sheetio_read(path, sheet, range, dims, status, kinds, numbers, texts)
//   dims     3 doubles in: rows, columns and the bytes of texts (its terminator included)
//   status   scalar out
//   kinds    rows x columns doubles out, row order: a SheetioCellKind per cell
//   numbers  rows x columns doubles out: numbers, booleans as 1 and 0, dates and times as
//            seconds since 1970 UTC; empty, text and error cells hold 0
//   texts    every cell's text in row order, cells parted by SHEETIO_SEPARATOR: texts as they
//            are, numbers in their shortest exact form, booleans TRUE and FALSE, dates as
//            "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" (".mmm" when there are milliseconds)
//
// Both calls ask the engine for a stop request (ORVEX_CheckInterrupt, found by name in the
// program that loaded this library; none is asked where it is not exported) at the first cell and
// every SHEETIO_POLL_CELLS-th after it, also while the book loads, and end with SHEETIO_STOPPED
// at a request; the engine's next poll then ends the run.
#include <charconv>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <pthread.h>

#include "xlbook.h"

namespace {

// The book layer, opened at the first read from the folder of this library: the engine opens
// sheetio.so at every start, and the book layer brings Qt along.
constexpr const char* XLBOOK_FILE = "libxlbook.so";

#define SHEETIO_XLBOOK_CALLS(X)                                                                              \
    X(create_xls) X(create_xlsx) X(load) X(error_message) X(set_stop_test) X(stopped) X(sheet_count)          \
    X(get_sheet) X(date_unpack) X(release) X(sheet_rows) X(sheet_cols) X(sheet_cell_count) X(sheet_cell_at)   \
    X(sheet_cell_type) X(sheet_is_date) X(sheet_read_num) X(sheet_read_str) X(sheet_read_bool)

struct XlbookApi {
#define SHEETIO_MEMBER(name) decltype(&::xlbook_##name) name = nullptr;
    SHEETIO_XLBOOK_CALLS(SHEETIO_MEMBER)
#undef SHEETIO_MEMBER
};

XlbookApi xl;
std::once_flag xlOnce;
std::string xlWhy; // why the book layer is not there; empty once it is

void openXlbook() {
    Dl_info self{};
    std::string path = XLBOOK_FILE;
    if (dladdr(reinterpret_cast<void*>(&openXlbook), &self) && self.dli_fname) {
        const std::string own = self.dli_fname;
        const size_t slash = own.find_last_of('/');
        if (slash != std::string::npos) path = own.substr(0, slash + 1) + XLBOOK_FILE;
    }
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* e = dlerror();
        xlWhy = "cannot open the spreadsheet book layer: " + std::string(e ? e : path);
        return;
    }
#define SHEETIO_RESOLVE(name)                                                                                  \
    xl.name = reinterpret_cast<decltype(xl.name)>(dlsym(lib, "xlbook_" #name));                                 \
    if (!xl.name) xlWhy = "the spreadsheet book layer lacks xlbook_" #name;
    SHEETIO_XLBOOK_CALLS(SHEETIO_RESOLVE)
#undef SHEETIO_RESOLVE
}

bool xlbookReady(std::string* why) {
    std::call_once(xlOnce, openXlbook);
    *why = xlWhy;
    return xlWhy.empty();
}

// The engine's stop test, as the embedding interface gives it to foreign functions.
using EngineStopCheck = int32_t (*)(void*, void*, pthread_t);
EngineStopCheck engineStopCheck = nullptr;
std::once_flag stopCheckOnce;

// Whether the engine asks the calling thread's run to stop.
int stopRequested() {
    std::call_once(stopCheckOnce, [] {
        engineStopCheck = reinterpret_cast<EngineStopCheck>(dlsym(RTLD_DEFAULT, "ORVEX_CheckInterrupt"));
    });
    return engineStopCheck && engineStopCheck(nullptr, nullptr, pthread_self()) != 0 ? 1 : 0;
}

enum SheetioStatus : int {
    SHEETIO_OK = 0,
    SHEETIO_UNREADABLE = 1, // not a workbook the book layer reads, or damaged
    SHEETIO_NO_SHEET = 2,
    SHEETIO_BAD_ARGUMENTS = 3,
    SHEETIO_CHANGED = 4, // the workbook changed between the two calls
    SHEETIO_BAD_RANGE = 5, // the range is not of the form "B3:D100"
    SHEETIO_OUTSIDE = 6,   // the range reaches past the sheet's cells
    SHEETIO_STOPPED = 7,   // a stop request came
    SHEETIO_TOO_LARGE = 8, // the range holds more than SHEETIO_CELLS_MAX cells
};

enum SheetioCellKind : int {
    SHEETIO_EMPTY = 0, // no cell, or a formatted blank
    SHEETIO_NUMBER = 1,
    SHEETIO_TEXT = 2,
    SHEETIO_BOOLEAN = 3,
    SHEETIO_ERROR = 4,
    SHEETIO_DATE = 5,
};

constexpr size_t SHEETIO_MESSAGE_LEN = 256; // the message buffer the caller passes, terminator included
constexpr char SHEETIO_SEPARATOR = '\x1f';  // the unit separator: no cell text holds it (replaced by a blank)
constexpr double SHEETIO_CELLS_MAX = 1e9;   // rows x columns the caller may ask for
constexpr int64_t SHEETIO_POLL_CELLS = int64_t(1) << 16; // cells between two stop polls: well under a millisecond

// A poll of a loop over cells: at its first cell and every SHEETIO_POLL_CELLS-th after it.
bool stopAt(int64_t cell) { return cell % SHEETIO_POLL_CELLS == 0 && stopRequested(); }

struct Book {
    XlBook* book = nullptr;
    ~Book() {
        if (book) xl.release(book);
    }
};

bool isXls(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot && (dot[1] == 'x' || dot[1] == 'X') && (dot[2] == 'l' || dot[2] == 'L') &&
           (dot[3] == 's' || dot[3] == 'S') && dot[4] == '\0';
}

void putMessage(char* out, const std::string& text) {
    if (out) std::snprintf(out, SHEETIO_MESSAGE_LEN, "%s", text.c_str());
}

// The sheet of a loaded book; SHEETIO_OK or the failure with its message written.
int openSheet(const char* path, const double* sheet, Book* b, XlSheet** out, char* message) {
    if (!path || !sheet || !std::isfinite(*sheet) || *sheet != std::floor(*sheet) || *sheet < 1 || *sheet > 1e6) {
        putMessage(message, "bad arguments");
        return SHEETIO_BAD_ARGUMENTS;
    }
    std::string why;
    if (!xlbookReady(&why)) {
        putMessage(message, why);
        return SHEETIO_UNREADABLE;
    }
    b->book = isXls(path) ? xl.create_xls() : xl.create_xlsx();
    if (!b->book) {
        putMessage(message, "out of memory");
        return SHEETIO_UNREADABLE;
    }
    xl.set_stop_test(b->book, stopRequested);
    if (!xl.load(b->book, path)) {
        if (xl.stopped(b->book)) {
            putMessage(message, "stopped");
            return SHEETIO_STOPPED;
        }
        const char* why = xl.error_message(b->book);
        putMessage(message, why && *why ? why : "not a workbook");
        return SHEETIO_UNREADABLE;
    }
    *out = xl.get_sheet(b->book, int(*sheet) - 1);
    if (!*out) {
        putMessage(message, "the workbook has " + std::to_string(xl.sheet_count(b->book)) + " sheets, not " +
                                std::to_string(int64_t(*sheet)));
        return SHEETIO_NO_SHEET;
    }
    return SHEETIO_OK;
}

// A date number of the book as seconds since 1970; false when it is no date.
bool dateSeconds(XlBook* book, double v, double* seconds, bool* withTime, int* msec) {
    int y, mo, d, h, mi, s;
    if (!xl.date_unpack(book, v, &y, &mo, &d, &h, &mi, &s, msec)) return false;
    using namespace std::chrono;
    const sys_days day{year{y} / month{unsigned(mo)} / std::chrono::day{unsigned(d)}};
    *seconds = double(day.time_since_epoch().count()) * 86400 + h * 3600 + mi * 60 + s + *msec / 1000.0;
    *withTime = h || mi || s || *msec;
    return true;
}

std::string dateText(double seconds, bool withTime, int msec) {
    const auto t = std::chrono::sys_seconds{std::chrono::seconds{int64_t(std::floor(seconds))}};
    const auto day = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss hms{t - day};
    char buf[40];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    if (withTime)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), " %02d:%02d:%02d", int(hms.hours().count()),
                           int(hms.minutes().count()), int(hms.seconds().count()));
    if (msec) std::snprintf(buf + n, sizeof buf - size_t(n), ".%03d", msec);
    return buf;
}

std::string numberText(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

struct Cell {
    int kind = SHEETIO_EMPTY;
    double number = 0;
    std::string text;
};

Cell readCell(XlBook* book, XlSheet* sheet, int r, int c) {
    Cell out;
    switch (xl.sheet_cell_type(sheet, r, c)) {
    case XLCELL_NUMBER: {
        const double v = xl.sheet_read_num(sheet, r, c);
        bool withTime = false;
        int msec = 0;
        if (xl.sheet_is_date(sheet, r, c) && dateSeconds(book, v, &out.number, &withTime, &msec)) {
            out.kind = SHEETIO_DATE;
            out.text = dateText(out.number, withTime, msec);
        } else {
            out.kind = SHEETIO_NUMBER;
            out.number = v;
            out.text = numberText(v);
        }
        break;
    }
    case XLCELL_STRING: {
        const char* s = xl.sheet_read_str(sheet, r, c);
        out.kind = SHEETIO_TEXT;
        out.text = s ? s : "";
        for (char& ch : out.text)
            if (ch == SHEETIO_SEPARATOR) ch = ' ';
        break;
    }
    case XLCELL_BOOLEAN:
        out.kind = SHEETIO_BOOLEAN;
        out.number = xl.sheet_read_bool(sheet, r, c) ? 1 : 0;
        out.text = out.number ? "TRUE" : "FALSE";
        break;
    case XLCELL_ERROR: out.kind = SHEETIO_ERROR; break;
    default: break;
    }
    return out;
}

// A rectangle of cells, 0-based.
struct CellRange {
    int row = 0, col = 0, rows = 0, cols = 0;
};

constexpr int SHEET_ROWS_MAX = 1048576; // the largest workbook sheet: rows 1 to 1048576
constexpr int SHEET_COLS_MAX = 16384;   // and columns A to XFD

// "AB" of column 27 (0-based).
std::string columnName(int col) {
    std::string s;
    for (int c = col + 1; c > 0; c = (c - 1) / 26) s.insert(s.begin(), char('A' + (c - 1) % 26));
    return s;
}

std::string cellName(int row, int col) { return columnName(col) + std::to_string(row + 1); }

std::string rangeName(const CellRange& r) {
    return cellName(r.row, r.col) + ":" + cellName(r.row + r.rows - 1, r.col + r.cols - 1);
}

// One cell "B3" at *p, moving *p past it; false when there is none within the sheet limits.
bool parseCell(const char** p, int* row, int* col) {
    const char* s = *p;
    int c = 0, letters = 0;
    for (; std::isalpha(static_cast<unsigned char>(*s)) && letters < 4; ++s, ++letters)
        c = c * 26 + (std::toupper(static_cast<unsigned char>(*s)) - 'A' + 1);
    int r = 0, digits = 0;
    for (; std::isdigit(static_cast<unsigned char>(*s)) && digits < 8; ++s, ++digits) r = r * 10 + (*s - '0');
    if (letters == 0 || c > SHEET_COLS_MAX || digits == 0 || r < 1 || r > SHEET_ROWS_MAX) return false;
    *p = s;
    *row = r - 1;
    *col = c - 1;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The cells that range names of a sheet of rows x cols cells; SHEETIO_OK or the failure with its
// message written. An empty range is the whole sheet.
int parseRange(const char* range, int rows, int cols, CellRange* out, char* message) {
    const char* p = range ? range : "";
    while (isBlank(*p)) ++p;
    const CellRange sheet{0, 0, rows, cols};
    if (!*p) {
        *out = sheet;
        return SHEETIO_OK;
    }
    std::string text = p;
    while (!text.empty() && isBlank(text.back())) text.pop_back();
    int r0, c0, r1, c1;
    const char* q = text.c_str();
    if (!parseCell(&q, &r0, &c0) || *q++ != ':' || !parseCell(&q, &r1, &c1) || *q) {
        putMessage(message, "cell range '" + text + "' is not of the form B3:D100");
        return SHEETIO_BAD_RANGE;
    }
    if (r1 < r0 || c1 < c0) {
        putMessage(message, "cell range '" + text + "' ends above or left of its first cell");
        return SHEETIO_BAD_RANGE;
    }
    *out = CellRange{r0, c0, r1 - r0 + 1, c1 - c0 + 1};
    if (r1 >= rows || c1 >= cols) {
        putMessage(message, "cell range " + rangeName(*out) +
                                (rows && cols ? " reaches past the sheet's cells " + rangeName(sheet)
                                              : std::string(" lies outside the sheet, which holds no cells")));
        return SHEETIO_OUTSIDE;
    }
    return SHEETIO_OK;
}

int64_t cellsOf(const CellRange& r) { return int64_t(r.rows) * r.cols; }

bool inside(const CellRange& r, int row, int col) {
    return row >= r.row && row < r.row + r.rows && col >= r.col && col < r.col + r.cols;
}

// The bytes of the range's joined texts, without the terminator: a separator between cells and
// the texts of the cells present, found from whichever is fewer, the range's cells or the sheet's.
// False at a stop request.
bool textBytes(XlBook* book, XlSheet* sheet, const CellRange& r, size_t* bytes) {
    const int64_t cells = cellsOf(r), present = xl.sheet_cell_count(sheet);
    size_t n = cells > 0 ? size_t(cells - 1) : 0;
    if (present < cells) {
        int row, col;
        for (int64_t k = 0; k < present && xl.sheet_cell_at(sheet, k, &row, &col); ++k) {
            if (stopAt(k)) return false;
            if (inside(r, row, col)) n += readCell(book, sheet, row, col).text.size();
        }
    } else {
        for (int64_t k = 0; k < cells; ++k) {
            if (stopAt(k)) return false;
            n += readCell(book, sheet, r.row + int(k / r.cols), r.col + int(k % r.cols)).text.size();
        }
    }
    *bytes = n;
    return true;
}

// The sheet and its cells that range names; SHEETIO_OK or the failure with its message written.
int openRange(const char* path, const double* sheet, const char* range, Book* b, XlSheet** s, CellRange* r,
              char* message) {
    if (int e = openSheet(path, sheet, b, s, message)) return e;
    return parseRange(range, xl.sheet_rows(*s), xl.sheet_cols(*s), r, message);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int sheetio_size(const char* path, const double* sheet,
                                                                   const char* range, double* info, char* message) {
    if (!info) return SHEETIO_BAD_ARGUMENTS;
    for (int k = 0; k < 5; ++k) info[k] = 0;
    putMessage(message, "");
    Book b;
    XlSheet* s = nullptr;
    CellRange r;
    if (int e = openRange(path, sheet, range, &b, &s, &r, message)) return int(info[0] = e);
    if (double(cellsOf(r)) > SHEETIO_CELLS_MAX) {
        putMessage(message, "cell range " + rangeName(r) + " holds " + std::to_string(cellsOf(r)) +
                                " cells, more than the " + std::to_string(int64_t(SHEETIO_CELLS_MAX)) +
                                " one read takes; give a smaller range");
        return int(info[0] = SHEETIO_TOO_LARGE);
    }
    size_t bytes = 0;
    if (!textBytes(b.book, s, r, &bytes)) {
        putMessage(message, "stopped");
        return int(info[0] = SHEETIO_STOPPED);
    }
    info[1] = r.rows;
    info[2] = r.cols;
    info[3] = double(bytes);
    info[4] = xl.sheet_count(b.book);
    return SHEETIO_OK;
}

namespace {

int readSheet(const char* path, const double* sheet, const char* range, const double* dims, double* kinds,
              double* numbers, char* texts) {
    if (!dims || !kinds || !numbers || !texts) return SHEETIO_BAD_ARGUMENTS;
    const double rows = dims[0], cols = dims[1], capacity = dims[2];
    if (!(rows >= 1 && cols >= 1 && rows * cols <= SHEETIO_CELLS_MAX && capacity >= 1)) return SHEETIO_BAD_ARGUMENTS;
    Book b;
    XlSheet* s = nullptr;
    CellRange rg;
    if (int e = openRange(path, sheet, range, &b, &s, &rg, nullptr)) return e;
    size_t bytes = 0;
    if (rg.rows != rows || rg.cols != cols) return SHEETIO_CHANGED;
    if (!textBytes(b.book, s, rg, &bytes)) return SHEETIO_STOPPED;
    if (double(bytes) + 1 > capacity) return SHEETIO_CHANGED;
    size_t at = 0;
    for (int r = 0; r < rg.rows; ++r) {
        for (int c = 0; c < rg.cols; ++c) {
            const size_t k = size_t(r) * size_t(rg.cols) + size_t(c);
            if (stopAt(int64_t(k))) return SHEETIO_STOPPED;
            const Cell cell = readCell(b.book, s, rg.row + r, rg.col + c);
            kinds[k] = cell.kind;
            numbers[k] = cell.number;
            if (k > 0) texts[at++] = SHEETIO_SEPARATOR;
            std::memcpy(texts + at, cell.text.data(), cell.text.size());
            at += cell.text.size();
        }
    }
    texts[at] = '\0';
    return SHEETIO_OK;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int sheetio_read(const char* path, const double* sheet,
                                                                   const char* range, const double* dims,
                                                                   double* status, double* kinds, double* numbers,
                                                                   char* texts) {
    const int e = readSheet(path, sheet, range, dims, kinds, numbers, texts);
    if (status) *status = e;
    return e;
}
