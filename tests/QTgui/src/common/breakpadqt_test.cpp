// Crash dumps: where the dump folder lies, and a crash in a child process that writes a dump and starts the reporter.
// Not a test of the backtrace's contents beyond its heading.
#include "common/breakpadqt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long the test waits for the reporter to write its arguments.
constexpr int kReporterTimeoutMs = 30000;

QStringList debugMessages;

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

void collectDebug(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg)
        debugMessages << message;
}

TEST(BreakpadQt, RelativeDumpFoldersLieBesideTheProgram)
{
    const QString name = QStringLiteral("tmp-dumps-%1").arg(QCoreApplication::applicationPid());
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    QTemporaryDir absolute;
    const QString given = absolute.path() + QStringLiteral("/dumps");
    debugMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    BreakpadQt::instance().setDumpPath(name);
    const int afterRelative = debugMessages.size();
    BreakpadQt::instance().setDumpPath(given);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(QFileInfo(beside).isDir());
    EXPECT_EQ(modeOf(beside), 0700u);
    QDir(beside).removeRecursively();
    ASSERT_EQ(afterRelative, 1);
    EXPECT_EQ(debugMessages.first(), QStringLiteral("BreakpadQt: setDumpPath: %1 -> %2").arg(name, beside));
    EXPECT_EQ(debugMessages.size(), 1) << "an absolute path logs nothing";
    EXPECT_TRUE(QFileInfo(given).isDir());
}

// Reads from the FIFO until the fake reporter's closing line, waiting at most kReporterTimeoutMs for each piece.
QByteArray readReport(int fd)
{
    QByteArray report;
    pollfd wait{fd, POLLIN, 0};
    while (!report.endsWith("end\n") && poll(&wait, 1, kReporterTimeoutMs) > 0) {
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        report.append(buffer, static_cast<int>(n));
    }
    return report;
}

TEST(BreakpadQt, CrashWritesADumpAndStartsTheReporterWithIt)
{
    // The death test's child runs this test again: the folder is the configuration folder it shares with us.
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/crash");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString dumps = folder + QStringLiteral("/dumps");
    const QString fifo = folder + QStringLiteral("/report");
    const QString script = folder + QStringLiteral("/reporter");
    ASSERT_TRUE(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 || errno == EEXIST);
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" end > '" + QFile::encodeName(fifo) + "'\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Both ends held open here: the reader sees no hang-up before the reporter writes.
    const int reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    const int keepOpen = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(keepOpen, 0);
    EXPECT_EXIT(
        {
            BreakpadQt::instance().setDumpPath(dumps);
            BreakpadQt::instance().setReporter(script);
            raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const QByteArray report = readReport(reader);
    close(keepOpen);
    close(reader);
    const QStringList written = QDir(dumps).entryList(QStringList{QStringLiteral("*.dmp")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString dump = dumps + QLatin1Char('/') + written.first();
    EXPECT_EQ(report, "1\n" + QFile::encodeName(dump) + "\nend\n");
    QFile dumpFile(dump);
    ASSERT_TRUE(dumpFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dumpFile.readAll().startsWith("signal 11\naddress 0x"));
    EXPECT_EQ(modeOf(dump), 0600u);
}

} // namespace
