// The statistical-file reader over rsbridge.
#include "import/readstatreader.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

#include "engine/orvex.h"
#include "engine/orveximport.h"

namespace {

// The catalog argument: its local 8-bit name, or null when there is none.
const char* catalogArg(const QByteArray& catalog)
{
    // The pointer refers into the array, so callers keep the catalog in a local variable for the
    // whole bridge call.
    return catalog.isEmpty() ? nullptr : catalog.constData();
}

// user is the reader that read() passes along, so the signal is emitted while the bridge call is
// still running.
int progressToReader(double fraction, void* user)
{
    if (user) emit static_cast<ReadStatReader*>(user)->stepProgressChanged(fraction);
    return 0;
}

// A column list as rs_orvex_data_ex takes it: a single 0 and a count of 0 when there is none.
int32_t listArg(std::vector<double>* list, bool known)
{
    if (!known) list->clear();
    // The count is taken before the placeholder is added: an empty list is passed as {0} with a
    // count of 0, which gives the bridge a valid pointer.
    const auto n = int32_t(list->size());
    if (list->empty()) list->push_back(0);
    return n;
}

QStringList texts(const SymbolData* r)
{
    QStringList out;
    // The test of r in the loop condition turns a null result into an empty list.
    for (int64_t i = 0; r && i < r->rows; ++i) out.append(r->cellValue(i, 0, 0, 15, 0).toString());
    return out;
}

} // namespace

ReadStatReader::~ReadStatReader()
{
    // A destructor no longer dispatches to derived classes; the qualified name makes plain that
    // this class's version runs, which also calls the base one.
    ReadStatReader::clearResults();
}

void ReadStatReader::clearResults()
{
    replace(&errorMessages_, nullptr);
    replace(&lookupIndices_, nullptr);
    AbstractImportReader::clearResults();
}

QString ReadStatReader::catalogFile(const QString& fileName)
{
    const QFileInfo fi(fileName);
    // The name is cut at its first dot, so "survey.v2.sas7bdat" looks for "survey.sas7bcat" in the
    // same folder.
    const QString name = fi.path() + QDir::separator() + fi.fileName().section('.', 0, 0) + ".sas7bcat";
    return QFileInfo::exists(name) ? name : QString();
}

// Levels and labels pair up by position, so differing counts give an empty map instead of shifted
// labels. Each entry holds the exact level and its rounded integer: 1.6 is stored with 2.
CategoryDefinitions ReadStatReader::labelMap(const double* levels, int levelCount, const QStringList& labels)
{
    if (!levels || levelCount < 1 || levelCount != labels.size()) return CategoryDefinitions();
    QList<CategoryEntry> entries;
    for (int j = 0; j < levelCount; ++j) entries.append(CategoryEntry(levels[j], qRound(levels[j]), labels[j]));
    return CategoryDefinitions::fromEntries(entries);
}

bool ReadStatReader::readHeader()
{
    clearResults();
    // The byte arrays are named locals because the bridge gets bare pointers into them.
    const QByteArray file = fileName.toLocal8Bit(), catalog = catalogFile(fileName).toLocal8Bit();
    void* messages = nullptr;
    int32_t messageCount = 0, rows = 0, cols = 0;
    RsContext* ctx = nullptr;
    const int rc = rs_orvex_context_open(file.constData(), catalogArg(catalog), "UTF-8", &messages, &messageCount,
                                         &rows, &cols, &ctx);
    // Stored before the return code is tested, so that the messages of a failed open can still be
    // read.
    replace(&errorMessages_, wrap("errorMessages", messages, messageCount, 1, SymStringArray));
    if (rc != 0) return false;
    double* types = nullptr;
    int32_t typeCount = 0;
    rs_orvex_context_get_header_types_extended(ctx, &types, &typeCount);
    // A buffer from the bridge is either wrapped or freed at once; the same rule holds for the
    // indexes, levels and labels below.
    if (types && typeCount > 0) replace(&matrixData_, wrap("matdata", types, typeCount, 1, SymMatrix));
    else ORVEX_Free(types);
    double* indices = nullptr;
    int32_t indexCount = 0;
    rs_orvex_context_get_lookup_idxs(ctx, &indices, &indexCount);
    if (indices && indexCount > 0) replace(&lookupIndices_, wrap("lookupidxs", indices, indexCount, 1, SymMatrix));
    else ORVEX_Free(indices);
    // The loop depends on the wrapped list, because indices has already been freed when there is
    // none.
    for (int32_t i = 0; lookupIndices_ && i < indexCount; ++i) {
        // Index 3 from the bridge becomes column 2, the key under which categoryMap() finds the
        // labels.
        const int k = int(indices[i]) - 1;
        double* levels = nullptr;
        void* labels = nullptr;
        int32_t nl = 0, nx = 0;
        // The bridge numbers variables from 1.
        rs_orvex_context_get_lookups(ctx, k + 1, &levels, &nl, &labels, &nx);
        SymbolData* lv = levels && nl >= 1 ? wrap("levels", levels, nl, 1, SymMatrix) : nullptr;
        SymbolData* lb = labels && nx >= 1 ? wrap("labels", labels, nx, 1, SymStringArray) : nullptr;
        if (!lv) ORVEX_Free(levels);
        if (!lb) ORVEX_Free(labels);
        // Must come before the two deletes, since it reads the levels and the label texts through
        // the wrappers.
        if (lv && lb && nl == nx) categoryMaps.insert(k, labelMap(lv->real, nl, texts(lb)));
        delete lv;
        delete lb;
    }
    // The context has to stay open until the last lookup has been fetched.
    rs_orvex_context_close(ctx);
    return true;
}

bool ReadStatReader::read(const ImportHeaderColumnInfo& info, RowRange range, bool flag)
{
    const QByteArray file = fileName.toLocal8Bit(), catalog = catalogFile(fileName).toLocal8Bit();
    const bool known = !info.isEmpty();
    // Dates travel with the numbers and categories with the strings; the call below takes the text
    // list ahead of the numeric one.
    std::vector<double> numeric = columnNumbers(info, {COLTYPE_NUMERIC, COLTYPE_DATE});
    std::vector<double> text = columnNumbers(info, {COLTYPE_STRING, COLTYPE_CATEGORY});
    const int32_t numericCount = listArg(&numeric, known), textCount = listArg(&text, known);
    clearResults();
    void *messages = nullptr, *strings = nullptr, *header = nullptr;
    double* data = nullptr;
    int32_t messageCount = 0, rows = 0, cols = 0, srows = 0, scols = 0, headerCount = 0;
    // The bridge gets 1-based rows: 0 to 9 becomes 1 to 10, and a last row of -1 becomes 0.
    const double rowRange[2] = {double(range.first) + 1, double(range.last) + 1};
    // No workspace: the bridge never gets the main workspace's record.
    status_ = rs_orvex_data_ex(nullptr, file.constData(), catalogArg(catalog), "UTF-8", &messages, &messageCount,
                               &data, &rows, &cols, &strings, &srows, &scols, flag ? 1 : 0, &header, &headerCount,
                               rowRange, text.data(), textCount, numeric.data(), numericCount, progressToReader, this);
    // The outputs are stored whatever the status, so the messages remain available when this
    // returns false.
    replace(&errorMessages_, wrap("errorMessages", messages, messageCount, 1, SymStringArray));
    // The header is one row with a cell for each name, while the messages form one column.
    replace(&headerData_, wrap("hdrdata", header, 1, headerCount, SymStringArray));
    replace(&matrixData_, wrap("matdata", data, rows, cols, SymMatrix));
    replace(&stringArrayData_, wrap("sadata", strings, srows, scols, SymStringArray));
    return status_ == 0;
}

CategoryDefinitions ReadStatReader::categoryMap(int column) const
{
    // A column without labels gives empty definitions.
    return categoryMaps.value(column, CategoryDefinitions());
}
