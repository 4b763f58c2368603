// One condition of a data filter (column, operation, value, enabled), the fixed operation tables,
// and the clause text that code generation reads. Not the filter rows model that lists conditions.
#pragma once

#include <QMap>
#include <QSharedData>
#include <QString>
#include <QVariant>

#include "engine/orveximport.h" // ColumnType: the column kinds of the table models, -1 no such column

enum FilterOperation {
#define FILTER_OPERATION(code, name, caption, group) FilterOp##name = code,
#include "symbols/filteroperations.def"
#undef FILTER_OPERATION
};

// Code -> caption of the operations offered for number and date columns (0 to 7), the text
// operations (10 to 15), and the category operations for string and category columns (8 to 15).
const QMap<int, QString>& numericFilterOperations();
const QMap<int, QString>& textFilterOperations();
const QMap<int, QString>& categoryFilterOperations();

// Implicitly shared; every setter makes the record private first.
class FilterCondition
{
public:
    explicit FilterCondition(int columnKind);

    int column() const { return d->column; }
    void setColumn(int column) { d->column = column; }
    int operation() const { return d->operation; }
    void setOperation(int operation) { d->operation = operation; }
    QVariant value() const { return d->value; }
    void setValue(const QVariant& value) { d->value = value; }
    bool enabled() const { return d->enabled; }
    void setEnabled(bool enabled) { d->enabled = enabled; }

    bool isComplete() const;

private:
    struct Data : QSharedData {
        int column = 0;
        int operation = FilterOpEqual;
        QVariant value;
        bool enabled = true;
    };
    QSharedDataPointer<Data> d;
};

// The interpreter text of one enabled condition: leftTemplate ("%1" the column's reference),
// the element-wise operator, the value in interpreter syntax, and the column it tests.
struct FilterClause {
    QString leftTemplate;
    QString operatorText;
    QString valueText;
    int column = 0;
};
