// The filter rows of a table: an entry row for the next filter, then the filters, each a column,
// an operation and a value with an on/off tick, and the clause text each enabled filter makes.
// Not the view and delegates that edit the rows, nor the engine that evaluates them.
#pragma once

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QList>

#include "symbols/categorydefinitions.h"
#include "symbols/filtercondition.h"

class SymbolFilterModel;

// Selections travel through queued connections between the filter models and their views.
void registerSelectionMetaTypes();

class FilterDataModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ColumnKindRole = Qt::UserRole + 1;       // the kind of a row's column
    static constexpr int CheckAlignmentRole = Qt::UserRole + 17;  // 4: centre the check box
    static constexpr int CentredCheckBox = 4;
    enum Cell { CheckCell = 0, ButtonCell = 1, VariableCell = 2, OperationCell = 3, ValueCell = 4, CellCount = 5 };

    explicit FilterDataModel(SymbolFilterModel* source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QList<FilterClause> filterClauses(int column = -1) const;
    FilterClause clauseForRow(int row) const;
    FilterCondition condition(int row) const;
    CategoryDefinitions categoryMapForRow(int row) const;
    // The date format of the row's column (empty when the table gives none).
    QString dateFormatForRow(int row) const;
    int variableOfRow(int row) const;
    int variableKind(int column) const;
    QString variableName(int column) const;
    int variableCount() const;
    static bool operationTakesValue(int operation);
    // The name of each filter's column, by row (the entry row's first).
    QStringList conditionColumnNames() const;
    // Each filter moved to the column that has its name (names by row, as conditionColumnNames
    // gave them) now that the columns changed; a filter whose column is gone, or whose operation the
    // column's kind no longer takes, is taken out. The names of the columns of those taken out.
    QStringList followColumns(const QStringList& names);
    void setSelection(const QItemSelection& selection) { selection_ = selection; }
    SymbolFilterModel* columnList() const { return source; }

signals:
    void filterModified(int variableIndex);
    void setItemSelection(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command);

public slots:
    void refreshHeaders();
    void addFilter();
    void removeFilter(int row);
    void clear();

private:
    bool sourceBlocked() const;
    bool inRows(int row) const { return row >= 0 && row < rows.size(); }
    QVariant cellData(int row, int cell, int role) const;
    bool setChecked(const QModelIndex& index, bool on);
    bool setVariable(FilterCondition& c, const QVariant& value);
    bool setOperation(FilterCondition& c, const QVariant& value);
    bool setValue(FilterCondition& c, const QVariant& value);
    void announceColumns(int firstCell);

    SymbolFilterModel* source;
    QList<FilterCondition> rows; // row 0: the entry row
    QItemSelection selection_;
};
