// The locate list's model and its scan job. Not the scheduling of scans (ProjectView) nor their display.
#include "project/locatetreemodel.h"

#include "preferences/preferencesdata.h"
#include "project/projectpaths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Room reserved up front: the default count of files, and the folders queued in a breadth-first walk.
constexpr int DefaultResultReserve = 10000;
constexpr int QueueReserve = 5000;

} // namespace

LocateTreeModel::LocateTreeModel(const QStringList& importSuffixes, QObject* parent)
    : QAbstractItemModel(parent), importSuffixes(importSuffixes)
{
    // The icon table is a static built on the first call, so this call builds it before data()
    // needs an icon.
    projectFileIcon(FolderIcon);
}

void LocateTreeModel::setProjectFiles(QVector<QString> list)
{
    projectFiles = std::move(list);
    rebuild();
}

void LocateTreeModel::setLibraryFiles(QVector<QString> list)
{
    libraryFiles = std::move(list);
    rebuild();
}

void LocateTreeModel::setWorkingDirFiles(QVector<QString> list)
{
    workingDirFiles = std::move(list);
    rebuild();
}

// Each setter replaces its own part and then comes here, so a new result for one part leaves the
// other two in place. The whole model is reset, so indexes taken earlier no longer hold.
void LocateTreeModel::rebuild()
{
    beginResetModel();
    files = projectFiles + libraryFiles + workingDirFiles;
    // Sorting must come first because std::unique drops only neighbouring repeats: project files
    // /a/x and /a/y with library file /a/x sort to /a/x, /a/x, /a/y and end as /a/x, /a/y.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    endResetModel();
}

QModelIndex LocateTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex LocateTreeModel::parent(const QModelIndex&) const { return QModelIndex(); }

// The list is flat: returning the count for a valid parent too would repeat the list below each
// row.
int LocateTreeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : files.size(); }

int LocateTreeModel::columnCount(const QModelIndex&) const { return 2; }

QVariant LocateTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= files.size()) return QVariant();
    const QString& path = files[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // Without a separator lastIndexOf gives -1, so mid(0) keeps the whole text; /a/b.c has its
        // last separator at 2 and shows b.c.
        return index.column() == 0 ? path.mid(path.lastIndexOf(QDir::separator()) + 1) : path;
    case Qt::DecorationRole:
        if (index.column() != 0) return QVariant();
        return projectFileIcon(projectIconForName(path.mid(path.lastIndexOf(QDir::separator()) + 1), importSuffixes));
    case Qt::ToolTipRole:
    case LocatePathRole:
    case LocateCompletionRole:
        return path;
    default:
        return QVariant();
    }
}

QVariant LocateTreeModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }

Qt::ItemFlags LocateTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) : Qt::NoItemFlags;
}

QStringList locateScanRoots(const QStringList& directories)
{
    QStringList roots;
    for (const QString& dir : directories) {
        // The test other != dir is needed because projectPathIsInside also holds for equal paths,
        // and each folder would count as nested in itself. For /a, /a/b, /a the second is dropped
        // as nested and the third as a repeat, leaving /a.
        const bool nested = std::any_of(directories.begin(), directories.end(), [&](const QString& other) {
            return other != dir && projectPathIsInside(dir, other);
        });
        if (!nested && !roots.contains(dir)) roots << dir;
    }
    return roots;
}

ProjectViewWorker::ProjectViewWorker(QObject* owner, const LocateRequest& request, bool filterSourceFiles,
                                     const QStringList& namePatterns)
    : AbstractWorker(owner), request(request), filterSourceFiles(filterSourceFiles), namePatterns(namePatterns)
{
}

void ProjectViewWorker::doWork()
{
    const QStringList roots = locateScanRoots(request.directories);
    const PreferencesData& prefs = PreferencesData::instance();
    // Zero or less means no limit to scan(); only the reservation then falls back to the default
    // count.
    const int limit = prefs.intValue(PreferencesData::SrcProjectViewLocateMaxItems, DefaultResultReserve);
    found.reserve(limit > 0 ? limit : DefaultResultReserve);
    const int timeout = prefs.intValue(PreferencesData::SrcProjectViewLocateTimeout, 0);
    // Checked by the scan itself: a timer in the owner's thread would outlive a job that ended first.
    deadline = timeout > 0 ? QDeadlineTimer(timeout) : QDeadlineTimer(QDeadlineTimer::Forever);
    // Drops the leading "*." of a pattern, so "*.txt" is stored as "txt", the form acceptsFile()
    // looks up.
    for (const QString& pattern : namePatterns) extensions.insert(pattern.mid(2));
    scan(roots, limit);
}

bool ProjectViewWorker::acceptsFile(const QString& name) const
{
    // The lookup is case-sensitive and uses the text after the last dot, so a.tar.gz is tested as
    // "gz"; a name without a dot is tested whole.
    return !filterSourceFiles || extensions.contains(name.mid(name.lastIndexOf(QLatin1Char('.')) + 1));
}

void ProjectViewWorker::scan(const QStringList& roots, int limit)
{
    QStringList queue;
    queue.reserve(QueueReserve);
    queue << roots;
    QSet<QString> visited; // canonical folders already walked: a link back to one of them ends there
    // The queue grows while it is walked, so the loop goes by position and reads the size again
    // each time; iterators would not survive the appends.
    for (int next = 0; next < queue.size(); ++next) {
        if (limit > 0 && found.size() >= limit) return;
        const QString base = QDir::toNativeSeparators(QFileInfo(queue.at(next)).absoluteFilePath());
        if (base.isEmpty()) return;
        const QString canonical = QFileInfo(base).canonicalFilePath();
        // The canonical path is empty for a folder that no longer exists or a broken link. It
        // serves only to recognise repeats: the files found keep the path they were reached by.
        if (canonical.isEmpty() || visited.contains(canonical)) continue;
        visited.insert(canonical);
        const QDir dir(base);
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
            if (isCancelled() || deadline.hasExpired()) return; // a time-out keeps the files found
            queue << projectChildPath(base, name);
        }
        for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort))
            if (acceptsFile(name)) found << projectChildPath(base, name);
    }
}
