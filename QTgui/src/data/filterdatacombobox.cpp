// Type-ahead filtering, batched list layout and commit on a highlighted completion.
// Not the delegates that put the combo box into table cells.
#include "data/filterdatacombobox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>

namespace {

constexpr int VISIBLE_ITEMS = 50;  // a wide table's names: show a screenful, lay out the rest lazily
constexpr int LAYOUT_BATCH = 100;
constexpr int LIST_MIN_WIDTH = 200;

void batchList(QAbstractItemView* view)
{
    auto* list = qobject_cast<QListView*>(view);
    if (!list) return;
    list->setUniformItemSizes(true);
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(LAYOUT_BATCH);
    list->setMinimumWidth(LIST_MIN_WIDTH);
}

} // namespace

FilterDataComboBox::FilterDataComboBox(QWidget* parent) : QComboBox(parent), filterProxy(new QSortFilterProxyModel(this))
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setFrame(false);
    setInsertPolicy(QComboBox::NoInsert);
    setEditable(true);
    setFocusPolicy(Qt::StrongFocus);
    setMaxVisibleItems(VISIBLE_ITEMS);
    filterProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    filterProxy->setSourceModel(QComboBox::model());
    auto* completer = new QCompleter(filterProxy, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setMaxVisibleItems(VISIBLE_ITEMS);
    setCompleter(completer);
    batchList(view());
    batchList(completer->popup());
    connect(this, &QComboBox::editTextChanged, filterProxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(completer, QOverload<const QString&>::of(&QCompleter::highlighted), this, &FilterDataComboBox::onComplete);
}

void FilterDataComboBox::onComplete(const QString& text)
{
    if (text.isEmpty()) return;
    const int at = findText(text, Qt::MatchExactly);
    if (at < 0) return;
    completer()->popup()->hide();
    setCurrentIndex(at);
    emit activated(at);
}

void FilterDataComboBox::setModel(QAbstractItemModel* model)
{
    QComboBox::setModel(model);
    filterProxy->setSourceModel(model);
    completer()->setModel(filterProxy);
    batchList(view());
}

void FilterDataComboBox::setModelColumn(int column)
{
    completer()->setCompletionColumn(column);
    filterProxy->setFilterKeyColumn(column);
    QComboBox::setModelColumn(column);
}
