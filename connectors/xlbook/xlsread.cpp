// The .xls reader program: opens the file named by its one argument through FreeXL and writes the
// workbook (sheet names, sizes and cells, dates turned back into date numbers) to its standard
// output as the book stream (xlsstream.h). The book layer runs it as a process of its own, so
// that a damaged file cannot harm the program that loads it. FreeXL gives no booleans or error
// values apart: they read as the numbers it makes of them.
// Not the reading of the stream (xlsproc.cpp), nor the .xlsx reader.
#include <freexl.h>

#include <cstdio>
#include <string>

#include "readerchild.h"
#include "xlsstream.h"

namespace {

struct BookOut {
    StreamOut out;
    bool date1904 = false;
    std::string error;
};

bool fail(BookOut* book, const char* what, int code) {
    book->error = std::string(what) + " (FreeXL error " + std::to_string(code) + ")";
    return false;
}

bool textFits(BookOut* book, const std::string& text) {
    if (text.size() <= XLS_TEXT_BYTES_MAX) return true;
    book->error = "A text is longer than the text limit";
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

bool readSheet(BookOut* book, const void* h, unsigned short index) {
    const char* name = nullptr;
    int rc = freexl_get_worksheet_name(h, index, &name);
    if (rc != FREEXL_OK) return fail(book, "Cannot read a sheet name", rc);
    const std::string sheetName = name ? name : "";
    unsigned int rows = 0;
    unsigned short cols = 0;
    if ((rc = freexl_select_active_worksheet(h, index)) != FREEXL_OK ||
        (rc = freexl_worksheet_dimensions(h, &rows, &cols)) != FREEXL_OK)
        return fail(book, "Cannot read a sheet's size", rc);
    if (!xlsSheetFits(rows, cols)) {
        book->error = XLS_SHEET_TOO_LARGE;
        return false;
    }
    if (!textFits(book, sheetName)) return false;
    book->out.byte(XLS_TAG_SHEET);
    book->out.u32(rows);
    book->out.u32(cols);
    book->out.text(sheetName);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if ((rc = freexl_get_cell_value(h, r, static_cast<unsigned short>(c), &v)) != FREEXL_OK)
                return fail(book, "Cannot read a cell", rc);
            const BookCell cell = cellOf(book->date1904, v);
            if (cell.type == XLCELL_EMPTY) continue;
            if (!textFits(book, cell.text)) return false;
            book->out.byte(XLS_TAG_CELL);
            book->out.u32(r);
            book->out.u32(c);
            book->out.byte(uint8_t(cell.type));
            book->out.byte(cell.date ? 1 : 0);
            book->out.f64(cell.number);
            book->out.text(cell.text);
        }
    return true;
}

bool readBook(BookOut* book, const char* fileName) {
    const void* h = nullptr;
    int rc = freexl_open(fileName, &h);
    if (rc != FREEXL_OK) {
        freexl_close(h);
        return fail(book, ("Cannot open " + std::string(fileName) + " as a workbook").c_str(), rc);
    }
    unsigned int count = 0, mode = 0;
    bool ok = (rc = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count)) == FREEXL_OK &&
              (rc = freexl_get_info(h, FREEXL_BIFF_DATEMODE, &mode)) == FREEXL_OK;
    if (!ok) fail(book, "Cannot read the workbook's header", rc);
    book->date1904 = mode == FREEXL_BIFF_DATEMODE_1904;
    if (ok && count > XLS_SHEETS_MAX) ok = fail(book, "Too many sheets", 0);
    if (ok) {
        book->out.byte(XLS_TAG_BOOK);
        book->out.byte(book->date1904 ? 1 : 0);
        book->out.u32(count);
    }
    for (unsigned i = 0; ok && i < count; ++i) ok = readSheet(book, h, static_cast<unsigned short>(i));
    freexl_close(h);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.xls\n", argv[0]);
        return 2;
    }
    readerEndWithParent();
    readerLimitMemory();
    BookOut book;
    if (readBook(&book, argv[1])) {
        book.out.byte(XLS_TAG_END);
    } else {
        book.out.byte(XLS_TAG_ERROR);
        book.out.text(book.error);
    }
    return book.out.flush() ? 0 : 1;
}
