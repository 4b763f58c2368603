// Reads .xls workbooks into the book model through FreeXL: sheet names, dimensions and cells,
// dates turned back into date numbers. Not the .xlsx reader. FreeXL gives no booleans or error
// values apart: they read as the numbers it makes of them.
#include <freexl.h>

#include <cstdio>

#include "bookmodel.h"

namespace {

bool fail(XlBook* book, const char* what, int code) {
    book->error = std::string(what) + " (FreeXL error " + std::to_string(code) + ")";
    return false;
}

// A date, date-and-time or time text of FreeXL as a date number; false when it is none of those.
bool dateText(bool date1904, const char* text, int type, double* out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    if (type == FREEXL_CELL_TIME) {
        if (std::sscanf(text, "%d:%d:%lf", &h, &mi, &s) != 3) return false;
        *out = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
        return true;
    }
    const int n = std::sscanf(text, "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
    if (n != 3 && n != 6) return false;
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    *out = bookDateNumber(date1904, y, mo, d, h, mi, s);
    return true;
}

BookCell cellOf(bool date1904, const FreeXL_CellValue& v) {
    BookCell c;
    switch (v.type) {
    case FREEXL_CELL_INT:
        c.type = XLCELL_NUMBER;
        c.number = v.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        c.type = XLCELL_NUMBER;
        c.number = v.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        c.type = XLCELL_STRING;
        c.text = v.value.text_value ? v.value.text_value : "";
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        if (v.value.text_value && dateText(date1904, v.value.text_value, v.type, &c.number)) {
            c.type = XLCELL_NUMBER;
            c.date = true;
        } else {
            c.type = XLCELL_STRING;
            c.text = v.value.text_value ? v.value.text_value : "";
        }
        break;
    default:
        break;
    }
    return c;
}

bool readSheet(XlBook* book, const void* h, unsigned short index, XlSheet* sheet) {
    const char* name = nullptr;
    int rc = freexl_get_worksheet_name(h, index, &name);
    if (rc != FREEXL_OK) return fail(book, "Cannot read a sheet name", rc);
    sheet->name = name ? name : "";
    unsigned int rows = 0;
    unsigned short cols = 0;
    if ((rc = freexl_select_active_worksheet(h, index)) != FREEXL_OK ||
        (rc = freexl_worksheet_dimensions(h, &rows, &cols)) != FREEXL_OK)
        return fail(book, "Cannot read a sheet's size", rc);
    // FreeXL keeps every sheet as a full grid, so its size is bounded as the cells are.
    if (rows > unsigned(XLBOOK_ROWS_MAX) || cols > XLBOOK_COLS_MAX || int64_t(rows) * cols > XLBOOK_CELLS_MAX) {
        book->error = "A sheet is larger than the sheet limits";
        return false;
    }
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if ((rc = freexl_get_cell_value(h, r, static_cast<unsigned short>(c), &v)) != FREEXL_OK)
                return fail(book, "Cannot read a cell", rc);
            BookCell cell = cellOf(book->date1904, v);
            if (cell.type != XLCELL_EMPTY && !book->put(sheet, r, c, std::move(cell))) return false;
        }
    return true;
}

} // namespace

bool xlsLoad(XlBook* book, const std::string& fileName) {
    const void* h = nullptr;
    int rc = freexl_open(fileName.c_str(), &h);
    if (rc != FREEXL_OK) {
        freexl_close(h);
        return fail(book, ("Cannot open " + fileName + " as a workbook").c_str(), rc);
    }
    unsigned int count = 0, mode = 0;
    bool ok = (rc = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count)) == FREEXL_OK &&
              (rc = freexl_get_info(h, FREEXL_BIFF_DATEMODE, &mode)) == FREEXL_OK;
    if (!ok) fail(book, "Cannot read the workbook's header", rc);
    book->date1904 = mode == FREEXL_BIFF_DATEMODE_1904;
    // FreeXL numbers sheets with 16 bits.
    if (ok && count > 0xFFFF) ok = fail(book, "Too many sheets", 0);
    book->sheets.resize(ok ? count : 0);
    for (unsigned i = 0; ok && i < count; ++i) ok = readSheet(book, h, static_cast<unsigned short>(i), &book->sheets[i]);
    freexl_close(h);
    return ok;
}
