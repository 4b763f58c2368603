// Archives, files, homes and process runs of the package tests.
// Not the checks: each test states what it expects.
#include "pkgfixture.h"

#include <unistd.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int RUN_TIMEOUT_MS = 120000; // a library build of a small package takes well under this

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// The home a fresh build makes, never what runs in the build's home have added to it (packages,
// their libraries, sources and settings): the source tree's home folder as the build copies it,
// the programs and libraries the build puts at the home's top, and the files it generates there.
void copyPristineHome(const QString& to)
{
    copyTree(QStringLiteral(ORVEX_SOURCE_HOME), to);
    QFile::remove(to + QStringLiteral("/CMakeLists.txt"));
    for (const char* folder : {"src", "lib", "dlib"})
        QDir().mkpath(to + QLatin1Char('/') + QLatin1String(folder));
    const QDir built(QStringLiteral(ORVEX_BUILD_HOME));
    for (const QFileInfo& f : built.entryInfoList(QDir::Files))
        if (f.isExecutable() || f.suffix() == QLatin1String("so"))
            QFile::copy(f.filePath(), to + QLatin1Char('/') + f.fileName());
    for (const char* generated : {"src/plotcontrol.sdf"}) // kernel/graphics makes it
        QFile::copy(built.filePath(QLatin1String(generated)), to + QLatin1Char('/') + QLatin1String(generated));
}

} // namespace

bool writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry& e : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name)) || file.write(e.data) != e.data.size())
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList treeOf(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.append(QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString()));
    }
    out.sort();
    return out;
}

RunResult runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QString& workDir)
{
    // The run's temporary folder is its own: removed after it, holding at most the engine's log.
    QTemporaryDir temp;
    QProcessEnvironment runEnv = env;
    runEnv.insert(QStringLiteral("TEMP"), temp.path());
    runEnv.insert(QStringLiteral("TMPDIR"), temp.path());
    QProcess p;
    p.setProcessEnvironment(runEnv);
    p.setWorkingDirectory(workDir);
    p.start(program, args);
    RunResult r;
    const qint64 pid = p.waitForStarted(RUN_TIMEOUT_MS) ? p.processId() : 0;
    if (!p.waitForFinished(RUN_TIMEOUT_MS))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    if (r.status == -1)
        return r; // a killed run had no chance to remove its temporary files
    // The user's own folder of run files stays; what is in it is checked as the folder's own.
    const QString userDir = QStringLiteral("orvex-%1").arg(getuid());
    const QString log = userDir + QStringLiteral("/mteng.%1.log").arg(pid);
    // The engine's times of its last sweeps of the folder (batch logs, used-file lists).
    const QStringList sweepStamps = {userDir + QStringLiteral("/orvex.log.sweep"), userDir + QStringLiteral("/orvex_used.sweep")};
    const auto left = [](const QString& dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    QStringList names = left(temp.path());
    if (names.removeAll(userDir))
        for (const QString& name : left(temp.path() + QLatin1Char('/') + userDir)) names << userDir + QLatin1Char('/') + name;
    for (const QString& name : names)
        if (name != log && !sweepStamps.contains(name))
            ADD_FAILURE() << QFileInfo(program).fileName().toStdString() << " left " << name.toStdString()
                          << " in its temporary folder";
    return r;
}

TempHome::TempHome(const QString& packagesDir, bool withPackageDir, const QString& below)
    : home_(below.isEmpty() ? dir_.path() : dir_.path() + QLatin1Char('/') + below),
      packages_(packagesDir.isEmpty() ? home_ + QStringLiteral("/packages") : packagesDir)
{
    copyPristineHome(home_);
    QFile cfg(file(QStringLiteral("orvex.cfg")));
    if (cfg.open(QIODevice::Append)) // a later line replaces the home's own setting
        cfg.write("\nPACKAGEDIR = " + (withPackageDir ? packages_.toLocal8Bit() : QByteArray()) + "\n");
}

QProcessEnvironment cleanEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ORVEXHOME25"));
    env.remove(QStringLiteral("ORVEX25_CFG"));
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    return env;
}
