// The symbol editor's table model: one interpreter value as rows and columns, with per-column
// formats, cell edits written into the value's storage, pending column settings, and the plane of
// an N-dimensional array. Not the generated code that applies the pending settings.
#pragma once

#include <QPair>
#include <QVector>

#include <functional>

#include "symbols/abstractsymbolmodel.h"
#include "symbols/modeldimensioninterface.h"
#include "symbols/symboldata.h"

// A column's display format: the format code and the precision in digits.
struct ColumnFormat {
    uint8_t code = 0;
    uint8_t precision = 0;
};
static_assert(sizeof(ColumnFormat) == 2, "two bytes a column, so that very wide tables stay small");

class OrvexTableModel : public AbstractSymbolModel, public ModelDimensionInterface
{
    Q_OBJECT
    Q_INTERFACES(ModelDimensionInterface)
public:
    // Item roles beyond Qt's: the metadata id of a cell's column, the display text at full precision.
    static constexpr int MetadataIdRole = Qt::UserRole + 1;
    static constexpr int CopyTextRole = Qt::UserRole + 3;

    explicit OrvexTableModel(SymbolData* record, QObject* parent = nullptr);
    ~OrvexTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool setColumnName(int column, const QString& name) override;
    QString columnName(int column) const override;
    bool setColumnType(int column, int kind) override;
    int columnType(int column) const override;
    void setColumnDateFormat(int column, const QString& format) override;
    QString columnDateFormat(int column) const override;
    void resetColumnSettings() override;
    void setColumnCategoryMap(int column, const CategoryDefinitions& map) override;
    CategoryDefinitions columnCategoryMap(int column) const override;
    bool highlightModifiedColumns() const override { return true; }
    void columnValues(int column, double* values) const override;

    // Why the model keeps a fingerprint of its value's elements (its own writes move it): a refresh
    // then tells a write the program made to the value from the model's own.
    enum WriteWatch { WatchUndoSteps = 1, WatchFilters = 2 };
    void watchWrites(WriteWatch reason, bool on);

    void setSymbolData(SymbolData* record);
    // Reads the symbol afresh; true when the table was reset, false when it stands as it was (the
    // same block, shape and metadata: a view reads its shown cells again when it paints).
    bool refreshSymbol();
    // How refreshSymbol reads the symbol afresh by name; by default the context's global.
    using SymbolLookup = std::function<SymbolData*(const QString& path)>;
    void setSymbolLookup(SymbolLookup find) { lookup = std::move(find); }
    void setColumnFormat(int column, int code);
    void setColumnPrecision(int column, int digits);
    bool isTextValue() const;
    void emitCaption() { emit captionChanged(caption); }
    // The symbol name the table shows (the root name or a member path).
    QString symbolName() const { return caption; }
    void setSymbolName(const QString& name);
    QList<QPair<int, CategoryDefinitions>> categoryMapEditList() const;
    QList<QPair<int, QString>> dateFormatEditList() const;
    QList<QPair<int, QString>> columnNameEditList() const;
    SymbolData* symbolData() const override { return symbol; }

signals:
    void focusModelIndex(const QModelIndex& index);
    void showStatusMessage(const QString& message);
    void captionChanged(const QString& caption);
    void symbolTypeChanged(int type);
    void stateChanged();
    void dimensionsAboutToChange() override;
    void dimensionsChanged() override;
    // At a refresh while watched: the program wrote the value's elements in place (inPlace), or
    // gave the variable other elements.
    void writtenElsewhere(bool inPlace);

public slots:
    void refreshData();

private:
    bool disabled() const { return signalsBlocked(); }
    bool inRange(int column) const { return column >= 0 && column < columnTotal; }
    void load();
    void release(bool clearFormats);
    void emitWholeTableChanged();
    QString displayText(const QModelIndex& index, const ColumnFormat& format, int precision) const;
    bool writeBits(const QModelIndex& index, uint64_t bits);
    SymbolData::Encoded encodeText(int column, const QString& text, uint64_t* bits, QString* reason) const;

    SymbolData* symbol = nullptr;
    SymbolContext context;
    SymbolLookup lookup;
    QString caption;
    int32_t rowTotal = 0;
    int32_t columnTotal = 0;
    bool hasData = false;
    QVector<ColumnFormat> columnFormats;
    int watchReasons = 0;
    uint64_t fingerprint = 0; // of the elements as the model last wrote or read them, while watched
};
