// The project tree's nodes and model: lazy folder reads, refresh, the working-directory row, names, icons,
// tool tips and the red of vanished folders. Not the view's memory of folders and expansions.
#include "project/filetreemodel.h"

#include "common/guiutils.h"
#include "project/projectpaths.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>

// A node owns its children and takes the model from its parent, so index() works at any depth; the
// root gets its model from FileTreeModel. Creating a node looks only at the path's name and kind.
// The folder's entries are read when fetchMore() or refreshItem() calls fetch(). With an empty
// path, as for the root and a new working-directory row, setPath() is skipped and has to be called
// later if the node is to show a folder.
FileTreeItem::FileTreeItem(const QString& path, FileTreeItem* parent) : parentItem(parent)
{
    if (parent) model = parent->model;
    if (!path.isEmpty()) setPath(path);
}

FileTreeItem::~FileTreeItem() { clearChildren(); }

void FileTreeItem::setPath(const QString& path)
{
    itemPath = path;
    if (path.isEmpty()) return;
    // The file name of the root directory is empty, so the path itself serves as its name.
    itemName = path == QDir::rootPath() ? path : QFileInfo(path).fileName();
    updateKind();
}

// Both bits are cleared first, since a path may have changed from folder to file or back. A path
// that does not exist counts as File.
void FileTreeItem::updateKind()
{
    itemFlags &= ~(File | Directory);
    itemFlags |= QFileInfo(itemPath).isDir() ? Directory : File;
}

// Compares the resolved path with that of each ancestor. If /a/b/link points to /a, it resolves to
// /a, matches the ancestor and is a cycle. The resolved path is empty when the target does not
// exist, and the answer is then false.
bool FileTreeItem::isLinkCycle() const
{
    const QString own = QFileInfo(itemPath).canonicalFilePath();
    for (const FileTreeItem* up = parentItem; up && !own.isEmpty(); up = up->parentItem)
        if (!up->itemPath.isEmpty() && QFileInfo(up->itemPath).canonicalFilePath() == own) return true;
    return false;
}

// Replaces the children with what is on disk now: folders first, then files, each sorted by name
// without regard to case. The name filters apply to files only, so a folder without matching files
// is still listed. It sends no model signals; announcing the change is up to the caller.
void FileTreeItem::fetch(const QStringList& nameFilters)
{
    clearChildren();
    updateKind();
    if (itemFlags & File) return;
    const QString base = nativeFilePath(QFileInfo(itemPath).absoluteFilePath());
    if (base.isEmpty()) return;
    // Set before the cycle test, so a link back to an ancestor counts as read and stays empty
    // instead of being offered for fetching again and again.
    wasFetched = true;
    if (isLinkCycle()) return;
    const QDir dir(base);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        appendChild(projectChildPath(base, name));
    const QFileInfoList files = nameFilters.isEmpty()
        ? dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)
        : dir.entryInfoList(nameFilters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        appendChild(nativeFilePath(file));
}

FileTreeItem* FileTreeItem::appendChild(const QString& path)
{
    children.push_back(new FileTreeItem(path, this));
    return children.back();
}

FileTreeItem* FileTreeItem::prependChild(const QString& path)
{
    children.insert(children.begin(), new FileTreeItem(path, this));
    return children.front();
}

// Deletes the whole subtree, since the node's destructor clears its own children. Pointers into it
// are invalid afterwards.
bool FileTreeItem::removeChild(int row)
{
    if (row < 0 || row >= childCount()) return false;
    delete children[size_t(row)];
    children.erase(children.begin() + row);
    return true;
}

void FileTreeItem::clearChildren()
{
    for (FileTreeItem* c : children) delete c;
    children.clear();
}

FileTreeItem* FileTreeItem::child(int row) const
{
    return row >= 0 && row < childCount() ? children[size_t(row)] : nullptr;
}

// Searches the parent's list, so the cost grows with the number of siblings. A node without a
// parent gives 0, one not in its parent's list -1.
int FileTreeItem::row() const
{
    if (!parentItem) return 0;
    const auto& siblings = parentItem->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this) return int(i);
    return -1;
}

QModelIndex FileTreeItem::index() const { return model ? model->indexForItem(this) : QModelIndex(); }

FileTreeModel::FileTreeModel(const QStringList& importSuffixes, QObject* parent)
    : QAbstractItemModel(parent), root(new FileTreeItem(QString(), nullptr)), importSuffixes(importSuffixes)
{
    root->itemFlags = FileTreeItem::Root;
    root->model = this;
    projectFileIcon(FolderIcon); // the shared table is built with the first model
    qRegisterMetaType<FileTreeItem*>();
}

FileTreeModel::~FileTreeModel() { delete root; }

// The internal pointer is the node itself, stored by createIndex(), so only indexes of this kind
// of model may be passed.
FileTreeItem* FileTreeModel::itemOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<FileTreeItem*>(index.internalPointer()) : nullptr;
}

FileTreeItem* FileTreeModel::itemOrRoot(const QModelIndex& index) const
{
    return index.isValid() ? itemOf(index) : root;
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex() checks row and column against the counts, so child() finds a node below.
    if (!hasIndex(row, column, parent)) return QModelIndex();
    return createIndex(row, column, itemOrRoot(parent)->child(row));
}

QModelIndex FileTreeModel::parent(const QModelIndex& index) const
{
    FileTreeItem* item = itemOf(index);
    // The root is never shown, so its direct children report an invalid parent.
    if (!item || item == root || item->parent() == root) return QModelIndex();
    return indexForItem(item->parent());
}

int FileTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    return parent.column() > 0 ? 0 : itemOrRoot(parent)->childCount();
}

int FileTreeModel::columnCount(const QModelIndex&) const { return 1; }

// Answers without reading the folder, so an unread folder can be expanded; an empty one can be
// too.
bool FileTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid()) return true;
    const FileTreeItem* item = itemOf(parent);
    return (item->flags() & FileTreeItem::Directory) && QFileInfo::exists(item->path());
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const
{
    const FileTreeItem* item = itemOf(index);
    if (!item) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() != 0) return QVariant();
        return item->flags() & FileTreeItem::CurrentWorkingDir ? QStringLiteral("[CWD] ") + item->name() : item->name();
    case Qt::DecorationRole:
        if (item->flags() & FileTreeItem::Directory) return projectFileIcon(FolderIcon);
        return projectFileIcon(projectIconForName(item->name(), importSuffixes));
    case Qt::ToolTipRole:
        return item->path();
    case Qt::ForegroundRole:
        // The disk is asked on each request, so a vanished folder can turn red without a refresh.
        if ((item->flags() & FileTreeItem::Directory) && !QFileInfo::exists(item->path())) return QColor(Qt::red);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant FileTreeModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }

bool FileTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const FileTreeItem* item = itemOf(parent);
    return item && (item->flags() & FileTreeItem::Directory) && !item->fetched();
}

void FileTreeModel::fetchMore(const QModelIndex& parent)
{
    FileTreeItem* item = itemOf(parent);
    if (!item || item->path().isEmpty()) return;
    item->fetch(nameFilters);
    emit itemRefreshed(item);
}

Qt::ItemFlags FileTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) : Qt::NoItemFlags;
}

QString FileTreeModel::folderPath(int row) const
{
    const FileTreeItem* item = root->child(row);
    return item ? item->path() : QString();
}

QModelIndex FileTreeModel::indexForItem(const FileTreeItem* item) const
{
    if (!item || item == root) return QModelIndex();
    return createIndex(item->row(), 0, const_cast<FileTreeItem*>(item));
}

FileTreeItem* FileTreeModel::appendFolder(const QString& path)
{
    beginInsertRows(QModelIndex(), root->childCount(), root->childCount());
    FileTreeItem* item = root->appendChild(path);
    endInsertRows();
    return item;
}

// The row is checked before beginRemoveRows(), because an announced removal must really take place
// and be closed.
bool FileTreeModel::removeItemRow(int row, const QModelIndex& parent)
{
    FileTreeItem* owner = itemOrRoot(parent);
    if (row < 0 || row >= owner->childCount()) return false;
    beginRemoveRows(parent, row, row);
    owner->removeChild(row);
    endRemoveRows();
    return true;
}

// The row is announced as removed and inserted again, so attached views forget the subtree and read it anew.
void FileTreeModel::refreshItem(const QModelIndex& index)
{
    FileTreeItem* item = itemOf(index);
    if (!item) return;
    const QModelIndex parent = index.parent();
    const int row = index.row();
    beginRemoveRows(parent, row, row);
    // Only the children are deleted. The item keeps its place in its parent's list, so the pointer
    // and row stay usable for the second half.
    item->clearChildren();
    endRemoveRows();
    beginInsertRows(parent, row, row);
    // A working-directory row whose folder is not set yet has nothing to read.
    if (!item->path().isEmpty()) {
        item->fetch(nameFilters);
        emit itemRefreshed(item);
    }
    endInsertRows();
}

// Refreshing keeps the number of top-level rows, so counting through them visits each one once.
void FileTreeModel::refreshAll()
{
    for (int row = 0; row < root->childCount(); ++row)
        refreshItem(indexForItem(root->child(row)));
}

// The working-directory row is kept at row 0, so looking at the first child is enough to tell
// whether it is there, and repeated calls with the same value change nothing.
void FileTreeModel::setShowCurrentWorkingDir(bool show)
{
    const FileTreeItem* first = root->child(0);
    const bool present = first && (first->flags() & FileTreeItem::CurrentWorkingDir);
    if (show && !present) {
        beginInsertRows(QModelIndex(), 0, 0);
        // The row starts without a path, and so without a name or children.
        FileTreeItem* item = root->prependChild(QString());
        item->setFlags(item->flags() | FileTreeItem::CurrentWorkingDir);
        endInsertRows();
    } else if (!show && present) {
        removeItemRow(0, QModelIndex());
    }
}
