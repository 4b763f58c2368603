// The cell editors of the symbol table view: a list of labels for string and category columns, a
// line editor otherwise, whose text the table reads by the column's kind (a date by its format).
// Not the view.
#pragma once

#include <QStyledItemDelegate>

class ColumnMetadataRef;

class SymbolEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit SymbolEditDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private slots:
    void commitAndCloseEditor();

private:
    void writeChange(QAbstractItemModel* model, const QModelIndex& index, double oldValue, double newValue) const;
    QString editText(const QModelIndex& index) const;
};
