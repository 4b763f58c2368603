// Greying and hiding by masks and kept columns. A row beyond the end of a mask passes it.
// Not the column list that chooses the kept columns.
#include "symbols/symbolfiltersortfilterproxymodel.h"

#include <QApplication>
#include <QPalette>
#include <QAbstractProxyModel>

#include <algorithm>
#include <vector>

#include "common/guiutils.h"
#include "symbols/abstractsymbolmodel.h"

namespace {

// A mask fails a row only where it has a byte for that row and the byte is 0.
bool failsRow(const QByteArray& mask, int row) { return row >= 0 && row < mask.size() && mask.at(row) == 0; }

// The table with the rows and columns its owner refuses taken out, through two lists of the kept
// source rows and columns made in one pass each: no per-row work of the item models. A change of
// the table's values makes the lists again keeping the persistent indexes (the selection, the
// current cell); a change of its shape starts the proxy again.
class HidingProxy : public QAbstractProxyModel
{
public:
    HidingProxy(const SymbolFilterSortFilterProxyModel* owner, QAbstractItemModel* table)
        : QAbstractProxyModel(nullptr), owner(owner)
    {
        setSourceModel(table);
        build();
        connect(table, &QAbstractItemModel::dataChanged, this, &HidingProxy::forwardDataChanged);
        connect(table, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
        connect(table, &QAbstractItemModel::modelReset, this, &HidingProxy::restart);
        connect(table, &QAbstractItemModel::layoutChanged, this, &HidingProxy::restart);
        for (auto reshaped : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                              &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            connect(table, reshaped, this, &HidingProxy::restart);
    }

    // The lists made again from the owner's masks; what is kept stays where persistent indexes point.
    void refilter()
    {
        emit layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QModelIndexList sources;
        sources.reserve(before.size());
        for (const QModelIndex& index : before) sources.append(mapToSource(index));
        build();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& source : sources) after.append(mapFromSource(source));
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || row >= int(rows.size()) || column >= int(columns.size()))
            return QModelIndex();
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(columns.size());
    }

    QModelIndex mapToSource(const QModelIndex& proxy) const override
    {
        if (!proxy.isValid() || proxy.model() != this || !sourceModel()) return QModelIndex();
        return sourceModel()->index(rows[size_t(proxy.row())], columns[size_t(proxy.column())]);
    }
    QModelIndex mapFromSource(const QModelIndex& source) const override
    {
        if (!source.isValid()) return QModelIndex();
        const int row = position(rows, source.row()), column = position(columns, source.column());
        return row < 0 || column < 0 ? QModelIndex() : createIndex(row, column);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        const std::vector<int>& kept = orientation == Qt::Vertical ? rows : columns;
        if (!sourceModel() || section < 0 || section >= int(kept.size())) return QVariant();
        return sourceModel()->headerData(kept[size_t(section)], orientation, role);
    }

private:
    // Where a source row or column stands in a kept list; -1 when it is not kept.
    static int position(const std::vector<int>& kept, int source)
    {
        const auto at = std::lower_bound(kept.begin(), kept.end(), source);
        return at != kept.end() && *at == source ? int(at - kept.begin()) : -1;
    }

    void build()
    {
        rows.clear();
        columns.clear();
        if (!sourceModel()) return;
        const int rowTotal = sourceModel()->rowCount(), columnTotal = sourceModel()->columnCount();
        for (int r = 0; r < rowTotal; ++r)
            if (owner->acceptsRow(r)) rows.push_back(r);
        for (int c = 0; c < columnTotal; ++c)
            if (owner->acceptsColumn(c)) columns.push_back(c);
    }

    void restart()
    {
        beginResetModel();
        build();
        endResetModel();
    }

    // The changed cells that are kept, as one range from the first to the last of them.
    void forwardDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
    {
        const auto firstRow = std::lower_bound(rows.begin(), rows.end(), topLeft.row());
        const auto endRow = std::upper_bound(rows.begin(), rows.end(), bottomRight.row());
        const auto firstColumn = std::lower_bound(columns.begin(), columns.end(), topLeft.column());
        const auto endColumn = std::upper_bound(columns.begin(), columns.end(), bottomRight.column());
        if (firstRow >= endRow || firstColumn >= endColumn) return;
        emit dataChanged(index(int(firstRow - rows.begin()), int(firstColumn - columns.begin())),
                         index(int(endRow - rows.begin()) - 1, int(endColumn - columns.begin()) - 1), roles);
    }

    const SymbolFilterSortFilterProxyModel* owner;
    std::vector<int> rows;    // the kept source rows, ascending
    std::vector<int> columns; // the kept source columns, ascending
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
    if (hider) static_cast<HidingProxy*>(hider)->refilter();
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
    if (hiding && hider) static_cast<HidingProxy*>(hider)->refilter();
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
