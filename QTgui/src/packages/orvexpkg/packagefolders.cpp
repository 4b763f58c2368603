// Staging and previous-version folders and the one-step folder swap of installations.
// Not the extraction nor the recovery's messages (install.cpp, manager.cpp).
#include "packages/orvexpkg/packagefolders.h"

#include "packages/orvexpkg/package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace orvexpkg {

const char* const STAGING_TEMPLATE = ".orvexpkg-XXXXXX";
const char* const PREVIOUS_DLIB_FOLDER = ".orvexpkg-dlib";

namespace {

const char* const PREVIOUS_PREFIX = ".orvexpkg-previous-";
const char* const ASIDE_PREFIX = ".orvexpkg-aside-"; // a folder moved aside while a swap takes three steps

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool renamePath(const QString& from, const QString& to)
{
    return std::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

// The file system's answers that mean "no exchange here", not a failure of the paths.
bool exchangeUnsupported(int e) { return e == EINVAL || e == ENOSYS || e == EOPNOTSUPP; }

#ifdef ORVEXPKG_FAULT_POINTS
bool faultListed(const char* kind, const char* name)
{
    const QStringList points = QString::fromLocal8Bit(qgetenv("ORVEX_FAULT_POINTS")).split(QLatin1Char(','));
    return points.contains(QLatin1String(kind) + QLatin1Char(':') + QLatin1String(name));
}
#endif

} // namespace

QString previousFolder(const QString& packagesDir, const QString& name)
{
    return packagesDir + QLatin1Char('/') + QLatin1String(PREVIOUS_PREFIX) + name;
}

QString previousFolderPackage(const QString& entry)
{
    return entry.startsWith(QLatin1String(PREVIOUS_PREFIX)) ? entry.mid(int(strlen(PREVIOUS_PREFIX))) : QString();
}

bool isStagingFolder(const QString& entry)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.orvexpkg-[A-Za-z0-9]{6}$"));
    return pattern.match(entry).hasMatch() || entry.startsWith(QLatin1String(ASIDE_PREFIX));
}

bool swapFolders(const QString& from, const QString& to)
{
    if (!faultRefused("rename-exchange")) {
        if (renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_EXCHANGE) == 0)
            return true;
        if (!exchangeUnsupported(errno))
            return false;
    }
    const QFileInfo target(to);
    const QString aside = target.path() + QLatin1Char('/') + QLatin1String(ASIDE_PREFIX) + target.fileName();
    QDir(aside).removeRecursively();
    if (!renamePath(to, aside))
        return false;
    faultPoint("package-moved-aside"); // the old folder is away, the new one not yet in place
    if (!renamePath(from, to)) {
        renamePath(aside, to);
        return false;
    }
    return renamePath(aside, from);
}

namespace {

// The folder renamed to a fresh staging name beside it (an empty folder that the rename replaces);
// "" when it could not be moved.
QString moveAside(const QString& path)
{
    QTemporaryDir aside(QFileInfo(path).path() + QLatin1Char('/') + QLatin1String(STAGING_TEMPLATE));
    if (!aside.isValid() || !renamePath(path, aside.path()))
        return QString();
    aside.setAutoRemove(false);
    return aside.path();
}

} // namespace

bool restoreFolder(const QString& previous, const QString& folder)
{
    QString aside;
    if (QFileInfo::exists(folder) && (aside = moveAside(folder)).isEmpty()) // the version that did not finish
        return false;
    faultPoint("restore-moved-aside"); // only the previous version stands: the next run restores it
    if (!renamePath(previous, folder))
        return false;
    if (!aside.isEmpty())
        QDir(aside).removeRecursively();
    return true;
}

namespace {

// The dlib files of the package whose folder is `folder`, by its metadata; none without one.
QStringList listedDlibFiles(const QString& folder)
{
    return Package::fromFile(folder + QLatin1String("/package.json")).dlib();
}

} // namespace

bool restorePackage(const QString& previous, const QString& folder, const QString& dlibDir)
{
    const QDir kept(previous + QLatin1Char('/') + QLatin1String(PREVIOUS_DLIB_FOLDER));
    const QStringList files = kept.entryList(QDir::Files | QDir::Hidden);
    if (!files.isEmpty()) {
        // Copied beside their places first (a staging folder, removed by the next run after a kill).
        QTemporaryDir staging(dlibDir + QLatin1Char('/') + QLatin1String(STAGING_TEMPLATE));
        if (!staging.isValid())
            return false;
        for (const QString& file : files)
            if (!QFile::copy(kept.filePath(file), staging.filePath(file)) ||
                !renamePath(staging.filePath(file), dlibDir + QLatin1Char('/') + file))
                return false;
    }
    const QStringList previousFiles = listedDlibFiles(previous);
    for (const QString& file : listedDlibFiles(folder))
        if (isPlainName(file) && !previousFiles.contains(file))
            QFile::remove(dlibDir + QLatin1Char('/') + file); // the undone version's own
    faultPoint("restore-dlib-in-place");
    if (!files.isEmpty() && !QDir(kept.path()).removeRecursively())
        return false;
    return restoreFolder(previous, folder);
}

QString dlibOwner(const QString& packagesDir, const QString& name, const QString& file)
{
    const QDir dir(packagesDir);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const Package record = Package::fromFile(dir.filePath(entry + QLatin1String("/package.json")));
        if (record.isValid() && record.name().compare(name, Qt::CaseInsensitive) != 0 && record.dlib().contains(file))
            return record.name();
    }
    return QString();
}

bool discardFolder(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    const QString aside = moveAside(path);
    if (aside.isEmpty())
        return false;
    QDir(aside).removeRecursively();
    return true;
}

namespace {

volatile sig_atomic_t caughtSignal = 0;
const int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

void noteSignal(int sig) { caughtSignal = sig; }

} // namespace

void catchStopSignals()
{
    struct sigaction sa {};
    sa.sa_handler = noteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no restart: a wait for the packages folder's lock ends
    for (int sig : STOP_SIGNALS)
        sigaction(sig, &sa, nullptr);
}

int stopSignal() { return caughtSignal; }

QString stopText(const QString& outcome)
{
    return QStringLiteral("Stopped by signal %1 (%2): %3")
        .arg(int(caughtSignal))
        .arg(QString::fromLocal8Bit(strsignal(caughtSignal)), outcome);
}

void endByStopSignal()
{
    const int sig = caughtSignal;
    if (sig == 0)
        return;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void faultPoint(const char* name)
{
#ifdef ORVEXPKG_FAULT_POINTS
    if (faultListed("stop", name))
        std::raise(SIGKILL); // as a kill would: no clean-up runs
    if (faultListed("hold", name)) {
        std::fprintf(stderr, "[Fault point] Held at %s\n", name);
        std::fflush(stderr);
        char c;
        for (ssize_t n; (n = read(STDIN_FILENO, &c, 1)) != 0 && (n > 0 || errno == EINTR);) {
        }
    }
#else
    (void)name;
#endif
}

bool faultRefused(const char* name)
{
#ifdef ORVEXPKG_FAULT_POINTS
    return faultListed("refuse", name);
#else
    (void)name;
    return false;
#endif
}

} // namespace orvexpkg
