// The filter rows view: its settings, the kept selection, and the four delegates' editors.
// Not the column list view (symbolfilterview.cpp).
#include "data/filterdataview.h"
#include "engine/orveximport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>

#include "common/centeredboxproxystyle.h"
#include "data/filterdatacombobox.h"
#include "data/filterdatamodel.h"
#include "data/filterdatavaluewidget.h"
#include "icons/iconfactory.h"
#include "symbols/qtooltipper.h"

namespace {
QStyle* fusion() { return QStyleFactory::create(QStringLiteral("Fusion")); }
} // namespace

FilterDataView::FilterDataView(QWidget* parent) : QTableView(parent)
{
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegateForColumn(FilterDataModel::ButtonCell, new FilterDataAddRemoveDelegate(this));
    setItemDelegateForColumn(FilterDataModel::VariableCell, new FilterDataVariableSelectDelegate(this));
    setItemDelegateForColumn(FilterDataModel::OperationCell, new FilterDataOperationEditDelegate(this));
    setItemDelegateForColumn(FilterDataModel::ValueCell, new FilterDataValueEditDelegate(this));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setStretchLastSection(true);
    setStyle(new CenteredBoxProxyStyle);
    viewport()->installEventFilter(new QToolTipper(this));
}

void FilterDataView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    horizontalHeader()->setSectionResizeMode(FilterDataModel::ButtonCell, QHeaderView::Fixed);
    if (horizontalHeader()->minimumSectionSize() > BUTTON_COLUMN_WIDTH) // the style's minimum would widen it
        horizontalHeader()->setMinimumSectionSize(BUTTON_COLUMN_WIDTH);
    horizontalHeader()->resizeSection(FilterDataModel::ButtonCell, BUTTON_COLUMN_WIDTH);
    if (auto* rows = qobject_cast<FilterDataModel*>(model)) {
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &FilterDataView::onSelectionChanged);
        connect(rows, &FilterDataModel::setItemSelection, this, &FilterDataView::setModelSelection, Qt::QueuedConnection);
    }
    resizeColumnToContents(0);
}

void FilterDataView::fitEditors()
{
    if (!model()) return;
    QHeaderView* columns = horizontalHeader();
    int entryWidth = verticalHeader()->isVisible() ? verticalHeader()->sizeHint().width() : 0;
    const int grid = showGrid() ? 1 : 0; // an editor leaves a cell's grid line free
    for (int column = 0; column < model()->columnCount(); ++column) {
        int need = column == FilterDataModel::ButtonCell ? BUTTON_COLUMN_WIDTH : columns->sectionSizeHint(column);
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (QWidget* editor = indexWidget(model()->index(row, column)))
                need = std::max(need, editor->sizeHint().width() + grid);
            if (row == 0) entryWidth += need;
        }
        if (columns->sectionSize(column) < need) columns->resizeSection(column, need);
    }
    if (minimumFixed) return;
    minimumFixed = true;
    setMinimumWidth(entryWidth + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
}

void FilterDataView::onSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    auto* selection = qobject_cast<QItemSelectionModel*>(sender());
    auto* rows = qobject_cast<FilterDataModel*>(model());
    if (selection && rows) rows->setSelection(selection->selection());
}

void FilterDataView::setModelSelection(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    selectionModel()->select(selection, command);
}

int FilterDataVariableSelectModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : model->variableCount();
}

QVariant FilterDataVariableSelectModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !(role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)) return QVariant();
    return model->variableName(index.row());
}

FilterDataModel* FilterDataDelegate::filterModel() const
{
    return view() ? qobject_cast<FilterDataModel*>(view()->model()) : nullptr;
}

void FilterDataDelegate::openEditorOn(const QModelIndex& index) const
{
    if (!view() || view()->isPersistentEditorOpen(index)) return;
    view()->openPersistentEditor(index);
    if (auto* rows = qobject_cast<FilterDataView*>(view())) // not while the view paints
        QMetaObject::invokeMethod(rows, &FilterDataView::fitEditors, Qt::QueuedConnection);
}

void FilterDataDelegate::commitAndClose()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void FilterDataAddRemoveDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    openEditorOn(index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* FilterDataAddRemoveDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    FilterDataModel* rows = filterModel();
    if (!rows) return nullptr;
    const int row = index.row();
    auto* button = new QPushButton(parent);
    button->setIcon(IconFactory::icon(row == 0 ? IconFactory::Plus56 : IconFactory::Minus));
    button->setToolTip(row == 0 ? QStringLiteral("Add Filter") : QStringLiteral("Remove Filter"));
    button->setStyle(fusion());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    button->setFixedWidth(FilterDataView::BUTTON_COLUMN_WIDTH);
    connect(button, &QPushButton::clicked, rows, [rows, row] {
        if (row == 0) rows->addFilter();
        else rows->removeFilter(row);
    });
    return button;
}

void FilterDataVariableSelectDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.row() == 0) openEditorOn(index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* FilterDataVariableSelectDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    FilterDataModel* rows = filterModel();
    if (!rows) return nullptr;
    auto* combo = new FilterDataComboBox(parent);
    combo->setModel(new FilterDataVariableSelectModel(rows, combo));
    combo->setStyle(fusion());
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, &FilterDataDelegate::commitAndClose);
    return combo;
}

void FilterDataVariableSelectDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    const int column = index.data(Qt::EditRole).toInt();
    if (combo && column >= 0 && column < combo->count()) combo->setCurrentIndex(column);
}

void FilterDataVariableSelectDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) model->setData(index, combo->currentIndex(), Qt::EditRole);
}

void FilterDataOperationEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    openEditorOn(index);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* FilterDataOperationEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    combo->setFrame(false);
    combo->setStyle(fusion());
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &FilterDataDelegate::commitAndClose);
    return combo;
}

void FilterDataOperationEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    disconnect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &FilterDataDelegate::commitAndClose);
    combo->clear();
    const int kind = index.data(FilterDataModel::ColumnKindRole).toInt();
    const bool textual = kind == COLTYPE_STRING || kind == COLTYPE_CATEGORY;
    const bool numeric = kind == COLTYPE_NUMERIC || kind == COLTYPE_DATE;
    if (textual || numeric) {
        const QMap<int, QString>& ops = textual ? categoryFilterOperations() : numericFilterOperations();
        for (auto it = ops.begin(); it != ops.end(); ++it) combo->addItem(QIcon(), it.value(), it.key());
    }
    const int at = combo->findData(index.data(Qt::EditRole), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) combo->setCurrentIndex(at);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &FilterDataDelegate::commitAndClose);
}

void FilterDataOperationEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) model->setData(index, combo->currentData(Qt::UserRole), Qt::EditRole);
}

QWidget* FilterDataValueEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    FilterDataModel* rows = filterModel();
    if (!rows) return nullptr;
    auto* editor = new FilterDataValueWidget(rows, parent);
    editor->setStyle(fusion());
    connect(editor, &FilterDataValueWidget::editingFinished, this, &FilterDataDelegate::commitAndClose);
    return editor;
}

void FilterDataValueEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* value = qobject_cast<FilterDataValueWidget*>(editor)) value->loadCondition(index.row());
}

void FilterDataValueEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* value = qobject_cast<FilterDataValueWidget*>(editor);
    if (!value || !model->setData(index, value->value(), Qt::EditRole)) return;
    auto* rows = qobject_cast<FilterDataModel*>(model);
    if (rows && value->committedWithReturn() && index.row() == 0) QTimer::singleShot(0, rows, &FilterDataModel::addFilter);
}
