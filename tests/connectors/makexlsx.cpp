// Writes the .xlsx fixture of the book layer's tests with libxlsxwriter: sheet "Prices" with a
// header, a text, a number, a date and time with milliseconds, a boolean and a formatted blank;
// sheet "Blank" with nothing. A program of its own: libxlsxwriter's zip functions share their
// names with QuaZip's, so the two cannot live in one process. Usage: makexlsx out.xlsx
#include <xlsxwriter.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    lxw_workbook* wb = workbook_new(argv[1]);
    if (!wb) return 1;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Prices");
    workbook_add_worksheet(wb, "Blank");
    lxw_format* dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "mm/dd/yyyy hh:mm:ss.000");
    worksheet_write_string(ws, 0, 0, "name", nullptr);
    worksheet_write_string(ws, 0, 1, "price", nullptr);
    worksheet_write_string(ws, 1, 0, "caf\xc3\xa9", nullptr);
    worksheet_write_number(ws, 1, 1, 2.5, nullptr);
    lxw_datetime when = {2020, 1, 1, 13, 5, 7.25};
    worksheet_write_datetime(ws, 2, 1, &when, dateFmt);
    worksheet_write_boolean(ws, 3, 0, 1, nullptr);
    worksheet_write_blank(ws, 3, 1, dateFmt);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
