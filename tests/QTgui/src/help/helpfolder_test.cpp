// The user's help folder: where it lives, the version stamp deciding between keeping and replacing the
// copies, and no copy or stamp when the user's folder is the installed one. Not the engine.
#include "help/helpfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct StampCase {
    const char* name;
    const char* stamp; // null: no stamp file
    bool keepsCopies;
};

const StampCase kStampCases[] = {
    {"current stamp with blanks and a line end", "  5386 \n", true},
    {"current stamp alone", "5386", true},
    {"older stamp", "5385", false},
    {"stamp that is no number", "5386a", false},
    {"empty stamp", "", false},
    {"no stamp", nullptr, false},
};

TEST(HelpFolder, FoldersFollowTheDataFolderOrElseTheHomeFolder)
{
    const HelpFolders withData = helpFolders(QStringLiteral("/opt/orvex/"), QStringLiteral("/home/u/.local/share"));
    EXPECT_EQ(withData.user, QStringLiteral("/home/u/.local/share/Tarnex/orvex25/help"));
    EXPECT_EQ(withData.installed, QStringLiteral("/opt/orvex/help"));
    EXPECT_EQ(withData.collection, QStringLiteral("/home/u/.local/share/Tarnex/orvex25/help/orvex.qhc"));
    const HelpFolders noData = helpFolders(QStringLiteral("/opt/orvex"), QString());
    EXPECT_EQ(noData.user, QStringLiteral("/opt/orvex/help"));
    // A home folder already named help gets no second "help".
    EXPECT_EQ(helpFolders(QStringLiteral("/opt/help"), QString()).user, QStringLiteral("/opt/help"));
    EXPECT_EQ(helpFolders(QStringLiteral("/opt/Help"), QString()).user, QStringLiteral("/opt/Help/help"));
}

TEST(HelpFolder, TheStampDecidesWhetherCopiesAreKept)
{
    for (const StampCase& c : kStampCases) {
        QTemporaryDir home, data;
        const HelpFolders folders = helpFolders(home.path(), data.path());
        writeFile(folders.installed + "/orvex.qhc", "new collection");
        writeFile(folders.installed + "/orvex.qch", "new pages");
        writeFile(folders.installed + "/notes.txt", "not a help file");
        writeFile(folders.user + "/orvex.qhc", "old collection");
        if (c.stamp)
            writeFile(folders.user + "/orvex.ver", c.stamp);
        helpSyncUserFolder(folders);
        EXPECT_EQ(readAll(folders.user + "/orvex.qhc"), c.keepsCopies ? "old collection" : "new collection") << c.name;
        EXPECT_EQ(readAll(folders.user + "/orvex.qch"), "new pages") << c.name; // a missing file is always copied
        EXPECT_FALSE(QFile::exists(folders.user + "/notes.txt")) << c.name;
        EXPECT_EQ(readAll(folders.user + "/orvex.ver"), c.keepsCopies ? QByteArray(c.stamp) : "5386") << c.name;
        EXPECT_EQ(QDir(folders.user).entryList(QDir::Files).size(), 3) << c.name << ": no temporary file is left";
    }
}

TEST(HelpFolder, TheInstalledFolderAsUserFolderGetsNoStamp)
{
    QTemporaryDir home;
    const HelpFolders folders = helpFolders(home.path(), QString());
    writeFile(folders.installed + "/orvex.qhc", "collection");
    helpSyncUserFolder(folders);
    EXPECT_FALSE(QFile::exists(folders.installed + "/orvex.ver"));
    EXPECT_EQ(helpResolvedCollection(folders), QDir::cleanPath(home.path() + "/help/orvex.qhc"));
    EXPECT_EQ(helpResolvedCollection(helpFolders(home.path() + "/none", QString())), QString());
}

TEST(HelpFolder, AFolderInTheWayOfACopyKeepsItAndOtherFilesStillCopy)
{
    QTemporaryDir home, data;
    const HelpFolders folders = helpFolders(home.path(), data.path());
    writeFile(folders.installed + "/orvex.qhc", "collection");
    writeFile(folders.installed + "/orvex.qch", "pages");
    QDir().mkpath(folders.user + "/orvex.qch"); // cannot be replaced by a file
    helpSyncUserFolder(folders);
    EXPECT_TRUE(QFileInfo(folders.user + "/orvex.qch").isDir());
    EXPECT_EQ(readAll(folders.user + "/orvex.qhc"), "collection");
    EXPECT_EQ(QDir(folders.user).entryList(QDir::Files).size(), 2); // the collection and the stamp
}

} // namespace
