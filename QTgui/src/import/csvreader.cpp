// The delimited-text reader over dlcsvload.
#include "import/csvreader.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

#include "engine/orvex.h"
#include "engine/orveximport.h"

namespace {

using CsvLoadFn = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                          void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                          void*, void*, void*);

// The name has no suffix, so QLibrary tries the platform's own. The returned pointer outlives lib,
// because destroying a QLibrary does not unload the library. Null means the library did not load
// or has no such symbol.
CsvLoadFn resolveLoader()
{
    QLibrary lib(QDir::cleanPath(importHomeDirectory() + QDir::separator() + "orvex"));
    if (!lib.isLoaded() && !lib.load()) return nullptr;
    return reinterpret_cast<CsvLoadFn>(lib.resolve("dlcsvload"));
}

// The outputs of one call, each null or 0 until the loader sets it.
struct LoaderOut {
    double unused = 0, errorCount = 0, headerCount = 0, lookupCols = 0;
    double saRows = 0, saCols = 0, matRows = 0, matCols = 0;
    void *errorCodes = nullptr, *errorMessages = nullptr, *header = nullptr, *lookup = nullptr;
    void *sa = nullptr, *mat = nullptr;
};

// The inputs both calls share, and the two that differ by call.
struct LoaderIn {
    // The byte arrays and vectors own the memory whose addresses callLoader passes on, so this
    // record must live until the call returns.
    QByteArray file, delimiter, quote;
    double importType = 0, known = 0, stringCount = 0, numericCount = 0, zero = 0;
    std::vector<double> strings, numerics;
    double skip = 0, headerCall = 0, first = 0, count = 0;
};

// The arguments are matched by position alone, since they go as untyped pointers: swapping two
// would still compile. The counts and flags go by address as doubles, and o must be fresh for each
// call, because the blocks it receives are not released here.
int callLoader(CsvLoadFn load, LoaderIn& in, LoaderOut& o)
{
    return load(&o.unused, &o.errorCodes, &o.errorMessages, &o.errorCount, in.file.data(), &in.importType, &in.known,
                in.strings.data(), &in.stringCount, in.numerics.data(), &in.numericCount, &in.zero, &in.zero,
                in.delimiter.data(), in.quote.data(), &in.skip, &in.headerCall, &in.first, &in.count, &o.header,
                &o.headerCount, &o.lookup, &o.lookupCols, &o.sa, &o.saRows, &o.saCols, &o.mat, &o.matRows,
                &o.matCols);
}

// A column list as the loader takes it: a single 0 and a count of 0 when there is none.
void setList(std::vector<double> list, bool known, std::vector<double>* out, double* count)
{
    // Without known types the list is dropped. The single 0 keeps data() pointing at a real
    // element: with known types but no text column, out is {0} and count is 0.
    if (!known) list.clear();
    *count = double(list.size());
    *out = list.empty() ? std::vector<double>{0} : std::move(list);
}

} // namespace

CSVReader::~CSVReader()
{
    CSVReader::clearResults();
}

bool CSVReader::isLoaderAvailable()
{
    return resolveLoader() != nullptr;
}

void CSVReader::clearResults()
{
    for (SymbolData** slot : {&errorCodes_, &errorMessages_, &lookup_}) replace(slot, nullptr);
    AbstractImportReader::clearResults();
}

// Makes up to two loader calls over one LoaderIn, first for the names and then for the data.
// Without a loader it returns false before touching the earlier results or the status. Error
// messages alone do not make it false; only the status of the data call decides.
bool CSVReader::read(const ImportHeaderColumnInfo& info, const CSVDialect& dialect, RowRange range, bool loaderNames)
{
    const CsvLoadFn load = resolveLoader();
    if (!load) return false;
    LoaderIn in;
    in.file = fileName.toLocal8Bit();
    const bool known = !info.isEmpty();
    in.known = known ? -1 : 0;
    setList(columnNumbers(info, {COLTYPE_STRING}), known, &in.strings, &in.stringCount);
    setList(columnNumbers(info, {COLTYPE_NUMERIC}), known, &in.numerics, &in.numericCount);
    in.delimiter = QByteArray(1, dialect.delimiter);
    in.quote = QByteArray(1, dialect.quoteChar);
    // The header slot is filled only when there is a header row, so names from an earlier read
    // must go first.
    clearResults();
    if (info.headerRow() >= 0) {
        LoaderOut h;
        // Header row 0 after 2 skipped lines gives a skip of 2. The data call sets its own skip
        // below.
        in.skip = info.headerRow() + dialect.skippedLines;
        in.headerCall = loaderNames ? CSV_LOAD_HEADER_FITTED : CSV_LOAD_HEADER;
        callLoader(load, in, h);
        replace(&headerData_, wrap("hdrdata", h.header, 1, int64_t(h.headerCount), SymStringArray));
        // Only the header block goes to a record, which then owns it; the others of this call are
        // released here.
        for (void* p : {h.lookup, h.errorCodes, h.errorMessages, h.sa, h.mat}) ORVEX_Free(p);
    }
    LoaderOut d;
    in.importType = info.importKind();
    in.skip = dialect.skippedLines;
    in.headerCall = CSV_LOAD_DATA;
    // The loader counts rows from 1: a first of 10 becomes 11, and -1 becomes 1.
    in.first = qMax(range.first + 1, 1);
    // The range {10, 210} gives 211 - 11 = 200 rows. The range {0, 0} gives 1 - 1 = 0, which
    // becomes -1 for all remaining rows.
    const double rows = (range.last + 1) - in.first;
    in.count = rows > 0 ? rows : -1;
    status_ = callLoader(load, in, d);
    // Codes and messages share this row count, so row r of both describes the same error.
    const auto n = int64_t(d.errorCount);
    replace(&errorCodes_, wrap("errorCodes", d.errorCodes, n, 5, SymMatrix));
    replace(&errorMessages_, wrap("errorMessages", d.errorMessages, n, 2, SymStringArray));
    replace(&stringArrayData_, wrap("sadata", d.sa, int64_t(d.saRows), int64_t(d.saCols), SymStringArray));
    replace(&matrixData_, wrap("matdata", d.mat, int64_t(d.matRows), int64_t(d.matCols), SymMatrix));
    replace(&lookup_, wrap("lookup", d.lookup, 3, int64_t(d.lookupCols), SymMatrix));
    return status_ < CSV_FAILED;
}

SymbolData* CSVReader::readRawLines(int count) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    QList<QByteArray> lines;
    while (lines.size() < count && !f.atEnd()) lines.append(f.readLine());
    // As many rows as texts makes one column: 3 lines give 3 x (3 / 3).
    return textArray("sadata", lines, lines.size());
}
