// The workbook reader over the book layer.
#include "import/xlsreader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "engine/orvex.h"
#include "engine/orveximport.h"
#include "xlbook.h"

// The book layer's calls, resolved once per process.
struct XlBookApi {
    decltype(&xlbook_create_xls) createXls;
    decltype(&xlbook_create_xlsx) createXlsx;
    decltype(&xlbook_load) load;
    decltype(&xlbook_sheet_count) sheetCount;
    decltype(&xlbook_get_sheet) getSheet;
    decltype(&xlbook_date_unpack) dateUnpack;
    decltype(&xlbook_release) release;
    decltype(&xlbook_sheet_name) sheetName;
    decltype(&xlbook_sheet_rows) rows;
    decltype(&xlbook_sheet_cols) cols;
    decltype(&xlbook_sheet_cell_type) cellType;
    decltype(&xlbook_sheet_is_date) isDate;
    decltype(&xlbook_sheet_read_num) readNum;
    decltype(&xlbook_sheet_read_str) readStr;
    decltype(&xlbook_sheet_read_bool) readBool;
};

namespace {

// Progress is reported after every this many rows of a sheet.
constexpr int XLS_PROGRESS_ROWS = 10;

// F is deduced from the member passed in, so the cast takes the type the layer's header declares.
// Nothing ties the string to the member, so a new call needs both kept in step by hand.
template <class F>
bool resolveInto(QLibrary& lib, const char* name, F* out)
{
    *out = reinterpret_cast<F>(lib.resolve(name));
    return *out != nullptr;
}

// The layer's calls, or null when the library or one of them is missing.
const XlBookApi* loadApi()
{
    // QLibrary does not unload when it goes out of scope, so the addresses kept in the static
    // table stay valid after this local is gone.
    QLibrary lib(QDir::cleanPath(importHomeDirectory() + "/libxlbook"));
    if (!lib.isLoaded() && !lib.load()) return nullptr;
    static XlBookApi api;
    // Becomes true only when every name was found. The chain below stops at the first missing one,
    // and the half-filled table is then withheld as null and resolved again on the next call.
    static bool resolved = false;
    if (resolved) return &api;
    resolved = resolveInto(lib, "xlbook_create_xls", &api.createXls) &&
               resolveInto(lib, "xlbook_create_xlsx", &api.createXlsx) && resolveInto(lib, "xlbook_load", &api.load) &&
               resolveInto(lib, "xlbook_sheet_count", &api.sheetCount) &&
               resolveInto(lib, "xlbook_get_sheet", &api.getSheet) &&
               resolveInto(lib, "xlbook_date_unpack", &api.dateUnpack) &&
               resolveInto(lib, "xlbook_release", &api.release) &&
               resolveInto(lib, "xlbook_sheet_name", &api.sheetName) &&
               resolveInto(lib, "xlbook_sheet_rows", &api.rows) && resolveInto(lib, "xlbook_sheet_cols", &api.cols) &&
               resolveInto(lib, "xlbook_sheet_cell_type", &api.cellType) &&
               resolveInto(lib, "xlbook_sheet_is_date", &api.isDate) &&
               resolveInto(lib, "xlbook_sheet_read_num", &api.readNum) &&
               resolveInto(lib, "xlbook_sheet_read_str", &api.readStr) &&
               resolveInto(lib, "xlbook_sheet_read_bool", &api.readBool);
    return resolved ? &api : nullptr;
}

} // namespace

XLSReader::XLSReader(const QString& fileName, QObject* parent) : AbstractImportReader(fileName, parent) {}

XLSReader::~XLSReader()
{
    if (book && api) api->release(book);
}

QString XLSReader::libraryPath()
{
    return QDir::cleanPath(importHomeDirectory() + "/libxlbook.so");
}

// Opens the workbook on first use and returns the same book afterwards. The member is set only
// after a successful load, so a failed attempt leaves nothing behind and the next call tries
// again.
XlBook* XLSReader::openBook()
{
    if (!api) api = loadApi();
    if (!api) return nullptr;
    if (book) return book;
    // The suffix alone picks the format: "Data.XLS" goes to createXls, while any other ending,
    // such as "xlsx" or "xlsm", goes to createXlsx.
    const bool xls = QFileInfo(fileName).suffix().compare("xls", Qt::CaseInsensitive) == 0;
    XlBook* b = xls ? api->createXls() : api->createXlsx();
    if (!b) return nullptr;
    if (!api->load(b, fileName.toUtf8().constData())) {
        // The destructor releases only the stored book, so one that failed to load must be
        // released here.
        api->release(b);
        return nullptr;
    }
    return book = b;
}

bool XLSReader::isAvailable()
{
    return openBook() != nullptr;
}

QList<SheetInfo> XLSReader::sheets(int* firstNonEmpty)
{
    QList<SheetInfo> list;
    if (!openBook()) return list;
    bool stored = false;
    for (int i = 0; i < api->sheetCount(book); ++i) {
        XlSheet* s = api->getSheet(book, i);
        if (!s) continue;
        SheetInfo info{QString::fromUtf8(api->sheetName(s)), api->rows(s), api->cols(s)};
        // The index stored is the workbook's own, the one read() passes to getSheet. A sheet
        // counts as non-empty when it has both rows and columns.
        if (firstNonEmpty && !stored && info.rows != 0 && info.cols != 0) {
            *firstNonEmpty = i;
            stored = true;
        }
        if (info.name.isEmpty()) info.name = QString("Sheet %1").arg(list.size() + 1);
        list.append(info);
    }
    // With only empty sheets the first is chosen; with no sheets the caller's value is left
    // untouched.
    if (firstNonEmpty && !stored && !list.isEmpty()) *firstNonEmpty = 0;
    return list;
}

QByteArray XLSReader::cellText(void* sheetPtr, int r, int c)
{
    auto* s = static_cast<XlSheet*>(sheetPtr);
    switch (api->cellType(s, r, c)) {
    case XLCELL_NUMBER: {
        const double v = api->readNum(s, r, c);
        int y, mo, d, h, mi, sec, ms;
        // The seven parts are read only after a successful unpack; a date cell that cannot be
        // unpacked falls through to the plain number. The text is month first, so 5 March 2021
        // 14:07:09.250 gives "03/05/2021 14:07:09.250".
        if (api->isDate(s, r, c) && api->dateUnpack(book, v, &y, &mo, &d, &h, &mi, &sec, &ms))
            return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d.%03d", mo, d, y, h, mi, sec, ms).toUtf8();
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3. A longer
        // integer is rounded, so 1234567890123456 becomes 1.23456789012346e+15.
        return QByteArray::number(v, 'g', 15);
    }
    case XLCELL_STRING: return QByteArray(api->readStr(s, r, c) ? api->readStr(s, r, c) : "");
    case XLCELL_BOOLEAN: return api->readBool(s, r, c) ? "1" : "0";
    // An error cell reads as empty text, like a blank one; the signal, with its zero-based row and
    // column, is what tells them apart.
    case XLCELL_ERROR: emit errorCellFound(r, c); return QByteArray();
    default: return QByteArray();
    }
}

bool XLSReader::read(const ImportHeaderColumnInfo& info, int sheet, RowRange range)
{
    clearResults();
    if (!openBook()) return false;
    XlSheet* s = api->getSheet(book, sheet);
    if (!s) return true;
    int rows = api->rows(s);
    // The limit acts as a row count: a last of 100 on a 40-row sheet leaves 40, and zero or less
    // means no limit.
    if (range.last > 0) rows = qMin(range.last, rows);
    // The header row is zero-based, and a negative one means there is none. At or beyond the row
    // limit it yields no names.
    if (info.headerRow() >= 0 && info.headerRow() < rows) {
        QList<QByteArray> names;
        for (int c = 0; c < api->cols(s); ++c) {
            // A header cell that is not text gives an empty name instead of being skipped, so
            // names stay aligned with their columns.
            const char* t = api->cellType(s, info.headerRow(), c) == XLCELL_STRING ? api->readStr(s, info.headerRow(), c) : "";
            names.append(QByteArray(t ? t : ""));
        }
        replace(&headerData_, textArray("hdrdata", names, 1));
    }
    if (!sheetCache.contains(sheet)) {
        const int n = info.columnCount();
        SheetCells& cells = sheetCache[sheet];
        // Without columns the row count is zero too, which keeps texts.size() equal to rows times
        // columns. The texts lie row by row: with 3 rows and 2 columns, cell (2, 1) is at index 5.
        cells.rows = n > 0 ? rows : 0;
        cells.texts.reserve(qMax<int64_t>(int64_t(cells.rows) * n, 0));
        for (int r = 0; r < cells.rows; ++r) {
            for (int c = 0; c < n; ++c) cells.texts.append(cellText(s, r, c));
            // The fraction starts at 0 and never reaches 1: 25 rows report 0, 0.4 and 0.8. The
            // division is sound because the loop runs only when rows is positive.
            if (r % XLS_PROGRESS_ROWS == 0) emit stepProgressChanged(double(r) / rows);
        }
    }
    const SheetCells& cached = sheetCache[sheet];
    replace(&stringArrayData_, textArray("sadata", cached.texts, cached.rows));
    return true;
}
