// The import readers' base: results, their hand-over and the preview rows.
#include "import/abstractimportreader.h"

#include <QFile>

#include "base/kstrlist.h"
#include "engine/orvex.h"
#include "sniffer/columninfo.h"
#include "values/kbufvalue.h"
#include "values/valuecell.h"

AbstractImportReader::AbstractImportReader(const QString& fileName, QObject* parent)
    : QObject(parent), fileName(fileName)
{
}

AbstractImportReader::~AbstractImportReader()
{
    AbstractImportReader::clearResults();
}

namespace {

SymbolData* take(SymbolData** slot)
{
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
    if (!block) return nullptr;
    return SymbolData::fromArray(QString::fromLatin1(name), block, rows, cols, type, SymbolContext());
}

void AbstractImportReader::replace(SymbolData** slot, SymbolData* record)
{
    delete *slot;
    *slot = record;
}

SymbolData* AbstractImportReader::textRow(const char* name, const QList<QByteArray>& texts)
{
    if (texts.isEmpty()) return nullptr;
    KStrList list{};
    if (kstrlistInit(&list, uint64_t(texts.size())) != 0) return nullptr;
    for (const QByteArray& t : texts) kstrlistAppendN(&list, t.constData(), t.size());
    ValueCell cell{};
    const bool made = kstrlistToStringArray(&list, &cell, 1) == 0;
    kstrlistFree(&list);
    return made ? wrap(name, cell.data, cell.rows, cell.cols, SymStringArray) : nullptr;
}

std::vector<double> AbstractImportReader::columnNumbers(const ImportHeaderColumnInfo& info,
                                                        const std::vector<int32_t>& types)
{
    std::vector<double> out;
    for (int32_t c : info.columnsOfTypes(types)) out.push_back(double(c + 1));
    return out;
}

QList<QList<QByteArray>> AbstractImportReader::previewRows(RowRange range) const
{
    QList<QList<QByteArray>> rows;
    if (stringArrayData_) {
        const int64_t n = stringArrayData_->rows;
        int64_t end = n;
        if (range.last > 0 && range.last > range.first && range.last < n) end = range.last;
        for (int64_t r = qMax(range.first, 0); r < end; ++r) {
            QList<QByteArray> row;
            for (int64_t c = 0; c < stringArrayData_->cols; ++c)
                row.append(stringArrayData_->cellValue(r, c, 0, 15, 0).toString().trimmed().toUtf8());
            rows.append(row);
        }
        return rows;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return rows;
    for (int i = 0; !f.atEnd(); ++i) {
        if (range.last > 0 && range.last > range.first && i >= range.last) break;
        const QByteArray line = f.readLine();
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
