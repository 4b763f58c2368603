// The import readers' base: results, their hand-over and the preview rows.
#include "import/abstractimportreader.h"

#include <QFile>

#include <cstring>

#include "engine/orvex.h"
#include "engine/orveximport.h"

AbstractImportReader::AbstractImportReader(const QString& fileName, QObject* parent)
    : QObject(parent), fileName(fileName)
{
}

AbstractImportReader::~AbstractImportReader()
{
    // Frees the results nobody took. The class name makes plain that a subclass's version could
    // not run here, as that part of the object is already destroyed.
    AbstractImportReader::clearResults();
}

namespace {

SymbolData* take(SymbolData** slot)
{
    // The slot is emptied, so the caller owns the value and clearResults() will not delete it. A
    // second take returns null.
    SymbolData* r = *slot;
    *slot = nullptr;
    return r;
}

} // namespace

SymbolData* AbstractImportReader::takeHeaderData() { return take(&headerData_); }
SymbolData* AbstractImportReader::takeMatrixData() { return take(&matrixData_); }
SymbolData* AbstractImportReader::takeStringArrayData() { return take(&stringArrayData_); }

void AbstractImportReader::clearResults()
{
    for (SymbolData** slot : {&headerData_, &matrixData_, &stringArrayData_}) replace(slot, nullptr);
}

SymbolData* AbstractImportReader::wrap(const char* name, void* block, int64_t rows, int64_t cols, uint32_t type)
{
    // A null block passes through as a null result, so callers need no check of their own before
    // wrapping.
    if (!block) return nullptr;
    return SymbolData::fromArray(QString::fromLatin1(name), block, rows, cols, type, SymbolContext());
}

void AbstractImportReader::replace(SymbolData** slot, SymbolData* record)
{
    // Deletes what the slot held, so record must not be that same object.
    delete *slot;
    *slot = record;
}

SymbolData* AbstractImportReader::textArray(const char* name, const QList<QByteArray>& texts, int64_t rows)
{
    // The texts must fill whole columns: 6 texts with 2 rows make 3 columns, while 5 texts are
    // refused.
    if (texts.isEmpty() || rows < 1 || texts.size() % rows != 0) return nullptr;
    const uint64_t n = uint64_t(texts.size());
    uint64_t chars = 0;
    for (const QByteArray& t : texts) chars += uint64_t(t.size()) + 1;
    // 16 bytes of table per text plus the characters with terminators. "ab" and "" need 32 + 3 + 1
    // = 36 bytes.
    auto* block = static_cast<char*>(ORVEX_Malloc(size_t(16 * n + chars)));
    if (!block) return nullptr;
    // The pair table {offset, length with terminator}, then the characters.
    uint64_t offset = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const QByteArray& t = texts[int(i)];
        const uint64_t len = uint64_t(t.size()) + 1;
        // Offsets count from the start of the characters, not of the block: "ab" has offset 0 and
        // length 3, a following "" offset 3 and length 1.
        std::memcpy(block + 16 * i, &offset, 8);
        std::memcpy(block + 16 * i + 8, &len, 8);
        // len includes the zero byte that QByteArray keeps behind its data, so the terminator is
        // copied along.
        std::memcpy(block + 16 * n + offset, t.constData(), size_t(len));
        offset += len;
    }
    return wrap(name, block, rows, int64_t(n) / rows, SymStringArray);
}

std::vector<double> AbstractImportReader::columnNumbers(const ImportHeaderColumnInfo& info,
                                                        const std::vector<int32_t>& types)
{
    std::vector<double> out;
    // Column indexes count from 0 and the numbers returned from 1: columns 0 and 3 give 1 and 4.
    for (int32_t c : info.columnsOfTypes(types)) out.push_back(double(c + 1));
    return out;
}

QList<QList<QByteArray>> AbstractImportReader::previewRows(RowRange range) const
{
    QList<QList<QByteArray>> rows;
    if (stringArrayData_) {
        const int64_t n = stringArrayData_->rows;
        int64_t end = n;
        // The last row is exclusive, so {2, 5} gives rows 2, 3 and 4. A last row of 0, or one not
        // above the first, means no limit.
        if (range.last > 0 && range.last > range.first && range.last < n) end = range.last;
        for (int64_t r = qMax(range.first, 0); r < end; ++r) {
            QList<QByteArray> row;
            for (int64_t c = 0; c < stringArrayData_->cols; ++c)
                row.append(stringArrayData_->cellValue(r, c, 0, 15, 0).toString().trimmed().toUtf8());
            rows.append(row);
        }
        return rows;
    }
    // Without text results the file's own lines serve as rows of one cell, line breaks included. A
    // file that does not open gives an empty list.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return rows;
    for (int i = 0; !f.atEnd(); ++i) {
        if (range.last > 0 && range.last > range.first && i >= range.last) break;
        const QByteArray line = f.readLine();
        // Lines before the first row must still be read, since line starts are not known in
        // advance.
        if (i >= range.first) rows.append({line});
    }
    return rows;
}

QString importHomeDirectory()
{
    char home[ORVEX_PATH_LEN] = "";
    ORVEX_GetHome(home);
    return QString::fromLocal8Bit(home);
}
