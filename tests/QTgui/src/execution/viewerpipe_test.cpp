// The viewer pipe, with a stand-in viewer that records its arguments and the messages it gets.
#include "execution_fixture.h"

#include "common/guiutils.h"
#include "engine/orvex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class ViewerPipe : public ExecutionTest
{
protected:
    void SetUp() override
    {
        // Comes first because it checks the temporary folder and makes it the working directory,
        // on which the log path and plot.tkf below depend.
        ExecutionTest::SetUp();
        char home[ORVEX_PATH_LEN] = "";
        // The old home is read before ORVEX_SetHome replaces it.
        ORVEX_GetHome(home);
        savedHome = home;
        ASSERT_TRUE(viewerHome.isValid());
        // The viewer must lie inside the home folder to be accepted. QFile::copy carries the
        // permissions over, so the copy can be executed.
        ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_TKFVIEW), viewerHome.filePath(QStringLiteral("tkfview"))));
        ASSERT_EQ(ORVEX_SetHome(viewerHome.path().toLocal8Bit().constData()), 0);
        log = folder.filePath(QStringLiteral("viewer.log"));
        // The viewer inherits the environment of this process, so the variable must be set before
        // a test starts one.
        qputenv("FAKE_TKFVIEW_LOG", log.toLocal8Bit());
        writeFile(QStringLiteral("plot.tkf"), "TKF graphics\n");
    }
    void TearDown() override
    {
        // A start line separates its arguments by tabs, a message line holds them in one text with
        // spaces; splitting at both finds the copies in either. This needs the log, which goes
        // away with the folder after TearDown.
        for (const QString& line : logLines()) // the copies that a real viewer would delete
            for (const QString& field : line.split(QRegularExpression(QStringLiteral("[\t ]"))))
                if (QFileInfo(field).fileName().startsWith(QLatin1String("orvex_")))
                    QFile::remove(field);
        // Done before viewerHome is destroyed, so the interpreter is not left with a home folder
        // that no longer exists.
        ORVEX_SetHome(savedHome.constData());
        qunsetenv("FAKE_TKFVIEW_RAW");
    }

    // A log line's fields after the viewer's process id.
    QStringList fields(int line) { return logLines().value(line).split('\t').mid(1); }
    // The process id in front of the first tab. A missing line gives an empty text, and two of
    // those would compare equal, so tests wait for their lines first.
    QString viewerOf(int line) { return logLines().value(line).section('\t', 0, 0); }

    QStringList logLines()
    {
        // A log that does not exist gives an empty list, which is how the tests below see that no
        // viewer ran.
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    bool waitLines(int n)
    {
        return QTest::qWaitFor([&] { return logLines().size() >= n; }, 10000);
    }

    QTemporaryDir viewerHome;
    QByteArray savedHome;
    QString log;
};

TEST_F(ViewerPipe, ABareNameIsCopiedAndPassedWithItsFlags)
{
    ASSERT_TRUE(runToEnd(QStringLiteral("showpqg(\"plot.tkf\", \"tkfview\");")));
    ASSERT_TRUE(waitLines(1));
    // Field 0 is the kind of line, field 1 the path of the copied graphics file, and the flags
    // follow.
    const QStringList args = fields(0);
    ASSERT_GE(args.size(), 5);
    EXPECT_EQ(args.at(0), QStringLiteral("start"));
    const QFileInfo copy(args.at(1));
    EXPECT_TRUE(copy.fileName().startsWith(QLatin1String("orvex_")));
    EXPECT_TRUE(copy.fileName().endsWith(QLatin1String(".tkf")));
    QFile copied(copy.filePath());
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("TKF graphics\n"));
    copied.remove();
    EXPECT_TRUE(args.contains(QStringLiteral("-tmp")));
    EXPECT_TRUE(args.contains(QStringLiteral("-cwd=/work/folder")));
    EXPECT_TRUE(args.contains(QStringLiteral("-svrname=") + executor()->serverName()));

    // With s the running viewer is used again: the second log line is a message with the same
    // process id, not a start.
    ASSERT_TRUE(runToEnd(QStringLiteral("showpqg(\"plot.tkf\", \"tkfview s\");")));
    ASSERT_TRUE(waitLines(2));
    EXPECT_EQ(fields(1).value(0), QStringLiteral("msg")) << logLines().at(1).toStdString();
    // A message carries path and flags as one text, hence the blank before -tmp.
    EXPECT_TRUE(fields(1).value(1).contains(QLatin1String(" -tmp -cwd=/work/folder")));
    EXPECT_EQ(viewerOf(1), viewerOf(0));

    // With m a new process is started although one is already connected.
    ASSERT_TRUE(runToEnd(QStringLiteral("showpqg(\"plot.tkf\", \"tkfview m\");")));
    ASSERT_TRUE(waitLines(3));
    EXPECT_EQ(fields(2).value(0), QStringLiteral("start"));
    EXPECT_NE(viewerOf(2), viewerOf(0));

    // The first viewer is let go; its late disconnect, which deletes its socket, leaves the second one connected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return executor()->findChildren<QLocalSocket*>().size() == 1; }, 30000));
    ASSERT_TRUE(runToEnd(QStringLiteral("showpqg(\"plot.tkf\", \"tkfview s\");")));
    ASSERT_TRUE(waitLines(4));
    EXPECT_EQ(fields(3).value(0), QStringLiteral("msg"));
    EXPECT_EQ(viewerOf(3), viewerOf(2));
}

TEST_F(ViewerPipe, TheRawGreetingIsAccepted)
{
    // The raw form is the number 18 and the 18 characters. The usual one has a four-byte text
    // length in between, and its leading size is 4 + 18 = 22.
    qputenv("FAKE_TKFVIEW_RAW", "1");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runToEnd(QStringLiteral("showpqg(\"plot.tkf\", \"tkfview m\");")));
    EXPECT_LT(clock.elapsed(), 4000); // no greeting would keep the hook waiting about five seconds
}

TEST_F(ViewerPipe, AConnectionNoViewerStartWaitsForIsRefused)
{
    // The server's socket lies in the user's own folder of the files of runs.
    EXPECT_EQ(QFileInfo(executor()->serverName()).absolutePath() + QLatin1Char('/'), runFilesFolder());
    // No viewer start is pending here. The connection itself succeeds, since the server is
    // listening, and is then closed from the server's side; hence the two checks in this order.
    QLocalSocket stranger;
    stranger.connectToServer(executor()->serverName());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 5000));
}

TEST_F(ViewerPipe, AViewerOutsideTheHomeFolderIsRefused)
{
    // Must be called before the command, because the modal box would otherwise keep it from
    // ending. The reference shows texts added later, during the run.
    QStringList& boxes = closeMessageBoxes();
    ASSERT_TRUE(runToEnd(QStringLiteral("showpqg(\"plot.tkf\", \"../tkfview x\");")));
    // An ASSERT, since first() on an empty list is not allowed.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QLatin1String("Viewer executable could not be located at: ")));
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(ViewerPipe, AViewerThatCannotStartLeavesNoTemporaryCopy)
{
    // Contents of this run alone, to tell its copy from those of other tests in the same folder.
    const QByteArray graphics = "TKF graphics " + QByteArray::number(QCoreApplication::applicationPid()) + ' '
                                + QByteArray::number(QRandomGenerator::global()->generate64()) + '\n';
    writeFile(QStringLiteral("own.tkf"), graphics);
    QFile viewer(viewerHome.filePath(QStringLiteral("noexec"))); // a file, but no program
    ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    viewer.close();
    // Without the execute permission the file is found in the home folder but starting it fails,
    // which is the path under test.
    ASSERT_TRUE(viewer.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Copies get names of their own, so they are recognized by content. When TEMP is set it is
    // searched as well; a folder listed twice does no harm, as the list just has to be empty.
    const auto copies = [&graphics] {
        QStringList found;
        QStringList folders{QDir::tempPath()};
        if (qEnvironmentVariableIsSet("TEMP"))
            folders << qEnvironmentVariable("TEMP");
        for (const QString& folder : folders)
            for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("orvex_*.tkf")}, QDir::Files)) {
                QFile file(f.filePath());
                if (file.open(QIODevice::ReadOnly) && file.readAll() == graphics)
                    found << f.filePath();
            }
        return found;
    };
    ASSERT_TRUE(runToEnd(QStringLiteral("showpqg(\"own.tkf\", \"noexec\");")));
    // Polled, since the copy may be removed some time after the command has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return copies().isEmpty(); }, 30000)) << copies().join(' ').toStdString();
    EXPECT_TRUE(logLines().isEmpty());
}

// A Unix socket file bound at path, aged by age seconds; listening when listens, else closed at once
// as a killed server leaves it. The descriptor of a listening one, else -1.
int socketFile(const QString& path, bool listens, int age)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. A name too long for it would be cut, and setting the time
    // on the full name below would then fail the test.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name.constData());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Access and modification time both go back by age seconds. This has to follow bind, which
    // creates the file.
    const timespec then[2] = {{std::time(nullptr) - age, 0}, {std::time(nullptr) - age, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, name.constData(), then, AT_SYMLINK_NOFOLLOW), 0);
    if (listens) {
        EXPECT_EQ(listen(fd, 1), 0);
        // The caller owns the descriptor and must close it; until then the socket counts as
        // served.
        return fd;
    }
    // Closing a Unix socket does not remove its file, so the name stays behind with nobody
    // listening.
    close(fd);
    return -1;
}

// Only the user's own folder of the temporary folder is looked at: another program's files beside
// it are never listed.
TEST(ViewerServers, OnlyTheSocketsThatNoServerListensOnAnyMoreAreRemoved)
{
    QTemporaryDir temp;
    // qgetenv gives an empty text both for an unset and for an empty variable, so whether each one
    // was set is kept separately.
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR"), hadTEMP = qEnvironmentVariableIsSet("TEMP");
    const QByteArray savedTemp = qgetenv("TMPDIR"), savedTEMP = qgetenv("TEMP");
    // Qt takes its temporary folder from TMPDIR on Unix, so this leads the clean-up into the
    // test's folder. TEMP is unset so that it cannot point elsewhere.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    qunsetenv("TEMP");
    const QDir own(temp.filePath(QStringLiteral("orvex-%1").arg(geteuid())));
    ASSERT_TRUE(QDir().mkpath(own.path()));
    ASSERT_TRUE(QFile::setPermissions(own.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // This one meets every condition for removal. The others each differ in one point: too young,
    // still served, another name prefix, a plain file, or outside the user's folder.
    const QString left = own.filePath(QStringLiteral("orvex_viewer_left"));
    const QString young = own.filePath(QStringLiteral("orvex_viewer_young")); // maybe between bind and listen
    const QString live = own.filePath(QStringLiteral("orvex_viewer_live"));
    const QString other = own.filePath(QStringLiteral("other_left"));
    const QString file = own.filePath(QStringLiteral("orvex_viewer_file"));
    const QString beside = temp.filePath(QStringLiteral("orvex_viewer_beside"));
    socketFile(left, false, 3600);
    socketFile(young, false, 0);
    socketFile(other, false, 3600);
    socketFile(beside, false, 3600);
    // The descriptor stays open until the checks are done; closed earlier, this old socket would
    // look just like the abandoned one.
    const int server = socketFile(live, true, 3600);
    QFile(file).open(QIODevice::WriteOnly);
    CommandAction::removeEndedViewerServers();
    EXPECT_FALSE(QFileInfo::exists(left));
    for (const QString& kept : {young, live, other, file, beside})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    close(server);
    if (hadTemp)
        qputenv("TMPDIR", savedTemp);
    else
        qunsetenv("TMPDIR");
    // TEMP was unset above, so nothing remains to be done when it was not set before; TMPDIR was
    // given a value and needs both branches.
    if (hadTEMP)
        qputenv("TEMP", savedTEMP);
}

} // namespace
