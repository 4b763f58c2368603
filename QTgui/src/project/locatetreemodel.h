// The located files of the project browser: the project folders', the library folders' and the working
// directory's files merged into one sorted list without duplicates, and the background scan that finds them.
// Not the completer that filters the list (ProjectViewFilter) nor the view that asks for scans.
#pragma once

#include "codeedit/abstractworker.h"

#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// One scan: the folders to walk and which part of the located list it fills.
struct LocateRequest
{
    enum Kind { ProjectFoldersKind = 1, LibraryPathsKind = 2, WorkingDirectoryKind = 3 };
    QStringList directories;
    int kind = ProjectFoldersKind;
};

// The role that carries a located file's full path for the completer.
constexpr int LocatePathRole = Qt::UserRole + 1;
constexpr int LocateCompletionRole = Qt::UserRole + 2;

class LocateTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit LocateTreeModel(const QStringList& importSuffixes, QObject* parent = nullptr);

    void setProjectFiles(QVector<QString> files);
    void setLibraryFiles(QVector<QString> files);
    void setWorkingDirFiles(QVector<QString> files);
    QVector<QString> locatedLibraryFiles() const { return libraryFiles; }
    QVector<QString> locatedFiles() const { return files; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuild();

    QVector<QString> files;
    QVector<QString> projectFiles;
    QVector<QString> libraryFiles;
    QVector<QString> workingDirFiles;
    QStringList importSuffixes;
};

// A locate scan on the global thread pool: breadth first below its folders, up to the preference's count of
// files or its time-out, each folder reached through links only once.
class ProjectViewWorker : public AbstractWorker
{
public:
    ProjectViewWorker(QObject* owner, const LocateRequest& request, bool filterSourceFiles,
                      const QStringList& namePatterns);

    int kind() const { return request.kind; }
    // Read by the owner after the finished event, when the scan has stopped writing.
    QVector<QString>& results() { return found; }

protected:
    void doWork() override;

private:
    void scan(const QStringList& roots, int limit);
    bool acceptsFile(const QString& name) const;

    LocateRequest request;
    bool filterSourceFiles;
    QStringList namePatterns;
    QSet<QString> extensions;
    QVector<QString> found;
    QDeadlineTimer deadline;
};

// The request's folders without repeats and without folders that lie inside another one of them.
QStringList locateScanRoots(const QStringList& directories);
