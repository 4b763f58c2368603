// The cell editors of the symbol table view: a list of labels for string and category columns that
// also takes a label typed, a line editor otherwise; the table reads typed text by the column's kind
// (a date by its format).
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
    void writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const;
    QString editText(const QModelIndex& index) const;
};
