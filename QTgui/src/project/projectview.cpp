// The project view's folders: construction, settings, adding and closing folders, finding items by path, the
// memory of expanded folders, refresh and the working-directory row. Not its file actions, watching or locate
// scans (projectviewactions.cpp, projectviewwatch.cpp, projectviewlocate.cpp).
#include "project/projectview.h"

#include "common/appsettings.h"
#include "common/guiutils.h"
#include "common/textcolorproxymodel.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "libtool/ovlibutil.h"
#include "preferences/preferencesdata.h"
#include "project/filetreemodel.h"
#include "project/projectpaths.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace {

// The tree's indentation and icon size, in pixels.
constexpr int TreeIndentation = 10;
constexpr int TreeIconSize = 16;

using P = PreferencesData;

QString projectsKey(const char* name) { return settingsKey(QStringLiteral("Projects/") + QLatin1String(name)); }

// The constructor hands over this function itself, not its result, so the folders are those the
// tool reports at the time of the call.
QStringList libraryToolFolders()
{
    const OVLibUtil* tool = OVLibUtil::instance();
    return QStringList(tool->libraryDirectory()) + tool->extraLibraryPaths() + tool->sourcePaths();
}

bool isFileItem(const FileTreeItem* item) { return item->flags() & FileTreeItem::File; }

} // namespace

ProjectView::ProjectView(const QStringList& importSuffixes, QWidget* parent)
    : QTreeView(parent), model(new FileTreeModel(importSuffixes, this)), watcher(new QFileSystemWatcher(this)),
      importSuffixes(importSuffixes), libraryFolders(libraryToolFolders)
{
    setModel(model);
    setIndentation(TreeIndentation);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWindowTitle(tr("Project View"));
    setIconSize(QSize(TreeIconSize, TreeIconSize));
    header()->hide();
    header()->setStretchLastSection(true);
    setAllColumnsShowFocus(true);

    refreshTimer.setSingleShot(true);
    auditTimer.setSingleShot(true);
    connect(&refreshTimer, &QTimer::timeout, this, &ProjectView::processQueuedWatcherDirectories);
    connect(&auditTimer, &QTimer::timeout, this, &ProjectView::auditWatchedDirs);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &ProjectView::queueWatcherDirectory);
    connect(model, &FileTreeModel::itemRefreshed, this, &ProjectView::handleItemRefreshed);

    // Adding or removing a file leads through directoriesChanged to a new locate pass over the
    // project folders; code that emits either signal need not ask for that pass itself.
    connect(this, &ProjectView::fileAdded, this, &ProjectView::directoriesChanged);
    connect(this, &ProjectView::fileRemoved, this, &ProjectView::directoriesChanged);
    connect(this, &ProjectView::directoriesChanged, this, &ProjectView::updateLocateProjectPaths);
    connect(this, &QTreeView::doubleClicked, this, &ProjectView::handleDoubleClicked);
    connect(this, &QTreeView::expanded, this, &ProjectView::handleItemExpanded);
    connect(this, &QTreeView::collapsed, this, &ProjectView::handleItemCollapsed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ProjectView::showContextMenu);

    // Created without a parent, to be laid out elsewhere; the destructor deletes it if nothing has
    // taken it by then.
    filterEdit = new ProjectViewFilter(importSuffixes);
    connect(filterEdit, &ProjectViewFilter::openFile, this, &ProjectView::handleFilterAction);
    // The completer reads the locate model through the colour proxy. The locate model is a child
    // of the proxy and the proxy a child of the completer, so both go when the completer goes.
    auto* proxy = new TextColorProxyModel(filterEdit->locateCompleter());
    locate = new LocateTreeModel(importSuffixes, proxy);
    proxy->setSourceModel(locate);
    filterEdit->locateCompleter()->setModel(proxy);

    // Must follow the connections and the locate model: loading adds and expands folders, which
    // emits directoriesChanged and expanded, and updateNameFilters() already asks for locate
    // updates.
    loadSettings();

    connect(OVLibUtil::instance(), &OVLibUtil::libraryPathsUpdated, this, &ProjectView::updateLocateSourcePaths);
    if (auto* mainWindow = registeredInterface<MainWindowInterface>())
        mainWindow->onWorkingDirectoryUpdated(
            this, [this](const QString& path) { handleCurrentWorkingDirectoryUpdated(path); });
    // Settings are written while the application is quitting, when the tree still holds its
    // folders; the destructor does not save them.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ProjectView::cleanup);
}

ProjectView::~ProjectView()
{
    refreshTimer.blockSignals(true);
    refreshTimer.stop();
    auditTimer.stop();
    releaseLocateJob();
    if (filterEdit && !filterEdit->parent()) delete filterEdit.data(); // not laid out anywhere: no one else owns it
}

// The order matters. The working-directory row has to exist before its path is set, the name
// filters are in place before project folders are added, and those folders must be in the tree
// before expandPaths() can find anything below them.
void ProjectView::loadSettings()
{
    SettingsHandle settings = createSettings();
    syncEditor = settings->value(projectsKey("SyncWithEditor"), true).toBool();
    filterSources = settings->value(projectsKey("FilterSourceFiles"), false).toBool();
    showCurrentWorkingDir = P::instance().boolValue(P::SrcProjectViewShowCurrentWorkingDir, false);
    model->setShowCurrentWorkingDir(showCurrentWorkingDir);
    updateNameFilters();
    handleCurrentWorkingDirectoryUpdated(QDir::currentPath());
    addPath(settings->value(projectsKey("Directories")).toStringList());
    const QStringList expanded = settings->value(projectsKey("ExpandedPaths")).toStringList();
    expandedPaths.reserve(expanded.size());
    // expandPaths() does not store the paths itself: expandedPaths is filled by
    // handleItemExpanded() as rows open, so a saved path that is not found again is not remembered
    // from here.
    expandPaths(expanded);
}

void ProjectView::saveSettings()
{
    SettingsHandle settings = createSettings();
    settings->setValue(projectsKey("SyncWithEditor"), syncEditor);
    settings->setValue(projectsKey("FilterSourceFiles"), filterSources);
    settings->setValue(projectsKey("ExpandedPaths"), QStringList(expandedPaths.begin(), expandedPaths.end()));
    // projectPaths() leaves out the working-directory row, so that folder does not come back as a
    // project folder at the next start.
    settings->setValue(projectsKey("Directories"), projectPaths());
    syncSettings(*settings);
}

void ProjectView::updateNameFilters()
{
    const QString text = P::instance().stringValue(P::SrcProjectViewFilters, QString());
    patterns.clear();
    // Blank parts are skipped and the rest trimmed: "txt, csv,," gives "*.txt" and "*.csv".
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) patterns << QStringLiteral("*.%1").arg(part.trimmed());
    model->setNameFilters(filterSources ? patterns : QStringList());
    // Folders already read were listed with the earlier filters, so they have to be listed again.
    refreshAll();
}

// Shows or hides the working-directory row first, since handleCurrentWorkingDirectoryUpdated()
// returns at once when there is no such row to fill.
void ProjectView::applyPreferences()
{
    showCurrentWorkingDir = P::instance().boolValue(P::SrcProjectViewShowCurrentWorkingDir, false);
    model->setShowCurrentWorkingDir(showCurrentWorkingDir);
    updateNameFilters();
    handleCurrentWorkingDirectoryUpdated(QDir::currentPath());
}

void ProjectView::toggleSync() { syncEditor = !syncEditor; }

void ProjectView::toggleFilter()
{
    filterSources = !filterSources;
    updateNameFilters();
}

// The working-directory row, when present, is row 0, so the result is both the start for loops
// over project folders and a test: 0 means that there is no such row. An empty tree also gives 0.
int ProjectView::firstProjectRow() const
{
    const FileTreeItem* first = model->rootItem()->child(0);
    return first && (first->flags() & FileTreeItem::CurrentWorkingDir) ? 1 : 0;
}

bool ProjectView::isProjectFolder(const FileTreeItem* item) const
{
    return item && item->parent() == model->rootItem() && !(item->flags() & FileTreeItem::CurrentWorkingDir);
}

QStringList ProjectView::projectPaths() const
{
    QStringList paths;
    for (int row = firstProjectRow(); row < model->rootItem()->childCount(); ++row)
        paths << model->folderPath(row);
    return paths;
}

// The searches below call this before looking at a folder's children, since an unread folder has
// none yet. It uses the model's refreshItem(), not the view's, so selection, scroll position and
// expansion are not restored on each step.
void ProjectView::readIfUnread(FileTreeItem* item)
{
    if (item && !item->fetched()) model->refreshItem(item->index());
}

void ProjectView::makeCurrent(FileTreeItem* item)
{
    // Null is accepted so that the result of a search can be passed straight in; a miss leaves the
    // current index alone.
    if (item) setCurrentIndex(item->index());
}

FileTreeItem* ProjectView::currentItem() const { return FileTreeModel::itemOf(currentIndex()); }

QString ProjectView::currentPath() const
{
    const FileTreeItem* item = currentItem();
    return item ? item->path() : QString();
}

bool ProjectView::addPath(const QString& path) { return addPath(QStringList(path)); }

// Handles each path on its own: a rejected one makes the result false but does not stop or undo
// the others. With /a valid and /b missing, /a is added and the result is false. An empty list
// gives true.
bool ProjectView::addPath(const QStringList& paths)
{
    bool all = true;
    FileTreeItem* last = nullptr;
    for (const QString& given : paths) {
        if (!QFileInfo::exists(given)) {
            all = false;
            continue;
        }
        const QString path = nativeFilePath(given);
        // The search also finds folders below a project folder, so with /a in the project both /a
        // and a listed /a/b are refused. The reverse is accepted: /a can be added while /a/b is a
        // project folder.
        if (!QFileInfo(path).isDir() || findInProjectFolders(path, true)) {
            all = false;
            continue;
        }
        last = model->appendFolder(path);
    }
    // Emitted once after the loop, so several paths lead to one locate update rather than one
    // each.
    emit directoriesChanged();
    if (last) {
        setFocus(Qt::OtherFocusReason);
        makeCurrent(last);
    }
    return all;
}

bool ProjectView::openFolder(const QString& folder)
{
    // The editor page may ask while a scan has the view disabled: the dialogs belong to its window, which
    // stays usable, since a child of a disabled widget is disabled too.
    QWidget* owner = window();
    QString chosen = folder;
    if (chosen.isEmpty()) {
        chosen = QFileDialog::getExistingDirectory(owner, tr("Select Project Directory"), QDir::currentPath(),
                                                   QFileDialog::ShowDirsOnly);
        // Cancelling the dialog is not an error and ends without a message.
        if (chosen.isEmpty()) return false;
    }
    if (addPath(chosen)) return true;
    QMessageBox::critical(owner, orvexTitle(), tr("Can not add invalid or duplicate directory."), QMessageBox::Ok);
    return false;
}

void ProjectView::removeSelectedDir()
{
    const FileTreeItem* item = currentItem();
    if (!item || (item->flags() & FileTreeItem::CurrentWorkingDir)) return;
    // Copied before the row goes, because the item belongs to the tree and must not be read after
    // its removal.
    const QString path = item->path();
    const QModelIndex index = currentIndex();
    model->removeItemRow(index.row(), index.parent());
    emit fileRemoved(path);
}

bool ProjectView::removePath(const QString& path)
{
    const QString before = currentPath();
    if (!selectItem(path)) return false;
    removeSelectedDir();
    // Selecting the folder to remove moved the current item, so the earlier one is looked up again
    // by path. If it was the removed folder or lay inside it, there is nothing to go back to.
    if (!before.isEmpty() && !projectPathIsInside(before, path)) makeCurrent(findFromTop(before, false));
    return true;
}

// Searches below start, or below the root when start is null; start itself is not compared. It
// descends only into folders that contain the path: for /p/a/x.txt below /p it passes over /p/b,
// reads /p/a if needed and finds the file there. A search can therefore read folders from disk and
// add rows.
FileTreeItem* ProjectView::findItem(const QString& path, FileTreeItem* start, bool directoriesOnly)
{
    FileTreeItem* parent = start ? start : model->rootItem();
    for (int row = 0; row < parent->childCount(); ++row) {
        FileTreeItem* child = parent->child(row);
        if (directoriesOnly && isFileItem(child)) continue;
        if (child->path() == path) return child;
        if (isFileItem(child) || !projectPathIsInside(path, child->path())) continue;
        readIfUnread(child);
        // A miss does not end the loop, since a later row may also contain the path: top-level
        // folders can overlap, such as /p/a and /p.
        if (FileTreeItem* hit = findItem(path, child, directoriesOnly)) return hit;
    }
    return nullptr;
}

FileTreeItem* ProjectView::findInCurrentWorkingDir(const QString& path, bool directoriesOnly)
{
    if (!showCurrentWorkingDir || firstProjectRow() == 0) return nullptr;
    FileTreeItem* cwd = model->rootItem()->child(0);
    // The row can be there without a path, and then there is nothing to compare or search.
    if (cwd->path().isEmpty()) return nullptr;
    if (cwd->path() == path) return cwd;
    return projectPathIsInside(path, cwd->path()) ? findItem(path, cwd, directoriesOnly) : nullptr;
}

// Among the project folders, skipping file rows: the folder itself, or the item inside it.
FileTreeItem* ProjectView::findInProjectFolders(const QString& path, bool directoriesOnly)
{
    FileTreeItem* root = model->rootItem();
    for (int row = firstProjectRow(); row < root->childCount(); ++row) {
        FileTreeItem* folder = root->child(row);
        if (isFileItem(folder)) continue;
        if (folder->path() == path) return folder;
        if (!projectPathIsInside(path, folder->path())) continue;
        // findItem() looks only at children already listed, so the folder has to be read before
        // the search goes into it.
        readIfUnread(folder);
        if (FileTreeItem* hit = findItem(path, folder, directoriesOnly)) return hit;
    }
    return nullptr;
}

// Over every top-level row, the working-directory row included.
FileTreeItem* ProjectView::findFromTop(const QString& path, bool directoriesOnly)
{
    // An empty path would otherwise match a working-directory row that has no path yet.
    if (path.isEmpty()) return nullptr;
    FileTreeItem* root = model->rootItem();
    for (int row = 0; row < root->childCount(); ++row) {
        FileTreeItem* top = root->child(row);
        if (directoriesOnly && isFileItem(top)) continue;
        if (top->path() == path) return top;
        if (top->path().isEmpty() || isFileItem(top) || !projectPathIsInside(path, top->path())) continue;
        readIfUnread(top);
        if (FileTreeItem* hit = findItem(path, top, directoriesOnly)) return hit;
    }
    return nullptr;
}

bool ProjectView::selectItem(const QString& path)
{
    // Keeps the current item when it already has this path. The same folder can appear under the
    // working directory and under a project folder, and a search from the top would jump to the
    // first of them.
    if (!currentPath().isEmpty() && currentPath() == path) return true;
    FileTreeItem* hit = findFromTop(path, false);
    if (!hit) return false;
    makeCurrent(hit);
    return true;
}

// Paths are kept rather than items or indexes, so the memory outlasts a refresh that replaces the
// items. A folder shown in two places shares one entry, and collapsing either removes it.
void ProjectView::handleItemExpanded(const QModelIndex& index)
{
    if (const FileTreeItem* item = FileTreeModel::itemOf(index)) expandedPaths.insert(item->path());
}

void ProjectView::handleItemCollapsed(const QModelIndex& index)
{
    if (const FileTreeItem* item = FileTreeModel::itemOf(index)) expandedPaths.remove(item->path());
}

// Takes a copy of the list, both to sort it and because expand() can emit expanded, which inserts
// into expandedPaths while this loop runs. Sorting puts /a before /a/b, so a parent is open before
// its child is handled. Paths that are not found are skipped.
void ProjectView::expandPaths(QStringList paths)
{
    std::sort(paths.begin(), paths.end()); // parents before their children
    for (const QString& path : paths) {
        const auto expandFound = [this](FileTreeItem* item) {
            if (!item) return;
            readIfUnread(item);
            expand(item->index());
        };
        // A path can lie under the working directory and under a project folder at once, so both
        // places are tried.
        if (showCurrentWorkingDir) expandFound(findInCurrentWorkingDir(path, true));
        expandFound(findInProjectFolders(path, true));
    }
}

QStringList ProjectView::expandedPathsUnder(const QString& prefix) const
{
    QStringList paths;
    // The prefix itself counts as inside, so a refreshed folder is reopened along with those below
    // it.
    for (const QString& path : expandedPaths)
        if (projectPathIsInside(path, prefix)) paths << path;
    return paths;
}

void ProjectView::reexpandUnder(const QString& path)
{
    if (!path.isEmpty()) expandPaths(expandedPathsUnder(path));
}

// A refresh lists the folder again, so old child items and indexes cannot be relied on. The path
// and parent are noted first, the remembered folders are reopened, and the item is then found
// again by path and made current.
void ProjectView::refreshItem(const QModelIndex& index)
{
    FileTreeItem* item = FileTreeModel::itemOf(index);
    if (!item) return;
    const int scroll = verticalScrollBar()->value();
    const QString path = item->path();
    // A null parent makes findItem() start at the root, which is where a top-level item is found
    // again.
    FileTreeItem* parent = item->parent() == model->rootItem() ? nullptr : item->parent();
    model->refreshItem(index);
    reexpandUnder(path);
    makeCurrent(findItem(path, parent, false));
    // Expanding rows and changing the current item can scroll the view, so the old position is put
    // back last.
    verticalScrollBar()->setValue(scroll);
}

void ProjectView::refreshSelected(bool update)
{
    const QModelIndex index = currentIndex();
    if (currentPath().isEmpty()) return;
    QModelIndex top = index;
    while (top.parent().isValid()) top = top.parent();
    // Worked out before the refresh, while the index still refers to the tree it was taken from.
    // It decides which part of the locate list is scanned again.
    const bool inWorkingDir = showCurrentWorkingDir && firstProjectRow() == 1 && top.row() == 0;
    refreshItem(index);
    if (!update) return;
    if (inWorkingDir)
        updateLocateCurrentWorkingDir();
    else
        updateLocateProjectPaths();
}

// Same steps as refreshItem(), for the whole tree: the scroll position and current path are saved,
// the folders read again and reopened, and the selection is found by path. All three parts of the
// locate list are then asked to update.
void ProjectView::refreshAll()
{
    const int scroll = verticalScrollBar()->value();
    const QString current = currentPath();
    model->refreshAll();
    expandPaths(QStringList(expandedPaths.begin(), expandedPaths.end()));
    makeCurrent(findFromTop(current, false));
    verticalScrollBar()->setValue(scroll);
    updateLocateSourcePaths();
    updateLocateCurrentWorkingDir();
    updateLocateProjectPaths();
}

void ProjectView::handleCurrentWorkingDirectoryUpdated(const QString& path)
{
    if (!showCurrentWorkingDir || firstProjectRow() == 0) return;
    FileTreeItem* cwd = model->rootItem()->child(0);
    // An unchanged directory stops here, which spares a disk read and a new scan when settings are
    // applied without a move.
    if (cwd->path() == path) return;
    cwd->setPath(path);
    const QModelIndex index = cwd->index();
    // The row shows a new folder, so attached views are told before its contents are read again.
    emit model->dataChanged(index, index);
    refreshItem(index);
    // The row is taken from the model again after the refresh instead of trusting the earlier
    // pointer, then read if needed and opened, so a new working directory shows its contents at
    // once.
    FileTreeItem* row0 = model->rootItem()->child(0);
    readIfUnread(row0);
    expand(row0->index());
    updateLocateCurrentWorkingDir();
}

// Runs on aboutToQuit. The locate job is released before the settings are written.
void ProjectView::cleanup()
{
    releaseLocateJob();
    saveSettings();
}
