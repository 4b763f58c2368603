// The table-model base of the symbol editor and the import previews: the pending column settings
// (names, kinds, date formats, category maps), the filtered-column marks, and the filter
// expressions of one column. Not the table data, which each subclass shows.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include "symbols/categorydefinitions.h"
#include "symbols/filtercondition.h"

class AbstractSymbolModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit AbstractSymbolModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    virtual bool setColumnName(int column, const QString& name) = 0;
    virtual QString columnName(int column) const = 0;
    virtual bool setColumnType(int column, int kind) = 0;
    virtual int columnType(int column) const = 0;
    virtual void setColumnDateFormat(int column, const QString& format) = 0;
    virtual QString columnDateFormat(int column) const = 0;
    virtual void resetColumnSettings() {}
    virtual void setColumnCategoryMap(int column, const CategoryDefinitions& map) = 0;
    virtual CategoryDefinitions columnCategoryMap(int column) const = 0;
    virtual int firstRow() const { return -1; }
    virtual int lastRow() const { return -1; }
    virtual bool isColumnModified(int column) const;
    virtual bool highlightModifiedColumns() const = 0;
    // The column's rows as numbers, one a row into values; a cell that is no number is missing.
    virtual void columnValues(int column, double* values) const;

    void setColumnFiltered(int column, bool filtered);
    QStringList filterExpressions(const QString& variable, QList<FilterClause> clauses) const;

protected:
    // A cell's edit value as a number, missing where it is none.
    double cellNumber(int row, int column) const;

    QHash<int, QString> columnNameEdits;
    QHash<int, int> columnTypeEdits;
    QHash<int, QString> dateFormatEdits;
    QHash<int, CategoryDefinitions> categoryMapEdits;
    QSet<int> filteredColumns;
};
