// The column list of a table: one row per column with its kept tick, name and kind, edited
// straight into the table model's pending settings. Not the view that shows it.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelection>
#include <QVector>

#include "symbols/filtercondition.h"

class AbstractSymbolModel;

class SymbolFilterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Role 273 of cell 0: the value 4 asks CenteredBoxProxyStyle to centre the check box.
    static constexpr int CheckAlignmentRole = Qt::UserRole + 17;
    static constexpr int CentredCheckBox = 4;

    SymbolFilterModel(AbstractSymbolModel* source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QList<int> columns(bool state) const;
    QVector<bool> enabledStates() const { return enabled; }
    bool isTypeEditable(int column) const { return typeEditable.value(column, true); }
    void setTypeEditable(int column, bool editable) { typeEditable.insert(column, editable); }
    void resetColumns();
    void setSelection(const QItemSelection& selection) { this->selection = selection; }
    AbstractSymbolModel* tableModel() const { return source; }

signals:
    void headerNameChanged(int index, const QString& headerName);
    void headerTypeChanged(int index, ColumnType type);
    void columnEnabledChanged();
    void setItemSelection(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command);

protected slots:
    void initEnabledState();

private:
    bool sourceBlocked() const;
    QVariant nameData(int row, int role) const;
    bool setKept(const QModelIndex& index, bool kept);
    bool setKind(const QModelIndex& index, int kind);
    bool applyKind(int row, int kind);

    AbstractSymbolModel* source;
    QVector<bool> enabled;
    QItemSelection selection;
    QHash<int, bool> typeEditable;
};
