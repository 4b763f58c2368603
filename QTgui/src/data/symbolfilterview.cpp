// The column list view's settings, its kept selection, the settings button delegate and the
// rename and properties actions. Not the dialogs, which work on copies and return them.
#include "data/symbolfilterview.h"
#include "engine/orveximport.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QSortFilterProxyModel>

#include "common/centeredboxproxystyle.h"
#include "data/categorysettingsdialog.h"
#include "data/columnsettingswidget.h"
#include "data/columntypestyledelegate.h"
#include "data/dateformatdialog.h"
#include "data/filterdatamodel.h"
#include "symbols/abstractsymbolmodel.h"
#include "symbols/qtooltipper.h"
#include "symbols/symbolfiltermodel.h"

namespace {

constexpr int NAME_CELL = 1;
constexpr int TYPE_CELL = 2;
constexpr int BUTTON_ROOM = 20; // the name text ends this far left of the cell's right edge

} // namespace

void ColumnSettingsButtonStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    QStyleOptionViewItem shortened(option);
    if (auto* view = qobject_cast<QAbstractItemView*>(parent())) {
        shortened.rect = QRect(option.rect.topLeft(), QPoint(option.rect.right() - BUTTON_ROOM, option.rect.bottom()));
        if (!view->isPersistentEditorOpen(index)) view->openPersistentEditor(index);
    }
    QStyledItemDelegate::paint(painter, shortened, index);
}

QSize ColumnSettingsButtonStyleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(BUTTON_ROOM, 0);
}

QWidget* ColumnSettingsButtonStyleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                         const QModelIndex& index) const
{
    auto* view = qobject_cast<QAbstractItemView*>(this->parent());
    if (!view) return nullptr;
    QModelIndex mapped = index;
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(view->model())) mapped = proxy->mapToSource(index);
    auto* editor = new ColumnSettingsWidget(parent);
    const int row = mapped.row();
    connect(editor, &ColumnSettingsWidget::actionSelected, this, [this, row](int action) { emit actionSelected(row, action); });
    return editor;
}

void ColumnSettingsButtonStyleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* settings = qobject_cast<ColumnSettingsWidget*>(editor);
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    if (!settings || !view) return;
    QAbstractItemModel* model = view->model();
    QModelIndex mapped = index;
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(model)) {
        model = proxy->sourceModel();
        mapped = proxy->mapToSource(index);
    }
    if (auto* list = qobject_cast<SymbolFilterModel*>(model)) model = list->tableModel();
    if (auto* table = qobject_cast<AbstractSymbolModel*>(model)) settings->setColumnKind(table->columnType(mapped.row()));
}

void ColumnSettingsButtonStyleDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor) return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

SymbolFilterView::SymbolFilterView(QWidget* parent)
    : QTableView(parent), typeDelegate_(new ColumnTypeStyleDelegate(this)),
      settingsDelegate(new ColumnSettingsButtonStyleDelegate(this))
{
    registerSelectionMetaTypes();
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegateForColumn(TYPE_CELL, typeDelegate_);
    connect(typeDelegate_, &ColumnTypeStyleDelegate::changedType, this, &SymbolFilterView::changedType);
    setItemDelegateForColumn(NAME_CELL, settingsDelegate);
    connect(settingsDelegate, &ColumnSettingsButtonStyleDelegate::actionSelected, this,
            &SymbolFilterView::onActionSelected, Qt::QueuedConnection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setStretchLastSection(false);
    setStyle(new CenteredBoxProxyStyle);
    viewport()->installEventFilter(new QToolTipper(this));
}

SymbolFilterView::~SymbolFilterView() { delete typeDelegate_; }

void SymbolFilterView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    columnList = qobject_cast<SymbolFilterModel*>(model);
    if (!columnList)
        if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(model))
            columnList = qobject_cast<SymbolFilterModel*>(proxy->sourceModel());
    if (columnList) {
        connect(columnList, &SymbolFilterModel::headerTypeChanged, this, &SymbolFilterView::onHeaderTypeChanged);
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SymbolFilterView::onSelectionChanged);
        connect(columnList, &SymbolFilterModel::setItemSelection, this, &SymbolFilterView::setModelSelection,
                Qt::QueuedConnection);
    }
    resizeColumnToContents(0);
    // The names get the room they need each time the list is filled (it is empty when set).
    if (model) {
        const auto fitNames = [this] { resizeColumnToContents(NAME_CELL); };
        connect(model, &QAbstractItemModel::modelReset, this, fitNames);
        connect(model, &QAbstractItemModel::rowsInserted, this, fitNames);
        connect(model, &QAbstractItemModel::layoutChanged, this, fitNames);
        fitNames();
    }
}

void SymbolFilterView::onSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    auto* selection = qobject_cast<QItemSelectionModel*>(sender());
    if (!selection || !columnList) return;
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model());
    columnList->setSelection(proxy ? proxy->mapSelectionToSource(selection->selection()) : selection->selection());
}

void SymbolFilterView::setModelSelection(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model());
    selectionModel()->select(proxy ? proxy->mapSelectionFromSource(selection) : selection, command);
}

void SymbolFilterView::onHeaderTypeChanged(int index, ColumnType)
{
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model());
    if (proxy && columnList) closePersistentEditor(proxy->mapFromSource(columnList->index(index, NAME_CELL)));
}

void SymbolFilterView::onActionSelected(int row, int action)
{
    if (!columnList) return;
    switch (action) {
    case ColumnSettingsWidget::RenameAction: renameColumn(row); break;
    case ColumnSettingsWidget::ViewAction: emit ensureFieldVisible(row); break;
    case ColumnSettingsWidget::PropertiesAction: editProperties(row); break;
    default: break;
    }
}

void SymbolFilterView::renameColumn(int row)
{
    const QModelIndex name = columnList->index(row, NAME_CELL);
    const QString text = QInputDialog::getText(this, QStringLiteral("Rename column"), QStringLiteral("New column name:"),
                                               QLineEdit::Normal, name.data(Qt::DisplayRole).toString());
    if (!text.trimmed().isEmpty()) columnList->setData(name, text, Qt::EditRole);
}

void SymbolFilterView::editProperties(int row)
{
    AbstractSymbolModel* table = columnList->tableModel();
    if (!table) return;
    const int kind = columnList->index(row, TYPE_CELL).data(Qt::EditRole).toInt();
    if (kind == COLTYPE_STRING || kind == COLTYPE_CATEGORY) {
        CategorySettingsDialog dialog(table, row, this);
        if (dialog.exec() != QDialog::Accepted) return;
        table->setColumnCategoryMap(row, dialog.categoryMap());
        emit metadataChanged(row);
    } else if (kind == COLTYPE_DATE) {
        DateFormatDialog dialog(table->columnDateFormat(row), this);
        if (table->highlightModifiedColumns()) dialog.useDisplayLabels();
        if (dialog.exec() != QDialog::Accepted) return;
        table->setColumnDateFormat(row, dialog.dateFormat());
        emit metadataChanged(row);
    }
}
