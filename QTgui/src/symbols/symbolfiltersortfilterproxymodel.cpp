// Greying and hiding by masks and kept columns. A row beyond the end of a mask passes it.
// Not the column list that chooses the kept columns.
#include "symbols/symbolfiltersortfilterproxymodel.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

#include "symbols/abstractsymbolmodel.h"

namespace {

// A mask fails a row only where it has a byte for that row and the byte is 0.
bool failsRow(const QByteArray& mask, int row) { return row >= 0 && row < mask.size() && mask.at(row) == 0; }

} // namespace

SymbolFilterSortFilterProxyModel::SymbolFilterSortFilterProxyModel(AbstractSymbolModel* table, QObject* parent)
    : QSortFilterProxyModel(parent), table(table)
{
    setDynamicSortFilter(false); // no sorting; sourceDataChanged filters again where that can hide rows
    if (table) setSourceModel(table);
}

void SymbolFilterSortFilterProxyModel::setSourceModel(QAbstractItemModel* model)
{
    QSortFilterProxyModel::setSourceModel(model);
    connect(model, &QAbstractItemModel::dataChanged, this, &SymbolFilterSortFilterProxyModel::sourceDataChanged,
            Qt::DirectConnection);
}

// New elements can change which rows pass only while filtered rows and columns are hidden.
void SymbolFilterSortFilterProxyModel::sourceDataChanged()
{
    if (livePreview && hideFiltered) invalidateFilter();
    emit filterUpdated();
}

void SymbolFilterSortFilterProxyModel::refilter()
{
    invalidateFilter();
    emit filterUpdated();
}

void SymbolFilterSortFilterProxyModel::changeMasks(const std::function<void()>& change, bool always)
{
    beginResetModel();
    change();
    endResetModel();
    if (always || livePreview) refilter();
}

void SymbolFilterSortFilterProxyModel::setEnabledColumns(const QList<int>& columns)
{
    changeMasks([&] { enabledColumns = QSet<int>(columns.begin(), columns.end()); }, true);
}

void SymbolFilterSortFilterProxyModel::setColumnMask(int column, const QByteArray& mask)
{
    changeMasks([&] { masks.insert(column, mask); }, false);
}

void SymbolFilterSortFilterProxyModel::removeColumnMask(int column)
{
    changeMasks([&] { masks.remove(column); }, false);
}

void SymbolFilterSortFilterProxyModel::setColumnMasks(const QHash<int, QByteArray>& table)
{
    changeMasks([&] { masks = table; }, false);
}

void SymbolFilterSortFilterProxyModel::clearMasks()
{
    changeMasks([&] { masks.clear(); }, true);
}

QList<int> SymbolFilterSortFilterProxyModel::maskedColumns() const
{
    QList<int> columns = masks.keys();
    std::sort(columns.begin(), columns.end());
    return columns;
}

void SymbolFilterSortFilterProxyModel::setLivePreview(bool checked)
{
    changeMasks([&] { livePreview = checked; }, true);
}

void SymbolFilterSortFilterProxyModel::setHideFiltered(bool checked)
{
    hideFiltered = checked;
    refilter();
}

bool SymbolFilterSortFilterProxyModel::isDimmed(int row, int column) const
{
    if (livePreview && !enabledColumns.contains(column)) return true;
    if (table && table->firstRow() >= 0 && row < table->firstRow()) return true;
    if (table && table->lastRow() >= 0 && row > table->lastRow()) return true;
    if (!livePreview) return false;
    for (auto it = masks.begin(); it != masks.end(); ++it)
        if (enabledColumns.contains(it.key()) && failsRow(it.value(), row)) return true;
    return false;
}

QVariant SymbolFilterSortFilterProxyModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole) return QSortFilterProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (!isDimmed(source.row(), source.column())) return QSortFilterProxyModel::data(index, role);
    if (role == Qt::BackgroundRole) return QVariant();
    return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

bool SymbolFilterSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (!livePreview || !hideFiltered) return true;
    return std::none_of(masks.begin(), masks.end(), [&](const QByteArray& m) { return failsRow(m, sourceRow); });
}

bool SymbolFilterSortFilterProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    return !livePreview || !hideFiltered || enabledColumns.contains(sourceColumn);
}
