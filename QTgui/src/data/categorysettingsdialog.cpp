// The category mapping dialog: its model's renames and code-keeping moves, the view's move to the
// next row after an edit, the dialog's buttons, filter and count, and the check of the symbol.
// Not the frame's chooser, which stays hidden here.
#include "data/categorysettingsdialog.h"
#include "engine/orveximport.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QSortFilterProxyModel>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "icons/iconfactory.h"
#include "symbols/orvextablemodel.h"
#include "symbols/qtooltipper.h"

namespace {

constexpr int MOVE_BUTTON_WIDTH = 30;
constexpr int COUNT_STRETCH = 2;
constexpr int LABEL_DIGITS = 15; // a non-integer value's label keeps every significant digit

QVariant cellText(const CategoryEntry& e, int cell)
{
    switch (cell) {
    case CategorySettingsModel::KeyCell: return e.effectiveCode();
    case CategorySettingsModel::LabelCell: return e.label();
    default: return e.newLabel();
    }
}

bool isCodeRange(double x)
{
    return std::isfinite(x) && x >= double(std::numeric_limits<int>::min()) && x <= double(std::numeric_limits<int>::max());
}

int destinationTop(int first, int, int, int) { return first != 0 ? 0 : -1; }
int destinationUp(int first, int, int, int) { return first > 0 ? first - 1 : -1; }
int destinationDown(int first, int last, int, int rows) { return last + 1 < rows ? first + 1 : -1; }
int destinationBottom(int, int last, int n, int rows) { return last + 1 != rows ? rows - n : -1; }

} // namespace

CategorySettingsModel::CategorySettingsModel(const CategoryDefinitions& map, QObject* parent)
    : QAbstractTableModel(parent), map(map)
{
}

int CategorySettingsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : map.entryCount(); }
int CategorySettingsModel::columnCount(const QModelIndex&) const { return 3; }

QVariant CategorySettingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= map.entryCount() || index.column() > RenamedCell) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return QVariant();
    return cellText(map.entries()[index.row()], index.column());
}

QVariant CategorySettingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const captions[] = {"Key", "Label", "Renamed Label"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > RenamedCell) return QVariant();
    return QString::fromLatin1(captions[section]);
}

Qt::ItemFlags CategorySettingsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
                      | Qt::ItemNeverHasChildren;
    if (index.column() == RenamedCell) f |= Qt::ItemIsEditable;
    return f;
}

bool CategorySettingsModel::labelTaken(const QString& text) const
{
    for (const CategoryEntry& e : map.entries())
        if (e.newLabel() == text) return true;
    for (const CategoryEntry& e : map.entries())
        if (e.label() == text) return e.newLabel().isEmpty();
    return false;
}

bool CategorySettingsModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.column() != RenamedCell || index.row() >= map.entryCount()) return false;
    const QString t = value.toString();
    if (!t.isEmpty() && labelTaken(t)) return false;
    CategoryEntry& e = map.entry(index.row());
    e.setNewLabel(t == e.label() ? QString() : t);
    emit dataChanged(index, index);
    return true;
}

void CategorySettingsModel::shiftUp(int row, int n, int d)
{
    for (int k = 0; k < n; ++k) {
        const int p = d + k, q = row + k;
        const int kept = map.entries()[p].effectiveCode();
        for (int j = p; j < q; ++j) map.entry(j).setNewCode(map.entries()[j + 1].effectiveCode());
        map.moveEntry(q, p);
        map.entry(p).setNewCode(kept);
    }
}

void CategorySettingsModel::shiftDown(int row, int n, int d)
{
    for (int k = n - 1; k >= 0; --k) {
        const int p = d + k, q = row + k;
        const int kept = map.entries()[p].effectiveCode();
        for (int j = p; j > q; --j) map.entry(j).setNewCode(map.entries()[j - 1].effectiveCode());
        map.moveEntry(q, p);
        map.entry(p).setNewCode(kept);
    }
}

bool CategorySettingsModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                     const QModelIndex& destinationParent, int destinationRow)
{
    const int rows = map.entryCount();
    if (count < 1 || sourceRow < 0 || sourceRow + count > rows || destinationRow < 0 || destinationRow + count > rows)
        return false;
    const int target = destinationRow < sourceRow ? destinationRow : destinationRow + count;
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent, target)) return false;
    if (destinationRow < sourceRow) shiftUp(sourceRow, count, destinationRow);
    else shiftDown(sourceRow, count, destinationRow);
    map.rebuildIndexes();
    endMoveRows();
    return true;
}

void CategorySettingsModel::setCategoryMap(const CategoryDefinitions& newMap)
{
    beginResetModel();
    map = newMap;
    endResetModel();
}

void CategorySettingsView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QModelIndex next = moveCursor(QAbstractItemView::MoveDown, Qt::NoModifier);
    QTableView::closeEditor(editor, hint);
    if (next.isValid()) setCurrentIndex(next);
}

CategorySettingsDialog::CategorySettingsDialog(const CategoryDefinitions& map, QWidget* parent)
    : AbstractMetadataSettingsDialog(parent)
{
    setupUi();
    adjustSize();
    finish(map);
}

CategorySettingsDialog::CategorySettingsDialog(AbstractSymbolModel* model, int column, QWidget* parent)
    : AbstractMetadataSettingsDialog(parent)
{
    setupUi();
    adjustSize();
    sourceModel = model;
    sourceColumn = column;
    const int kind = model->columnType(column);
    checkSymbolButton->setVisible(model->highlightModifiedColumns() && (kind == COLTYPE_STRING || kind == COLTYPE_CATEGORY));
    finish(model->columnCategoryMap(column));
}

void CategorySettingsDialog::finish(const CategoryDefinitions& map)
{
    mappingModel = new CategorySettingsModel(map, this);
    setWindowTitle(QStringLiteral("Modify Column Mapping"));
    labelFilterProxy->setSourceModel(mappingModel);
    mappingView->setModel(labelFilterProxy);
    mappingView->resizeColumnsToContents();
    auto count = [this] { countLabel->setText(QString::number(mappingModel->rowCount())); };
    count();
    connect(mappingModel, &QAbstractItemModel::layoutChanged, this, count);
    connect(mappingModel, &QAbstractItemModel::modelReset, this, count);
}

QLayout* CategorySettingsDialog::buttonRow()
{
    struct MoveButton {
        IconFactory::IconId icon;
        const char* tip;
        void (CategorySettingsDialog::*action)();
    };
    static const MoveButton buttons[] = {
        {IconFactory::CollapseUp, "Move selected item(s) to the top", &CategorySettingsDialog::moveSelectionToTop},
        {IconFactory::ArrowUp, "Move selected item(s) up one row", &CategorySettingsDialog::moveSelectionUp},
        {IconFactory::ArrowDown, "Move selected item(s) down one row", &CategorySettingsDialog::moveSelectionDown},
        {IconFactory::ExpandDown, "Move selected item(s) to the bottom", &CategorySettingsDialog::moveSelectionToBottom},
        {IconFactory::Refresh, "Check symbol to add unmapped keys and remove mapped keys that are no longer present",
         &CategorySettingsDialog::checkSymbol},
    };
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignLeft);
    row->setContentsMargins(0, 0, 0, 0);
    for (const MoveButton& b : buttons) {
        auto* button = new QPushButton(IconFactory::icon(b.icon), QString());
        button->setFixedWidth(MOVE_BUTTON_WIDTH);
        button->setToolTip(QString::fromLatin1(b.tip));
        connect(button, &QPushButton::clicked, this, b.action);
        row->addWidget(button);
        checkSymbolButton = button; // the last one
    }
    auto* countRow = new QHBoxLayout;
    countRow->setAlignment(Qt::AlignRight);
    countLabel = new QLabel;
    countRow->addWidget(new QLabel(QStringLiteral("Count: ")));
    countRow->addWidget(countLabel);
    row->addLayout(countRow, COUNT_STRETCH);
    return row;
}

QLayout* CategorySettingsDialog::createBodyLayout()
{
    mappingView = new CategorySettingsView;
    mappingView->setWordWrap(false);
    mappingView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    mappingView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mappingView->horizontalHeader()->setStretchLastSection(true);
    mappingView->viewport()->installEventFilter(new QToolTipper(mappingView));
    mappingView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                 | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    QLayout* buttons = buttonRow();
    labelFilterEdit = new QLineEdit;
    labelFilterEdit->setPlaceholderText(QStringLiteral("Type to filter labels"));
    labelFilterEdit->setClearButtonEnabled(true);
    labelFilterProxy = new QSortFilterProxyModel(this);
    labelFilterProxy->setFilterKeyColumn(-1);
    labelFilterProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(labelFilterEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        labelFilterProxy->setFilterRegExp(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
    });
    auto* body = new QVBoxLayout;
    body->addLayout(buttons);
    body->addWidget(mappingView);
    body->addWidget(labelFilterEdit);
    return body;
}

QList<int> CategorySettingsDialog::selectedRows() const
{
    QSet<int> rows;
    if (mappingView->selectionModel())
        for (const QModelIndex& i : mappingView->selectionModel()->selectedIndexes())
            rows.insert(labelFilterProxy->mapToSource(i).row());
    QList<int> sorted = rows.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void CategorySettingsDialog::moveSelection(int (*destination)(int first, int last, int n, int rows))
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) return;
    const int first = rows.first(), last = rows.last(), n = rows.size();
    if (last - first + 1 != n) return; // a block move needs one block of rows
    const int d = destination(first, last, n, mappingModel->rowCount());
    if (d >= 0) mappingModel->moveRows(QModelIndex(), first, n, QModelIndex(), d);
}

void CategorySettingsDialog::moveSelectionToTop() { moveSelection(destinationTop); }
void CategorySettingsDialog::moveSelectionUp() { moveSelection(destinationUp); }
void CategorySettingsDialog::moveSelectionDown() { moveSelection(destinationDown); }
void CategorySettingsDialog::moveSelectionToBottom() { moveSelection(destinationBottom); }

void CategorySettingsDialog::checkSymbol()
{
    if (!qobject_cast<OrvexTableModel*>(sourceModel)) return;
    CategoryDefinitions m = mappingModel->categoryMap();
    int maxCode = -1;
    std::set<int> present, found;
    QList<double> others;
    for (int r = 0; r < sourceModel->rowCount(); ++r) {
        bool ok = false;
        const double x = sourceModel->data(sourceModel->index(r, sourceColumn), Qt::EditRole).toDouble(&ok);
        if (!ok || !isCodeRange(x)) continue; // a missing cell is no category, and no code overflows
        if (x != std::round(x)) {
            if (!others.contains(x)) others << x;
            continue;
        }
        const int c = int(x);
        (m.hasCode(c) ? present : found).insert(c);
        maxCode = std::max(maxCode, c);
    }
    QList<CategoryEntry> entries;
    int removed = 0, added = 0;
    for (const CategoryEntry& e : m.entries()) {
        if (present.count(e.code())) entries << e;
        else ++removed;
    }
    for (int c : found) {
        entries << CategoryEntry(c, c, QString::number(c));
        ++added;
    }
    for (double x : others) {
        CategoryEntry e(x, int(std::trunc(x)), QString::number(x, 'g', LABEL_DIGITS));
        e.setNewCode(++maxCode);
        entries << e;
        ++added;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CategoryEntry& a, const CategoryEntry& b) { return a.effectiveCode() < b.effectiveCode(); });
    m.setEntries(entries);
    mappingModel->setCategoryMap(m);
    QStringList message;
    if (removed > 0) message << QStringLiteral("%1 unused key(s) removed.").arg(removed);
    if (added > 0) message << QStringLiteral("%1 new key(s) found and added.").arg(added);
    if (!message.isEmpty())
        QMessageBox::information(this, QStringLiteral("Column Mapping Updated"), message.join('\n'), QMessageBox::Ok);
}
