// The column-kind combo box: one item per column-type name in type order, the type as user data.
// Not the import dialog that reacts to changedType.
#include "data/columntypestyledelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyleFactory>

#include "engine/orveximport.h"

void ColumnTypeStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    if (view && (index.flags() & Qt::ItemIsEditable)) view->openPersistentEditor(index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* ColumnTypeStyleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    combo->setFrame(false);
    combo->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    for (int type = COLTYPE_STRING; type <= COLTYPE_DATE; ++type)
        combo->addItem(QString::fromStdString(columnTypeName(type)), type);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColumnTypeStyleDelegate::commitAndCloseEditor);
    return combo;
}

void ColumnTypeStyleDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    emit commitData(editor);
    emit closeEditor(editor);
}

void ColumnTypeStyleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    const int at = combo->findData(index.data(Qt::EditRole).toInt(), Qt::UserRole, Qt::MatchExactly);
    if (at < 0) return;
    const bool blocked = combo->blockSignals(true); // loading the editor writes nothing back
    combo->setCurrentIndex(at);
    combo->blockSignals(blocked);
}

void ColumnTypeStyleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    const int newType = combo->currentData(Qt::UserRole).toInt();
    if (emitOnly) {
        setEditorData(editor, index);
        emit changedType(index, newType);
        return;
    }
    emit changedType(index, newType);
    model->setData(index, combo->currentData(Qt::UserRole), Qt::EditRole);
}
