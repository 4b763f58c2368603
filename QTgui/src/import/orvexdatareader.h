// The reader of the system's own data files (data sets, matrix and string files): loadd or
// dataload evaluated in a private scratch workspace, and the variable names and types of a data
// set through small procedures defined there. Not the file formats themselves.
#pragma once

#include "import/abstractimportreader.h"
#include "engine/orveximport.h"

struct WorkspaceHandle;

class ORVEXDataReader : public AbstractImportReader
{
public:
    ORVEXDataReader(const QString& fileName, QObject* parent = nullptr);
    ~ORVEXDataReader() override;

    bool read(const ImportHeaderColumnInfo& info, RowRange range);
    QStringList variableNames();
    QList<int> variableTypes();
    int typeCode() const { return typeCode_; }

    // The expression that loads the file: loadd for .dat and .odat, dataload otherwise.
    static QString loadExpression(const QString& fileName);

private:
    SymbolData* evaluateCall(const QString& procedure, const QString& name);

    int typeCode_ = -1;
    WorkspaceHandle* scratchWorkspace = nullptr;
};
