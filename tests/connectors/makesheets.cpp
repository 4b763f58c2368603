// Writes small.xlsx, the workbook the loader's language tests read, with libxlsxwriter: sheet
// "Data" with a header row, whole and fractional numbers, texts, a date column (day format), a
// date and time column and empty cells; sheet "Other" with a two-column table. makesheets.py
// writes the same cells as small.xls. With -report it writes report.xlsx instead: a table
// that starts at B3 under a title, beside a note column and above a total row, for cell ranges.
// Usage: makesheets [-report] out.xlsx
#include <cstring>

#include <xlsxwriter.h>

namespace {

int writeReport(const char* path) {
    lxw_workbook* wb = workbook_new(path);
    if (!wb) return 1;
    lxw_worksheet* s = workbook_add_worksheet(wb, "Report");
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    worksheet_write_string(s, 0, 0, "Branches, 2024", nullptr);
    const char* header[] = {"region", "sales", "opened"};
    for (lxw_col_t c = 0; c < 3; ++c) worksheet_write_string(s, 2, c + 1, header[c], nullptr);
    worksheet_write_string(s, 2, 5, "note", nullptr);
    const char* regions[] = {"north", "south", "west"};
    const double sales[] = {10.5, 0, 7};
    lxw_datetime opened[] = {{2024, 1, 15, 0, 0, 0}, {2023, 6, 30, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
    for (lxw_row_t r = 0; r < 3; ++r) {
        worksheet_write_string(s, r + 3, 1, regions[r], nullptr);
        if (r != 1) worksheet_write_number(s, r + 3, 2, sales[r], nullptr); // south has no sales
        if (r != 2) worksheet_write_datetime(s, r + 3, 3, &opened[r], day); // west has no date
    }
    worksheet_write_string(s, 3, 5, "new", nullptr);
    worksheet_write_string(s, 7, 1, "total", nullptr);
    worksheet_write_number(s, 7, 2, 17.5, nullptr);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "-report") == 0) return writeReport(argv[2]);
    if (argc != 2) return 2;
    lxw_workbook* wb = workbook_new(argv[1]);
    if (!wb) return 1;
    lxw_worksheet* data = workbook_add_worksheet(wb, "Data");
    lxw_worksheet* other = workbook_add_worksheet(wb, "Other");
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "mm/dd/yyyy");
    lxw_format* stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "mm/dd/yyyy hh:mm:ss");
    const char* header[] = {"id", "name", "score", "day", "when"};
    for (lxw_col_t c = 0; c < 5; ++c) worksheet_write_string(data, 0, c, header[c], nullptr);
    const char* names[] = {"ann", "bo", "caf\xc3\xa9"};
    const double scores[] = {1.5, 0, -2.25};
    lxw_datetime days[] = {{2025, 2, 23, 0, 0, 0}, {2020, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
    lxw_datetime stamps[] = {{2025, 2, 23, 13, 45, 30}, {2020, 1, 1, 0, 0, 1}, {1999, 12, 31, 23, 59, 59}};
    for (lxw_row_t r = 0; r < 3; ++r) {
        worksheet_write_number(data, r + 1, 0, r + 1, nullptr);
        worksheet_write_string(data, r + 1, 1, names[r], nullptr);
        if (r != 1) worksheet_write_number(data, r + 1, 2, scores[r], nullptr); // the second score is empty
        if (r != 2) worksheet_write_datetime(data, r + 1, 3, &days[r], day); // so is the third day
        worksheet_write_datetime(data, r + 1, 4, &stamps[r], stamp);
    }
    worksheet_write_string(other, 0, 0, "a", nullptr);
    worksheet_write_string(other, 0, 1, "b", nullptr);
    worksheet_write_number(other, 1, 0, 10, nullptr);
    worksheet_write_number(other, 1, 1, 20, nullptr);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
