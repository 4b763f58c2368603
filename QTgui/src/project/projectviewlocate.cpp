// The project view's locate scans: which folders each kind walks, one scan at a time on the global thread pool
// with the others queued, and the results handed to the locate list. Not the walk itself (ProjectViewWorker).
#include "project/projectview.h"

#include "preferences/preferencesdata.h"
#include "project/filetreemodel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThreadPool>

namespace {

// Locate scans run below the pool's default priority.
constexpr int LocatePriority = 1;

} // namespace

void ProjectView::updateLocateProjectPaths()
{
    QStringList paths = projectPaths();
    paths.removeDuplicates();
    requestLocate(paths, LocateRequest::ProjectFoldersKind);
}

void ProjectView::updateLocateSourcePaths()
{
    // An unset library folder is empty, and an empty entry would end a scan at once: both name nothing here.
    QStringList folders = libraryFolders ? libraryFolders() : QStringList();
    folders.removeAll(QString());
    libraryDirectories = QSet<QString>(folders.begin(), folders.end());
    if (!libraryDirectories.isEmpty())
        watcher->addPaths(QStringList(libraryDirectories.begin(), libraryDirectories.end()));
    const int auditDelay =
        PreferencesData::instance().intValue(PreferencesData::SrcProjectViewWatcherAuditDelay, 0);
    if (auditDelay > 0) auditTimer.start(auditDelay);
    requestLocate(folders, LocateRequest::LibraryPathsKind);
}

void ProjectView::updateLocateCurrentWorkingDir()
{
    if (!showCurrentWorkingDir || firstProjectRow() == 0) return;
    const QString path = model->folderPath(0);
    if (!path.isEmpty()) requestLocate(QStringList(path), LocateRequest::WorkingDirectoryKind);
}

void ProjectView::requestLocate(const QStringList& directories, int kind)
{
    startLocate(LocateRequest{directories, kind});
}

void ProjectView::startLocate(const LocateRequest& request)
{
    if (locateJob) {
        pendingLocates << request;
        return;
    }
    locateJob = new ProjectViewWorker(this, request, filterSources, patterns);
    if (filterEdit) filterEdit->setEnabled(false);
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QThreadPool::globalInstance()->start(locateJob, LocatePriority);
}

void ProjectView::finishLocate()
{
    if (locateJob) {
        switch (locateJob->kind()) {
        case LocateRequest::ProjectFoldersKind: locate->setProjectFiles(std::move(locateJob->results())); break;
        case LocateRequest::LibraryPathsKind: locate->setLibraryFiles(std::move(locateJob->results())); break;
        case LocateRequest::WorkingDirectoryKind: locate->setWorkingDirFiles(std::move(locateJob->results())); break;
        }
    }
    releaseLocateJob();
    if (!pendingLocates.isEmpty()) startLocate(pendingLocates.takeFirst());
}

// The running job given up (deleted later, or by itself when it ends) and the view usable again.
void ProjectView::releaseLocateJob()
{
    if (!locateJob) return;
    locateJob->release();
    locateJob = nullptr;
    setEnabled(true);
    if (filterEdit) filterEdit->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

bool ProjectView::event(QEvent* event)
{
    if (event->type() == QEvent::Type(AbstractWorker::FinishedEvent)) {
        finishLocate();
        return true;
    }
    if (event->type() == QEvent::KeyPress && currentIndex().isValid()) handleKey(static_cast<QKeyEvent*>(event));
    return QTreeView::event(event);
}
