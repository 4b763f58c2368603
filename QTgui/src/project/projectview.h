// The tree of project folders in the editor page's dock: the working-directory row and the folders the user
// opened, remembered with their expanded folders between runs, kept in step with the disk, and the source of
// the locate list. Not the editor page: it lays the view and its locate line edit out and connects the requests.
#pragma once

#include "project/locatetreemodel.h"
#include "project/projectviewfilter.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

#include <functional>

class FileTreeItem;
class FileTreeModel;
class QMenu;

class ProjectView : public QTreeView
{
    Q_OBJECT

public:
    // importSuffixes: the lower-cased suffixes the data import accepts.
    explicit ProjectView(const QStringList& importSuffixes, QWidget* parent = nullptr);
    ~ProjectView() override;

    ProjectViewFilter* filter() const { return filterEdit.data(); }
    bool syncWithEditor() const { return syncEditor; }
    bool filterSourceFiles() const { return filterSources; }
    void applyPreferences();
    QStringList projectPaths() const;
    FileTreeModel* fileModel() const { return model; }
    LocateTreeModel* locateModel() const { return locate; }
    QStringList namePatterns() const { return patterns; }
    QFileSystemWatcher* directoryWatcher() const { return watcher; }
    bool locateRunning() const { return locateJob != nullptr; }

    // The library folders scanned and watched: by default the library tool's library folder, extra library
    // folders and source folders. Tests give folders of their own.
    using LibraryFolders = std::function<QStringList()>;
    void setLibraryFolders(LibraryFolders source) { libraryFolders = std::move(source); }

signals:
    void fileRemoved(const QString& file);
    void fileAdded(const QString& file);
    void fileRenamed(const QString& oldFile, const QString& newFile);
    void fileDeleted(const QString& file);
    void directoriesChanged();
    void requestFileOpen(const QString& path);
    void requestFileRun(const QString& path);
    void requestFileImport(const QString& path);
    void requestGraphOpen(const QString& path);
    void requestFileAddToRunList(const QString& path);
    void requestSetWorkingDirectory(const QString& path);

public slots:
    bool addPath(const QString& path);
    bool addPath(const QStringList& paths);
    bool removePath(const QString& path);
    bool selectItem(const QString& path);
    bool openFolder(const QString& folder = QString());
    void cleanup();
    void handleFilterAction(const QString& path, ProjectViewFilter::CompleteAction action);
    void updateLocateProjectPaths();
    void showContextMenu(const QPoint& position);
    void handleCurrentWorkingDirectoryUpdated(const QString& path);
    void handleItemExpanded(const QModelIndex& index);
    void handleItemCollapsed(const QModelIndex& index);
    void handleDoubleClicked(const QModelIndex& index);
    void openSelected();
    void runSelected();
    void importSelected();
    void plotSelected();
    void addSelectedToRunList();
    void removeSelectedDir();
    void findInSelected();
    void deleteSelected();
    void renameSelected();
    void setWorkingDirectoryToSelected();
    void refreshSelected(bool update = true);
    void queueWatcherDirectory(const QString& path);
    void processQueuedWatcherDirectories();
    void handleItemRefreshed(FileTreeItem* item);
    void auditWatchedDirs();
    void refreshAll();
    void updateLocateSourcePaths();
    void updateLocateCurrentWorkingDir();
    void toggleSync();
    void toggleFilter();

    // The context menu for the current item, as showContextMenu shows it; the caller owns it.
    QMenu* buildContextMenu();

protected:
    bool event(QEvent* event) override;

private:
    // Finding items by path.
    FileTreeItem* findItem(const QString& path, FileTreeItem* start, bool directoriesOnly);
    FileTreeItem* findInCurrentWorkingDir(const QString& path, bool directoriesOnly);
    FileTreeItem* findInProjectFolders(const QString& path, bool directoriesOnly);
    FileTreeItem* findFromTop(const QString& path, bool directoriesOnly);
    FileTreeItem* currentItem() const;
    QString currentPath() const;
    int firstProjectRow() const;
    bool isProjectFolder(const FileTreeItem* item) const;
    void readIfUnread(FileTreeItem* item);
    void makeCurrent(FileTreeItem* item);

    // Expansion memory and refresh.
    void expandPaths(QStringList paths);
    QStringList expandedPathsUnder(const QString& prefix) const;
    void reexpandUnder(const QString& path);
    void refreshItem(const QModelIndex& index);

    void loadSettings();
    void saveSettings();
    void updateNameFilters();

    // Requests of the file actions.
    void runPath(const QString& path);
    void handleKey(QKeyEvent* key);

    // Locate scans.
    void requestLocate(const QStringList& directories, int kind);
    void startLocate(const LocateRequest& request);
    void finishLocate();
    void releaseLocateJob();

    FileTreeModel* model;
    LocateTreeModel* locate;
    QStringList patterns;
    QPointer<ProjectViewFilter> filterEdit;
    bool syncEditor = true;
    bool filterSources = false;
    ProjectViewWorker* locateJob = nullptr;
    QList<LocateRequest> pendingLocates;
    QSet<QString> expandedPaths;
    QTimer refreshTimer;
    QStringList queuedDirectories;
    bool showCurrentWorkingDir = true;
    QFileSystemWatcher* watcher;
    QSet<QString> libraryDirectories;
    QTimer auditTimer;
    QStringList importSuffixes;
    LibraryFolders libraryFolders;
};
