// File savers, the safe save, the loader and the path helpers, on files in a temporary folder.
// Not the text format's decoding (textfileformat_test.cpp).
#include "framework/utils/fileutils.h"
#include "framework/utils/savefile.h"

#include "softassertprobe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Utils;

namespace {

bool safeWrite = true;

class FileSaving : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        safeWrite = true;
        setSafeWritePreference([] { return safeWrite; });
    }
    QString path(const char* name) const { return folder.path() + QLatin1Char('/') + QLatin1String(name); }
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static void put(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList entries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System); }

    QTemporaryDir folder;
};

TEST_F(FileSaving, ReservedDeviceNamesAreRefused)
{
    struct Case {
        const char* name;
        bool refused;
    };
    const Case cases[] = {{"con", true},       {"Aux", true},         {"LPT9", true}, {"con.txt", true},
                          {"nul.x.y", true},   {"com1.src", true},    {"COM10.txt", false},
                          {"CONSOLE", false},  {"lpt.txt", false}};
    for (const Case& c : cases) {
        const QString file = path(c.name);
        FileSaver saver(file);
        EXPECT_EQ(saver.hasError(), c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(saver.errorString(), file + QStringLiteral(": Is a reserved filename on Windows. Cannot save."));
        }
        saver.write(QByteArray("x"));
        QString error;
        EXPECT_EQ(saver.finalize(&error), !c.refused) << c.name;
        EXPECT_EQ(QFileInfo::exists(file), !c.refused) << c.name;
    }
}

TEST_F(FileSaving, SafeSaveKeepsTheOldContentUntilTheCommit)
{
    for (bool safe : {true, false}) {
        safeWrite = safe;
        const QString target = path("data.src");
        put(target, "old content");
        {
            FileSaver saver(target);
            ASSERT_FALSE(saver.hasError()) << qPrintable(saver.errorString());
            EXPECT_EQ(contents(target), safe ? QByteArray("old content") : QByteArray()) << safe; // off: truncated
            saver.write(QByteArray("new"));
            EXPECT_TRUE(saver.finalize());
        }
        EXPECT_EQ(contents(target), QByteArray("new"));
        EXPECT_EQ(entries(), QStringList{QStringLiteral("data.src")}) << "no temporary file is left";
        QFile::remove(target);
    }
}

TEST_F(FileSaving, FailedOrDroppedSaversLeaveTheTargetAndNoTemporaryFile)
{
    const QString target = path("kept.src");
    put(target, "old");
    {
        FileSaver failing(target);
        failing.write(QByteArray("lost"));
        failing.recordResult(false); // as a failed write: finalize rolls back
        EXPECT_FALSE(failing.finalize());
        EXPECT_TRUE(failing.errorString().startsWith(QStringLiteral("Cannot write file ")));
        FileSaver dropped(target);
        dropped.write(QByteArray("new"));
    } // dropped without finalize: its SaveFile reports a soft assertion and rolls back
    EXPECT_EQ(contents(target), QByteArray("old"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("kept.src")});
}

TEST_F(FileSaving, DroppedSafeFileIsRolledBackAfterASoftAssertion)
{
    const QString target = path("kept.src");
    put(target, "old");
    {
        SaveFile file(target);
        ASSERT_TRUE(file.open());
        file.write("new");
    }
    EXPECT_EQ(contents(target), QByteArray("old"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("kept.src")});
}

TEST_F(FileSaving, OpenFailuresNameTheFile)
{
    const QString folderTarget = path("a folder");
    ASSERT_TRUE(QDir().mkpath(folderTarget)); // exists, but cannot be opened as a file
    const QString missing = path("no/such/folder/file.src");
    for (bool safe : {true, false}) {
        safeWrite = safe;
        FileSaver over(folderTarget);
        EXPECT_TRUE(over.hasError());
        EXPECT_TRUE(over.errorString().startsWith(QStringLiteral("Cannot overwrite file %1: ").arg(folderTarget)))
            << qPrintable(over.errorString());
        FileSaver create(missing);
        EXPECT_TRUE(create.errorString().startsWith(QStringLiteral("Cannot create file %1: ").arg(missing)))
            << qPrintable(create.errorString());
        QString error;
        EXPECT_FALSE(create.finalize(&error));
        EXPECT_EQ(error, create.errorString());
        EXPECT_FALSE(create.write(QByteArray("x")));
    }
}

TEST_F(FileSaving, NewTargetsGetTheUsualPermissions)
{
    const mode_t previous = umask(022);
    FileSaver saver(path("new.src"));
    saver.write(QByteArray("x"));
    ASSERT_TRUE(saver.finalize());
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path("new.src")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    put(path("old.src"), "x");
    QFile::setPermissions(path("old.src"), QFile::ReadOwner | QFile::WriteOwner);
    FileSaver again(path("old.src"));
    again.write(QByteArray("y"));
    ASSERT_TRUE(again.finalize());
    ASSERT_EQ(stat(QFile::encodeName(path("old.src")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u); // an existing target keeps its own
}

TEST_F(FileSaving, SavingThroughALinkKeepsTheLink)
{
    const QString real = path("real.src");
    put(real, "old");
    ASSERT_TRUE(QFile::link(real, path("link.src")));
    FileSaver saver(path("link.src"));
    saver.write(QByteArray("new"));
    ASSERT_TRUE(saver.finalize());
    EXPECT_TRUE(QFileInfo(path("link.src")).isSymLink());
    EXPECT_EQ(contents(real), QByteArray("new"));
}

// A pipe is written where it is while a reader holds it; with none the save fails at once (never
// waits); either way it stays a pipe and nothing is left beside it.
TEST_F(FileSaving, PipesAreWrittenInPlaceNeverReplaced)
{
    const QString pipe = path("p.src");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        FileSaver saver(pipe);
        EXPECT_TRUE(saver.hasError()) << "no reader";
        EXPECT_FALSE(saver.finalize());
    }
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    FileSaver saver(pipe);
    saver.write(QByteArray("new"));
    EXPECT_TRUE(saver.finalize()) << saver.errorString().toStdString();
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    ::close(reader);
    EXPECT_EQ(QByteArray(got), QByteArray("new"));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("p.src")});
}

// Device nodes (the null and the full device's numbers) on a tmpfs of a private mount namespace,
// in a child process: written in place, the full one's failure reported; both stay devices.
TEST_F(FileSaving, DevicesAreWrittenInPlaceNeverReplaced)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "device nodes need root";
    const QByteArray mnt = QFile::encodeName(path("mnt"));
    ASSERT_TRUE(QDir().mkpath(path("mnt")));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // the child's exit code: 0, or the failed step
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mnt.constData(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        const QString null = QFile::decodeName(mnt) + QStringLiteral("/null.src");
        const QString full = QFile::decodeName(mnt) + QStringLiteral("/full.src");
        if (mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
            mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            _exit(77);
        FileSaver toNull(null);
        toNull.write(QByteArray(70000, 'x'));
        if (!toNull.finalize())
            _exit(1);
        FileSaver toFull(full);
        toFull.write(QByteArray(70000, 'x'));
        if (toFull.finalize() || toFull.errorString().isEmpty())
            _exit(2);
        struct stat a {}, b {};
        if (stat(QFile::encodeName(null).constData(), &a) != 0 || !S_ISCHR(a.st_mode) ||
            stat(QFile::encodeName(full).constData(), &b) != 0 || !S_ISCHR(b.st_mode))
            _exit(3);
        if (QDir(QFile::decodeName(mnt)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size() != 2)
            _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the null device failed, 2: the full one did not, 3: replaced, 4: files left";
}

TEST_F(FileSaving, AppendUsesAPlainFile)
{
    const QString target = path("log.txt");
    put(target, "one ");
    FileSaver saver(target, QIODevice::Append);
    saver.write(QByteArray("two"));
    ASSERT_TRUE(saver.finalize());
    EXPECT_EQ(contents(target), QByteArray("one two"));
}

TEST_F(FileSaving, TemporarySaverRemovesItsFile)
{
    QString name;
    {
        TempFileSaver saver(path("download-XXXXXX"));
        ASSERT_FALSE(saver.hasError());
        name = saver.fileName();
        EXPECT_TRUE(name.startsWith(path("download-")));
        saver.write(QByteArray("data"));
        ASSERT_TRUE(saver.finalize());
        EXPECT_EQ(contents(name), QByteArray("data"));
    }
    EXPECT_FALSE(QFileInfo::exists(name));
    TempFileSaver nowhere(path("no/such/folder/XXXXXX"));
    EXPECT_TRUE(nowhere.errorString().startsWith(QStringLiteral("Cannot create temporary file in %1: ").arg(path("no/such/folder"))))
        << qPrintable(nowhere.errorString());
}

TEST_F(FileSaving, LoaderReadsWholeFilesOnly)
{
    put(path("in.txt"), "abc");
    FileLoader loader;
    EXPECT_TRUE(loader.load(path("in.txt")));
    EXPECT_EQ(loader.data(), QByteArray("abc"));
    QString error;
    EXPECT_FALSE(loader.load(path("missing.txt"), QIODevice::ReadOnly, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open %1 for reading: ").arg(path("missing.txt")))) << qPrintable(error);
    EXPECT_SOFT_ASSERT("\"!\\(mode & ~\\(QIODevice::ReadOnly \\| QIODevice::Text\\)\\)",
                       FileLoader().load(path("in.txt"), QIODevice::ReadWrite));
}

TEST(FileName, LastComponents)
{
    struct Case {
        const char* path;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"/a/b/c", -1, "/a/b/c"}, {"/a/b/c", 0, "c"},   {"/a/b/c", 1, "b/c"}, {"/a/b/c", 2, "/a/b/c"},
        {"a/b", 1, "a/b"},        {"a//b/c", 1, "b/c"}, {"c", 0, "c"},        {"/c", 0, "c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileName::lastComponents(QLatin1String(c.path), c.n), QLatin1String(c.expected)) << c.path << " " << c.n;
    EXPECT_EQ(FileName(QStringLiteral("/A/b.SRC")), FileName(QStringLiteral("/a/B.src")));
    EXPECT_EQ(FileName::cleanPathExpandingHome(QStringLiteral("~/x/../y")), QDir::homePath() + QStringLiteral("/y"));
    EXPECT_EQ(FileName::cleanPathExpandingHome(QStringLiteral("/a/~/b")), QStringLiteral("/a/~/b"));
}

TEST_F(FileSaving, LinkChainsEndAtFourteen)
{
    put(path("end"), "x");
    QString previous = path("end");
    for (int i = 1; i <= 15; ++i) {
        const QString link = path("link") + QString::number(i);
        ASSERT_TRUE(QFile::link(QFileInfo(previous).fileName(), link)); // relative to the link's folder
        previous = link;
        EXPECT_EQ(FileName::resolveSymbolicLinks(link), i <= 14 ? path("end") : QString()) << i;
    }
}

} // namespace
