// Cell editors by column kind, and their edits recorded in the view's undo stack.
// Not the view's paste and delete, which write without an editor.
#include "symbols/symboleditdelegate.h"
#include "engine/orveximport.h"

#include <QComboBox>
#include <QLineEdit>

#include "common/expandinglineedit.h"
#include "symbols/orvextablemodel.h"
#include "symbols/orvextableview.h"

namespace {

OrvexTableView* viewOf(const QObject* delegate) { return qobject_cast<OrvexTableView*>(delegate->parent()); }

// The metadata of index's column, rebuilt from the id the cell reports; the empty view without one.
ColumnMetadataRef metadataOf(const QObject* delegate, const QModelIndex& index)
{
    const OrvexTableView* view = viewOf(delegate);
    const uint id = index.data(OrvexTableModel::MetadataIdRole).toUInt();
    if (!view || id == 0 || !view->symbolModel()->symbolData()) return ColumnMetadataRef();
    return view->symbolModel()->symbolData()->columnMetadata(int(id) - 1);
}

bool isLabelKind(int kind) { return kind == COLTYPE_STRING || kind == COLTYPE_CATEGORY; }

bool sameNumber(double a, double b) { return a == b; } // a NaN never compares equal

} // namespace

QWidget* SymbolEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    const ColumnMetadataRef meta = metadataOf(this, index);
    if (isLabelKind(meta.kind())) {
        auto* box = new QComboBox(parent);
        box->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        box->setGeometry(option.rect);
        box->setFrame(false);
        box->setEditable(true); // a label typed whole; one the column has not is refused with the reason
        box->setInsertPolicy(QComboBox::NoInsert);
        const QHash<int, QString> labels = meta.labels();
        for (auto it = labels.begin(); it != labels.end(); ++it) box->addItem(it.value(), uint(it.key()));
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &SymbolEditDelegate::commitAndCloseEditor);
        return box;
    }
    auto* line = new ExpandingLineEdit(parent);
    const QStyle* style = option.widget ? option.widget->style() : parent->style();
    line->setFrame(style->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, option.widget));
    if (!style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, option.widget))
        line->setAttribute(Qt::WA_MacShowFocusRect, false);
    return line;
}

void SymbolEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const ColumnMetadataRef meta = metadataOf(this, index);
    const QVariant value = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor); box && isLabelKind(meta.kind())) {
        const int at = box->findData(uint(value.toInt()));
        if (at >= 0) {
            const QSignalBlocker quiet(box); // showing the value is no choice of the user
            box->setCurrentIndex(at);
        }
        if (box->lineEdit()) box->lineEdit()->selectAll(); // what is typed replaces the label
    } else if (auto* line = qobject_cast<ExpandingLineEdit*>(editor)) {
        line->setText(editText(index));
    }
}

// A date as the column's format shows it, to be read back by that format; other cells by their value.
QString SymbolEditDelegate::editText(const QModelIndex& index) const
{
    if (metadataOf(this, index).kind() == COLTYPE_DATE) return index.data(OrvexTableModel::CopyTextRole).toString();
    return index.data(Qt::EditRole).toString();
}

void SymbolEditDelegate::writeChange(QAbstractItemModel* model, const QModelIndex& index, double oldValue,
                                     double newValue) const
{
    OrvexTableView* view = viewOf(this);
    if (!view || sameNumber(oldValue, newValue)) return;
    view->undoStack()->beginMacro(QString::fromLatin1(OrvexTableView::MacroText));
    if (model == view->model()) view->recordEdit(index, newValue);
    view->undoStack()->endMacro();
}

// The table reads the text by the column's kind, or says why not (and no step is left to undo).
void SymbolEditDelegate::writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const
{
    OrvexTableView* view = viewOf(this);
    if (view && model == view->model()) view->recordEdit(index, text);
}

void SymbolEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const ColumnMetadataRef meta = metadataOf(this, index);
    const double oldValue = index.data(Qt::EditRole).toDouble();
    if (auto* box = qobject_cast<QComboBox*>(editor); box && isLabelKind(meta.kind())) {
        const int at = box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0) writeChange(model, index, oldValue, box->itemData(at).toDouble());
        else writeText(model, index, box->currentText());
    } else if (auto* line = qobject_cast<ExpandingLineEdit*>(editor)) {
        if (line->text() != editText(index)) writeText(model, index, line->text()); // a date's hidden time stays
    }
}

void SymbolEditDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
