// The manager inside the process, with the engine started on a temporary home folder: what a
// process run cannot see, the current folder around library builds.
#include "engine/orvex.h"
#include "packages/orvexpkg/manager.h"
#include "pkgfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include <memory>

namespace {

// The engine starts once per process, on a home folder that lives as long and is removed at exit.
TempHome& engineHome()
{
    static TempHome home;
    static const bool started = [] {
        ORVEX_GlobalInit();
        ORVEX_SetHome(home.path().toLocal8Bit().constData());
        EXPECT_EQ(ORVEX_Initialize(), 0);
        return true;
    }();
    (void)started;
    return home;
}

} // namespace

TEST(ManagerBuild, TheCurrentFolderIsRestoredAfterABuildAndAfterAFailure)
{
    TempHome& home = engineHome();
    writeFile(home.packages() + "/demo/package.json", R"({"name": "demo", "src": ["d.src"]})");
    writeFile(home.packages() + "/demo/src/d.src", "proc (1) = dfn(x);\n  retp(x);\nendp;\n");
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    orvexpkg::Manager manager;
    QSignalSpy errors(&manager, &orvexpkg::Manager::error);
    EXPECT_TRUE(manager.buildPackages({"demo"}));
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());
    EXPECT_FALSE(manager.buildPackages({"demo", "absent"}));
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(manager.buildPackages({}));
    QDir::setCurrent(before);
}

TEST(ManagerFolders, AFolderThatCannotBeMadeFailsInsteadOfFallingBack)
{
    TempHome& home = engineHome();
    writeFile(home.packages() + "/flat/package.json", R"({"name": "flat"})");
    writeFile(home.packages() + "/flat/lib", "a file where the lib folder goes");
    orvexpkg::Manager manager;
    QSignalSpy errors(&manager, &orvexpkg::Manager::error);
    EXPECT_FALSE(manager.packageDirectory("flat", "lib").has_value());
    EXPECT_FALSE(manager.packageDirectory("../flat").has_value());
    EXPECT_FALSE(manager.buildPackages({"flat"}));
    ASSERT_EQ(errors.count(), 3);
    EXPECT_EQ(errors[0][0].toString(), QStringLiteral("Could not create directory 'lib' in '%1'")
                                           .arg(home.packages() + "/flat"));
    EXPECT_TRUE(manager.packageDirectory("flat", "src").has_value());
}
