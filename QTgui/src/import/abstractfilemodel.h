// The table model behind every import preview: the file read as text through a format's reader on
// the thread pool, header row, row range, column types, categories, date formats and names, and
// one background colour per column type. Not a format (the subclasses) nor the import dialog.
#pragma once

#include <QFlags>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

#include <optional>

#include "engine/orveximport.h"
#include "symbols/abstractsymbolmodel.h"

class AbstractImportReader;
class SymbolData;

enum ProcessingStep {
    NoStep = 0,
    FileImport = 1,
    SheetInformation = 2,
    HeaderInformation = 3,
    DataAnalysis = 4,
    DataReading = 5,
    ColumnTypeAnalysis = 6,
    HeaderBuilding = 7,
};

enum ImportFlag {
    ImportMatrix = 0x1,
    ImportWithMetadata = 0x2,
    ImportStringArray = 0x4,
};
Q_DECLARE_FLAGS(ImportFlags, ImportFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ImportFlags)

enum ProcessFlag {
    KeepHeaderInfo = 0x1,
};

// The column kinds of the import.
enum ImportColumnType { ColString = 0, ColNumeric = 1, ColCategory = 2, ColDate = 3 };

// The interpreter's missing-value text used by the preview.
QString importMissingText();
// A column name of the import: trimmed, every character but a-z, A-Z, 0-9, blank and underscore
// turned into an underscore.
QString cleanColumnName(const QString& name);

class AbstractFileModel : public AbstractSymbolModel
{
    Q_OBJECT
public:
    AbstractFileModel(const QString& fileName, QObject* parent = nullptr);
    ~AbstractFileModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool setColumnName(int column, const QString& name) override;
    QString columnName(int column) const override;
    bool setColumnType(int column, int type) override;
    int columnType(int column) const override;
    void setColumnDateFormat(int column, const QString& format) override;
    QString columnDateFormat(int column) const override;
    void setColumnCategoryMap(int column, const CategoryDefinitions& map) override;
    CategoryDefinitions columnCategoryMap(int column) const override;
    bool highlightModifiedColumns() const override { return false; }
    int startRow() const { return headerInfo_.startRow(); }
    int endRow() const { return headerInfo_.endRow(); }
    bool isSymbolModel() const { return false; }

    virtual bool isReaderAvailable() = 0;
    virtual bool skipsHeaderDetection() const { return false; }
    virtual bool skipsCategoryDetection() const { return false; }
    QString headerText(int section, Qt::Orientation orientation) const;
    QVariant cellValue(int row, int column, int role) const;

    QPair<QString, int> lastError() const { return lastError_; }
    QString fileName() const { return fileName_; }
    QString suggestedSymbolName() const;
    ImportFlags importFlags() const { return importFlags_; }
    void setImportFlags(ImportFlags flags);
    void setNumericMissings(const QSet<double>& s);
    void setStringMissings(const QSet<QString>& s);
    ImportHeaderColumnInfo headerInfo() const { return headerInfo_; }
    int sniffedHeaderRow() const { return sniffedHeaderRow_; }
    QString fileColumnName(int column) const;
    QSet<int> typeOverrides() const;
    QSet<int> dateFormatOverrides() const;
    ProcessingStep processingStep() const { return processingStep_; }
    bool isProcessing() const { return busy; }
    QList<QByteArray> columnSample(int column) const;
    QString guessColumnDateFormat(int column) const;
    bool buildCategories(int column);

    // Starts the background task unless one is under way; returns its result.
    bool runProcessing(int flags);

signals:
    void performingStep(ProcessingStep step, double stepProgress);
    void beginLoadPreview();
    void endLoadPreview();
    void preprocessing();
    void columnTypeChanged(int column);
    void loadingError(QString message);
    void headerChanged(int headerRow, int startRow);
    void forceImportType(ImportFlags flags);

public slots:
    bool loadPreview();
    void setHeaderRow(int row);
    void resetHeaders();
    void setRange(int startRow, int endRow);
    void setStartRow(int row);
    void setEndRow(int row);
    virtual QString generateControlCode(QString structName);

protected slots:
    void updateProcessingStepProgress(double stepProgress);

protected:
    virtual ImportHeaderColumnInfo detectHeaderInfo() = 0;
    virtual AbstractImportReader* readData() = 0;
    void setHeaderInfo(const ImportHeaderColumnInfo& info) { headerInfo_ = info; }
    ImportHeaderColumnInfo& headerInfoRef() { return headerInfo_; }
    void setLastError(const QString& message, int code) { lastError_ = {message, code}; }
    void setProcessingStep(ProcessingStep step, double progress = 0);
    // Emits forceImportType and applies the flags; while a task runs both wait for its end.
    void requestImportType(ImportFlags flags);
    void setHeaderValue(SymbolData* value);
    virtual int64_t cellPlaneOffset() const { return 0; }
    SymbolData* textValue() const { return textData; }

    QString missingText;
    QList<QPair<int, int>> errorCells;
    QHash<int, CategoryDefinitions> detectedCategories;

private:
    bool processPreview(int flags);
    bool loadPreviewData();
    void analyseColumn(int column);
    void deleteValues();
    QString rawCell(int row, int column) const;
    bool hasCategories(int column) const;
    void emitColumnChanged(int column);

    int64_t rowCount_ = 0;
    int64_t columnCount_ = 0;
    QString fileName_;
    QPair<QString, int> lastError_{QString(), 0};
    ImportHeaderColumnInfo headerInfo_{-1};
    QStringList fileHeaders;
    SymbolData* headerValue = nullptr;
    SymbolData* textData = nullptr;
    SymbolData* matrixData = nullptr;
    ImportFlags importFlags_ = ImportMatrix | ImportWithMetadata;
    ProcessingStep processingStep_ = NoStep;
    QSet<double> numericMissings;
    QSet<QString> stringMissings;
    int sniffedHeaderRow_ = 0;
    // Set on the GUI thread before a task starts and cleared after it ended.
    bool busy = false;
    // Import flags asked for while a task ran, applied (with forceImportType) after it ended.
    std::optional<ImportFlags> pendingFlags;
    bool pendingForce = false;
};

Q_DECLARE_METATYPE(ProcessingStep)
Q_DECLARE_METATYPE(ImportFlags)
