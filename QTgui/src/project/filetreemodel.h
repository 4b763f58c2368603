// The item model under the project view: the working-directory row and the project folders, each folder read
// from disk when first asked for and again on refresh. Not the view: expansion, watching and actions are there.
#pragma once

#include <QAbstractItemModel>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <vector>

class FileTreeModel;

// One node of the tree; owns its children.
class FileTreeItem
{
public:
    enum Type { Plain = 1, Root = 2, File = 4, Directory = 8, CurrentWorkingDir = 0x10 };

    FileTreeItem(const QString& path, FileTreeItem* parent);
    ~FileTreeItem();
    FileTreeItem(const FileTreeItem&) = delete;
    FileTreeItem& operator=(const FileTreeItem&) = delete;

    void setPath(const QString& path);
    // Lists the folder again (sub-folders, then files matching the filters); a file item only updates its kind.
    void fetch(const QStringList& nameFilters);
    FileTreeItem* appendChild(const QString& path);
    FileTreeItem* prependChild(const QString& path);
    bool removeChild(int row);
    void clearChildren();

    FileTreeItem* child(int row) const;
    int childCount() const { return int(children.size()); }
    FileTreeItem* parent() const { return parentItem; }
    QString path() const { return itemPath; }
    QString name() const { return itemName; }
    int flags() const { return itemFlags; }
    void setFlags(int value) { itemFlags = value; }
    bool fetched() const { return wasFetched; }
    int row() const;
    QModelIndex index() const;

private:
    friend class FileTreeModel;
    void updateKind();
    // A folder reached again through a link to itself or to one of its ancestors: never listed, so a cycle ends.
    bool isLinkCycle() const;

    QString itemPath;
    QString itemName;
    int itemFlags = Plain;
    std::vector<FileTreeItem*> children;
    FileTreeItem* parentItem = nullptr;
    bool wasFetched = false;
    FileTreeModel* model = nullptr;
};

class FileTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // importSuffixes: the lower-cased suffixes the data import accepts (they pick the import icon).
    explicit FileTreeModel(const QStringList& importSuffixes, QObject* parent = nullptr);
    ~FileTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    FileTreeItem* rootItem() const { return root; }
    static FileTreeItem* itemOf(const QModelIndex& index);
    void setNameFilters(const QStringList& patterns) { nameFilters = patterns; }
    QString folderPath(int row) const;
    QModelIndex indexForItem(const FileTreeItem* item) const;
    FileTreeItem* appendFolder(const QString& path);
    bool removeItemRow(int row, const QModelIndex& parent);
    void refreshItem(const QModelIndex& index);
    void refreshAll();
    void setShowCurrentWorkingDir(bool show);

signals:
    void itemRefreshed(FileTreeItem* item);

private:
    FileTreeItem* itemOrRoot(const QModelIndex& index) const;

    FileTreeItem* root;
    QStringList nameFilters;
    QStringList importSuffixes;
};

Q_DECLARE_METATYPE(FileTreeItem*)
