// The archive installer: where metadata comes from, the platform filter, dlib redirection,
// re-installation, staged extraction that leaves nothing half-installed, and refused names.
#include "packages/orvexpkg/install.h"
#include "packages/orvexpkg/package.h"
#include "pkgfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using orvexpkg::Install;

namespace {

QByteArray meta(const char* name, const char* version, const char* extra = "")
{
    return QStringLiteral(R"({"name": "%1", "version": "%2"%3})").arg(name, version, extra).toUtf8();
}

class InstallTest : public ::testing::Test
{
protected:
    QString packages() const { return tmp_.path() + "/packages"; }
    QString home() const { return tmp_.path() + "/home"; }
    QString pkg(const QString& rel) const { return packages() + "/" + rel; }

    // Installs an archive of the entries; the result, and the info and error texts in order.
    QString install(const QList<ZipEntry>& entries)
    {
        const QString zip = tmp_.path() + QStringLiteral("/a%1.zip").arg(++count_);
        EXPECT_TRUE(writeZip(zip, entries));
        QDir().mkpath(packages());
        QDir().mkpath(home());
        Install installer(packages(), home());
        infos_.clear();
        errors_.clear();
        QObject::connect(&installer, &Install::info, [this](const QString& t) { infos_.append(t); });
        QObject::connect(&installer, &Install::error, [this](const QString& t) { errors_.append(t); });
        return installer.install(zip);
    }

    QTemporaryDir tmp_;
    int count_ = 0;
    QStringList infos_, errors_;
};

} // namespace

TEST_F(InstallTest, PackageJsonWinsOverAnEarlierXmlCandidate)
{
    EXPECT_EQ(install({{"app.xml", "<app><name>legacy</name></app>"}, {"package.json", meta("demo", "1.0")}}), "demo");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
    EXPECT_EQ(treeOf(packages()), QStringList({"demo/", "demo/app.xml", "demo/package.json"}));
}

// A sub-folder's package.json is the metadata only where that folder holds every entry.
TEST_F(InstallTest, APackageJsonInASubFolderBesideOtherEntriesIsNoMetadata)
{
    EXPECT_EQ(install({{"sub/package.json", meta("demo", "1.0")}, {"sub/a.txt", "A"}, {"top.txt", "T"}}), "");
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_TRUE(treeOf(packages()).isEmpty());
    EXPECT_EQ(treeOf(home()), QStringList({"sub/", "sub/a.txt", "sub/package.json", "top.txt"}));
    EXPECT_EQ(infos_.last().left(17), "Archive extracted");
}

TEST_F(InstallTest, APackageWrappedInOneFolderIsInstalledFromIt)
{
    EXPECT_EQ(install({{"sub/", ""}, {"sub/package.json", meta("demo", "1.0")}, {"sub/a.txt", "A"}}), "demo");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_EQ(treeOf(packages()), QStringList({"demo/", "demo/a.txt", "demo/package.json"}));
}

TEST_F(InstallTest, LegacyXmlBesideASubFolderJsonBecomesThePackageJson)
{
    EXPECT_EQ(install({{"sub/package.json", meta("other", "1.0")},
                       {"app.xml", "<app><name>legacy</name><source>l.src</source></app>"}}),
              "legacy");
    EXPECT_TRUE(infos_.contains("Found possible legacy package metadata (XML) file. Converting to new package"));
    const orvexpkg::Package p = orvexpkg::Package::fromFile(pkg("legacy/package.json"));
    EXPECT_EQ(p.src(), QStringList{"l.src"});
    EXPECT_EQ(p.version(), "0.0.0");
}

TEST(PlatformFilter, NamesOfThisPlatformAreShortenedAndOthersSkipped)
{
    const struct {
        const char* entry;
        const char* extracted; // "" skipped
    } cases[] = {
        {"tool-linux64.bin", "tool.bin"},     {"tool-win64.exe", ""},
        {"tool-linux32.bin", ""},             {"tool-linux.bin", "tool.bin"},
        {"data-any.fmt", "data.fmt"},         {"data-any32.fmt", ""},
        {"solver-macosx64.dylib", ""},        {"readme-windows.txt", ""}, // "-win" is an occurrence
        {"plain.txt", "plain.txt"},           {"tool-win32-linux64.so", "tool.so"},
        {"lib.tar-linux32.gz", "lib.tar-linux32.gz"}, // only the name up to the first '.' is searched
        {"lib-any.tar-linux32.gz", "lib.tar.gz"},     // but every occurrence is removed
    };
    for (const auto& c : cases)
        EXPECT_EQ(Install::platformFileName(c.entry), c.extracted) << c.entry;
}

TEST_F(InstallTest, ThePlatformFilterInAnArchiveLetsTheLaterEntryWin)
{
    EXPECT_EQ(install({{"package.json", meta("demo", "1.0")},
                       {"bin/tool-linux.bin", "first"},
                       {"bin/tool-linux64.bin", "second"},
                       {"bin/tool-win64.exe", "w"}}),
              "demo");
    EXPECT_EQ(readFile(pkg("demo/bin/tool.bin")), "second");
    EXPECT_FALSE(QFile::exists(pkg("demo/bin/tool.exe")));
    EXPECT_TRUE(infos_.contains("Skipping file bin/tool-win64.exe. Does not meet criteria for this platform/architecture."));
}

TEST_F(InstallTest, DlibFilesLandInTheHomeDlibFolderFromAnySubFolder)
{
    EXPECT_EQ(install({{"package.json", meta("demo", "1.0", R"(, "dlib": ["solver.so", "other-linux64.so"])")},
                       {"deep/bin/solver-linux64.so", "S"},
                       {"bin/other-linux64.so", "O"}}),
              "demo");
    EXPECT_EQ(readFile(home() + "/dlib/solver.so"), "S");
    EXPECT_EQ(readFile(pkg("demo/bin/other.so")), "O"); // the listed name keeps its platform part
    EXPECT_EQ(treeOf(home() + "/dlib"), QStringList{"solver.so"});
}

TEST_F(InstallTest, ReinstallingLeavesExactlyTheNewArchivesFiles)
{
    install({{"package.json", meta("demo", "1.0")}, {"a.txt", "a1"}, {"b.txt", "b1"}});
    EXPECT_EQ(install({{"package.json", meta("demo", "2.0")}, {"a.txt", "a2"}}), "demo");
    EXPECT_TRUE(infos_.contains(QStringLiteral("Replacing existing package 'demo <1.0>' with new version '2.0' at '%1'")
                                    .arg(QDir::toNativeSeparators(pkg("demo")))));
    EXPECT_EQ(readFile(pkg("demo/a.txt")), "a2");
    EXPECT_EQ(treeOf(packages()), QStringList({"demo/", "demo/a.txt", "demo/package.json"}));
}

TEST_F(InstallTest, AFailedReinstallLeavesTheOldPackageUntouched)
{
    install({{"package.json", meta("demo", "1.0")}, {"a.txt", "a1"}, {"src/x.src", "x"}});
    const QStringList before = treeOf(packages());
    EXPECT_EQ(install({{"package.json", meta("demo", "2.0")}, {"a.txt", "a2"}, {"x", "file"}, {"x/y", "below a file"}}), "");
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("Could not create directory")) << errors_[0].toStdString();
    EXPECT_EQ(readFile(pkg("demo/a.txt")), "a1");
    EXPECT_EQ(orvexpkg::Package::fromFile(pkg("demo/package.json")).version(), "1.0");
    EXPECT_EQ(treeOf(packages()), before); // no staging folder left behind
}

TEST_F(InstallTest, AFailedNewInstallLeavesNoPackageFolderNorDlibFile)
{
    EXPECT_EQ(install({{"package.json", meta("fresh", "1.0", R"(, "dlib": ["f.so"])")},
                       {"f.so", "F"},
                       {"x", "file"},
                       {"x/y", "below a file"}}),
              "");
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("Could not create directory")) << errors_[0].toStdString();
    EXPECT_TRUE(treeOf(packages()).isEmpty());
    EXPECT_FALSE(QFile::exists(home() + "/dlib/f.so"));
}

TEST_F(InstallTest, ANameThatDiffersOnlyInLetterCaseIsAConflict)
{
    install({{"package.json", meta("Demo", "1.0")}, {"a.txt", "a1"}});
    EXPECT_EQ(install({{"package.json", meta("demo", "2.0")}, {"a.txt", "a2"}}), "");
    EXPECT_EQ(errors_, QStringList{"Package name conflict. Attempting to replace existing package 'Demo' with new "
                                   "package 'demo', but the names differ"});
    EXPECT_EQ(treeOf(packages()), QStringList({"Demo/", "Demo/a.txt", "Demo/package.json"}));
}

TEST_F(InstallTest, EntriesAndNamesThatLeaveTheirFolderAreRefused)
{
    const struct {
        const char* what;
        QList<ZipEntry> entries;
    } cases[] = {
        {"dot-dot entry", {{"package.json", meta("demo", "1.0")}, {"../evil.txt", "x"}}},
        {"hidden dot-dot", {{"package.json", meta("demo", "1.0")}, {"src/../../evil.txt", "x"}}},
        {"absolute entry", {{"package.json", meta("demo", "1.0")}, {"/tmp/evil.txt", "x"}}},
        {"dot-dot without metadata", {{"../evil.txt", "x"}}},
        {"package name", {{"package.json", meta("../x", "1.0")}, {"a.txt", "x"}}},
        {"source outside src", {{"package.json", meta("demo", "1.0", R"(, "src": ["../../startup"])")}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(install(c.entries), "") << c.what;
        EXPECT_EQ(errors_.size(), 1) << c.what;
        EXPECT_TRUE(errors_.value(0).startsWith("Refused package")) << c.what << ": " << errors_.value(0).toStdString();
        EXPECT_TRUE(treeOf(packages()).isEmpty()) << c.what;
        EXPECT_TRUE(treeOf(home()).isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(tmp_.path() + "/evil.txt")) << c.what;
    }
}

TEST_F(InstallTest, WithoutMetadataFilesOfTheHomeFolderAreKept)
{
    writeFile(home() + "/startup", "mine");
    EXPECT_EQ(install({{"startup", "theirs"}, {"src/new.src", "n"}}), "");
    EXPECT_EQ(readFile(home() + "/startup"), "mine");
    EXPECT_EQ(readFile(home() + "/src/new.src"), "n");
    EXPECT_TRUE(infos_.contains(QStringLiteral("Skipping file %1. A file of that name exists in the ORVEX installation "
                                               "directory.")
                                    .arg(QDir::toNativeSeparators(home() + "/startup"))));
}

TEST_F(InstallTest, MissingAndOtherFilesInstallNothing)
{
    Install installer(packages(), home());
    QSignalSpy errors(&installer, &Install::error);
    EXPECT_EQ(installer.install(tmp_.path() + "/absent.zip"), "");
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toString(), QStringLiteral("Package '%1' does not exist.").arg(tmp_.path() + "/absent.zip"));
    writeFile(tmp_.path() + "/package.json", meta("demo", "1.0"));
    EXPECT_EQ(installer.install(tmp_.path() + "/package.json"), "");
    writeFile(tmp_.path() + "/broken.zip", "not a zip");
    EXPECT_EQ(installer.install(tmp_.path() + "/broken.zip"), "");
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors[1][0].toString(), QStringLiteral("Could not get open package '%1'").arg(tmp_.path() + "/broken.zip"));
}

// A package.json that is there but empty or blank is damaged metadata: nothing is extracted, in the
// home folder least of all.
TEST_F(InstallTest, AnEmptyOrBlankPackageJsonStopsTheInstall)
{
    for (const char* json : {"", " \n\t\n"}) {
        writeFile(home() + "/startup", "mine");
        EXPECT_EQ(install({{"package.json", json}, {"startup", "theirs"}, {"src/new.src", "n"}}), "") << json;
        ASSERT_EQ(errors_.size(), 1) << json;
        EXPECT_TRUE(errors_[0].endsWith("metadata is invalid")) << errors_[0].toStdString();
        EXPECT_EQ(readFile(home() + "/startup"), "mine");
        EXPECT_EQ(treeOf(home()), QStringList{"startup"});
        EXPECT_TRUE(treeOf(packages()).isEmpty());
    }
}

// A file of the dlib folder that no package lists is the user's: an install that lists its name is
// refused naming it, and the file stays; a package's own dlib file is replaced by its new version.
TEST_F(InstallTest, ADlibFileNoPackageOwnsRefusesAnInstallListingIt)
{
    writeFile(home() + "/dlib/mine.so", "the user's");
    EXPECT_EQ(install({{"package.json", meta("demo", "1.0", R"(, "dlib": ["mine.so"])")}, {"mine.so", "theirs"}}), "");
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("its dlib file 'mine.so' is already in the dlib folder, where no package owns it"))
        << errors_[0].toStdString();
    EXPECT_EQ(readFile(home() + "/dlib/mine.so"), "the user's");
    EXPECT_TRUE(treeOf(packages()).isEmpty());

    EXPECT_EQ(install({{"package.json", meta("demo", "1.0", R"(, "dlib": ["own.so"])")}, {"own.so", "1"}}), "demo");
    EXPECT_EQ(install({{"package.json", meta("demo", "2.0", R"(, "dlib": ["own.so"])")}, {"own.so", "2"}}), "demo");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
    EXPECT_EQ(readFile(home() + "/dlib/own.so"), "2");
}
