// Greying and hiding by masks and kept columns. A row beyond the end of a mask passes it.
// Not the column list that chooses the kept columns.
#include "symbols/symbolfiltersortfilterproxymodel.h"

#include <QApplication>
#include <QPalette>
#include <QSortFilterProxyModel>

#include <algorithm>

#include "common/guiutils.h"
#include "symbols/abstractsymbolmodel.h"

namespace {

// A mask fails a row only where it has a byte for that row and the byte is 0.
bool failsRow(const QByteArray& mask, int row) { return row >= 0 && row < mask.size() && mask.at(row) == 0; }

// The table with the rows and columns its owner refuses taken out; no sorting.
class HidingProxy : public QSortFilterProxyModel
{
public:
    HidingProxy(const SymbolFilterSortFilterProxyModel* owner, QAbstractItemModel* table)
        : QSortFilterProxyModel(nullptr), owner(owner)
    {
        setDynamicSortFilter(false); // the owner filters again where new elements can hide rows
        setSourceModel(table);
    }
    using QSortFilterProxyModel::invalidateFilter;

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override { return owner->acceptsRow(row); }
    bool filterAcceptsColumn(int column, const QModelIndex&) const override { return owner->acceptsColumn(column); }

private:
    const SymbolFilterSortFilterProxyModel* owner;
};

} // namespace

SymbolFilterSortFilterProxyModel::SymbolFilterSortFilterProxyModel(AbstractSymbolModel* table, QObject* parent)
    : QIdentityProxyModel(parent), table(table)
{
    if (!table) return;
    setSourceModel(table);
    connect(table, &QAbstractItemModel::dataChanged, this, &SymbolFilterSortFilterProxyModel::sourceDataChanged,
            Qt::DirectConnection);
}

SymbolFilterSortFilterProxyModel::~SymbolFilterSortFilterProxyModel() { delete hider; }

// New elements can change which rows pass only while filtered rows and columns are hidden.
void SymbolFilterSortFilterProxyModel::sourceDataChanged()
{
    if (hider) static_cast<HidingProxy*>(hider)->invalidateFilter();
    emit filterUpdated();
}

// Shows the table itself, or the hiding proxy over it while rows and columns are hidden; the
// hiding proxy, and its row mapping, exist only meanwhile.
void SymbolFilterSortFilterProxyModel::combineMasks()
{
    keptRows.clear();
    if (!hides() || !table) return;
    keptRows = QByteArray(table->rowCount(), char(1));
    char* kept = keptRows.data();
    for (const QByteArray& mask : masks) {
        const int n = std::min(int(keptRows.size()), int(mask.size()));
        const char* m = mask.constData();
        for (int r = 0; r < n; ++r) kept[r] = char(kept[r] & (m[r] != 0));
    }
}

void SymbolFilterSortFilterProxyModel::chooseSource()
{
    combineMasks();
    if (!table || hides() == (hider != nullptr)) return;
    if (hides()) {
        hider = new HidingProxy(this, table);
        setSourceModel(hider);
        return;
    }
    setSourceModel(table);
    delete hider;
    hider = nullptr;
}

void SymbolFilterSortFilterProxyModel::refilter()
{
    const bool hiding = hider != nullptr;
    chooseSource();
    if (hiding && hider) static_cast<HidingProxy*>(hider)->invalidateFilter();
    emit filterUpdated();
}

void SymbolFilterSortFilterProxyModel::changeMasks(const std::function<void()>& change, bool always)
{
    beginResetModel();
    change();
    endResetModel();
    if (always || livePreview) refilter();
    else chooseSource();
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
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = innermostSourceIndex(index);
    if (!isDimmed(source.row(), source.column())) return QIdentityProxyModel::data(index, role);
    if (role == Qt::BackgroundRole) return QVariant();
    return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

bool SymbolFilterSortFilterProxyModel::acceptsRow(int sourceRow) const
{
    if (!hides()) return true;
    if (sourceRow >= 0 && sourceRow < keptRows.size()) return keptRows.at(sourceRow) != 0;
    return std::none_of(masks.begin(), masks.end(), [&](const QByteArray& m) { return failsRow(m, sourceRow); });
}

bool SymbolFilterSortFilterProxyModel::acceptsColumn(int sourceColumn) const
{
    return !hides() || enabledColumns.contains(sourceColumn);
}
