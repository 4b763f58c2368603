// orvexpkg as a user runs it: the command line, the home folder's sources, the manager's list,
// look-ups, index files, library builds and removals, and the exit statuses.
#include "faultchild.h"
#include "pkgfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray DEMO_SOURCE = "proc (1) = demohello(x);\n  retp(x+1);\nendp;\n";

QByteArray meta(const QString& name, const QString& version, const QString& extra = QString())
{
    return QStringLiteral(R"({"name": "%1", "version": "%2", "author": "A. Author", "description": "Demo"%3})")
        .arg(name, version, extra)
        .toUtf8();
}

// An archive of the demo package at that version with that source; with a dlib file, libdemo.so
// holding "demo VERSION".
bool writeDemoZip(const QString& path, const QString& version, const QByteArray& source, bool withDlib = false)
{
    if (!withDlib)
        return writeZip(path, {{"package.json", meta("demo", version, R"(, "src": ["demo.src"])")}, {"src/demo.src", source}});
    return writeZip(path, {{"package.json", meta("demo", version, R"(, "src": ["demo.src"], "dlib": ["libdemo.so"])")},
                           {"src/demo.src", source}, {"libdemo.so", "demo " + version.toUtf8()}});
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

// --help prints the usage and ends with 0; no command or an unknown option prints it on
// standard error and ends with 1. The usage names exactly the commands.
TEST_F(OrvexpkgTest, TheUsageNamesTheCommandsAndOnlyHelpEndsWithZero)
{
    const struct {
        const char* what;
        QStringList args;
        int status;
        const char* err; // "" none
    } cases[] = {
        {"--help", {"--help"}, 0, ""},
        {"-h", {"-h"}, 0, ""},
        {"no argument", {}, 1, ""},
        {"an unknown option", {"--bogus"}, 1, "[Critical] Unknown option 'bogus'.\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = runProgram(ORVEXPKG_EXE, c.args, cleanEnvironment(), work_.path());
        EXPECT_EQ(r.status, c.status) << c.what;
        const QString usage = c.status == 0 ? r.out : r.err;
        EXPECT_TRUE(usage.contains("ORVEX Package Manage Utility (orvexpkg)")) << c.what << ": " << usage.toStdString();
        EXPECT_TRUE(usage.contains("[install|remove|list|refresh|info] [name|zip]")) << c.what;
        EXPECT_TRUE(usage.contains("-m, --home <directory>")) << c.what;
        if (*c.err) {
            EXPECT_TRUE(r.err.startsWith(c.err)) << c.what << ": " << r.err.toStdString();
        }
    }
}

// A home that does not start: the engine's log line, then one line that names the file.
TEST_F(OrvexpkgTest, AHomeWithoutTheEnginesFilesGivesSeparateLines)
{
    const RunResult r = runProgram(ORVEXPKG_EXE, {"-m", "/nonexistent-home", "list"}, cleanEnvironment(), work_.path());
    EXPECT_EQ(r.status, 1);
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.err.toStdString();
    EXPECT_TRUE(lines[0].endsWith("Cannot stat file : '/nonexistent-home/orvex.so'")) << r.err.toStdString();
    EXPECT_EQ(lines[1], "[Critical] Could not initialize ORVEX: Cannot stat file '/nonexistent-home/orvex.so'");
}

// A command refused by its word or an absent package's info makes no packages folder.
TEST_F(OrvexpkgTest, ARefusedCommandMakesNoPackagesFolder)
{
    ASSERT_FALSE(QFileInfo::exists(home_.packages()));
    const struct {
        QStringList args;
        int status;
        const char* err;
    } cases[] = {
        {{"search", "x"}, 1, "[Critical] Command 'search' not recognized\n"},
        {{"bogus"}, 1, "[Critical] Command 'bogus' not recognized\n"},
        {{"info", "nosuch"}, 2, "[Critical] Package 'nosuch' not found\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(home_.packages())) << c.args.join(' ').toStdString();
    }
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
    EXPECT_EQ(info.status, 2); // as for removal: an absent package is an error
    EXPECT_EQ(info.err, "[Critical] Package 'absent' not found\n");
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

// The README's example, run as it stands with the build tree's programs and a home of its own:
// an installed package's library is found by name with the shipped configuration.
TEST_F(OrvexpkgTest, TheReadmeExampleInstallsAPackageThatTorvexLoadsByName)
{
    const QString readme = QString::fromUtf8(readFile(ORVEX_README));
    const int marker = readme.indexOf("(the tests run this example)");
    ASSERT_GE(marker, 0);
    const int start = readme.indexOf("```sh\n", marker) + 6;
    const int end = readme.indexOf("```", start);
    ASSERT_GT(end, start);
    QString script = readme.mid(start, end - start);
    // The home first, out of the way of the build folder's own replacement.
    script.replace("build/home", "\x01").replace("build/", QStringLiteral(ORVEX_BUILD_DIR "/")).replace("\x01", "'" + home_.path() + "'");
    QProcessEnvironment env = cleanEnvironment();
    env.insert("ORVEXHOME25", home_.path());
    const RunResult r = runProgram("/bin/sh", {"-e", "-c", script}, env, work_.path());
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("[Info] Successfully built package mystat")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QRegularExpression("\n *7.5000000 *\n"))) << r.out.toStdString() << r.err.toStdString();
}

// A kill at a chosen step of a re-installation (the test build's fault points): the next run
// puts the installed version back and removes what the killed run left.
TEST_F(OrvexpkgTest, AReinstallationKilledAtAnyStepIsUndoneByTheNextRun)
{
    const QByteArray v2Source = "proc (1) = demohello(x);\n  retp(x+2);\nendp;\n";
    ASSERT_TRUE(writeDemoZip(work("v1.zip"), "1.0.0", DEMO_SOURCE));
    ASSERT_TRUE(writeDemoZip(work("v2.zip"), "2.0.0", v2Source));
    const struct {
        const char* what;
        const char* faults;
    } cases[] = {
        {"killed with the new version in place, not built", "stop:package-in-place"},
        {"no exchange here: killed between the two renames", "refuse:rename-exchange,stop:package-moved-aside"},
        {"no exchange here: killed with the new version in place", "refuse:rename-exchange,stop:package-in-place"},
    };
    for (const auto& c : cases) {
        TempHome home;
        const QStringList withHome{"-m", home.path()};
        ASSERT_EQ(runProgram(ORVEXPKG_EXE, withHome + QStringList{"install", "v1.zip"}, cleanEnvironment(), work_.path()).status,
                  0);
        QProcessEnvironment env = cleanEnvironment();
        env.insert("ORVEX_FAULT_POINTS", c.faults);
        const RunResult killed = runProgram(ORVEXPKG_EXE, withHome + QStringList{"install", "v2.zip"}, env, work_.path());
        ASSERT_EQ(killed.status, -1) << c.what << ": " << killed.out.toStdString();

        const RunResult next = runProgram(ORVEXPKG_EXE, withHome + QStringList{"list"}, cleanEnvironment(), work_.path());
        EXPECT_EQ(next.status, 0) << c.what;
        EXPECT_TRUE(next.out.endsWith("[Info] Found 1 installed packages\n[Info] \tdemo : 1.0.0\n"))
            << c.what << ": " << next.out.toStdString();
        EXPECT_TRUE(next.err.contains("[Warning] Restored package 'demo' as it was before an installation that did "
                                      "not finish\n"))
            << c.what << ": " << next.err.toStdString();
        for (const QString& entry : treeOf(home.packages()))
            EXPECT_FALSE(entry.startsWith('.')) << c.what << ": " << entry.toStdString();
        EXPECT_EQ(readFile(home.packages() + "/demo/src/demo.src"), DEMO_SOURCE) << c.what;
        EXPECT_TRUE(readFile(home.packages() + "/demo/lib/demo.lcg").contains("demohello")) << c.what;
    }
}

TEST_F(OrvexpkgTest, StagingFoldersOfKilledRunsAreRemoved)
{
    writeFile(home_.packages() + "/.orvexpkg-Ab12Cd/demo/src/big.dat", QByteArray(1 << 16, 'x'));
    writeFile(home_.file("dlib/.orvexpkg-Zz9Yy8/solver.so"), "partial");
    QDir().mkpath(home_.packages() + "/.keep");
    const RunResult r = run({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("[Info] Removed " + home_.packages() + "/.orvexpkg-Ab12Cd, left by an installation that "
                               "did not finish\n"))
        << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home_.packages() + "/.orvexpkg-Ab12Cd"));
    EXPECT_FALSE(QFileInfo::exists(home_.file("dlib/.orvexpkg-Zz9Yy8")));
    EXPECT_TRUE(QFileInfo::exists(home_.packages() + "/.keep")); // not a name an installation uses
}

// What a library build killed in a package's lib folder leaves beside the index is removed.
TEST_F(OrvexpkgTest, IndexTemporariesOfKilledBuildsAreRemoved)
{
    placePackage(home_.packages(), "demo", meta("demo", "1.0"));
    for (const char* name : {"demo.lcg", "demo.lcg.BAK", "demo.lcg.BAK.Ab12Cd", "demo.lcg.Xy34Zw", "notes.txt"})
        writeFile(home_.packages() + "/demo/lib/" + name, "x");
    const RunResult r = run({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("[Info] Removed " + home_.packages() + "/demo/lib/demo.lcg.BAK, left by a library build "
                               "that did not finish\n"))
        << r.out.toStdString();
    EXPECT_EQ(treeOf(home_.packages() + "/demo/lib"), QStringList({"demo.lcg", "notes.txt"}));
}

// A source that does not compile fails the installation: status 2, the compiler's words, and the
// version installed before stays (a new package is not left behind half built).
TEST_F(OrvexpkgTest, APackageWhoseSourceDoesNotCompileFailsAndKeepsThePreviousVersion)
{
    const QByteArray broken = "proc (1) = demohello(x);\n  retp(x+;\nendp;\n";
    ASSERT_TRUE(writeDemoZip(work("v1.zip"), "1.0.0", DEMO_SOURCE));
    ASSERT_TRUE(writeDemoZip(work("bad.zip"), "2.0.0", broken));
    ASSERT_TRUE(writeZip(work("fresh.zip"), {{"package.json", meta("fresh", "1.0", R"(, "src": ["f.src"])")},
                                             {"src/f.src", broken}}));
    ASSERT_EQ(run({"install", "v1.zip"}).status, 0);
    const RunResult r = run({"install", "bad.zip"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("Operand missing")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("[Critical] Could not refresh (compile) library for package 'demo'\n"));
    EXPECT_FALSE(r.out.contains("Successfully built package demo"));
    EXPECT_TRUE(r.out.contains("[Info] Kept the previous version of package demo\n")) << r.out.toStdString();
    EXPECT_EQ(readFile(home_.packages() + "/demo/src/demo.src"), DEMO_SOURCE);
    EXPECT_TRUE(readFile(home_.packages() + "/demo/lib/demo.lcg").contains("demohello"));

    const RunResult fresh = run({"install", "fresh.zip"});
    EXPECT_EQ(fresh.status, 2);
    EXPECT_FALSE(QFileInfo::exists(home_.packages() + "/fresh"));
    EXPECT_TRUE(run({"list"}).out.endsWith("[Info] Found 1 installed packages\n[Info] \tdemo : 1.0.0\n"));
}

// Zip bombs: an entry that expands too far against its compressed size, and a package beyond
// its setting, are refused while they are written; nothing of them stays.
TEST_F(OrvexpkgTest, ArchivesThatExpandTooFarAreRefused)
{
    QByteArray noise(3 << 20, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 24);
    ASSERT_TRUE(writeZip(work("bomb.zip"), {{"package.json", meta("bomb", "1.0")}, {"zeros.dat", QByteArray(16 << 20, '\0')}}));
    ASSERT_TRUE(writeZip(work("large.zip"), {{"package.json", meta("large", "1.0")}, {"noise.dat", noise}}));
    QProcessEnvironment small = cleanEnvironment();
    small.insert("ORVEXPKG_MAX_EXPANDED_MB", "2");
    const struct {
        const char* what;
        const char* archive;
        QProcessEnvironment env;
        const char* message;
    } cases[] = {
        {"ratio", "bomb.zip", cleanEnvironment(), "entry 'zeros.dat' expands to more than 1000 times its compressed size"},
        {"package limit", "large.zip", small, "its entries expand to more than 2 MB (the setting ORVEXPKG_MAX_EXPANDED_MB)"},
    };
    for (const auto& c : cases) {
        const RunResult r = runProgram(ORVEXPKG_EXE, {"-m", home_.path(), "install", c.archive}, c.env, work_.path());
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_TRUE(r.err.contains(QStringLiteral("[Critical] Refused package '%1': %2\n").arg(c.archive, c.message)))
            << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(treeOf(home_.packages()).isEmpty()) << c.what << ": " << treeOf(home_.packages()).join(' ').toStdString();
    }
    EXPECT_EQ(runProgram(ORVEXPKG_EXE, {"-m", home_.path(), "install", "large.zip"}, cleanEnvironment(), work_.path()).status,
              0);
}

// A key of package.json that no field takes is one warning per installation; known keys are read
// in any letter case.
TEST_F(OrvexpkgTest, AnUnknownKeyIsOneWarningAndKnownKeysTakeAnyCase)
{
    ASSERT_TRUE(writeZip(work("keys.zip"), {{"package.json", R"({"Name": "keys", "Version": "3.1", "homepage": "x"})"}}));
    const RunResult r = run({"install", "keys.zip"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "[Warning] Unknown key found in package data 'homepage' of package keys\n");
    EXPECT_TRUE(r.out.contains("[Info] Package 'keys' installed successfully")) << r.out.toStdString();
    EXPECT_TRUE(run({"list"}).out.contains("\tkeys : 3.1\n"));
}

TEST_F(OrvexpkgTest, APackagesFolderThatCannotBeMadeFailsTheCommand)
{
    TempHome blocked(QTemporaryDir().path() + "-file");
    writeFile(blocked.packages(), "a file where the packages folder goes");
    ASSERT_TRUE(writeZip(work("demo.zip"), {{"package.json", meta("demo", "1.0")}}));
    const RunResult r = runProgram(ORVEXPKG_EXE, {"-m", blocked.path(), "install", "demo.zip"}, cleanEnvironment(),
                                   work_.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("[Critical] Could not create directory 'demo' in '" + blocked.packages() + "': Not a directory\n"))
        << r.err.toStdString(); // with the system's reason
    EXPECT_FALSE(r.out.contains("installed successfully"));
    QFile::remove(blocked.packages());
}

namespace {

const char* const STRACE = "strace";
constexpr int MOST_CALLS = 200; // more calls of one kind than any run below makes

// orvexpkg under strace, sent the signal (SIGKILL unless named) at the nth call of one system call.
RunResult runKilledAt(const QStringList& args, const QString& call, int n, const QString& workDir,
                      const QString& signal = QStringLiteral("KILL"))
{
    return runProgram(STRACE,
                      QStringList{"-f", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                                  QStringLiteral("inject=%1:signal=%2:when=%3").arg(call, signal).arg(n), ORVEXPKG_EXE} +
                          args,
                      cleanEnvironment(), workDir);
}

bool straceWorks()
{
    return runProgram(STRACE, {"-f", "-o", "/dev/null", "/bin/true"}, cleanEnvironment(), QDir::tempPath()).status == 0;
}

// What the next run finds after a kill: one whole version of demo (its source, its index, its
// dlib file, and torvex finding it by name) or, where allowed, none; nothing hidden left in the
// packages folder.
// Returns the version found ("" for none).
QString checkAfterKill(const TempHome& home, const QString& workDir, const QString& what, bool noneAllowed)
{
    const RunResult list = runProgram(ORVEXPKG_EXE, {"-m", home.path(), "list"}, cleanEnvironment(), workDir);
    EXPECT_EQ(list.status, 0) << what.toStdString();
    EXPECT_FALSE(list.err.contains("incomplete")) << what.toStdString() << ": " << list.err.toStdString();
    for (const QString& entry : treeOf(home.packages()))
        EXPECT_FALSE(entry.startsWith('.')) << what.toStdString() << ": " << entry.toStdString();
    QString version;
    if (list.out.endsWith("[Info] Found 0 installed packages\n")) {
        EXPECT_TRUE(noneAllowed) << what.toStdString() << ": the package is gone";
        EXPECT_FALSE(QFileInfo::exists(home.packages() + "/demo")) << what.toStdString();
        return version;
    }
    for (const char* v : {"1.0.0", "2.0.0"})
        if (list.out.endsWith(QStringLiteral("[Info] Found 1 installed packages\n[Info] \tdemo : %1\n").arg(v)))
            version = v;
    EXPECT_FALSE(version.isEmpty()) << what.toStdString() << ": " << list.out.toStdString();
    const QByteArray step = version == "2.0.0" ? "2" : "1";
    EXPECT_TRUE(readFile(home.packages() + "/demo/src/demo.src").contains("retp(x+" + step + ")")) << what.toStdString();
    EXPECT_EQ(readFile(home.file("dlib/libdemo.so")), "demo " + version.toUtf8()) << what.toStdString();
    writeFile(workDir + "/use.ovs", "library demo; print demohello(1);\n");
    QProcessEnvironment env = cleanEnvironment();
    env.insert("ORVEXHOME25", home.path());
    const RunResult use = runProgram(ORVEX_BUILD_DIR "/console/torvex", {"-b", "use.ovs"}, env, workDir);
    EXPECT_EQ(use.status, 0) << what.toStdString() << ": " << use.err.toStdString();
    EXPECT_TRUE(use.out.contains(QRegularExpression("^ *" + QString::fromLatin1(step == "2" ? "3" : "2") + ".0000000 *$",
                                                    QRegularExpression::MultilineOption)))
        << what.toStdString() << ": " << use.out.toStdString();
    return version;
}

// Right after a kill, before any further orvexpkg run: the package is absent, or torvex loads it by
// name; never an index without procedures.
void checkLoadableAtOnce(const TempHome& home, const QString& workDir, const QString& what)
{
    const QString index = home.packages() + "/demo/lib/demo.lcg";
    if (QFileInfo::exists(index)) {
        EXPECT_TRUE(readFile(index).contains("demohello")) << what.toStdString() << ": " << readFile(index).toStdString();
    }
    if (!QFileInfo::exists(home.packages() + "/demo"))
        return;
    writeFile(workDir + "/use.ovs", "library demo; print demohello(1);\n");
    QProcessEnvironment env = cleanEnvironment();
    env.insert("ORVEXHOME25", home.path());
    const RunResult use = runProgram(ORVEX_BUILD_DIR "/console/torvex", {"-b", "use.ovs"}, env, workDir);
    EXPECT_TRUE(use.out.contains(QRegularExpression("^ *[23].0000000 *$", QRegularExpression::MultilineOption)))
        << what.toStdString() << " (at once): " << use.out.toStdString() << use.err.toStdString();
}

} // namespace

// A kill at every file-system change (writes, modes and links, openings aside) of a fresh
// installation, an upgrade and a removal: at once
// the package loads or is absent, and the next run finds the old version or the new one whole
// (or, for a removal, none), never a half-deleted copy. A test per command and call, side by side.
namespace {

struct KillCase {
    const char* command; // install (into an empty home), upgrade (over version 1), remove
    const char* call;
};
// (so that the test's name stays the same from build to build)
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.command << ' ' << c.call; }

class OrvexpkgKillTest : public OrvexpkgTest, public ::testing::WithParamInterface<KillCase>
{};

} // namespace

TEST_P(OrvexpkgKillTest, AKillAtAnyDeletionOrRenameOfAnUpgradeOrRemovalLeavesAWholePackage)
{
    if (!straceWorks())
        GTEST_SKIP() << "strace cannot trace processes here";
    const QByteArray v2Source = "proc (1) = demohello(x);\n  retp(x+2);\nendp;\n";
    faultChildrenWithoutLeakCheck();
    ASSERT_TRUE(writeDemoZip(work("v1.zip"), "1.0.0", DEMO_SOURCE, true));
    ASSERT_TRUE(writeDemoZip(work("v2.zip"), "2.0.0", v2Source, true));
    const QString command = GetParam().command;
    const QString call = GetParam().call;
    const bool removal = command == "remove";
    const QStringList args = removal ? QStringList{"remove", "demo"} : QStringList{"install", "v2.zip"};
    for (int n = 1; n <= MOST_CALLS; ++n) {
        TempHome home;
        const QStringList withHome{"-m", home.path()};
        if (command != "install") {
            ASSERT_EQ(runProgram(ORVEXPKG_EXE, withHome + QStringList{"install", "v1.zip"}, cleanEnvironment(),
                                 work_.path()).status, 0);
        }
        const RunResult r = runKilledAt(withHome + args, call, n, work_.path());
        const QString what = QStringLiteral("%1 killed at %2 #%3").arg(command, call).arg(n);
        checkLoadableAtOnce(home, work_.path(), what);
        const QString found = checkAfterKill(home, work_.path(), what, command != "upgrade");
        if (r.status != -1) { // this many calls were never made: the run finished
            EXPECT_EQ(r.status, 0) << what.toStdString() << ": " << r.err.toStdString();
            EXPECT_EQ(found, removal ? QString() : QStringLiteral("2.0.0")) << what.toStdString();
            return;
        }
        if (HasFailure())
            return; // one case at a time
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, OrvexpkgKillTest,
                         ::testing::ValuesIn([] {
                             std::vector<KillCase> cases;
                             for (const char* command : {"install", "upgrade", "remove"})
                                 for (const char* call : {"mkdir", "write", "fchmod", "chmod", "linkat", "unlink",
                                                          "rmdir", "rename", "renameat2"})
                                     cases.push_back({command, call});
                             return cases;
                         }()),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             return std::string(info.param.command) + "_" + info.param.call;
                         });

// SIGINT, SIGHUP and SIGTERM at any rename or deletion of an upgrade: the run undoes what it had
// not finished and ends by the signal, leaving at once one whole version that torvex loads and
// nothing of the run in the packages folder.
class OrvexpkgSignalTest : public OrvexpkgTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P(OrvexpkgSignalTest, AStopSignalAtAnyStepOfAnUpgradeLeavesOneWholeVersionAtOnce)
{
    if (!straceWorks())
        GTEST_SKIP() << "strace cannot trace processes here";
    faultChildrenWithoutLeakCheck();
    ASSERT_TRUE(writeDemoZip(work("v1.zip"), "1.0.0", DEMO_SOURCE));
    ASSERT_TRUE(writeDemoZip(work("v2.zip"), "2.0.0", "proc (1) = demohello(x);\n  retp(x+2);\nendp;\n"));
    for (const char* call : {"rename", "unlink"}) {
        for (int n = 1; n <= MOST_CALLS; ++n) {
            TempHome home;
            const QStringList withHome{"-m", home.path()};
            ASSERT_EQ(runProgram(ORVEXPKG_EXE, withHome + QStringList{"install", "v1.zip"}, cleanEnvironment(),
                                 work_.path()).status, 0);
            const RunResult r = runKilledAt(withHome + QStringList{"install", "v2.zip"}, call, n, work_.path(), GetParam());
            const QString what = QStringLiteral("SIG%1 at %2 #%3").arg(GetParam(), call).arg(n);
            EXPECT_TRUE(r.status == -1 || r.status == 0) << what.toStdString() << ": " << r.status;
            EXPECT_EQ(treeOf(home.packages()).filter(QRegularExpression("^\\.")), QStringList()) << what.toStdString();
            ASSERT_TRUE(QFileInfo::exists(home.packages() + "/demo")) << what.toStdString();
            checkLoadableAtOnce(home, work_.path(), what);
            const bool finished = !r.err.contains("Stopped by signal");
            if (HasFailure() || (r.status == 0 && finished))
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, OrvexpkgSignalTest, ::testing::Values("INT", "HUP", "TERM"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A library that is not found by its bare name is reported with the paths it was looked for at.
TEST_F(OrvexpkgTest, ALibraryNotFoundNamesThePathsSearched)
{
    ASSERT_TRUE(writeDemoZip(work("demo.zip"), "1.0.0", DEMO_SOURCE));
    ASSERT_EQ(run({"install", "demo.zip"}).status, 0);
    writeFile(work("use.ovs"), "library nosuch; print 1;\n");
    QProcessEnvironment env = cleanEnvironment();
    env.insert("ORVEXHOME25", home_.path());
    env.insert("TMPDIR", work("tmp")); // a program that does not compile keeps its log there
    QDir().mkpath(work("tmp"));
    QProcess torvex;
    torvex.setProcessEnvironment(env);
    torvex.setWorkingDirectory(work_.path());
    torvex.start(ORVEX_BUILD_DIR "/console/torvex", {"-b", "use.ovs"});
    ASSERT_TRUE(torvex.waitForFinished());
    const QString all = QString::fromLocal8Bit(torvex.readAllStandardOutput() + torvex.readAllStandardError());
    EXPECT_TRUE(all.contains(QStringLiteral("Library not found '%1/demo/lib/nosuch.lcg;%2/lib/nosuch.lcg'")
                                 .arg(home_.packages(), home_.path())))
        << all.toStdString();
}

// A package folder that lost its index or a source, or whose index lists no procedure (what a
// build killed half-way leaves), is listed with a warning and its state names the file.
TEST_F(OrvexpkgTest, ListAndInfoNameTheMissingIndexOrSourceOfAPackage)
{
    ASSERT_TRUE(writeDemoZip(work("demo.zip"), "1.0.0", DEMO_SOURCE));
    const struct {
        const char* what;
        const char* file;
        bool headerOnly; // the index keeps its header and source line, else the file is removed
        const char* state;
    } cases[] = {{"index gone", "lib/demo.lcg", false, " is missing"},
                 {"source gone", "src/demo.src", false, " is missing"},
                 {"index without procedures", "lib/demo.lcg", true, " lists no procedures"}};
    for (const auto& c : cases) {
        TempHome home;
        ASSERT_EQ(runProgram(ORVEXPKG_EXE, {"-m", home.path(), "install", "demo.zip"}, cleanEnvironment(), work_.path()).status, 0);
        const QString file = home.packages() + "/demo/" + c.file;
        if (c.headerOnly)
            writeFile(file, "/*\n** Package: demo\n*/\n\n" + QFile::encodeName(home.packages()) + "/demo/src/demo.src\n");
        else
            ASSERT_TRUE(QFile::remove(file));
        const RunResult list = runProgram(ORVEXPKG_EXE, {"-m", home.path(), "list"}, cleanEnvironment(), work_.path());
        EXPECT_TRUE(list.err.contains("[Warning] Package 'demo' is incomplete: " + file + c.state + "\n"))
            << c.what << ": " << list.err.toStdString();
        const RunResult info = runProgram(ORVEXPKG_EXE, {"-m", home.path(), "info", "demo"}, cleanEnvironment(), work_.path());
        EXPECT_TRUE(info.out.contains("[Info] State: incomplete (" + file + c.state + ")\n"))
            << c.what << ": " << info.out.toStdString();
    }
}

// Home folders whose paths hold the characters of regular expressions, blanks, '=', '"', a tab,
// ';' or a backslash: the shipped orvex.cfg's package library pattern matches them as written, so
// orvexpkg installs and torvex finds the library by name.
TEST_F(OrvexpkgTest, AHomeFolderPathWithPatternCharactersInstallsAndLoadsPackages)
{
    ASSERT_TRUE(writeDemoZip(work("demo.zip"), "1.0.0", DEMO_SOURCE));
    writeFile(work("use.ovs"), "library demo; print demohello(1);\n");
    const char* const homes[] = {"c++/home",    "a(b)/home",  "x[1]/home",   "dot.ted/home", "st*r/home",
                                 "why?/home",   "br{2}/home", "car^et/home", "dol$lar/home", "pi|pe/home",
                                 "two words/home", "all +()[].*?{}^$| of them/home", "eq=ual/home", "quo\"te/home",
                                 "ta\tb/home", "semi;colon/home", "back\\slash/home", "semi;colon\\back;slash/home"};
    for (const char* below : homes) {
        TempHome home(QString(), true, below);
        const QString cfg = home.file("orvex.cfg"); // the shipped PACKAGEDIR, not the fixture's line
        const QByteArray text = readFile(cfg);
        writeFile(cfg, text.left(text.lastIndexOf("\nPACKAGEDIR = ")) + "\n");
        const RunResult install = runProgram(ORVEXPKG_EXE, {"-m", home.path(), "install", "demo.zip"}, cleanEnvironment(),
                                             work_.path());
        EXPECT_EQ(install.status, 0) << below << ": " << install.err.toStdString();
        EXPECT_TRUE(install.out.contains("[Info] Successfully built package demo")) << below << ": " << install.err.toStdString();
        QProcessEnvironment env = cleanEnvironment();
        env.insert("ORVEXHOME25", home.path());
        const RunResult use = runProgram(ORVEX_BUILD_DIR "/console/torvex", {"-b", "use.ovs"}, env, work_.path());
        EXPECT_EQ(use.status, 0) << below << ": " << use.err.toStdString();
        EXPECT_TRUE(use.out.contains(QRegularExpression("^ *2.0000000 *$", QRegularExpression::MultilineOption)))
            << below << ": " << use.out.toStdString() << use.err.toStdString();
    }
}

// Homes below ';' and a backslash as an installed tree has them, torvex and orvexpkg in the home
// folder beside the desktop program: each program finds the home itself, and through ORVEXHOME25;
// a package upgrades, loads by name and is removed there; a program run from a folder of the home
// names its own files with backslashes, which are separators there.
TEST_F(OrvexpkgTest, ProgramsFindAHomeBelowASemicolonOrABackslashThemselves)
{
    ASSERT_TRUE(writeDemoZip(work("v1.zip"), "1.0.0", DEMO_SOURCE));
    ASSERT_TRUE(writeDemoZip(work("v2.zip"), "2.0.0", "proc (1) = demohello(x);\n  retp(x+2);\nendp;\n"));
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const char* below : {"plain/home", "semi;colon/home", "back\\slash/home", "semi;colon\\back;slash/home"}) {
        TempHome home(QString(), true, below);
        const QByteArray cfg = readFile(home.file("orvex.cfg")); // the shipped PACKAGEDIR, not the fixture's line
        writeFile(home.file("orvex.cfg"), cfg.left(cfg.lastIndexOf("\nPACKAGEDIR = ")) + "\n");
        const QString torvex = home.file("torvex"), orvexpkg = home.file("orvexpkg");
        ASSERT_TRUE(QFile::copy(ORVEX_BUILD_DIR "/console/torvex", torvex) && QFile::copy(ORVEXPKG_EXE, orvexpkg));
        writeFile(home.file("orvex"), "#!/bin/sh\n"); // the desktop program, whose folder orvexpkg takes for the home
        for (const QString& program : {torvex, orvexpkg, home.file("orvex")})
            QFile::setPermissions(program, runnable);
        const QString dir = home.file("work");
        writeFile(dir + "/sub/more.src", "proc (1) = tenfold(x);\n  retp(x*10);\nendp;\n");
        writeFile(dir + "/sub/last.ovs", "print \"ran last\";\n");
        QString last = dir + "/sub/last.ovs"; // by its absolute name, as a string of the language
        last.replace("\\", "\\\\").replace("\"", "\\\"");
        writeFile(dir + "/use.ovs", "library demo;\n#include sub\\more.src\nf = \"sub\\\\kept\";\n"
                                    "x = 1;\nsave ^f = x;\nload y = ^f;\nprint (demohello(1) + tenfold(y));\n"
                                    "g = \"" + last.toUtf8() + "\";\nrun ^g;\n");
        const std::string what = below;

        ASSERT_EQ(runProgram(orvexpkg, {"install", work("v1.zip")}, cleanEnvironment(), dir).status, 0) << what;
        const RunResult upgrade = runProgram(orvexpkg, {"install", work("v2.zip")}, cleanEnvironment(), dir);
        EXPECT_EQ(upgrade.status, 0) << what << ": " << upgrade.err.toStdString();
        EXPECT_TRUE(upgrade.out.contains("[Info] Successfully built package demo")) << what << ": " << upgrade.out.toStdString();
        QProcessEnvironment byVariable = cleanEnvironment();
        byVariable.insert("ORVEXHOME25", home.path());
        for (const QProcessEnvironment& env : {cleanEnvironment(), byVariable}) {
            const RunResult use = runProgram(torvex, {"-b", "use.ovs"}, env, dir);
            EXPECT_EQ(use.status, 0) << what << ": " << use.err.toStdString();
            EXPECT_TRUE(use.out.contains(QRegularExpression("^ *13.000000 *$", QRegularExpression::MultilineOption)))
                << what << ": " << use.out.toStdString() << use.err.toStdString();
            EXPECT_TRUE(use.out.contains("ran last")) << what << ": " << use.out.toStdString() << use.err.toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(dir + "/sub/kept.fmt")) << what;
        const RunResult remove = runProgram(orvexpkg, {"remove", "demo"}, byVariable, dir);
        EXPECT_EQ(remove.status, 0) << what << ": " << remove.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.packages() + "/demo")) << what;
        const RunResult list = runProgram(orvexpkg, {"list"}, cleanEnvironment(), dir);
        EXPECT_EQ(list.status, 0) << what << ": " << list.err.toStdString();
        EXPECT_FALSE(list.out.contains("demo")) << what << ": " << list.out.toStdString();
    }
}

// A package whose sources call each other installs in either order of its src list, and each
// file's section of the index lists that file's procedures only.
TEST_F(OrvexpkgTest, APackageWhoseFilesCallEachOtherInstallsInEitherOrder)
{
    const QByteArray a = "proc (1) = xa(x);\n  retp(x + 1);\nendp;\n";
    const QByteArray b = "proc (1) = yb(x);\n  retp(xa(x) + 100);\nendp;\n";
    writeFile(work("use.ovs"), "library pair; print yb(1);\n");
    for (const char* order : {R"(["a.src", "b.src"])", R"(["b.src", "a.src"])"}) {
        TempHome home;
        ASSERT_TRUE(writeZip(work("pair.zip"), {{"package.json", meta("pair", "1.0", QStringLiteral(R"(, "src": %1)").arg(order))},
                                                {"src/a.src", a},
                                                {"src/b.src", b}}));
        const RunResult install = runProgram(ORVEXPKG_EXE, {"-m", home.path(), "install", "pair.zip"}, cleanEnvironment(),
                                             work_.path());
        EXPECT_EQ(install.status, 0) << order << ": " << install.err.toStdString();
        EXPECT_TRUE(install.out.contains("[Info] Successfully built package pair")) << order << ": " << install.err.toStdString();
        const QString index = QString::fromUtf8(readFile(home.packages() + "/pair/lib/pair.lcg")).remove('\r');
        for (const char* name : {"xa", "yb"}) // once each: in its own file's section
            EXPECT_EQ(index.count(QRegularExpression(QStringLiteral("^ +%1 +: proc").arg(name), QRegularExpression::MultilineOption)), 1)
            << order << ": " << index.toStdString();
        QProcessEnvironment env = cleanEnvironment();
        env.insert("ORVEXHOME25", home.path());
        const RunResult use = runProgram(ORVEX_BUILD_DIR "/console/torvex", {"-b", "use.ovs"}, env, work_.path());
        EXPECT_TRUE(use.out.contains(QRegularExpression("^ *102.00000 *$", QRegularExpression::MultilineOption)))
            << order << ": " << use.out.toStdString() << use.err.toStdString();
    }
}

namespace {

// Sets the uncompressed size that the local and central headers of the archive's entry name
// give; false when the entry is not found.
bool patchUncompressedSize(const QString& path, const QByteArray& name, quint32 size)
{
    QByteArray bytes = readFile(path);
    const struct {
        const char* signature;
        int sizeAt, nameLengthAt, nameAt;
    } headers[] = {{"PK\x03\x04", 22, 26, 30}, {"PK\x01\x02", 24, 28, 46}};
    int patched = 0;
    for (const auto& h : headers) {
        for (int at = bytes.indexOf(h.signature); at >= 0; at = bytes.indexOf(h.signature, at + 4)) {
            const int length = uchar(bytes[at + h.nameLengthAt]) | uchar(bytes[at + h.nameLengthAt + 1]) << 8;
            if (bytes.mid(at + h.nameAt, length) != name)
                continue;
            for (int i = 0; i < 4; ++i)
                bytes[at + h.sizeAt + i] = char(size >> (8 * i));
            ++patched;
        }
    }
    writeFile(path, bytes);
    return patched == 2;
}

} // namespace

// An upgrade leaves exactly the new version's files (and the built index, no backup of it).
TEST_F(OrvexpkgTest, AnUpgradeHoldsExactlyTheNewVersionsFiles)
{
    ASSERT_TRUE(writeZip(work("v1.zip"), {{"package.json", meta("demo", "1.0.0", R"(, "src": ["demo.src", "old.src"])")},
                                          {"src/demo.src", DEMO_SOURCE},
                                          {"src/old.src", "proc (1) = oldone(x);\n  retp(x);\nendp;\n"}}));
    ASSERT_TRUE(writeDemoZip(work("v2.zip"), "2.0.0", DEMO_SOURCE));
    ASSERT_EQ(run({"install", "v1.zip"}).status, 0);
    EXPECT_EQ(treeOf(home_.packages() + "/demo"),
              QStringList({"lib/", "lib/demo.lcg", "package.json", "src/", "src/demo.src", "src/old.src"}));
    const RunResult r = run({"install", "v2.zip"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(treeOf(home_.packages() + "/demo"), QStringList({"lib/", "lib/demo.lcg", "package.json", "src/", "src/demo.src"}));
    EXPECT_FALSE(readFile(home_.packages() + "/demo/lib/demo.lcg").contains("old"));
}

// A package wrapped in a folder of the archive (zip -r NAME.zip NAME) installs from that folder.
TEST_F(OrvexpkgTest, APackageWrappedInAFolderOfTheArchiveIsFoundThere)
{
    ASSERT_TRUE(writeZip(work("mystat.zip"), {{"mystat/", ""},
                                              {"mystat/package.json", meta("mystat", "1.0.0", R"(, "src": ["demo.src"])")},
                                              {"mystat/src/demo.src", DEMO_SOURCE}}));
    const RunResult r = run({"install", "mystat.zip"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("[Info] Found the package in folder 'mystat' of the archive\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("[Info] Successfully built package mystat")) << r.out.toStdString();
    EXPECT_EQ(treeOf(home_.packages() + "/mystat"), QStringList({"lib/", "lib/mystat.lcg", "package.json", "src/", "src/demo.src"}));
    EXPECT_FALSE(QFileInfo::exists(home_.file("mystat")));
}

// An entry whose header gives another size than its data holds is refused by name.
TEST_F(OrvexpkgTest, AnEntryWhoseHeaderLiesAboutItsSizeIsNamed)
{
    const QByteArray source = DEMO_SOURCE + QByteArray(200, ' ');
    const struct {
        const char* what;
        quint32 size;
        const char* message;
    } cases[] = {
        {"smaller", 10, "entry 'src/demo.src' does not match the checksum and size of 10 bytes that the archive's header "
                        "gives (a damaged archive)\n"},
        {"larger", 100000, "entry 'src/demo.src' holds 244 bytes where the archive's header says 100000\n"},
    };
    for (const auto& c : cases) {
        TempHome home;
        ASSERT_TRUE(writeDemoZip(work("lie.zip"), "1.0.0", source));
        ASSERT_TRUE(patchUncompressedSize(work("lie.zip"), "src/demo.src", c.size)) << c.what;
        const RunResult r = runProgram(ORVEXPKG_EXE, {"-m", home.path(), "install", "lie.zip"}, cleanEnvironment(), work_.path());
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_TRUE(r.err.contains(QStringLiteral("[Critical] Refused package 'lie.zip': ") + c.message))
            << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.packages() + "/demo")) << c.what;
    }
}

namespace {

// An archive of package `name` whose one procedure NAMEhello(x) gives x + step, with more metadata
// (a JSON tail) and more entries.
bool writeStepZip(const QString& path, const QString& name, const QString& version, int step,
                  const QString& extraJson = QString(), const QList<ZipEntry>& extra = {})
{
    const QByteArray source = QStringLiteral("proc (1) = %1hello(x);\n  retp(x+%2);\nendp;\n").arg(name).arg(step).toUtf8();
    QList<ZipEntry> entries{{"package.json", meta(name, version, QStringLiteral(R"(, "src": ["%1.src"]%2)").arg(name, extraJson))},
                            {"src/" + name + ".src", source}};
    return writeZip(path, entries + extra);
}

// What a user finds after a step: `list` names exactly these packages at these versions, `info`
// gives each as valid at its version, and torvex's library statement loads each so that
// NAMEhello(1) gives its value.
struct Installed {
    const char* name;
    const char* version;
    int value;
};

void expectInstalled(const TempHome& home, const QString& workDir, const QList<Installed>& packages,
                     const QString& what)
{
    const QStringList withHome{"-m", home.path()};
    const RunResult list = runProgram(ORVEXPKG_EXE, withHome + QStringList{"list"}, cleanEnvironment(), workDir);
    EXPECT_EQ(list.status, 0) << what.toStdString() << ": " << list.err.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("[Info] Found %1 installed packages\n").arg(packages.size())))
        << what.toStdString() << ": " << list.out.toStdString();
    for (const Installed& p : packages) {
        EXPECT_TRUE(list.out.contains(QStringLiteral("[Info] \t%1 : %2\n").arg(p.name, p.version)))
            << what.toStdString() << ": " << list.out.toStdString();
        const RunResult info = runProgram(ORVEXPKG_EXE, withHome + QStringList{"info", p.name}, cleanEnvironment(), workDir);
        EXPECT_TRUE(info.out.contains(QStringLiteral("[Info] State: valid\n[Info] Version: %1\n").arg(p.version)))
            << what.toStdString() << ": " << info.out.toStdString() << info.err.toStdString();
        writeFile(workDir + "/use.ovs", QStringLiteral("library %1; print %1hello(1);\n").arg(p.name).toUtf8());
        QProcessEnvironment env = cleanEnvironment();
        env.insert("ORVEXHOME25", home.path());
        const RunResult use = runProgram(ORVEX_BUILD_DIR "/console/torvex", {"-b", "use.ovs"}, env, workDir);
        EXPECT_TRUE(use.out.contains(QRegularExpression(QStringLiteral("^ *%1.0000000 *$").arg(1 + p.value),
                                                        QRegularExpression::MultilineOption)))
            << what.toStdString() << ": library " << p.name << ": " << use.out.toStdString() << use.err.toStdString();
    }
}

} // namespace

// A package whose metadata names it after a hidden folder is refused before anything is written:
// the manager's kept copy of a package (".orvexpkg-previous-NAME") is never taken for one, and
// no hidden package folder appears; the installed package stays as it was.
TEST_F(OrvexpkgTest, APackageNameBeginningWithADotIsRefusedAndTheInstalledOneStays)
{
    ASSERT_TRUE(writeStepZip(work("x.zip"), "x", "1.0.0", 1));
    for (const char* name : {".orvexpkg-previous-x", ".hidden", ".orvexpkg-Ab12Cd"}) {
        TempHome home;
        const QStringList withHome{"-m", home.path()};
        ASSERT_EQ(runProgram(ORVEXPKG_EXE, withHome + QStringList{"install", "x.zip"}, cleanEnvironment(), work_.path()).status, 0);
        const QStringList before = treeOf(home.packages());
        ASSERT_TRUE(writeZip(work("dot.zip"), {{"package.json", meta(name, "9.0.0", R"(, "src": ["x.src"])")},
                                               {"src/x.src", "proc (1) = xhello(x);\n  retp(x+9);\nendp;\n"}}));
        const RunResult r = runProgram(ORVEXPKG_EXE, withHome + QStringList{"install", "dot.zip"}, cleanEnvironment(),
                                       work_.path());
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_TRUE(r.err.contains(QStringLiteral("[Critical] Refused package '%1': its name '%2' begins with '.'\n")
                                       .arg("dot.zip", name)))
            << name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("installed successfully")) << name;
        EXPECT_EQ(treeOf(home.packages()).join(' ').toStdString(), before.join(' ').toStdString()) << name;
        expectInstalled(home, work_.path(), {{"x", "1.0.0", 1}}, name);
        const RunResult list = runProgram(ORVEXPKG_EXE, withHome + QStringList{"list"}, cleanEnvironment(), work_.path());
        EXPECT_FALSE(list.err.contains("Restored")) << name << ": " << list.err.toStdString();
        EXPECT_EQ(treeOf(home.packages()).join(' ').toStdString(), before.join(' ').toStdString()) << name;
    }
}

// Two packages that list one dlib file: the second is refused, naming the file and its owner, and
// the first keeps its file; an upgrade of the owner replaces it. A removal keeps a file that
// another package lists too (two such packages are placed by hand).
TEST_F(OrvexpkgTest, ADlibFileBelongsToOnePackage)
{
    ASSERT_TRUE(writeStepZip(work("pa.zip"), "pa", "1.0.0", 1, R"(, "dlib": ["libshared.so"])", {{"libshared.so", "A1"}}));
    ASSERT_TRUE(writeStepZip(work("pa2.zip"), "pa", "2.0.0", 2, R"(, "dlib": ["libshared.so"])", {{"libshared.so", "A2"}}));
    ASSERT_TRUE(writeStepZip(work("pb.zip"), "pb", "1.0.0", 3, R"(, "dlib": ["libpb.so", "libshared.so"])",
                             {{"libpb.so", "B"}, {"libshared.so", "B"}}));
    ASSERT_EQ(run({"install", "pa.zip"}).status, 0);
    const RunResult refused = run({"install", "pb.zip"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("[Critical] Refused package '%1': its dlib file 'libshared.so' "
                                                    "belongs to package 'pa'\n").arg("pb.zip")))
        << refused.err.toStdString();
    EXPECT_EQ(readFile(home_.file("dlib/libshared.so")), "A1");
    EXPECT_EQ(treeOf(home_.file("dlib")), QStringList{"libshared.so"});
    EXPECT_EQ(run({"info", "pb"}).status, 2);
    expectInstalled(home_, work_.path(), {{"pa", "1.0.0", 1}}, "pb refused");

    EXPECT_EQ(run({"install", "pa2.zip"}).status, 0);
    EXPECT_EQ(readFile(home_.file("dlib/libshared.so")), "A2");
    expectInstalled(home_, work_.path(), {{"pa", "2.0.0", 2}}, "pa upgraded");

    placePackage(home_.packages(), "pc", meta("pc", "1.0", R"(, "dlib": ["libshared.so"])"));
    const RunResult removed = run({"remove", "pc"});
    EXPECT_EQ(removed.status, 0) << removed.err.toStdString();
    EXPECT_TRUE(removed.err.contains("[Warning] [2/2] Kept dlibrary 'libshared.so': package 'pa' lists it too\n"))
        << removed.err.toStdString();
    EXPECT_EQ(readFile(home_.file("dlib/libshared.so")), "A2");
    expectInstalled(home_, work_.path(), {{"pa", "2.0.0", 2}}, "pc removed");
}

// An upgrade killed after its new dlib files are in place, or with the new folder in place before
// them, and a restore killed in its turn: the next run puts back the old version's dlib files and
// removes the file only the new version had.
TEST_F(OrvexpkgTest, AnUpgradeKilledWithItsDlibFilesInPlaceIsRestoredWithTheOldFiles)
{
    ASSERT_TRUE(writeStepZip(work("v1.zip"), "kv", "1.0.0", 1, R"(, "dlib": ["libkv.so"])", {{"libkv.so", "kv1"}}));
    ASSERT_TRUE(writeStepZip(work("v2.zip"), "kv", "2.0.0", 2, R"(, "dlib": ["libkv.so", "libkv-extra.so"])",
                             {{"libkv.so", "kv2"}, {"libkv-extra.so", "extra"}}));
    const struct {
        const char* what;
        const char* upgradeFault;
        const char* restoreFault; // the first restore killed there too, "" for none
    } cases[] = {
        {"killed with the dlib files in place", "stop:dlib-in-place", ""},
        {"killed before the dlib files moved", "stop:package-in-place", ""},
        {"the restore killed after the dlib files", "stop:dlib-in-place", "stop:restore-dlib-in-place"},
        {"the restore killed before the folder", "stop:dlib-in-place", "stop:restore-moved-aside"},
    };
    for (const auto& c : cases) {
        TempHome home;
        const QStringList withHome{"-m", home.path()};
        ASSERT_EQ(runProgram(ORVEXPKG_EXE, withHome + QStringList{"install", "v1.zip"}, cleanEnvironment(), work_.path()).status, 0);
        QProcessEnvironment env = cleanEnvironment();
        env.insert("ORVEX_FAULT_POINTS", c.upgradeFault);
        ASSERT_EQ(runProgram(ORVEXPKG_EXE, withHome + QStringList{"install", "v2.zip"}, env, work_.path()).status, -1) << c.what;
        if (*c.restoreFault) {
            env.insert("ORVEX_FAULT_POINTS", c.restoreFault);
            ASSERT_EQ(runProgram(ORVEXPKG_EXE, withHome + QStringList{"list"}, env, work_.path()).status, -1) << c.what;
        }
        const RunResult next = runProgram(ORVEXPKG_EXE, withHome + QStringList{"list"}, cleanEnvironment(), work_.path());
        EXPECT_TRUE(next.err.contains("[Warning] Restored package 'kv' as it was before an installation that did not "
                                      "finish\n")) << c.what << ": " << next.err.toStdString();
        EXPECT_EQ(readFile(home.file("dlib/libkv.so")), "kv1") << c.what;
        EXPECT_EQ(treeOf(home.file("dlib")), QStringList{"libkv.so"}) << c.what;
        EXPECT_EQ(treeOf(home.packages()).filter(QRegularExpression("(^|/)\\.")), QStringList()) << c.what;
        expectInstalled(home, work_.path(), {{"kv", "1.0.0", 1}}, c.what);
    }
}

namespace {

// A run of orvexpkg with pipes on its three streams, for a test that holds it at a fault point
// or signals it while it waits.
class PipedRun
{
public:
    PipedRun(const QStringList& args, const QProcessEnvironment& env, const QString& workDir)
    {
        QProcessEnvironment runEnv = env;
        runEnv.insert("TEMP", temp_.path());
        runEnv.insert("TMPDIR", temp_.path());
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            posix_spawn_file_actions_addclose(&fa, fd);
        posix_spawn_file_actions_addchdir_np(&fa, QFile::encodeName(workDir).constData());
        std::vector<QByteArray> store{QByteArray(ORVEXPKG_EXE)};
        for (const QString& a : args)
            store.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : store)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> envStore;
        for (const QString& e : runEnv.toStringList())
            envStore.push_back(e.toLocal8Bit());
        std::vector<char*> envp;
        for (QByteArray& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, ORVEXPKG_EXE, &fa, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        input_ = in[1];
        fds_[0] = out[0];
        fds_[1] = err[0];
    }
    ~PipedRun()
    {
        closeInput();
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : fds_)
            if (fd >= 0)
                close(fd);
    }
    pid_t pid() const { return pid_; }
    // Reads both streams until standard output (0) or error (1) holds text; false when the run's
    // streams end first or nothing comes for a minute.
    bool waitFor(int stream, const QByteArray& text)
    {
        while (!got_[stream].contains(text)) {
            pollfd p[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
            if (fds_[0] < 0 && fds_[1] < 0)
                return false;
            if (poll(p, 2, 60000) <= 0)
                return false;
            for (int i = 0; i < 2; ++i) {
                if (p[i].revents == 0)
                    continue;
                char block[4096];
                const ssize_t n = read(fds_[i], block, sizeof block);
                if (n > 0) {
                    got_[i].append(block, int(n));
                } else {
                    close(fds_[i]);
                    fds_[i] = -1;
                }
            }
        }
        return true;
    }
    void closeInput()
    {
        if (input_ >= 0)
            close(input_);
        input_ = -1;
    }
    // Reads the streams to their end and reaps the run: its wait status.
    int finish()
    {
        closeInput();
        waitFor(0, QByteArray("\x01never", 6));
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }
    QString out() const { return QString::fromLocal8Bit(got_[0]); }
    QString err() const { return QString::fromLocal8Bit(got_[1]); }

private:
    QTemporaryDir temp_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int input_ = -1;
    int fds_[2] = {-1, -1};
    QByteArray got_[2];
};

// Every file and folder below root with the bytes of each file.
QStringList contentsOf(const QString& root)
{
    QStringList out;
    for (const QString& entry : treeOf(root))
        out.append(entry + (entry.endsWith('/') ? QString() : " = " + QString::fromLatin1(readFile(root + "/" + entry).toHex())));
    return out;
}

} // namespace

// A run that waits for the packages folder's lock while an upgrade holds it, stopped by SIGINT,
// SIGTERM or SIGHUP there, ends at once by that signal and changes nothing; the upgrade then
// finishes and its version is the one installed.
TEST_F(OrvexpkgTest, ARunStoppedWhileItWaitsForTheLockEndsAtOnceAndChangesNothing)
{
    ASSERT_TRUE(writeStepZip(work("v1.zip"), "kv", "1.0.0", 1, R"(, "dlib": ["libkv.so"])", {{"libkv.so", "kv1"}}));
    ASSERT_TRUE(writeStepZip(work("v2.zip"), "kv", "2.0.0", 2, R"(, "dlib": ["libkv.so"])", {{"libkv.so", "kv2"}}));
    ASSERT_TRUE(writeStepZip(work("mystat.zip"), "mystat", "1.0.0", 5));
    const struct {
        const char* what;
        const char* held; // the fault point the upgrade waits at
        QStringList waiter;
        int signal;
    } cases[] = {
        {"list while the upgrade builds", "package-built", {"list"}, SIGINT},
        {"install while the upgrade builds", "package-built", {"install", "mystat.zip"}, SIGTERM},
        {"list with the new version swapped in", "package-in-place", {"list"}, SIGHUP},
        {"install with the new version swapped in", "package-in-place", {"install", "mystat.zip"}, SIGINT},
        {"remove with the new version swapped in", "package-in-place", {"remove", "kv"}, SIGTERM},
        {"refresh while the upgrade builds", "package-built", {"refresh", "kv"}, SIGHUP},
    };
    for (const auto& c : cases) {
        TempHome home;
        const QStringList withHome{"-m", home.path()};
        ASSERT_EQ(runProgram(ORVEXPKG_EXE, withHome + QStringList{"install", "v1.zip"}, cleanEnvironment(), work_.path()).status, 0);
        QProcessEnvironment env = cleanEnvironment();
        env.insert("ORVEX_FAULT_POINTS", QStringLiteral("hold:%1").arg(c.held));
        PipedRun upgrade(withHome + QStringList{"install", "v2.zip"}, env, work_.path());
        ASSERT_TRUE(upgrade.waitFor(1, "[Fault point] Held at " + QByteArray(c.held) + "\n"))
            << c.what << ": " << upgrade.out().toStdString() << upgrade.err().toStdString();
        const QStringList packages = contentsOf(home.packages()), dlib = contentsOf(home.file("dlib"));

        PipedRun waiter(withHome + c.waiter, cleanEnvironment(), work_.path());
        ASSERT_TRUE(waiter.waitFor(0, "[Info] Waiting for another package operation to finish\n"))
            << c.what << ": " << waiter.out().toStdString() << waiter.err().toStdString();
        kill(waiter.pid(), c.signal);
        const int stopped = waiter.finish();
        EXPECT_TRUE(WIFSIGNALED(stopped) && WTERMSIG(stopped) == c.signal) << c.what << ": status " << stopped;
        EXPECT_EQ(waiter.err().toStdString(), QStringLiteral("[Critical] Stopped by signal %1 (%2): nothing was changed\n")
                                                  .arg(c.signal)
                                                  .arg(QString::fromLocal8Bit(strsignal(c.signal)))
                                                  .toStdString())
            << c.what;
        EXPECT_EQ(contentsOf(home.packages()).join('\n').toStdString(), packages.join('\n').toStdString()) << c.what;
        EXPECT_EQ(contentsOf(home.file("dlib")).join('\n').toStdString(), dlib.join('\n').toStdString()) << c.what;

        const int upgraded = upgrade.finish();
        EXPECT_TRUE(WIFEXITED(upgraded) && WEXITSTATUS(upgraded) == 0)
            << c.what << ": status " << upgraded << ": " << upgrade.err().toStdString();
        EXPECT_TRUE(upgrade.out().contains("[Info] Package 'kv' installed successfully\n")) << c.what;
        EXPECT_EQ(readFile(home.file("dlib/libkv.so")), "kv2") << c.what;
        EXPECT_EQ(treeOf(home.packages()).filter(QRegularExpression("(^|/)\\.")), QStringList()) << c.what;
        expectInstalled(home, work_.path(), {{"kv", "2.0.0", 2}}, c.what);
    }
}
