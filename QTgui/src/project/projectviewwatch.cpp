// The project view kept in step with the disk: watched folders, change notifications gathered until the disk
// is quiet, one pass that re-reads the changed folders keeping the user's place, and the audit of stale watches.
// Not the folder reads themselves (FileTreeModel).
#include "project/projectview.h"

#include "preferences/preferencesdata.h"
#include "project/filetreemodel.h"
#include "project/projectpaths.h"

#include <QScrollBar>

#include <algorithm>

namespace {

using P = PreferencesData;

// Disk notifications are gathered by queueWatcherDirectory and handled together by
// processQueuedWatcherDirectories, which re-reads the folders shown in the tree and asks for new
// locate scans where needed. Folders become watched as they are read, and auditWatchedDirs later
// drops the watches the tree no longer needs.
int preferenceMs(int key) { return P::instance().intValue(key, 0); }

bool insideAny(const QString& path, const QStringList& folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](const QString& f) { return projectPathIsInside(path, f); });
}

} // namespace

// Each read restarts the audit timer, so a run of reads is followed by one audit. A delay of 0
// starts none.
void ProjectView::handleItemRefreshed(FileTreeItem* item)
{
    if (!item || item->path().isEmpty()) return;
    watcher->addPath(item->path());
    const int delay = preferenceMs(P::SrcProjectViewWatcherAuditDelay);
    if (delay > 0) auditTimer.start(delay);
}

void ProjectView::queueWatcherDirectory(const QString& path)
{
    queuedDirectories << path;
    // Starting a running timer restarts it: with a delay of 500 ms, notifications at 0, 200 and
    // 400 ms lead to one pass at 900 ms.
    refreshTimer.start(preferenceMs(P::SrcProjectViewWatcherRefreshDelay));
}

void ProjectView::processQueuedWatcherDirectories()
{
    QStringList queued;
    // Emptied before the work, so a folder queued during the pass waits for the next one.
    queued.swap(queuedDirectories);
    std::sort(queued.begin(), queued.end()); // a folder before the folders inside it
    const QVector<QString> libraryFiles = locate->locatedLibraryFiles();
    // The place is kept as a path and a scroll value, since re-reading may replace the items.
    const QString current = currentPath();
    const int scroll = verticalScrollBar()->value();
    QStringList workingDirRead, projectRead;
    bool libraryTouched = false;
    for (const QString& dir : queued) {
        // Once /p has been read, /p/a is skipped. The two parts of the tree keep separate lists
        // because one folder can appear in both.
        if (showCurrentWorkingDir && !insideAny(dir, workingDirRead))
            if (FileTreeItem* item = findInCurrentWorkingDir(dir, true)) {
                workingDirRead << dir;
                model->refreshItem(item->index());
            }
        if (!insideAny(dir, projectRead))
            if (FileTreeItem* item = findInProjectFolders(dir, true)) {
                projectRead << dir;
                model->refreshItem(item->index());
            }
        if (!libraryTouched)
            libraryTouched = std::any_of(libraryFiles.begin(), libraryFiles.end(),
                                         [&](const QString& file) { return projectPathIsInside(file, dir); });
    }
    QStringList reread = workingDirRead + projectRead;
    reread.removeDuplicates();
    for (const QString& dir : reread) reexpandUnder(dir);
    makeCurrent(findFromTop(current, false));
    // Set last, because expanding rows changes the scroll range and changing the current row can
    // scroll.
    verticalScrollBar()->setValue(scroll);
    if (libraryTouched) updateLocateSourcePaths();
    if (showCurrentWorkingDir && !workingDirRead.isEmpty()) updateLocateCurrentWorkingDir();
    if (!projectRead.isEmpty()) updateLocateProjectPaths();
}

void ProjectView::auditWatchedDirs()
{
    QStringList dropped;
    for (const QString& dir : watcher->directories()) {
        // Library folders are watched for the locate list and need not appear in the tree.
        if (libraryDirectories.contains(dir)) continue;
        const FileTreeItem* item = findFromTop(dir, true);
        if (!item || !item->fetched()) dropped << dir;
    }
    // removePaths warns when given an empty list.
    if (!dropped.isEmpty()) watcher->removePaths(dropped);
}
