// The preview models of the four import formats: delimited text, workbooks, the system's own data
// files and SAS, Stata and SPSS files, each over its reader. Not the readers nor the dialogs.
#pragma once

#include <QStringList>

#include "import/abstractfilemodel.h"
#include "import/csvreader.h"
#include "import/orvexdatareader.h"
#include "import/readstatreader.h"
#include "import/xlsreader.h"
#include "engine/orveximport.h"
#include "symbols/modeldimensioninterface.h"

// Lets the dialect travel in a QVariant or a queued signal. It has to stand outside any namespace,
// after the full definition of CSVDialect.
Q_DECLARE_METATYPE(CSVDialect)

class CSVFileModel : public AbstractFileModel
{
    Q_OBJECT
public:
    CSVFileModel(const QString& fileName, QObject* parent = nullptr);
    ~CSVFileModel() override;
    bool isReaderAvailable() override;
    void setDelimiterAndQuote(QChar delimiter, QChar quote);
    CSVDialect dialect() const { return dialect_; }

signals:
    // Emitted after the comma fallback, so the delimiter it carries is not 0.
    void dialectChanged(CSVDialect dialect);

public slots:
    QString generateControlCode(QString structName) override;

private slots:
    void readDialect();

protected:
    ImportHeaderColumnInfo detectHeaderInfo() override;
    AbstractImportReader* readData() override;

private:
    // Whether the reader's last read refused the file as the loader does (UTF-16 text, a NUL byte
    // that more data follows); its reason is the last error then.
    bool refusedAsNoText();

    // Set by the sniff or by setDelimiterAndQuote; the sample read, the full read and the
    // generated code all use it.
    CSVDialect dialect_;
    CSVReader* reader;
};

class XLSFileModel : public AbstractFileModel
{
    Q_OBJECT
public:
    XLSFileModel(const QString& fileName, QObject* parent = nullptr);
    ~XLSFileModel() override;
    bool isReaderAvailable() override;
    int sheet() const { return sheetIndex; }
    void setSheet(int index);

signals:
    void sheetsFound(QStringList sheets);

public slots:
    QString generateControlCode(QString structName) override;

protected:
    ImportHeaderColumnInfo detectHeaderInfo() override;
    AbstractImportReader* readData() override;

private:
    // Counts from 0; -1 means no sheet yet and, with an empty list, makes the detection fetch the
    // sheets.
    int sheetIndex = -1;
    // Also supplies the column count when a sheet is read for the detection, so it must match the
    // open workbook.
    QList<SheetInfo> sheets;
    XLSReader* reader;
};

// Joins a table model with the dimension interface: the interface tracks the chosen plane, and the
// table reads its cells at that plane's offset.
class ORVEXDataFileModel : public AbstractFileModel, public ModelDimensionInterface
{
    Q_OBJECT
    Q_INTERFACES(ModelDimensionInterface)
public:
    ORVEXDataFileModel(const QString& fileName, QObject* parent = nullptr);
    ~ORVEXDataFileModel() override;
    bool isReaderAvailable() override { return true; }
    // Names and column types come from the reader in readData, so no rows need to be examined for
    // them.
    bool skipsHeaderDetection() const override { return true; }
    SymbolData* symbolData() const override { return textValue(); }
    SymbolData* array() const { return textValue(); }

signals:
    // Overrides a virtual function of the interface with a signal, so code that knows only the
    // interface can still raise it.
    void dimensionsAboutToChange() override;
    void dimensionsChanged() override;
    void arrayLoaded(QStringList planes);

protected:
    ImportHeaderColumnInfo detectHeaderInfo() override { return ImportHeaderColumnInfo(-1); }
    AbstractImportReader* readData() override;
    // Moves each cell lookup into the current plane; otherwise the table would not follow the
    // plane chosen in the dialog.
    int64_t cellPlaneOffset() const override { return currentPlaneOffset(); }

private:
    ORVEXDataReader* reader;
};

class ReadStatFileModel : public AbstractFileModel
{
    Q_OBJECT
public:
    ReadStatFileModel(const QString& fileName, QObject* parent = nullptr);
    ~ReadStatFileModel() override;
    bool isReaderAvailable() override { return true; }
    // The categories come from the file's own lookups, collected in readData, and need no guess
    // from the cell texts.
    bool skipsCategoryDetection() const override { return true; }

protected:
    ImportHeaderColumnInfo detectHeaderInfo() override { return ImportHeaderColumnInfo(-1); }
    AbstractImportReader* readData() override;

private:
    void reportErrors();
    ReadStatReader* reader;
};
