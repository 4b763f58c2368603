// Filter rows: cell data and edits, the multi-row tick, adding and removing filters, and the
// clause of each operation with its values written as literals of the language.
// Not the expressions built from the clauses (AbstractSymbolModel::filterExpressions).
#include "data/filterdatamodel.h"
#include "engine/orveximport.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QPalette>

#include "symbols/abstractsymbolmodel.h"
#include "symbols/symbolfiltermodel.h"

namespace {

constexpr int NAME_CELL = 1; // the column list's cells read here
constexpr int TYPE_CELL = 2;
const QString PERCENT_ESCAPE = QStringLiteral("\\037"); // "%" as a decimal escape of the language

bool isTextKind(int kind) { return kind == COLTYPE_STRING || kind == COLTYPE_CATEGORY; }
bool isNumberKind(int kind) { return kind == COLTYPE_NUMERIC || kind == COLTYPE_DATE; }
bool fitsKind(int operation, int kind)
{
    if (isTextKind(kind)) return operation >= FilterOpEquals && operation <= FilterOpTextIsNotMissing;
    if (isNumberKind(kind)) return operation >= FilterOpEqual && operation <= FilterOpIsNotMissing;
    return false;
}

// A number as typed; text that is no number stays a string literal, which the comparison refuses
// when it runs, so nothing typed here is ever read as code.
QString numberText(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    bool ok = false;
    text.toDouble(&ok);
    return ok ? text : languageStringLiteral(value.toString());
}

QString dateText(const QVariant& value)
{
    return QString::number(double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0, 'f', 3);
}

struct ClauseText {
    const char* left;     // null: "%1"
    const char* op;
    const char* value;    // null: the row's value
};

ClauseText clauseTextOf(int operation)
{
    switch (operation) {
    case FilterOpEqual: return {nullptr, ".==", nullptr};
    case FilterOpNotEqual: return {nullptr, ".!=", nullptr};
    case FilterOpLess: return {nullptr, ".<", nullptr};
    case FilterOpLessOrEqual: return {nullptr, ".<=", nullptr};
    case FilterOpGreater: return {nullptr, ".>", nullptr};
    case FilterOpGreaterOrEqual: return {nullptr, ".>=", nullptr};
    case FilterOpIsMissing: case FilterOpTextIsMissing: return {nullptr, ".==", "error(0)"};
    case FilterOpIsNotMissing: case FilterOpTextIsNotMissing: return {nullptr, ".!=", "error(0)"};
    case FilterOpEquals: return {nullptr, ".$==", nullptr};
    case FilterOpNotEquals: return {nullptr, ".$!=", nullptr};
    case FilterOpContains: return {"strindx", ".>", "0"};
    case FilterOpDoesNotContain: return {"strindx", ".==", "0"};
    case FilterOpIsEmpty: return {nullptr, ".$==", "\"\""};
    default: return {nullptr, ".$!=", "\"\""}; // FilterOpIsNotEmpty
    }
}

} // namespace

void registerSelectionMetaTypes()
{
    qRegisterMetaType<QItemSelection>();
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>();
}

FilterDataModel::FilterDataModel(SymbolFilterModel* source, QObject* parent) : QAbstractTableModel(parent), source(source)
{
    registerSelectionMetaTypes();
    connect(source, &QAbstractItemModel::layoutChanged, this, &FilterDataModel::refreshHeaders);
    connect(source, &QAbstractItemModel::modelReset, this, &FilterDataModel::refreshHeaders);
    connect(source, &SymbolFilterModel::headerNameChanged, this, [this] { announceColumns(VariableCell); });
    connect(source, &SymbolFilterModel::headerTypeChanged, this, [this] { announceColumns(OperationCell); });
}

void FilterDataModel::announceColumns(int firstCell)
{
    if (!rows.isEmpty()) emit dataChanged(index(0, firstCell), index(rowCount() - 1, ValueCell));
}

bool FilterDataModel::sourceBlocked() const { return source->signalsBlocked(); }
int FilterDataModel::rowCount(const QModelIndex&) const { return rows.size(); }
int FilterDataModel::columnCount(const QModelIndex&) const { return CellCount; }
int FilterDataModel::variableCount() const { return source->rowCount(); }
bool FilterDataModel::operationTakesValue(int op)
{
    return !(op == FilterOpIsMissing || op == FilterOpIsNotMissing || (op >= FilterOpIsEmpty && op <= FilterOpTextIsNotMissing));
}

int FilterDataModel::variableOfRow(int row) const { return inRows(row) ? rows[row].column() : -1; }
int FilterDataModel::variableKind(int column) const { return source->data(source->index(column, TYPE_CELL), Qt::EditRole).toInt(); }
QString FilterDataModel::variableName(int column) const
{
    if (column < 0 || column >= variableCount()) return QString();
    return source->data(source->index(column, NAME_CELL), Qt::DisplayRole).toString();
}

FilterCondition FilterDataModel::condition(int row) const { return inRows(row) ? rows[row] : FilterCondition(COLTYPE_NUMERIC); }

CategoryDefinitions FilterDataModel::categoryMapForRow(int row) const
{
    AbstractSymbolModel* table = source->tableModel();
    return table ? table->columnCategoryMap(variableOfRow(row)) : CategoryDefinitions();
}

QString FilterDataModel::dateFormatForRow(int row) const
{
    AbstractSymbolModel* table = source->tableModel();
    return table ? table->columnDateFormat(variableOfRow(row)) : QString();
}

QVariant FilterDataModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || sourceBlocked() || !inRows(index.row())) return QVariant();
    const FilterCondition& c = rows[index.row()];
    if (index.column() == CheckCell && index.row() >= 1) {
        if (role == Qt::EditRole || role == Qt::CheckStateRole) return c.enabled() ? Qt::Checked : Qt::Unchecked;
        if (role == CheckAlignmentRole) return CentredCheckBox;
        return QVariant();
    }
    return cellData(index.row(), index.column(), role);
}

QVariant FilterDataModel::cellData(int row, int cell, int role) const
{
    const FilterCondition& c = rows[row];
    if (role == ColumnKindRole) return variableKind(c.column());
    const bool shown = role == Qt::DisplayRole || role == Qt::ToolTipRole;
    switch (cell) {
    case VariableCell:
        if (shown) return variableName(c.column());
        return role == Qt::EditRole ? QVariant(c.column()) : QVariant();
    case OperationCell: return shown || role == Qt::EditRole ? QVariant(c.operation()) : QVariant();
    case ValueCell:
        return (shown || role == Qt::EditRole) && operationTakesValue(c.operation()) ? c.value() : QVariant();
    default: return QVariant();
    }
}

QVariant FilterDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const captions[CellCount] = {nullptr, nullptr, "Variable", "Operation", "Value"};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (orientation == Qt::Horizontal)
            return section >= 0 && section < CellCount && captions[section] ? QString::fromLatin1(captions[section]) : QVariant();
        return section >= 1 ? QVariant(QString::number(section)) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal) return int(Qt::AlignLeft);
    if (role == Qt::BackgroundRole) return QApplication::palette().color(QPalette::Dark);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FilterDataModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid()) return f;
    const int row = index.row();
    switch (index.column()) {
    case CheckCell:
        if (row >= 1) f |= Qt::ItemIsUserCheckable;
        break;
    case VariableCell: case OperationCell:
        if (row == 0 || source->isTypeEditable(variableOfRow(row))) f |= Qt::ItemIsEditable;
        break;
    case ValueCell:
        if (operationTakesValue(this->index(row, OperationCell).data(Qt::EditRole).toInt())) f |= Qt::ItemIsEditable;
        break;
    default: break;
    }
    if (sourceBlocked()) f &= ~Qt::ItemIsEditable;
    return f;
}

bool FilterDataModel::setChecked(const QModelIndex& index, bool on)
{
    if (!selection_.contains(index)) {
        rows[index.row()].setEnabled(on);
        emit dataChanged(index, index);
        emit filterModified(rows[index.row()].column());
        return true;
    }
    for (const QModelIndex& i : selection_.indexes()) {
        if (i.column() != CheckCell || !inRows(i.row())) continue;
        rows[i.row()].setEnabled(on);
        emit dataChanged(i, i);
        emit filterModified(rows[i.row()].column());
    }
    emit setItemSelection(selection_, QItemSelectionModel::Select);
    return true;
}

bool FilterDataModel::setVariable(FilterCondition& c, const QVariant& value)
{
    const int column = value.toInt();
    if (column < 0 || column >= variableCount() || column == c.column()) return false;
    c.setColumn(column);
    const int kind = variableKind(column);
    if (!fitsKind(c.operation(), kind)) c.setOperation(isTextKind(kind) ? FilterOpEquals : FilterOpEqual);
    return true;
}

bool FilterDataModel::setOperation(FilterCondition& c, const QVariant& value)
{
    if (value.toInt() == c.operation()) return false;
    c.setOperation(value.toInt());
    return true;
}

bool FilterDataModel::setValue(FilterCondition& c, const QVariant& value)
{
    if (value == c.value() || value.toString().isEmpty()) return false;
    c.setValue(value);
    return true;
}

bool FilterDataModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || sourceBlocked() || !inRows(index.row())) return false;
    const int row = index.row();
    FilterCondition& c = rows[row];
    bool changed = false;
    switch (index.column()) {
    case CheckCell: return setChecked(index, value.toBool());
    case VariableCell: changed = setVariable(c, value); break;
    case OperationCell: changed = setOperation(c, value); break;
    case ValueCell: changed = setValue(c, value); break;
    default: break;
    }
    if (!changed) return false;
    emit dataChanged(this->index(row, 0), this->index(row, CellCount - 1));
    if (row >= 1) emit filterModified(c.column());
    return true;
}

void FilterDataModel::addFilter()
{
    if (rows.isEmpty() || !rows.first().isComplete()) return;
    beginResetModel();
    rows.append(FilterCondition(variableKind(0)));
    rows.swapItemsAt(0, rows.size() - 1);
    endResetModel();
    emit filterModified(rows.last().column());
}

void FilterDataModel::removeFilter(int row)
{
    if (row < 1 || row >= rows.size()) return;
    beginResetModel();
    const int column = rows[row].column();
    rows.removeAt(row);
    endResetModel();
    emit filterModified(column);
}

void FilterDataModel::clear()
{
    beginResetModel();
    rows.clear();
    if (source->rowCount() > 0) rows.append(FilterCondition(variableKind(0)));
    endResetModel();
}

void FilterDataModel::refreshHeaders()
{
    beginResetModel();
    if (source->rowCount() > 0) {
        const FilterCondition entry(variableKind(0));
        if (rows.isEmpty()) rows.append(entry);
        else rows[0] = entry;
    }
    endResetModel();
}

QStringList FilterDataModel::conditionColumnNames() const
{
    QStringList names;
    for (const FilterCondition& c : rows) names << variableName(c.column());
    return names;
}

QStringList FilterDataModel::followColumns(const QStringList& names)
{
    QHash<QString, int> columns;
    for (int c = variableCount() - 1; c >= 0; --c) columns.insert(variableName(c), c);
    QStringList dropped;
    beginResetModel();
    for (int row = int(rows.size()) - 1; row >= 1; --row) {
        const int column = columns.value(names.value(row), -1);
        if (column >= 0 && fitsKind(rows[row].operation(), variableKind(column))) {
            rows[row].setColumn(column);
            continue;
        }
        if (!dropped.contains(names.value(row))) dropped.prepend(names.value(row));
        rows.removeAt(row);
    }
    endResetModel();
    return dropped;
}

QList<FilterClause> FilterDataModel::filterClauses(int column) const
{
    QList<FilterClause> result;
    for (int row = 1; row < rows.size(); ++row)
        if (rows[row].enabled() && (column < 0 || rows[row].column() == column)) result << clauseForRow(row);
    return result;
}

FilterClause FilterDataModel::clauseForRow(int row) const
{
    FilterClause clause{QStringLiteral("%1"), QString(), QString(), variableOfRow(row)};
    const FilterCondition c = condition(row);
    const int kind = variableKind(clause.column);
    if (!fitsKind(c.operation(), kind)) return clause;
    const ClauseText t = clauseTextOf(c.operation());
    const QString literal = languageStringLiteral(c.value().toString());
    clause.operatorText = QString::fromLatin1(t.op);
    if (t.value) clause.valueText = QString::fromLatin1(t.value);
    else if (isTextKind(kind)) clause.valueText = literal;
    else clause.valueText = kind == COLTYPE_DATE ? dateText(c.value()) : numberText(c.value());
    if (t.left) // the template's %1 is filled later: a % of the value goes in as its escape
        clause.leftTemplate = QStringLiteral("strindx(%1, ") + QString(literal).replace('%', PERCENT_ESCAPE) + QLatin1Char(')');
    return clause;
}
