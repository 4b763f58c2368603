// The column list model: ticks over the selection, names and kinds through the table model.
// Not the filter rows that test the columns.
#include "symbols/symbolfiltermodel.h"
#include "engine/orveximport.h"

#include <QApplication>
#include <QPalette>

#include "symbols/abstractsymbolmodel.h"

namespace {
// The columns of this model. Its rows are the columns of the source table, so a row number here is
// passed to the source as a column number.
enum Cell { KeptCell = 0, NameCell = 1, KindCell = 2, CellCount = 3 };
}

SymbolFilterModel::SymbolFilterModel(AbstractSymbolModel* source, QObject* parent)
    : QAbstractTableModel(parent), source(source)
{
    qRegisterMetaType<CategoryDefinitions>("CategoryDefinitions");
    // Connected to this model's own signals, not the source's: the ticks are refitted once a reset
    // or layout change of the source has been passed on by the connections below.
    connect(this, &QAbstractItemModel::modelReset, this, &SymbolFilterModel::initEnabledState);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SymbolFilterModel::initEnabledState);
    // The source's two reset signals bracket this model's reset, so views drop their indexes
    // before the row count, read live from the source, changes.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &SymbolFilterModel::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, &SymbolFilterModel::endResetModel);
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, &QAbstractItemModel::layoutAboutToBeChanged);
    connect(source, &QAbstractItemModel::layoutChanged, this, &QAbstractItemModel::layoutChanged);
    // A horizontal header section of the source is a row here: new titles for sections 2 to 4
    // refresh the name cells of rows 2 to 4. Row titles of the source have no cell in this list.
    connect(source, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o != Qt::Vertical) emit dataChanged(index(first, NameCell), index(last, NameCell));
    });
    initEnabledState();
}

// With its signals blocked the source cannot announce changes to this model, so meanwhile data()
// answers with nothing and setData() refuses.
bool SymbolFilterModel::sourceBlocked() const { return source->signalsBlocked(); }

int SymbolFilterModel::rowCount(const QModelIndex&) const { return source->columnCount(); }

int SymbolFilterModel::columnCount(const QModelIndex&) const { return CellCount; }

QVariant SymbolFilterModel::nameData(int row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return source->columnName(row);
    // What the editor gets depends on the column's kind: the category map for string and category
    // columns, the format for dates, the name for the others. A caller must check the kind before
    // it unpacks the variant.
    case Qt::EditRole: {
        const int kind = source->columnType(row);
        if (kind == COLTYPE_STRING || kind == COLTYPE_CATEGORY) return QVariant::fromValue(source->columnCategoryMap(row));
        if (kind == COLTYPE_DATE) return source->columnDateFormat(row);
        return source->columnName(row);
    }
    case Qt::ForegroundRole:
        if (source->highlightModifiedColumns() && source->isColumnModified(row)) return QColor(Qt::red);
        return QVariant();
    default: return QVariant();
    }
}

QVariant SymbolFilterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || sourceBlocked()) return QVariant();
    const int row = index.row();
    switch (index.column()) {
    case KeptCell:
        if (role == CheckAlignmentRole) return CentredCheckBox;
        // The size test covers the time between a change of the source's column count and
        // initEnabledState(), when the list of ticks can be shorter than the rows.
        if ((role == Qt::EditRole || role == Qt::CheckStateRole) && row < enabled.size())
            return enabled[row] ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case NameCell: return nameData(row, role);
    case KindCell:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QString::fromStdString(columnTypeName(source->columnType(row)));
        if (role == Qt::EditRole) return source->columnType(row);
        return QVariant();
    default: return QVariant();
    }
}

bool SymbolFilterModel::setKept(const QModelIndex& index, bool kept)
{
    // A tick outside the selection changes its own row only; one inside it is applied to the whole
    // selection. With the tick cells of rows 1, 2 and 5 selected, clearing row 2 clears all three,
    // while clearing row 7 leaves them alone.
    if (!selection.contains(index)) {
        if (index.row() < enabled.size()) enabled[index.row()] = kept;
        emit dataChanged(index, index);
        emit columnEnabledChanged();
        return true;
    }
    for (const QModelIndex& i : selection.indexes()) {
        // A selection can span several cells of a row; only its tick cell counts, so a row
        // selected by name alone keeps its tick.
        if (i.column() != KeptCell || i.row() >= enabled.size()) continue;
        enabled[i.row()] = kept;
        emit dataChanged(i, i);
    }
    emit setItemSelection(selection, QItemSelectionModel::Select);
    // Sent once after the loop, so listeners see the finished set of ticks and not each step.
    emit columnEnabledChanged();
    return true;
}

bool SymbolFilterModel::applyKind(int row, int kind)
{
    // The source may refuse the kind; then no signal goes out and the row stays as it was.
    if (!source->setColumnType(row, kind)) return false;
    emit headerTypeChanged(row, ColumnType(kind));
    emit dataChanged(index(row, KindCell), index(row, KindCell));
    // The name cell is refreshed too, because its edit value depends on the column's kind.
    emit dataChanged(index(row, NameCell), index(row, NameCell));
    return true;
}

bool SymbolFilterModel::setKind(const QModelIndex& index, int kind)
{
    if (!selection.contains(index)) {
        applyKind(index.row(), kind);
        return true;
    }
    bool taken = false;
    for (const QModelIndex& i : selection.indexes())
        if (i.column() == KindCell) taken = applyKind(i.row(), kind) || taken;
    if (taken) emit setItemSelection(selection, QItemSelectionModel::Select);
    return true;
}

bool SymbolFilterModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    // The role is ignored, so a check state and an edit value take the same path; Qt::Checked is 2
    // and turns into true, Qt::Unchecked is 0 and turns into false.
    if (!index.isValid() || sourceBlocked()) return false;
    switch (index.column()) {
    case KeptCell: return setKept(index, value.toBool());
    case NameCell:
        source->setColumnName(index.row(), value.toString());
        emit headerNameChanged(index.row(), value.toString());
        return true;
    case KindCell: return setKind(index, value.toInt());
    default: return false;
    }
}

QVariant SymbolFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const bool horizontal = orientation == Qt::Horizontal;
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (!horizontal) return QAbstractTableModel::headerData(section, orientation, role);
        if (section == NameCell) return QStringLiteral("Name");
        if (section == KindCell) return QStringLiteral("Type");
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole && horizontal) return int(Qt::AlignLeft);
    if (role == Qt::BackgroundRole) return QApplication::palette().color(QPalette::Dark);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags SymbolFilterModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == KeptCell) f |= Qt::ItemIsUserCheckable;
    if (index.column() == NameCell) f |= Qt::ItemIsEditable;
    if (index.column() == KindCell && isTypeEditable(index.row())) f |= Qt::ItemIsEditable;
    // This comes last so that it also clears the edit flags set just above.
    if (sourceBlocked()) f &= ~Qt::ItemIsEditable;
    return f;
}

QList<int> SymbolFilterModel::columns(bool state) const
{
    QList<int> list;
    for (int i = 0; i < enabled.size(); ++i)
        if (enabled[i] == state) list.append(i);
    return list;
}

void SymbolFilterModel::resetColumns()
{
    source->resetColumnSettings();
    initEnabledState();
}

void SymbolFilterModel::initEnabledState()
{
    // Ticks are kept by position while the column count stays the same; any other count ticks
    // every column again. With row 3 of 5 cleared, a reset to 5 columns leaves it cleared, and a
    // reset to 6 ticks all six.
    if (enabled.size() == rowCount()) return;
    enabled = QVector<bool>(rowCount(), true);
    emit columnEnabledChanged();
}
