// Fuzz target: the spreadsheet book layer on arbitrary workbooks.
// Input: a selector byte, then either the file's bytes as they are (an .xls for FreeXL or an
// .xlsx zip), or five XML parts separated by 0xFF bytes (workbook, its relationships, shared
// strings, styles, the first sheet) packed into an .xlsx here. Every sheet's cells are then read.
// Not the importer's reader.
#include <QString>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzzinput.h"
#include "xlbook.h"

namespace {

// Cells read per sheet: enough to reach every kind of cell of a small input.
constexpr int FUZZ_CELLS_SIDE = 64;

bool packParts(FuzzInput& in, const std::string& path) {
    const char* names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/styles.xml",
                           "xl/worksheets/sheet1.xml"};
    QuaZip zip(QString::fromStdString(path));
    if (!zip.open(QuaZip::mdCreate)) return false;
    for (const char* name : names) {
        const std::string text = in.text('\xff');
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name))) return false;
        f.write(text.data(), qint64(text.size()));
        f.close();
    }
    zip.close();
    return true;
}

void readAll(XlBook* book) {
    for (int i = 0; i < xlbook_sheet_count(book); ++i) {
        XlSheet* s = xlbook_get_sheet(book, i);
        (void)xlbook_sheet_name(s);
        const int rows = xlbook_sheet_rows(s) < FUZZ_CELLS_SIDE ? xlbook_sheet_rows(s) : FUZZ_CELLS_SIDE;
        const int cols = xlbook_sheet_cols(s) < FUZZ_CELLS_SIDE ? xlbook_sheet_cols(s) : FUZZ_CELLS_SIDE;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                int y, mo, d, h, mi, sec, ms;
                if (xlbook_sheet_is_date(s, r, c))
                    xlbook_date_unpack(book, xlbook_sheet_read_num(s, r, c), &y, &mo, &d, &h, &mi, &sec, &ms);
                (void)xlbook_sheet_cell_type(s, r, c);
                (void)xlbook_sheet_read_str(s, r, c);
                (void)xlbook_sheet_read_bool(s, r, c);
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t sel = in.byte();
    const bool xlsx = (sel & 1) != 0;
    const std::string& path = fuzzFilePath("xlbook"); // the layer goes by the factory, not the name
    std::remove(path.c_str());
    if (xlsx && (sel & 2)) {
        if (!packParts(in, path)) return 0;
    } else {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(in.p, 1, size_t(in.end - in.p), f);
        std::fclose(f);
    }
    XlBook* book = xlsx ? xlbook_create_xlsx() : xlbook_create_xls();
    if (book && xlbook_load(book, path.c_str())) readAll(book);
    xlbook_release(book);
    return 0;
}
