// The proxy through which a table is shown under a filter: per-column row masks grey the rows
// that fail them (live preview) or hide them with the columns not kept. Not the engine that
// computes the masks.
#pragma once

#include <QByteArray>
#include <functional>
#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>

class AbstractSymbolModel;

class SymbolFilterSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SymbolFilterSortFilterProxyModel(AbstractSymbolModel* table, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel* model) override;

    void setEnabledColumns(const QList<int>& columns);
    void setColumnMask(int column, const QByteArray& mask);
    void removeColumnMask(int column);
    void setColumnMasks(const QHash<int, QByteArray>& masks);
    void clearMasks();
    QList<int> maskedColumns() const;

signals:
    void filterUpdated();

public slots:
    void setLivePreview(bool checked);
    void setHideFiltered(bool checked);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& parent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& parent) const override;

private:
    void refilter();
    void sourceDataChanged();
    void changeMasks(const std::function<void()>& change, bool always);
    bool isDimmed(int row, int column) const;

    AbstractSymbolModel* table;
    QHash<int, QByteArray> masks;
    QSet<int> enabledColumns;
    bool livePreview = true;
    bool hideFiltered = false;
};
