// The two-column tree ("Name", "Value") of interpreter symbols and structure members: items made
// from current values, structures expanded into elements and members, expansion remembered across
// rebuilds, items found and selected by path. Not the data page that fills it.
#pragma once

#include <QHash>
#include <QTreeWidget>

#include "symbols/symboldata.h"

struct ValueCell;

class SymbolTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr int PathRole = Qt::UserRole;
    static constexpr int TypeRole = Qt::UserRole + 1;
    static constexpr int DataframeRole = Qt::UserRole + 2;

    explicit SymbolTreeWidget(QWidget* parent = nullptr);

    QTreeWidgetItem* createSymbolItem(const QString& path, bool appendTypeName);
    // The item of path shows the value its cells now hold (a scalar's; the others show their sizes).
    void refreshValue(const QString& path);
    void addStructContents(const ValueCell* cell, QTreeWidgetItem* item);
    bool addStructMembers(QTreeWidgetItem* item, const ValueCell* cell, uint64_t element = 0);
    void restoreExpansion(QTreeWidgetItem* under = nullptr);
    QTreeWidgetItem* findItem(const QString& path, QTreeWidgetItem* under = nullptr) const;
    QTreeWidgetItem* firstLeafItem(QTreeWidgetItem* under = nullptr) const;
    bool selectItem(const QString& path, QTreeWidgetItem* under = nullptr);
    // Makes item the only selected and the current item, its parents expanded.
    bool selectItem(QTreeWidgetItem* item);
    QTreeWidgetItem* lastLeafItem() const;
    // Empties the tree; the expansion memory stays.
    void clearItems();
    // Takes the item out of the tree and deletes it.
    void removeItem(QTreeWidgetItem* item);

    static QString itemPath(const QTreeWidgetItem* item);
    static int itemType(const QTreeWidgetItem* item);
    static bool itemIsDataframe(const QTreeWidgetItem* item);
    static void setItemPath(QTreeWidgetItem* item, const QString& path);
    static void setItemType(QTreeWidgetItem* item, int type);
    bool isExpandedPath(const QString& path) const { return expandedPaths.contains(path); }

private slots:
    void changeSymItemExpanded(QTreeWidgetItem* item);
    void changeSymItemCollapsed(QTreeWidgetItem* item);

private:
    QString valueText(const SymbolData* record, bool appendTypeName, bool* italic) const;
    bool coversPreviousLeaf(QTreeWidgetItem* item) const;

    QTreeWidgetItem* previousLeafItem = nullptr;
    bool removing = false; // items are being deleted: the current item's change is not remembered
    QHash<QString, bool> expandedPaths;
};
