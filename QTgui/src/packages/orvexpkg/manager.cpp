// The manager's folders, installed list, index files and removals.
// Not the library builds (managerbuild.cpp) nor archive extraction (install.cpp).
#include "packages/orvexpkg/manager.h"

#include "packages/orvexpkg/install.h"
#include "packages/orvexpkg/packagefolders.h"

#include "engine/orvexhost.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvexpkg {

namespace {

const char* const SCAN_WORKSPACE = "__orvexpkg__"; // the scratch workspace that reads PACKAGEDIR
constexpr int HOME_BUFFER = 2048;                   // more than the engine's longest home folder

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The absolute paths of the record's sources below srcDir, '/' separated.
QStringList sourceFiles(const Package& record, const QDir& srcDir)
{
    QStringList paths;
    for (QString entry : record.src())
        paths.append(QDir::cleanPath(srcDir.absoluteFilePath(entry.replace(QLatin1Char('\\'), QLatin1Char('/')))));
    return paths;
}

// Whether an index file holds a definition line (indented, not blank): what a library build
// writes for the procedures of its sources.
bool listsDefinitions(const QString& index)
{
    QFile file(index);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t') && !line.trimmed().isEmpty())
            return true;
    }
    return false;
}

// The configured packages folder of a fresh workspace; "" when the workspace cannot be made.
QString configuredPackagesDir()
{
    WorkspaceHandle* ws = ORVEX_CreateWorkspace(SCAN_WORKSPACE);
    if (!ws)
        return QString();
    QString dir;
    if (uidebugSession* s = uidebugSessionCreate(ws, nullptr, 1)) {
        char* path = nullptr;
        if (uidebugGetPackageDir(s, &path) == 0 && path && *path) // absolute: builds change the current folder
            dir = native(QFileInfo(QString::fromLocal8Bit(path)).absoluteFilePath());
        free(path);
        uidebugSessionFree(s);
    }
    ORVEX_FreeWorkspace(ws);
    return dir;
}

} // namespace

Manager::Manager(QObject* parent) : QObject(parent), packages_(configuredPackagesDir())
{
    char home[HOME_BUFFER] = "";
    ORVEX_GetHome(home);
    home_ = native(QString::fromLocal8Bit(home));
    listPackages(); // nobody hears its messages yet: the first operation recovers and reports
}

Manager::~Manager()
{
    if (lockFd_ >= 0)
        close(lockFd_);
}

// Before the first operation: the packages folder's lock for the manager's life, then what runs
// that were killed left behind: a previous version is restored, staging folders are removed.
// A stop signal while another run holds the lock ends the process at once, nothing changed.
bool Manager::prepareFolders()
{
    if (prepared_ || packages_.isEmpty())
        return locked_ || packages_.isEmpty();
    prepared_ = true;
    QDir().mkpath(packages_);
    // The folder itself is locked: one manager at a time changes it, and no file is left in it.
    // A packages folder that is not there, or no folder, holds nothing to change: the operation
    // reports what stops it.
    lockFd_ = open(QFile::encodeName(packages_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int err = errno;
    locked_ = lockFd_ < 0 ? err == ENOENT || err == ENOTDIR : flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
    if (!locked_ && lockFd_ >= 0 && (err = errno) == EWOULDBLOCK) {
        emit info(QStringLiteral("Waiting for another package operation to finish"));
        while (!stopSignal() && !(locked_ = flock(lockFd_, LOCK_EX) == 0) && (err = errno) == EINTR) {
        }
        if (stopSignal()) {
            emit error(stopText(QStringLiteral("nothing was changed")));
            endByStopSignal();
        }
    }
    if (!locked_) {
        emit error(QStringLiteral("Could not lock the packages folder %1: %2")
                       .arg(native(packages_), QString::fromLocal8Bit(strerror(err))));
        return false;
    }
    recoverFolders(packages_);
    recoverFolders(home_ + QLatin1String("/dlib"));
    removeIndexTemporaries();
    return true;
}

// The index backups and temporary copies that a library build killed in a package's lib folder
// left: NAME.lcg.BAK, NAME.lcg.BAK.XXXXXX and NAME.lcg.XXXXXX. The index itself is always whole.
void Manager::removeIndexTemporaries()
{
    static const QRegularExpression pattern(QStringLiteral("\\.lcg(\\.BAK(\\.[A-Za-z0-9]{6})?|\\.[A-Za-z0-9]{6})$"));
    QDir dir(packages_);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir lib(dir.filePath(entry + QLatin1String("/lib")));
        for (const QString& file : lib.entryList(QDir::Files | QDir::Hidden)) {
            if (!pattern.match(file).hasMatch())
                continue;
            if (QFile::remove(lib.filePath(file)))
                emit info(QStringLiteral("Removed %1, left by a library build that did not finish").arg(native(lib.filePath(file))));
            else
                emit warning(QStringLiteral("Could not remove %1, left by a library build that did not finish")
                                 .arg(native(lib.filePath(file))));
        }
    }
}

void Manager::recoverFolders(const QString& folder)
{
    QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString name = previousFolderPackage(entry);
        if (isPackageName(name)) {
            if (restorePackage(dir.filePath(entry), dir.filePath(name), home_ + QLatin1String("/dlib")))
                emit warning(QStringLiteral("Restored package '%1' as it was before an installation that did not finish")
                                 .arg(name));
            else
                emit error(QStringLiteral("Could not restore package '%1' from %2").arg(name, native(dir.filePath(entry))));
        } else if (isStagingFolder(entry)) {
            QDir(dir.filePath(entry)).removeRecursively();
            emit info(QStringLiteral("Removed %1, left by an installation that did not finish")
                          .arg(native(dir.filePath(entry))));
        }
    }
}

QString Manager::packagesPath() const { return packages_; }

bool Manager::stopped()
{
    if (!stopSignal())
        return false;
    emit error(stopText());
    return true;
}

bool Manager::nameRefused(const QString& name)
{
    const QString fault = packageNameFault(name);
    if (!fault.isEmpty())
        emit error(QStringLiteral("Refused package name '%1': it %2").arg(name, fault));
    return !fault.isEmpty();
}

bool Manager::enterPart(QDir& dir, const QString& part)
{
    if (part.isEmpty())
        return true;
    if (!dir.mkpath(part) || !dir.cd(part)) { // mkpath is true for a folder already there
        emit error(QStringLiteral("Could not create directory '%1' in '%2'").arg(native(part), native(dir.absolutePath())));
        return false;
    }
    return true;
}

std::optional<QDir> Manager::packageDirectory(const QString& first, const QString& second)
{
    if (packages_.isEmpty())
        return std::nullopt; // never the current folder in its place
    if (!first.isEmpty() && nameRefused(first))
        return std::nullopt;
    QDir dir(packages_);
    if (!dir.exists() && !QDir().mkpath(packages_)) {
        emit error(QStringLiteral("Could not create directory '%1'").arg(native(QFileInfo(packages_).absoluteFilePath())));
        return std::nullopt;
    }
    if (!enterPart(dir, first) || !enterPart(dir, second))
        return std::nullopt;
    return dir;
}

void Manager::refreshPackageList()
{
    prepareFolders();
    listPackages();
}

void Manager::listPackages()
{
    installed_.clear();
    const QDir dir(packages_);
    if (packages_.isEmpty() || !dir.exists())
        return; // nothing installed: the folder is made by the first operation that changes it
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QString file = dir.filePath(sub + QLatin1String("/package.json"));
        if (!QFileInfo::exists(file)) {
            emit warning(QStringLiteral("File package.json is missing from ORVEX packages directory: %1").arg(sub));
            continue;
        }
        const Package record = Package::fromFile(file);
        if (record.isValid()) {
            installed_.append(record);
            if (prepared_) // once per manager and package, when someone hears it
                reportUnknownKeys(record);
        } else
            emit warning(QStringLiteral("Found invalid package in ORVEX packages directory: %1").arg(sub));
    }
}

void Manager::reportUnknownKeys(const Package& record)
{
    if (reportedKeys_.contains(record.name()))
        return;
    reportedKeys_.insert(record.name());
    for (const QString& key : record.unknownKeys())
        emit warning(QStringLiteral("Unknown key found in package data '%1' of package %2").arg(key, record.name()));
}

Package Manager::package(const QString& name) const
{
    for (const Package& record : installed_)
        if (record.name().compare(name, Qt::CaseInsensitive) == 0)
            return record;
    Package placeholder(name, QStringLiteral("0.0.0"));
    placeholder.invalidate();
    return placeholder;
}

QList<Package> Manager::packages(const QStringList& names) const
{
    QList<Package> out;
    for (const QString& name : names)
        out.append(package(name));
    return out;
}

QString Manager::installPackage(const QString& path, bool build)
{
    if (!prepareFolders())
        return QString();
    Install installer(QFileInfo(packages_).absoluteFilePath(), QFileInfo(home_).absoluteFilePath());
    installer.setKeepPrevious(true);
    connect(&installer, &Install::info, this, &Manager::info);
    connect(&installer, &Install::error, this, &Manager::error);
    QString unbuilt; // the package whose library could not be built
    bool replacing = false;
    installer.setBeforePlacing([&](const Package& meta, const QString& staged, const QString& final) {
        replacing = QFileInfo::exists(final);
        if (stopped())
            return false;
        if (!prepareStaged(meta, staged, final, build)) {
            unbuilt = meta.name();
            return false;
        }
        faultPoint("package-built"); // staged and built; the installed version untouched
        return !stopped();
    });
    const QString name = packages_.isEmpty() ? QString() : installer.install(path);
    if (!unbuilt.isEmpty())
        emit info(replacing ? QStringLiteral("Kept the previous version of package %1").arg(unbuilt)
                            : QStringLiteral("Removed package %1: its library could not be built").arg(unbuilt));
    if (name.isEmpty())
        return QString();
    discardFolder(previousFolder(packages_, name)); // the new version is in place, whole
    refreshPackageList();
    const Package record = package(name);
    if (!record.isValid()) {
        emit error(QStringLiteral("Could not locate installed package %1").arg(name));
        return QString();
    }
    emit info(QStringLiteral("Package '%1' installed successfully").arg(record.name()));
    return record.name();
}

// The staged folder's index written, and with build built, under the paths of its final folder.
bool Manager::prepareStaged(const Package& meta, const QString& staged, const QString& final, bool build)
{
    if (!writeLibraryIndex(meta, staged))
        return false;
    if (!build)
        return moveIndexPaths(QDir(staged).filePath(QStringLiteral("lib/") + meta.name() + QLatin1String(".lcg")), staged,
                              final);
    emit info(QStringLiteral("Building package %1...").arg(meta.name()));
    return buildIn(meta, staged, final);
}

// The absolute paths of the record's sources below srcDir, '/' separated; false (reported) when
// one would leave that folder.
bool Manager::sourcePaths(const Package& record, const QDir& srcDir, QStringList* paths)
{
    QString offending;
    if (!record.sourcesConfined(&offending)) {
        emit error(QStringLiteral("Refused source '%1' of package %2: it lies outside the package's src folder")
                       .arg(offending, record.name()));
        return false;
    }
    paths->append(sourceFiles(record, srcDir));
    return true;
}

// The index file: a header comment, then one source path a line; written whole or not at all.
bool Manager::writeLibraryIndex(const Package& record, const QString& folder)
{
    QDir lib(folder), src(folder);
    QStringList sources;
    if (!enterPart(lib, QStringLiteral("lib")) || !enterPart(src, QStringLiteral("src")) ||
        !sourcePaths(record, src, &sources))
        return false;
    const QString path = lib.absoluteFilePath(record.name() + QLatin1String(".lcg"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        emit error(QStringLiteral("Could not open/create file '%1'").arg(native(path)));
        return false;
    }
    QByteArray text = QStringLiteral("/*\n** Package: %1\n** Version: %2\n** Author: %3\n** Description: %4\n*/\n\n")
                          .arg(record.name(), record.version(), record.author(), record.description())
                          .toUtf8();
    for (const QString& source : sources)
        text += source.toLocal8Bit() + '\n';
    if (file.write(text) != text.size() || !file.commit()) {
        emit error(QStringLiteral("Could not write file '%1'").arg(native(path)));
        return false;
    }
    return true;
}

// The index's source lines below `from` made to name the same files below `to`; written whole.
bool Manager::moveIndexPaths(const QString& index, const QString& from, const QString& to)
{
    QFile in(index);
    if (!in.open(QIODevice::ReadOnly)) {
        emit error(QStringLiteral("Could not open file '%1'").arg(native(index)));
        return false;
    }
    const QByteArray prefix = QFile::encodeName(from + QLatin1Char('/'));
    const QByteArray target = QFile::encodeName(to + QLatin1Char('/'));
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    for (QByteArray& line : lines)
        if (line.startsWith(prefix)) // a source line: it starts in the first column
            line = target + line.mid(prefix.size());
    const QByteArray text = lines.join('\n');
    QSaveFile out(index);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        emit error(QStringLiteral("Could not write file '%1'").arg(native(index)));
        return false;
    }
    return true;
}

// Each archive installed and built before the next: one that fails is not installed and does not
// hold back the others.
QStringList Manager::installPackages(const QStringList& paths)
{
    QStringList built;
    for (const QString& path : paths) {
        if (stopped())
            break;
        const QString name = installPackage(path, true);
        if (!name.isEmpty())
            built.append(name);
    }
    return built;
}

void Manager::printInstalled()
{
    emit info(QStringLiteral("Found %1 installed packages").arg(installed_.size()));
    for (const Package& record : installed_) {
        emit info(QStringLiteral("\t%1 : %2").arg(record.name(), record.version()));
        const QString reason = incompleteReason(record);
        if (!reason.isEmpty())
            emit warning(QStringLiteral("Package '%1' is incomplete: %2").arg(record.name(), reason));
    }
}

QString Manager::incompleteReason(const Package& record) const
{
    if (packages_.isEmpty() || !isPackageName(record.name()))
        return QString();
    const QDir folder(QDir(packages_).filePath(record.name()));
    const QString index = folder.filePath(QStringLiteral("lib/") + record.name() + QLatin1String(".lcg"));
    QStringList needed{index};
    if (record.sourcesConfined(nullptr))
        needed.append(sourceFiles(record, QDir(folder.filePath(QStringLiteral("src")))));
    for (const QString& path : needed)
        if (!QFileInfo(path).isFile())
            return QStringLiteral("%1 is missing").arg(native(path));
    if (!record.src().isEmpty() && !listsDefinitions(index))
        return QStringLiteral("%1 lists no procedures").arg(native(index));
    return QString();
}

bool Manager::removePackage(const QString& name)
{
    if (!prepareFolders())
        return false;
    const Package record = package(name);
    if (!record.isValid()) {
        emit error(QStringLiteral("Package '%1' not found").arg(name));
        return false;
    }
    if (nameRefused(record.name()))
        return false;
    QDir folder(QDir(packages_).absoluteFilePath(record.name()));
    if (!discardFolder(folder.absolutePath())) {
        emit error(QStringLiteral("Could not fully remove package '%1' directory: %2").arg(name, native(folder.absolutePath())));
        return false;
    }
    emit info(QStringLiteral("Successfully removed directory for package %1").arg(name));
    return removeDlibFiles(record);
}

bool Manager::removeDlibFiles(const Package& record)
{
    QDir dlib(home_);
    if (!dlib.cd(QStringLiteral("dlib"))) {
        emit error(QStringLiteral("ORVEX Home is either incorrectly specified or corrupt. Could not 'cd' to 'dlib' "
                                  "directory: %1")
                       .arg(native(QDir(home_).absolutePath())));
        return false;
    }
    for (const QString& entry : record.dlib()) {
        if (const QString owner = dlibOwner(packages_, record.name(), entry); !owner.isEmpty()) {
            emit warning(QStringLiteral("[2/2] Kept dlibrary '%1': package '%2' lists it too").arg(entry, owner));
            continue;
        }
        // Only plain names were ever placed in dlib: any other entry names nothing of the package.
        if (isPlainName(entry) && dlib.remove(entry))
            emit info(QStringLiteral("[2/2] Successfully removed dlibrary for package %1").arg(record.name()));
        else
            emit warning(QStringLiteral("[2/2] Could not find dlibrary '%1' for package '%2'. Ignoring")
                             .arg(entry, record.name()));
    }
    return true;
}

bool Manager::removePackages(const QStringList& names)
{
    for (const QString& name : names)
        if (stopped() || !removePackage(name))
            return false;
    return true;
}

} // namespace orvexpkg
