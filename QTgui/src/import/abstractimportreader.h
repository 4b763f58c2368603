// The base of the import readers: the three result records (column names, numbers, texts), their
// hand-over, the row window and the preview rows. Not a reader of any format.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include "symbols/symboldata.h"
#include "engine/orveximport.h"

class ImportHeaderColumnInfo;

// The row window a caller asks for: first row 0-based (negative: 0), last row exclusive (0 or
// negative: through the last row).
struct RowRange {
    int first = 0;
    int last = 0;
};

// One entry of a workbook's sheet list.
struct SheetInfo {
    QString name;
    int rows = 0;
    int cols = 0;
};

class AbstractImportReader : public QObject
{
    Q_OBJECT
public:
    AbstractImportReader(const QString& fileName, QObject* parent = nullptr);
    ~AbstractImportReader() override;

    SymbolData* headerData() const { return headerData_; }
    SymbolData* matrixData() const { return matrixData_; }
    SymbolData* stringArrayData() const { return stringArrayData_; }
    SymbolData* takeHeaderData();
    SymbolData* takeMatrixData();
    SymbolData* takeStringArrayData();
    virtual void clearResults();
    // Rows of UTF-8 texts: the string-array result's, or the file's lines when there is none.
    QList<QList<QByteArray>> previewRows(RowRange range) const;
    int status() const { return status_; }

    // An owning rows x (count / rows) string array of the texts; null for none.
    static SymbolData* textArray(const char* name, const QList<QByteArray>& texts, int64_t rows);

signals:
    void stepProgressChanged(double value);

protected:
    // An owning record over a C-heap block (released with ORVEX_Free); null for a null block.
    static SymbolData* wrap(const char* name, void* block, int64_t rows, int64_t cols, uint32_t type);
    static void replace(SymbolData** slot, SymbolData* record);
    // The 1-based numbers, as doubles, of the columns whose type is one of types.
    static std::vector<double> columnNumbers(const ImportHeaderColumnInfo& info, const std::vector<int32_t>& types);

    QString fileName;
    int status_ = 0;
    SymbolData* headerData_ = nullptr;
    SymbolData* matrixData_ = nullptr;
    SymbolData* stringArrayData_ = nullptr;
};

// The interpreter's home folder, where the outside libraries of the readers live.
QString importHomeDirectory();
