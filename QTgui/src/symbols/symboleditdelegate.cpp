// Cell editors by column kind, and their edits recorded in the view's undo stack.
// Not the view's paste and delete, which write without an editor.
#include "symbols/symboleditdelegate.h"
#include "engine/orveximport.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QStyleFactory>

#include <cmath>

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
        const QHash<int, QString> labels = meta.labels();
        for (auto it = labels.begin(); it != labels.end(); ++it) box->addItem(it.value(), uint(it.key()));
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &SymbolEditDelegate::commitAndCloseEditor);
        return box;
    }
    if (meta.kind() == COLTYPE_DATE) {
        auto* edit = new QDateTimeEdit(parent);
        edit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        edit->setGeometry(option.rect);
        edit->setFrame(false);
        edit->setTimeSpec(Qt::UTC);
        edit->setTime(QTime(0, 0));
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss.z"));
        edit->setCalendarPopup(true);
        edit->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        return edit;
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
    } else if (auto* edit = qobject_cast<QDateTimeEdit*>(editor); edit && meta.kind() == COLTYPE_DATE) {
        const qint64 ms = qint64(std::floor(value.toDouble() * 1000 + 0.5));
        edit->setDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    } else if (auto* line = qobject_cast<ExpandingLineEdit*>(editor)) {
        line->setText(value.toString());
    }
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

void SymbolEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const ColumnMetadataRef meta = metadataOf(this, index);
    const double oldValue = index.data(Qt::EditRole).toDouble();
    if (auto* box = qobject_cast<QComboBox*>(editor); box && isLabelKind(meta.kind())) {
        writeChange(model, index, oldValue, box->currentData().toDouble());
    } else if (auto* edit = qobject_cast<QDateTimeEdit*>(editor); edit && meta.kind() == COLTYPE_DATE) {
        writeChange(model, index, oldValue, double(edit->dateTime().toMSecsSinceEpoch()) / 1000.0);
    } else if (auto* line = qobject_cast<ExpandingLineEdit*>(editor)) {
        bool ok = false;
        const double value = line->text().toDouble(&ok);
        if (ok) writeChange(model, index, oldValue, value);
    }
}

void SymbolEditDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
