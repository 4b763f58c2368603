// The column list view of the filter panel: the Type cell's kind editor, the settings button of
// each row and the actions behind it (rename, bring into view, the metadata dialogs).
// Not the column list model, which applies what the view edits.
#pragma once

#include <QItemSelection>
#include <QStyledItemDelegate>
#include <QTableView>

#include "symbols/filtercondition.h"

class ColumnTypeStyleDelegate;
class SymbolFilterModel;

// The name cell: its text stops short of the settings button opened on it.
class ColumnSettingsButtonStyleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The name's room and the button's beside it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

signals:
    void actionSelected(int row, int action) const;

private slots:
    void commitAndCloseEditor();
};

class SymbolFilterView : public QTableView
{
    Q_OBJECT
public:
    explicit SymbolFilterView(QWidget* parent = nullptr);
    ~SymbolFilterView() override;
    void setModel(QAbstractItemModel* model) override;

    ColumnTypeStyleDelegate* typeDelegate() const { return typeDelegate_; }
    SymbolFilterModel* columnListModel() const { return columnList; }

signals:
    void changedType(const QModelIndex& index, int newType);
    void ensureFieldVisible(int index);
    void metadataChanged(int index);

protected slots:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void setModelSelection(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command);
    void onHeaderTypeChanged(int index, ColumnType type);
    void onActionSelected(int row, int action);

private:
    void renameColumn(int row);
    void editProperties(int row);

    SymbolFilterModel* columnList = nullptr;
    ColumnTypeStyleDelegate* typeDelegate_;
    ColumnSettingsButtonStyleDelegate* settingsDelegate;
};
