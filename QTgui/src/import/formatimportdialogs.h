// The four import dialogs, one a file family: delimited text with its separator and quote,
// workbooks with their sheet, the system's data files with the plane chooser of N-dimensional
// arrays, and statistical-package files. Not the base dialog nor the preview models.
#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

#include "import/abstractfileimportdialog.h"
#include "engine/orveximport.h"
#include "import/fileformatmodels.h"
#include "symbols/modeldimensioninterface.h"

class QComboBox;

// A format map: description -> its suffixes, lower case and without the dot.
using ImportFormatMap = QMap<QString, QStringList>;

// Walks the planes of an N-dimensional array for the plane chooser; the value stays its owner's.
class ArrayTraverse : public QObject, public ModelDimensionInterface
{
    Q_OBJECT
    Q_INTERFACES(ModelDimensionInterface)
public:
    explicit ArrayTraverse(SymbolData* array, QObject* parent = nullptr) : QObject(parent), value(array) {}
    SymbolData* symbolData() const override { return value; }

signals:
    void dimensionsAboutToChange() override;
    void dimensionsChanged() override;

private:
    SymbolData* value;
};

// The chooser's items of an array: "[ 1 , 2 , . , . ]" and the plane's indexes; none for any
// value that is not an N-dimensional array.
QList<QPair<QString, QList<int>>> importPlaneItems(SymbolData* array);

class CSVFileImportDialog : public AbstractFileImportDialog
{
    Q_OBJECT
public:
    // The keys of the two process-wide character maps.
    enum DelimiterKey { Comma = 0, Whitespace = 1, Semicolon = 2, Tab = 3, Other = 4 };
    enum QuoteKey { DoubleQuote = 0, SingleQuote = 1 };

    explicit CSVFileImportDialog(const QString& fileName, QWidget* parent = nullptr);
    static ImportFormatMap supportedFormats();
    // The character the "Other" entry stands for now (null until one was typed or sniffed).
    static QChar otherDelimiter();

private slots:
    QList<FormWidget> customOptions() override;
    void updateCSVSettings();
    void dialectFound(CSVDialect dialect);

private:
    bool askCustomDelimiter();
    void takeCurrentCharacters();

    QChar currentDelimiter;
    QChar currentQuote;
    QComboBox* delimiterBox = nullptr;
    QComboBox* quoteBox = nullptr;
};

class XLSFileImportDialog : public AbstractFileImportDialog
{
    Q_OBJECT
public:
    explicit XLSFileImportDialog(const QString& fileName, QWidget* parent = nullptr);
    static ImportFormatMap supportedFormats();
    QList<FormWidget> customOptions() override;

private slots:
    void updateXlsSettings();

private:
    void showSheets(const QStringList& sheets);

    QComboBox* sheetBox = nullptr;
};

class ORVEXDataFileImportDialog : public AbstractFileImportDialog
{
    Q_OBJECT
public:
    explicit ORVEXDataFileImportDialog(const QString& fileName, QWidget* parent = nullptr);
    static ImportFormatMap supportedFormats();
    // The row range only: a data file has no import choice and no header row.
    int importOptions() const override { return ImportOptionRowRange; }
    QList<QWidget*> extraOptionWidgets() override;

private slots:
    void checkModelType();
    void updateActivePlane();

private:
    QWidget* planePanel = nullptr;
    QComboBox* planeBox = nullptr;
};

class ReadStatFileImportDialog : public AbstractFileImportDialog
{
    Q_OBJECT
public:
    explicit ReadStatFileImportDialog(const QString& fileName, QWidget* parent = nullptr);
    static ImportFormatMap supportedFormats();
    // No header row: the file names its variables.
    int importOptions() const override { return ImportOptionType | ImportOptionRowRange; }
};
