// The spreadsheet book layer: workbooks (.xlsx and .xlsm, .xls) read whole at load, then their
// sheets and cells by 0-based row and column. A C interface, so the importer resolves it at run
// time from the shared library in the home folder. File names and texts are UTF-8.
// Not a writer, and no formulas are evaluated: a formula cell is its cached value (a blank cell
// where none is stored).
#pragma once

#include <cstdint>

#ifdef XLBOOK_BUILD
#define XLBOOK_API __attribute__((visibility("default")))
#else
#define XLBOOK_API
#endif

extern "C" {

struct XlBook;
struct XlSheet;

// Cell types, as xlbook_sheet_cell_type gives them.
enum XlCellType {
    XLCELL_EMPTY = 0,   // no cell
    XLCELL_NUMBER = 1,  // a number; xlbook_sheet_is_date tells whether it shows as a date
    XLCELL_STRING = 2,  // text
    XLCELL_BOOLEAN = 3, // true or false
    XLCELL_BLANK = 4,   // a cell with a format and no value
    XLCELL_ERROR = 5,   // a spreadsheet error value (#DIV/0! and the like)
};

// Asked while a book loads; non-zero ends the load, which then fails.
typedef int (*XlStopTest)(void);

// The two book factories: an .xls book and an .xlsx or .xlsm book, empty until loaded.
XLBOOK_API XlBook* xlbook_create_xls(void);
XLBOOK_API XlBook* xlbook_create_xlsx(void);
// Reads the whole file; 1 on success, 0 with the reason in xlbook_error_message. A zip or a
// compound document is read as what it is, whichever factory made the book.
XLBOOK_API int xlbook_load(XlBook* book, const char* fileName);
XLBOOK_API const char* xlbook_error_message(XlBook* book);
// The stop test of the book's loads (null: none); xlbook_stopped tells whether it ended the last.
XLBOOK_API void xlbook_set_stop_test(XlBook* book, XlStopTest test);
XLBOOK_API int xlbook_stopped(XlBook* book);
XLBOOK_API int xlbook_sheet_count(XlBook* book);
// The sheet at index, or null when there is none; the book owns it.
XLBOOK_API XlSheet* xlbook_get_sheet(XlBook* book, int index);
// Splits a date number of the book's date system; 1 on success, 0 when it is no date.
XLBOOK_API int xlbook_date_unpack(XlBook* book, double value, int* year, int* month, int* day, int* hour, int* minute,
                                  int* second, int* msec);
XLBOOK_API void xlbook_release(XlBook* book);

// The sheet's name ("" for none), and its row and column counts: one past the last cell used.
XLBOOK_API const char* xlbook_sheet_name(XlSheet* sheet);
XLBOOK_API int xlbook_sheet_rows(XlSheet* sheet);
XLBOOK_API int xlbook_sheet_cols(XlSheet* sheet);
// The cells present, and the place of the index-th of them (0-based, in the order the file gives
// them); 1 on success, 0 past the last. A sheet's loops over its cells need not visit the empty
// ones between.
XLBOOK_API int64_t xlbook_sheet_cell_count(XlSheet* sheet);
XLBOOK_API int xlbook_sheet_cell_at(XlSheet* sheet, int64_t index, int* row, int* col);
XLBOOK_API int xlbook_sheet_cell_type(XlSheet* sheet, int row, int col);
XLBOOK_API int xlbook_sheet_is_date(XlSheet* sheet, int row, int col);
XLBOOK_API double xlbook_sheet_read_num(XlSheet* sheet, int row, int col);
// The cell's text, or null when it holds none; valid while the book lives.
XLBOOK_API const char* xlbook_sheet_read_str(XlSheet* sheet, int row, int col);
XLBOOK_API int xlbook_sheet_read_bool(XlSheet* sheet, int row, int col);

} // extern "C"
