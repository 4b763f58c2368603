// The package manager: where packages live, the installed list, installation with the library
// index, library builds and removal; every result and step reported as text through its signals.
// Not the archive reading (install.h) nor any window.
#pragma once

#include "packages/orvexpkg/package.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct WorkspaceHandle;

namespace orvexpkg {

class Manager : public QObject
{
    Q_OBJECT
public:
    explicit Manager(QObject* parent = nullptr);
    ~Manager() override;

    QString packagesPath() const;
    // The packages folder, or first/second below it, each part created when missing; nothing
    // (reported through error) when a part cannot be created or first is not a package's name.
    std::optional<QDir> packageDirectory(const QString& first = QString(), const QString& second = QString());

    // The installed list read again; the first call (as the first operation) also takes the
    // packages folder's lock and recovers what killed runs left.
    void refreshPackageList();
    // The installed record of that name (letter case ignored), else an invalid placeholder.
    Package package(const QString& name) const;
    QList<Package> packages(const QStringList& names) const;
    // What makes an installed package unloadable: the first of its library index and sources that
    // is missing ("PATH is missing"), or an index without the procedures of its sources ("PATH
    // lists no procedures"); "" when the package is whole.
    QString incompleteReason(const Package& record) const;

    // Installs one archive. The package's index is written (with build: built) in its staged
    // folder before that is put in place, so an installed package always has its library; one
    // whose library fails to build is not installed (the installed version stays), the result "".
    QString installPackage(const QString& path, bool build);
    // The packages installed and built; the others are reported and undone.
    QStringList installPackages(const QStringList& paths);
    bool buildPackages(const QStringList& names);
    void printInstalled();
    bool removePackage(const QString& name);
    bool removePackages(const QStringList& names);

signals:
    void info(const QString& text);
    void error(const QString& text);
    void warning(const QString& text);

private:
    bool prepareFolders(); // false (reported) when the packages folder's lock cannot be had
    bool stopped(); // a stop signal was caught (reported)
    void recoverFolders(const QString& folder);
    void removeIndexTemporaries();
    void listPackages();
    void reportUnknownKeys(const Package& record);
    bool nameRefused(const QString& name); // not a package's name (reported)
    bool enterPart(QDir& dir, const QString& part);
    bool sourcePaths(const Package& record, const QDir& srcDir, QStringList* paths);
    bool writeLibraryIndex(const Package& record, const QString& folder);
    bool prepareStaged(const Package& meta, const QString& staged, const QString& final, bool build);
    bool buildIn(const Package& record, const QString& folder, const QString& shownFolder);
    bool runLibBuild(WorkspaceHandle* ws, const Package& record, const QString& folder, const QString& shownFolder);
    bool moveIndexPaths(const QString& index, const QString& from, const QString& to);
    bool removeDlibFiles(const Package& record);

    QString home_;
    QString packages_;
    QList<Package> installed_;
    QSet<QString> reportedKeys_; // packages whose unknown keys were reported
    bool prepared_ = false;
    int lockFd_ = -1;
    bool locked_ = false; // the lock is held, or there is no packages folder to change
};

} // namespace orvexpkg
