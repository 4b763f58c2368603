// The interpreter start-up, each case in a child process: where the home folder comes from, and
// the end of the program when the configuration file cannot be read.
#include "execution/commandaction.h"

#include "testprocessfolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// A home folder with the built configuration (or the given text) and an "orvex" program in it; the
// same path in the death test's child, which runs the test body again, and removed by the parent.
struct HomeDir {
    explicit HomeDir(const char* tag) : dir(testProcessFolder() + "/startup-homes/" + tag)
    {
        QDir(dir.path).removeRecursively();
        QDir().mkpath(dir.path);
    }
    ~HomeDir() { QDir(dir.path).removeRecursively(); } // never run in the child, which ends with _Exit
    struct {
        QString path;
        QString filePath(const QString& name) const { return path + QLatin1Char('/') + name; }
    } dir;
    QString path() const { return dir.path; }
};

QString makeHome(HomeDir& home, const QByteArray* config = nullptr)
{
    auto& dir = home.dir;
    for (const char* name : {"orvex.cfg", "orvex.so"}) // the configuration and the companion library
        QFile::link(QStringLiteral(ORVEX_TEST_HOME) + QLatin1String(name), dir.filePath(QLatin1String(name)));
    if (config) {
        QFile::remove(dir.filePath(QStringLiteral("orvex.cfg")));
        QFile cfg(dir.filePath(QStringLiteral("orvex.cfg")));
        cfg.open(QIODevice::WriteOnly | QIODevice::Truncate);
        cfg.write(*config);
    }
    QFile program(dir.filePath(QStringLiteral("orvex")));
    program.open(QIODevice::WriteOnly);
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir.path;
}

// The child's start: message boxes close themselves; the home folder goes to standard error.
[[noreturn]] void startAndReport(const char* homeVariable, const QString& applicationDir, const QString& path)
{
    if (homeVariable)
        qputenv("ORVEXHOME25", homeVariable);
    else
        qunsetenv("ORVEXHOME25");
    qputenv("PATH", path.toLocal8Bit());
    auto* closer = new QTimer;
    QObject::connect(closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    closer->start(10);
    CommandAction* executor = CommandAction::instance();
    executor->applicationDirPath = applicationDir;
    executor->startInterpreter();
    std::fprintf(stderr, "home=%s\n", executor->homeDirectory().toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(InterpreterStartup, TheHomeVariableMeansNoPathSearch)
{
    HomeDir onPath("path");
    makeHome(onPath);
    EXPECT_EXIT(startAndReport(ORVEX_TEST_HOME, QString(), onPath.path()), testing::ExitedWithCode(0),
                "home=" ORVEX_TEST_HOME);
}

TEST(InterpreterStartup, WithoutTheVariableTheProgramsFolderIsHome)
{
    HomeDir installed("installed");
    HomeDir onPath("path");
    const QString home = makeHome(installed);
    makeHome(onPath);
    EXPECT_EXIT(startAndReport(nullptr, home, onPath.path()), testing::ExitedWithCode(0),
                ("home=" + home + "/").toStdString());
    EXPECT_EXIT(startAndReport(nullptr, QStringLiteral("/nonexistent"), onPath.path()), testing::ExitedWithCode(0),
                ("home=" + onPath.path() + "/").toStdString());
}

// A home folder whose name holds ';' and a backslash is the home as the system names it, from the
// variable and from the program's own folder alike.
TEST(InterpreterStartup, AHomeBelowASemicolonAndABackslashIsKeptAsNamed)
{
    HomeDir special("semi;colon\\back");
    HomeDir onPath("path");
    const QString home = makeHome(special);
    makeHome(onPath);
    std::string expected = ("home=" + home + "/").toStdString();
    for (size_t at = expected.find('\\'); at != std::string::npos; at = expected.find('\\', at + 2))
        expected.insert(at, 1, '\\'); // a backslash of the pattern stands for itself
    EXPECT_EXIT(startAndReport(home.toLocal8Bit().constData(), QString(), onPath.path()), testing::ExitedWithCode(0),
                expected);
    EXPECT_EXIT(startAndReport(nullptr, home, onPath.path()), testing::ExitedWithCode(0), expected);
}

TEST(InterpreterStartup, NoProgramFoundEndsTheStart)
{
    EXPECT_EXIT(startAndReport(nullptr, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent")),
                testing::ExitedWithCode(1), "Could not determine home directory");
}

TEST(InterpreterStartup, AnUnparsableConfigurationExitsWithItsMessage)
{
    HomeDir broken("broken");
    const QByteArray garbage = "src_path = $(ORVEXDIR\n"; // a reference without its closing parenthesis
    const QString home = makeHome(broken, &garbage);
    EXPECT_EXIT(startAndReport(home.toLocal8Bit().constData(), QString(), QString()), testing::ExitedWithCode(1),
                "orvex.cfg could not be parsed or was not found in the ORVEX Home directory.");
}

} // namespace
