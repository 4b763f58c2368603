// orvexpkg as a user runs it: the command line, the home folder's sources, the manager's list,
// look-ups, index files, library builds and removals, and the exit statuses.
#include "pkgfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QByteArray DEMO_SOURCE = "proc (1) = demohello(x);\n  retp(x+1);\nendp;\n";

QByteArray meta(const QString& name, const QString& version, const QString& extra = QString())
{
    return QStringLiteral(R"({"name": "%1", "version": "%2", "author": "A. Author", "description": "Demo"%3})")
        .arg(name, version, extra)
        .toUtf8();
}

// A package folder as an installation leaves it, made by hand.
void placePackage(const QString& packages, const QString& folder, const QByteArray& json)
{
    writeFile(packages + "/" + folder + "/package.json", json);
}

class OrvexpkgTest : public ::testing::Test
{
protected:
    RunResult run(const QStringList& args, const QProcessEnvironment& env = cleanEnvironment())
    {
        return runProgram(QStringLiteral(ORVEXPKG_EXE), QStringList{"-m", home_.path()} + args, env, work_.path());
    }
    QString work(const QString& rel) const { return work_.path() + "/" + rel; }

    TempHome home_;
    QTemporaryDir work_;
};

} // namespace

TEST_F(OrvexpkgTest, NoArgumentPrintsTheHelpAndEndsWithZero)
{
    const RunResult r = runProgram(ORVEXPKG_EXE, {}, cleanEnvironment(), work_.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("ORVEX Package Manage Utility (orvexpkg)")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("[install|search|remove|list|refresh] [name|zip]"));
    EXPECT_TRUE(r.out.contains("-m, --home <directory>"));
}

TEST_F(OrvexpkgTest, RefusalsEndWithOneAndACriticalLine)
{
    TempHome noPackageDir(QString(), false);
    const struct {
        const char* what;
        QStringList args;
        QString err; // the start of the last line
    } cases[] = {
        {"remove without a name", {"-m", home_.path(), "remove"}, "[Critical] Missing package name or URL\n"},
        {"search is no command", {"-m", home_.path(), "search", "demo"}, "[Critical] Command 'search' not recognized\n"},
        {"no PACKAGEDIR", {"-m", noPackageDir.path(), "list"}, "[Critical] Could not create initial workspace\n"},
        {"no home anywhere", {"list"},
         "[Critical] Could not determine home directory. ORVEX executable not found in PATH environment variable "
         "entries.\n"},
        {"a home too long", {"-m", "/" + QString(1100, 'h'), "list"},
         "[Critical] Error setting ORVEX Home to \"/" + QByteArray(1100, 'h') + "\"\n"},
        {"an empty home", {"--home", "", "list"}, "[Critical] Error setting ORVEX Home to \"\"\n"},
        {"a home without the engine's files", {"-m", work_.path(), "list"}, "[Critical] Could not initialize ORVEX: "},
    };
    for (const auto& c : cases) {
        const RunResult r = runProgram(ORVEXPKG_EXE, c.args, cleanEnvironment(), work_.path());
        EXPECT_EQ(r.status, 1) << c.what;
        const QString last = r.err.section('\n', -2); // the engine's own log line may stand before it
        EXPECT_TRUE(last.startsWith(c.err)) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("[Info]")) << c.what;
    }
}

TEST_F(OrvexpkgTest, InstallPrintsItsStepsBuildsTheLibraryAndInfoDescribesIt)
{
    ASSERT_TRUE(writeZip(work("demo.zip"), {{"package.json", meta("demo", "1.0.0", R"(, "src": ["demo.src"],
                                                "deps": [{"base": "2.1"}])")},
                                            {"src/demo.src", DEMO_SOURCE}}));
    const RunResult r = run({"install", "demo.zip"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QString folder = home_.packages() + "/demo";
    for (const QString& line : {QStringLiteral("[Info] Processing file package.json"),
                                QStringLiteral("[Info] Installing package 'demo <1.0.0>' at '%1'").arg(folder),
                                QStringLiteral("[Info] Package 'demo' installed successfully"),
                                QStringLiteral("[Info] Building package demo..."), QStringLiteral("Resetting source paths"),
                                QStringLiteral("Updating library:  %1/lib/demo.lcg").arg(folder),
                                QStringLiteral("[Info] Successfully built package demo")})
        EXPECT_TRUE(r.out.split('\n').contains(line)) << line.toStdString() << "\n" << r.out.toStdString();
    const QString index = QString::fromUtf8(readFile(folder + "/lib/demo.lcg")).remove(QLatin1Char('\r')); // lib rewrites with CR LF
    EXPECT_TRUE(index.startsWith(QStringLiteral("/*\n** Package: demo\n** Version: 1.0.0\n** Author: A. Author\n"
                                                "** Description: Demo\n*/\n\n%1/src/demo.src\n")
                                     .arg(folder)))
        << index.toStdString() << "\n" << folder.toStdString();
    EXPECT_TRUE(index.contains(QRegularExpression("demohello +: proc : 1"))) << index.toStdString();

    const RunResult info = run({"info", "DEMO", "absent"});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, "[Info] Package: demo\n[Info] State: valid\n[Info] Version: 1.0.0\n[Info] Author: A. Author\n"
                        "[Info] Depends: base (2.1)\n[Info] Description: Demo\n[Info] \n"
                        "[Info] Package: absent\n[Info] State: not found\n");
}

TEST_F(OrvexpkgTest, ListWarnsAboutBrokenFoldersAndIgnoresAFurtherWord)
{
    placePackage(home_.packages(), "tools", meta("Tools", "2.0"));
    placePackage(home_.packages(), "broken", "[1, 2]");
    QDir().mkpath(home_.packages() + "/nometa");
    QDir().mkpath(home_.packages() + "/.hidden");
    const RunResult r = run({"list", "extra"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[Info] Found 1 installed packages\n[Info] \tTools : 2.0\n");
    EXPECT_TRUE(r.err.contains("[Warning] Found invalid package in ORVEX packages directory: broken\n"));
    EXPECT_TRUE(r.err.contains("[Warning] File package.json is missing from ORVEX packages directory: nometa\n"));
    EXPECT_FALSE(r.err.contains("hidden"));
}

TEST_F(OrvexpkgTest, TheMissingPackagesFolderIsCreated)
{
    ASSERT_FALSE(QFileInfo::exists(home_.packages()));
    const RunResult r = run({"list"});
    EXPECT_EQ(r.out, "[Info] Found 0 installed packages\n");
    EXPECT_TRUE(QFileInfo(home_.packages()).isDir());
}

TEST_F(OrvexpkgTest, AnEmptySourceListGivesAHeaderOnlyIndexAndBuilds)
{
    ASSERT_TRUE(writeZip(work("empty.zip"), {{"package.json", meta("empty", "0.1")}}));
    const RunResult r = run({"install", "empty.zip"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("[Info] Successfully built package empty"));
    EXPECT_EQ(readFile(home_.packages() + "/empty/lib/empty.lcg"),
              "/*\n** Package: empty\n** Version: 0.1\n** Author: A. Author\n** Description: Demo\n*/\n\n");
}

TEST_F(OrvexpkgTest, RefreshBuildsAnInstalledPackageThenStopsAtAnAbsentOne)
{
    placePackage(home_.packages(), "demo", meta("demo", "1.0", R"(, "src": ["d.src"])"));
    writeFile(home_.packages() + "/demo/src/d.src", DEMO_SOURCE);
    const RunResult r = run({"refresh", "demo", "absent", "later"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.contains("[Info] Successfully built package demo"));
    EXPECT_TRUE(r.out.contains("[Info] Building package absent..."));
    EXPECT_FALSE(r.out.contains("later"));
    EXPECT_EQ(r.err, "[Critical] Could not locate installed package absent\n");
    EXPECT_TRUE(readFile(home_.packages() + "/demo/lib/demo.lcg").contains("demohello"));
}

TEST_F(OrvexpkgTest, RemovalStopsAtTheFirstAbsentNameAndEndsWithTwo)
{
    for (const char* name : {"a", "c"})
        placePackage(home_.packages(), name, meta(name, "1.0", QStringLiteral(R"(, "dlib": ["%1.so"])").arg(name)));
    writeFile(home_.file("dlib/a.so"), "A");
    writeFile(home_.file("dlib/c.so"), "C");
    const RunResult r = run({"remove", "a", "b", "c"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "[Info] Successfully removed directory for package a\n"
                     "[Info] [2/2] Successfully removed dlibrary for package a\n");
    EXPECT_EQ(r.err, "[Critical] Package 'b' not found\n");
    EXPECT_EQ(treeOf(home_.packages()), QStringList({"c/", "c/package.json"}));
    EXPECT_EQ(treeOf(home_.file("dlib")), QStringList{"c.so"});
}

TEST_F(OrvexpkgTest, RemovingAPackageWhoseDlibFileIsGoneWarnsAndSucceeds)
{
    placePackage(home_.packages(), "a", meta("a", "1.0", R"(, "dlib": ["gone.so", "../startup"])"));
    const RunResult r = run({"remove", "A"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "[Warning] [2/2] Could not find dlibrary 'gone.so' for package 'a'. Ignoring\n"
                     "[Warning] [2/2] Could not find dlibrary '../startup' for package 'a'. Ignoring\n");
    EXPECT_TRUE(QFile::exists(home_.file("startup")));
    EXPECT_TRUE(treeOf(home_.packages()).isEmpty());
}

TEST_F(OrvexpkgTest, AFolderWhoseMetadataNamesAnotherPackageIsListedAndRemovedByThatName)
{
    placePackage(home_.packages(), "holder", meta("moved", "1.0"));
    placePackage(home_.packages(), "moved-not", meta("other", "1.0"));
    EXPECT_TRUE(run({"list"}).out.contains("\tmoved : 1.0\n"));
    const RunResult r = run({"remove", "moved"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(home_.packages() + "/holder/package.json")); // the folder of that name is removed
}

TEST_F(OrvexpkgTest, TheHomeOptionWinsOverTheVariableWhichWinsOverTheProgramSearch)
{
    TempHome fromEnv, fromPath;
    placePackage(home_.packages(), "optionpkg", meta("optionpkg", "1"));
    placePackage(fromEnv.packages(), "envpkg", meta("envpkg", "1"));
    placePackage(fromPath.packages(), "pathpkg", meta("pathpkg", "1"));
    writeFile(fromPath.file("orvex"), "#!/bin/sh\n");
    QFile::setPermissions(fromPath.file("orvex"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = cleanEnvironment();
    env.insert("PATH", "/nonexistent:" + fromPath.path() + ":/usr/bin:/bin");
    const RunResult byPath = runProgram(ORVEXPKG_EXE, {"list"}, env, work_.path());
    env.insert("ORVEXHOME25", fromEnv.path());
    const RunResult byEnv = runProgram(ORVEXPKG_EXE, {"list"}, env, work_.path());
    const RunResult byOption = runProgram(ORVEXPKG_EXE, {"--home", home_.path(), "list"}, env, work_.path());
    EXPECT_TRUE(byPath.out.contains("pathpkg")) << byPath.out.toStdString() << byPath.err.toStdString();
    EXPECT_TRUE(byEnv.out.contains("envpkg")) << byEnv.out.toStdString() << byEnv.err.toStdString();
    EXPECT_TRUE(byOption.out.contains("optionpkg")) << byOption.out.toStdString() << byOption.err.toStdString();
}

TEST_F(OrvexpkgTest, AnArchiveWithoutMetadataGoesToTheHomeFolderAndSucceeds)
{
    ASSERT_TRUE(writeZip(work("plain.zip"), {{"src/extra.src", "x"}, {"startup", "theirs"}}));
    const RunResult r = run({"install", "plain.zip"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(home_.file("src/extra.src")), "x");
    EXPECT_EQ(readFile(home_.file("startup")), ""); // the home's own start-up file stays
    EXPECT_TRUE(r.out.contains("[Info] Skipping file " + home_.file("startup"))) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home_.packages() + "/plain"));
}

TEST_F(OrvexpkgTest, APackagesFolderThatCannotBeMadeFailsTheCommand)
{
    TempHome blocked(QTemporaryDir().path() + "-file");
    writeFile(blocked.packages(), "a file where the packages folder goes");
    ASSERT_TRUE(writeZip(work("demo.zip"), {{"package.json", meta("demo", "1.0")}}));
    const RunResult r = runProgram(ORVEXPKG_EXE, {"-m", blocked.path(), "install", "demo.zip"}, cleanEnvironment(),
                                   work_.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("[Critical] Could not create directory")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("installed successfully"));
    QFile::remove(blocked.packages());
}
