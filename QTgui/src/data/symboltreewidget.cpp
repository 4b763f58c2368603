// The symbol tree: items made from the interpreter's current values, structure elements and
// members below them, the expansion memory and lookups by path. Not the data page's groups.
#include "data/symboltreewidget.h"

#include <QFont>
#include <QHeaderView>

#include <memory>

#include "data/datacontext.h"
#include "engine/orvexhost.h"

namespace {

// Turns interpreter symbols into tree items that carry their path and type as data roles, so
// lookups, selection and expansion work from the items alone. createSymbolItem opens a symbol by
// path and passes a structure to addStructContents; that reaches addStructMembers, which calls
// createSymbolItem again for each member path until no structure is left. The expansion memory is
// keyed by path and outlives the items, so restoreExpansion can apply it to a rebuilt tree. The
// remembered leaf is a raw pointer, which clearItems and removeItem drop when its item goes.
constexpr double PERCENT = 100.0;

// Depth-first pre-order over the items below under (the whole tree for null); stops when visit says so.
template <class Visit>
QTreeWidgetItem* walkItems(const QTreeWidget* tree, QTreeWidgetItem* under, Visit visit)
{
    // The invisible root is the parent of the top-level items, so one loop serves both the whole
    // tree and a branch. The item passed as under is not visited itself.
    QTreeWidgetItem* root = under ? under : tree->invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(i);
        if (visit(child)) return child;
        if (QTreeWidgetItem* found = walkItems(tree, child, visit)) return found;
    }
    return nullptr;
}

int64_t sparseNonZeros(const SymbolData* record)
{
    uint64_t count = 0;
    // A missing cell and a failed count both give 0, which valueText shows as 0% dense.
    return record->cell && ORVEX_ValueSparseCount(record->cell, &count) == 0 ? int64_t(count) : 0;
}

} // namespace

SymbolTreeWidget::SymbolTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setAllColumnsShowFocus(true);
    setHeaderLabels({tr("Name"), tr("Value")});
    connect(this, &QTreeWidget::itemExpanded, this, &SymbolTreeWidget::changeSymItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &SymbolTreeWidget::changeSymItemCollapsed);
    // Remembers the item being left, not the one becoming current. Leaving a structure row keeps
    // the earlier leaf.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem*, QTreeWidgetItem* previous) {
        if (!removing && previous && !isStructType(uint32_t(itemType(previous)))) previousLeafItem = previous;
    });
}

// The italic result also tells what the text is: false for a value, true for sizes.
// createSymbolItem stores it as the font, and refreshValue reads that font back.
QString SymbolTreeWidget::valueText(const SymbolData* record, bool appendTypeName, bool* italic) const
{
    *italic = false;
    if (record->rows == 1 && record->cols == 1 && record->type != SymStringArray)
        return record->valueSummary();
    const SymbolRowTexts texts = symbolRowTexts(record);
    QString text = texts.dimensions;
    if (record->type == SymSparse) {
        // The sizes become doubles before they are multiplied, so a huge sparse matrix cannot
        // overflow. For 200 x 50 with 250 nonzeros, 250 / 10000 * 100 is 2.5, cut to "[2% dense]";
        // a matrix without cells skips the division.
        const double cells = double(record->sourceRows) * double(record->sourceCols);
        const int64_t percent = cells > 0 ? int64_t(double(sparseNonZeros(record)) / cells * PERCENT) : 0;
        text += QStringLiteral(" [%1% dense]").arg(percent);
    }
    if (appendTypeName) text += QLatin1Char(' ') + texts.type;
    *italic = true;
    return text;
}

// The caller gets an item without a parent and has to place it in a tree or delete it. Null means
// the symbol did not open, or it has no data and is no structure.
QTreeWidgetItem* SymbolTreeWidget::createSymbolItem(const QString& path, bool appendTypeName)
{
    const SymbolContext context = desktopSymbolContext();
    const std::unique_ptr<SymbolData> record(openSymbolByName(context, path));
    if (!record || !(record->hasData() || isStructType(record->type))) return nullptr;
    bool italic = false;
    const QString value = valueText(record.get(), appendTypeName, &italic);
    auto* item = new QTreeWidgetItem(QStringList{path.section(QLatin1Char('.'), -1), value});
    if (italic) {
        QFont font = item->font(1);
        font.setItalic(true);
        item->setFont(1, font);
    }
    // The path must be set before addStructContents runs, because the children build their paths
    // from it.
    setItemPath(item, path);
    setItemType(item, int(record->type));
    item->setData(0, DataframeRole, record->dataframe);
    if (isStructType(record->type)) {
        int32_t local = 0, member = 0;
        QString name = path;
        // The lookup takes the dotted spelling, while the item keeps the path it was given:
        // "p->net" is looked up as "p.net".
        name.replace(QLatin1String("->"), QLatin1String("."));
        const ValueCell* cell = uidebugFindVariable(context.session, name.toLatin1().constData(), &local, &member);
        addStructContents(cell, item);
    }
    return item;
}

void SymbolTreeWidget::refreshValue(const QString& path)
{
    QTreeWidgetItem* item = findItem(path);
    if (!item || item->font(1).italic()) return; // sizes, which a cell's write leaves as they are
    const std::unique_ptr<SymbolData> record(openSymbolByName(desktopSymbolContext(), path));
    bool italic = false;
    if (record && record->hasData()) item->setText(1, valueText(record.get(), false, &italic));
}

void SymbolTreeWidget::addStructContents(const ValueCell* cell, QTreeWidgetItem* item)
{
    ORVEX_ValueShape_s shape{};
    if (!cell || ORVEX_ValueGetShape(cell, &shape) != 0) return;
    // With fewer than two elements the members hang directly below the item; otherwise each
    // element gets its own "[r,c]" row between them.
    if (shape.rows * shape.cols < 2) {
        addStructMembers(item, cell, 0);
        return;
    }
    for (int64_t r = 1; r <= shape.rows; ++r) {
        for (int64_t c = 1; c <= shape.cols; ++c) {
            const QString text = QStringLiteral("[%1,%2]").arg(r).arg(c);
            auto* child = new QTreeWidgetItem(item, QStringList{text});
            setItemPath(child, QStringLiteral("%1%2").arg(itemPath(item), text));
            setItemType(child, shape.type);
            // The labels count from 1, but the element number is zero-based and runs row by row.
            // In a 2 x 3 array, [2,3] is (2 - 1) * 3 + (3 - 1) = 5.
            addStructMembers(child, cell, uint64_t((r - 1) * shape.cols + (c - 1)));
        }
    }
}

bool SymbolTreeWidget::addStructMembers(QTreeWidgetItem* item, const ValueCell* cell, uint64_t element)
{
    uint32_t count = 0;
    if (!cell || !item || ORVEX_ValueStructMemberCount(cell, &count) != 0) return false;
    for (uint32_t k = 0; k < count; ++k) {
        const ValueCell* member = nullptr;
        const char* name = nullptr;
        int32_t type = 0;
        // A member that cannot be read is skipped and the rest still follow; false is returned
        // only when the member count is not to be had.
        if (ORVEX_ValueStructMember(cell, element, k, &member, &name, &type) != 0) continue;
        const QString path = QStringLiteral("%1.%2").arg(itemPath(item), QString::fromLatin1(name));
        if (QTreeWidgetItem* child = createSymbolItem(path, true)) item->addChild(child);
    }
    return true;
}

// The items must already be in the tree, since expanding an item without a view does nothing. The
// item passed as under is not expanded, only those below it.
void SymbolTreeWidget::restoreExpansion(QTreeWidgetItem* under)
{
    QTreeWidgetItem* root = under ? under : invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(i);
        if (expandedPaths.contains(itemPath(child))) child->setExpanded(true);
        restoreExpansion(child);
    }
}

QTreeWidgetItem* SymbolTreeWidget::findItem(const QString& path, QTreeWidgetItem* under) const
{
    return walkItems(this, under, [&path](QTreeWidgetItem* item) {
        // Case is ignored here, whereas the expansion memory matches paths exactly.
        return itemPath(item).compare(path, Qt::CaseInsensitive) == 0;
    });
}

QTreeWidgetItem* SymbolTreeWidget::firstLeafItem(QTreeWidgetItem* under) const
{
    return walkItems(this, under, [](QTreeWidgetItem* item) { return !isStructType(uint32_t(itemType(item))); });
}

bool SymbolTreeWidget::selectItem(const QString& path, QTreeWidgetItem* under)
{
    return selectItem(findItem(path, under));
}

bool SymbolTreeWidget::selectItem(QTreeWidgetItem* item)
{
    if (!item) return false;
    // With signals blocked, this selection neither changes the remembered leaf nor enters the
    // opened parents in the expansion memory.
    const bool blocked = blockSignals(true);
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    blockSignals(blocked);
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
    return true;
}

QTreeWidgetItem* SymbolTreeWidget::lastLeafItem() const
{
    // Before a leaf has been left, the first leaf in tree order stands in; a tree without leaves
    // gives null.
    return previousLeafItem ? previousLeafItem : firstLeafItem(nullptr);
}

void SymbolTreeWidget::clearItems()
{
    removing = true; // the current item's change names items that are going
    clear();
    removing = false;
    previousLeafItem = nullptr;
}

bool SymbolTreeWidget::coversPreviousLeaf(QTreeWidgetItem* item) const
{
    // Deleting an item deletes its children too, so the remembered leaf is covered when item is
    // the leaf or one of its ancestors.
    for (QTreeWidgetItem* p = previousLeafItem; p; p = p->parent())
        if (p == item) return true;
    return false;
}

void SymbolTreeWidget::removeItem(QTreeWidgetItem* item)
{
    if (!item) return;
    // This has to come before the delete, because the check walks up through live items.
    if (coversPreviousLeaf(item)) previousLeafItem = nullptr;
    removing = true;
    delete item; // a deleted item leaves its parent
    removing = false;
}

QString SymbolTreeWidget::itemPath(const QTreeWidgetItem* item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}

int SymbolTreeWidget::itemType(const QTreeWidgetItem* item) { return item ? item->data(0, TypeRole).toInt() : 0; }

bool SymbolTreeWidget::itemIsDataframe(const QTreeWidgetItem* item)
{
    return item && item->data(0, DataframeRole).toBool();
}

void SymbolTreeWidget::setItemPath(QTreeWidgetItem* item, const QString& path)
{
    if (item) item->setData(0, PathRole, path);
}

void SymbolTreeWidget::setItemType(QTreeWidgetItem* item, int type)
{
    if (item) item->setData(0, TypeRole, type);
}

void SymbolTreeWidget::changeSymItemExpanded(QTreeWidgetItem* item)
{
    // Only the presence of the key counts; the stored true is not read. Items without a path are
    // not remembered.
    if (!itemPath(item).isEmpty()) expandedPaths.insert(itemPath(item), true);
}

void SymbolTreeWidget::changeSymItemCollapsed(QTreeWidgetItem* item)
{
    if (!itemPath(item).isEmpty()) expandedPaths.remove(itemPath(item));
}
