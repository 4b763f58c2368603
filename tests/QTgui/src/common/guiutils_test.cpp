// The object registry, the settings store and key, path normalisation and the main workspace.
// Not the pages that use them.
#include "common/appsettings.h"
#include "common/guiutils.h"
#include "framework/objectregistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

TEST(ObjectRegistry, SecondObjectOfAClassLeavesTheFirst)
{
    // Filed objects must live to the end of the process.
    auto* first = new QTimer;
    // The second timer shares its class with the first and is registered after it. The lookup must
    // keep returning the first, so a later registration never replaces an object already handed
    // out.
    auto* second = new QTimer;
    auto* label = new QLabel;
    // This holds only while nothing else in the process has registered a QTimer, since the
    // registry is shared by the whole process.
    EXPECT_EQ(registeredObject<QTimer>(), nullptr);
    registerObject(first);
    registerObject(second);
    registerObject(label);
    EXPECT_EQ(registeredObject<QTimer>(), first);
    EXPECT_EQ(registeredObject<QLabel>(), label);
    // The registry's key is the plain class name, so an entry can also be found by text without
    // knowing the type.
    EXPECT_EQ(objectRegistry().value(QStringLiteral("QTimer")), first);
}

TEST(AppSettings, KeysCarryVersionAndPlatform)
{
    // The prefix 25/x64/ is part of the stored key. Changing it would leave values saved under the
    // old prefix unfound.
    EXPECT_EQ(settingsKey(QStringLiteral("commandwindow/PgmState")), QStringLiteral("25/x64/commandwindow/PgmState"));
}

TEST(AppSettings, StoreLivesInTheUserConfigurationFolder)
{
    SettingsHandle settings = createSettings();
    settings->setValue(settingsKey(QStringLiteral("test/value")), 7);
    // sync writes pending changes out and updates the status, so the check below covers the actual
    // write and not just setValue.
    settings->sync();
    EXPECT_EQ(settings->status(), QSettings::NoError);
    EXPECT_TRUE(settings->fileName().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
    // A separate handle must find the value, which ties it to the common store and not to the
    // handle that wrote it.
    SettingsHandle again = createSettings();
    EXPECT_EQ(again->value(settingsKey(QStringLiteral("test/value"))).toInt(), 7);
}

namespace {

// A temporary folder made current for one test: it holds sub/file.txt.
class PathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The temporary folder may be reached through a symbolic link, while the current directory
        // is reported with links resolved. Without the canonical form the expected absolute paths
        // could differ from the results.
        root = QDir(folder.path()).canonicalPath();
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("sub")));
        QFile file(root + QStringLiteral("/sub/file.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        previous = QDir::currentPath();
        QDir::setCurrent(root);
    }
    // The process leaves the folder here, before the fixture's QTemporaryDir member is destroyed
    // and removes it.
    void TearDown() override { QDir::setCurrent(previous); }

    QTemporaryDir folder;
    QString root;
    QString previous;
};

} // namespace

TEST_F(PathTest, NativeFilePath)
{
    struct Case {
        const char* path;
        QString expected;
    };
    // In the first row "." is dropped and "deeper/.." cancels out, leaving missing/name.txt. Paths
    // that do not exist are only cleaned and stay relative; existing ones are made absolute from
    // the current folder.
    const Case cases[] = {
        {"missing/./deeper/../name.txt", QStringLiteral("missing/name.txt")},      // "." and ".." resolved
        {"missing\\.\\deeper\\..\\name.txt", QStringLiteral("missing/name.txt")}, // backslashes are separators
        {"/no/such//folder/./x/../y", QStringLiteral("/no/such/folder/y")},
        {"sub/./file.txt", root + QStringLiteral("/sub/file.txt")},                // existing: made absolute
        {"sub\\file.txt", root + QStringLiteral("/sub/file.txt")},
        {"sub", root + QStringLiteral("/sub")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nativeFilePath(QString::fromLatin1(c.path)), c.expected) << c.path;
    // The QFileInfo overload must agree with the one that takes a string.
    EXPECT_EQ(nativeFilePath(QFileInfo(QStringLiteral("sub/file.txt"))), root + QStringLiteral("/sub/file.txt"));
}

TEST_F(PathTest, NativeDirPath)
{
    struct Case {
        const char* path;
        QString expected;
    };
    // The last row is first cleaned to missing/name.txt and then loses its name, leaving
    // "missing". An existing folder is treated like a file: its own name is dropped too.
    const Case cases[] = {
        {"sub", root},                                     // an existing folder: its parent
        {"sub/file.txt", root + QStringLiteral("/sub")},
        {"nosuchfile.txt", QStringLiteral(".")},           // a missing bare name
        {"missing/./deeper/../name.txt", QStringLiteral("missing")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nativeDirPath(QString::fromLatin1(c.path)), c.expected) << c.path;
}

TEST(MainWorkspace, NullUntilSet)
{
    EXPECT_EQ(mainWorkspace(), nullptr);
    int stand_in = 0; // the pointer is only kept, never used here
    auto* workspace = reinterpret_cast<WorkspaceHandle*>(&stand_in);
    setMainWorkspace(workspace);
    EXPECT_EQ(mainWorkspace(), workspace);
    // The pointer refers to a local variable, so it must be cleared before the test returns or the
    // global would dangle.
    setMainWorkspace(nullptr);
}

TEST(CodecLabel, NameBeforeTheAliasesWithoutTheTag)
{
    struct Case {
        const char* label;
        const char* name;
    };
    // For "[Default] UTF-8 / utf8" the tag and everything from the slash on are dropped, along
    // with the spaces around the name. A "[" with no closing bracket is no tag, so that label
    // stays whole.
    const Case cases[] = {
        {"UTF-8", "UTF-8"},
        {"ISO-8859-1 / latin1 / l1", "ISO-8859-1"},
        {"[Default] UTF-8 / utf8", "UTF-8"},
        {"[unclosed UTF-8", "[unclosed UTF-8"},
        {"[] x", "x"},
        {"[tag]", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codecNameFromLabel(QString::fromLatin1(c.label)), QLatin1String(c.name)) << c.label;
}
