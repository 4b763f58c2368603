// The reader of SAS, Stata and SPSS files over rsbridge: column types and value labels from a
// context, rows through rs_orvex_data_ex with progress. Not rsbridge itself.
#pragma once

#include <QHash>

#include "import/abstractimportreader.h"
#include "engine/orveximport.h"
#include "symbols/categorydefinitions.h"

class ReadStatReader : public AbstractImportReader
{
public:
    using AbstractImportReader::AbstractImportReader;
    ~ReadStatReader() override;

    bool readHeader();
    bool read(const ImportHeaderColumnInfo& info, RowRange range, bool flag);
    // A shared copy of the column's value labels; an empty map when it has none.
    CategoryDefinitions categoryMap(int column) const;
    SymbolData* lookupIndices() const { return lookupIndices_; }
    SymbolData* errorMessages() const { return errorMessages_; }
    void clearResults() override;

    // The catalog beside a SAS file: folder, base name up to the first dot, ".sas7bcat"; empty
    // when that file does not exist.
    static QString catalogFile(const QString& fileName);
    // The value labels of one column, or an empty map when the counts differ or one is missing.
    static CategoryDefinitions labelMap(const double* levels, int levelCount, const QStringList& labels);

private:
    SymbolData* errorMessages_ = nullptr;
    SymbolData* lookupIndices_ = nullptr;
    QHash<int, CategoryDefinitions> categoryMaps;
};
