// The proxy through which a table is shown under a filter: per-column row masks grey the rows
// that fail them (live preview) or hide them with the columns not kept. Not the engine that
// computes the masks. While nothing is hidden it maps one to one onto the table and keeps no row
// mapping, so that a large table costs only its shown cells; hiding maps through a proxy of its
// own (mapToSource then gives that proxy's index, not the table's).
#pragma once

#include <QByteArray>
#include <functional>
#include <QHash>
#include <QIdentityProxyModel>
#include <QSet>

class AbstractSymbolModel;
class QAbstractProxyModel;

class SymbolFilterSortFilterProxyModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit SymbolFilterSortFilterProxyModel(AbstractSymbolModel* table, QObject* parent = nullptr);
    ~SymbolFilterSortFilterProxyModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Whether filtered rows and columns are taken out (live preview with hiding on).
    bool hides() const { return livePreview && hideFiltered; }

    void setEnabledColumns(const QList<int>& columns);
    void setColumnMask(int column, const QByteArray& mask);
    void removeColumnMask(int column);
    void setColumnMasks(const QHash<int, QByteArray>& masks);
    void clearMasks();
    QList<int> maskedColumns() const;

    // Whether a row or column of the table stays while hiding.
    bool acceptsRow(int sourceRow) const;
    bool acceptsColumn(int sourceColumn) const;

signals:
    void filterUpdated();

public slots:
    void setLivePreview(bool checked);
    void setHideFiltered(bool checked);

private:
    void refilter();
    void sourceDataChanged();
    void changeMasks(const std::function<void()>& change, bool always);
    void chooseSource();
    bool isDimmed(int row, int column) const;
    void combineMasks();

    AbstractSymbolModel* table;
    QAbstractProxyModel* hider = nullptr; // made when rows are first hidden
    QHash<int, QByteArray> masks;
    QByteArray keptRows; // while hiding: 1 where a row passes every mask, made in one pass a mask
    QSet<int> enabledColumns;
    bool livePreview = true;
    bool hideFiltered = false;
};
