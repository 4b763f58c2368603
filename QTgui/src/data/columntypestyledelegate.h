// The delegate that edits a column's kind with a combo box of the column-type names, opened as a
// persistent editor on every editable cell. Not the column list that holds the kinds.
#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>

class ColumnTypeStyleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ColumnTypeStyleDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    // With emitOnly a chosen kind only goes out through changedType; the model is not written.
    void setEmitOnly(bool on) { emitOnly = on; }
    bool isEmitOnly() const { return emitOnly; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void changedType(const QModelIndex& index, int newType) const;

private slots:
    void commitAndCloseEditor();

private:
    bool emitOnly = false;
};
