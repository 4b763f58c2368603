// The locate scans: which folders each kind walks, the merged list, the limits and the time-out, and the
// scans queued while one runs. Not the line edit that shows the list (projectviewfilter_test.cpp).
#include "projectfixture.h"

#include "project/projectpaths.h"

#include <QThreadPool>

namespace {

using LocateTest = ProjectFixture;

// The merged list: project folders first, then the working directory, then the libraries, with
// each file once.
QVector<QString> located(ProjectView& view) { return view.locateModel()->locatedFiles(); }

// Runs one scan job to its end on the pool and gives its results.
QVector<QString> runScan(const LocateRequest& request, bool filter = false, const QStringList& patterns = {})
{
    // The owner is declared before the job exists and outlives it.
    QObject owner;
    auto* job = new ProjectViewWorker(&owner, request, filter, patterns);
    // run is called directly, so it has finished when it returns and the results can be read
    // without waiting. No pool takes charge of the job, which is why it is deleted by hand, after
    // its results were copied.
    job->run();
    QVector<QString> results = job->results();
    delete job;
    return results;
}

TEST_F(LocateTest, ClosingTheLastFolderEmptiesTheProjectPart)
{
    touch("p/a.src");
    auto view = makeView();
    view->addPath(path("p"));
    waitForLocate(*view);
    EXPECT_EQ(located(*view), QVector<QString>({path("p/a.src")}));
    // removeSelectedDir works on the view's current row, so the folder has to be made current
    // first.
    view->setCurrentIndex(top(*view, 0)->index());
    view->removeSelectedDir();
    waitForLocate(*view);
    EXPECT_TRUE(located(*view).isEmpty());
}

TEST_F(LocateTest, HidingTheWorkingDirectoryRowKeepsItsPart)
{
    touch("cwd/w.src");
    auto view = makeView(true);
    EXPECT_EQ(located(*view), QVector<QString>({path("cwd/w.src")}));
    setPreference(P::SrcProjectViewShowCurrentWorkingDir, false);
    view->applyPreferences();
    waitForLocate(*view);
    // The working-directory row was the only one in the tree. Its files stay locatable, because
    // the preference governs the row and not the scan.
    EXPECT_EQ(view->fileModel()->rowCount(), 0);
    EXPECT_EQ(located(*view), QVector<QString>({path("cwd/w.src")}));
}

TEST_F(LocateTest, FileOfTheWorkingDirectoryAndAProjectFolderListedOnce)
{
    touch("cwd/a.src");
    touch("cwd/b.txt");
    auto view = makeView(true);
    view->addPath(path("cwd"));
    waitForLocate(*view);
    // Both scans find the same two files, and merging drops the second copy of each.
    EXPECT_EQ(located(*view), QVector<QString>({path("cwd/a.src"), path("cwd/b.txt")}));
}

TEST_F(LocateTest, LibraryFolderListedTwiceScannedOnce)
{
    touch("lib/x.src");
    touch("lib/inner/y.src");
    // Empty entries are skipped, the repeat is dropped, and lib/inner needs no scan of its own
    // since the walk through lib reaches it. The files of a folder come before those of its
    // sub-folders.
    auto view = makeView(false, {QString(), path("lib"), path("lib"), path("lib/inner"), QString()});
    EXPECT_EQ(view->locateModel()->locatedLibraryFiles(), QVector<QString>({path("lib/x.src"), path("lib/inner/y.src")}));
}

TEST_F(LocateTest, ScanRootsDropRepeatsAndNestedFoldersButNotLookAlikes)
{
    // The order of first mention is kept. /x/workshop merely begins like /x/work, and /x/Work
    // differs in case, so both remain roots of their own.
    EXPECT_EQ(locateScanRoots({"/x/work", "/x/workshop", "/x/work/sub", "/x/work", "/x/Work"}),
              QStringList({"/x/work", "/x/workshop", "/x/Work"}));
}

TEST_F(LocateTest, FilteredScanLocatesOnlyListedSuffixesExactly)
{
    touch("p/a.src");
    touch("p/A.SRC");
    // Here A.SRC doesn't match *.src, unlike in the tree, whose name filters ignore case. The two
    // files need a file system that tells their names apart.
    touch("p/b.txt");
    EXPECT_EQ(runScan({{path("p")}, LocateRequest::ProjectFoldersKind}, true, {"*.src"}),
              QVector<QString>({path("p/a.src")}));
}

TEST_F(LocateTest, TwentyThousandFilesInOneFolderAllDelivered)
{
    mkdir("big");
    // The QFile is a temporary, closed at the end of the statement, so the loop holds one open
    // file at a time.
    for (int i = 0; i < 20000; ++i) QFile(path(QStringLiteral("big/f%1").arg(i))).open(QIODevice::WriteOnly);
    // The item limit is checked between folders and not within one, so a single folder is
    // delivered whole even beyond the 10000 at which the next test's scan stops.
    EXPECT_EQ(runScan({{path("big")}, LocateRequest::ProjectFoldersKind}).size(), 20000);
}

TEST_F(LocateTest, ThreeHundredFoldersOfFiftyStopAfterTheFolderReachingTheLimit)
{
    for (int d = 0; d < 300; ++d) {
        mkdir(QStringLiteral("tree/d%1").arg(d, 3, 10, QLatin1Char('0')));
        for (int f = 0; f < 50; ++f)
            QFile(path(QStringLiteral("tree/d%1/f%2").arg(d, 3, 10, QLatin1Char('0')).arg(f))).open(QIODevice::WriteOnly);
    }
    // 200 folders of 50 files reach 10000, and the other 100 aren't read.
    EXPECT_EQ(runScan({{path("tree")}, LocateRequest::ProjectFoldersKind}).size(), 10000);
    setPreference(P::SrcProjectViewLocateMaxItems, 120);
    // Three folders are read: the count goes 50, 100, 150, and 150 is the first to reach 120. The
    // third folder is kept whole and not cut at 120.
    EXPECT_EQ(runScan({{path("tree")}, LocateRequest::ProjectFoldersKind}).size(), 150);
    setPreference(P::SrcProjectViewLocateMaxItems, 0);
    // Zero switches the limit off, giving all 300 times 50 files.
    EXPECT_EQ(runScan({{path("tree")}, LocateRequest::ProjectFoldersKind}).size(), 15000);
}

TEST_F(LocateTest, CancelledScanStopsAtTheNextSubFolderKeepingWhatItFound)
{
    touch("p/top.src");
    touch("p/sub/inner.src");
    const struct {
        const char* root;
        QVector<QString> results;
    } cases[] = {
        {"p", {}},                                // stops at its first sub-folder entry
        {"p/sub", {path("p/sub/inner.src")}},     // no sub-folder to stop at
    };
    for (const auto& c : cases) {
        QObject owner;
        auto* job = new ProjectViewWorker(&owner, {{path(c.root)}, LocateRequest::ProjectFoldersKind}, false, {});
        // Cancelling before run makes the result independent of timing. In p the scan meets the
        // entry for sub before it has taken top.src, so it ends with nothing.
        job->cancel(true);
        job->run();
        EXPECT_EQ(job->results(), c.results) << c.root;
        delete job;
    }
}

TEST_F(LocateTest, TimeOutDeliversAPartialList)
{
    constexpr int Folders = 2000; // each with a sub-folder, where a cancelled scan stops
    for (int d = 0; d < Folders; ++d) touch(QStringLiteral("deep/d%1/s/f.src").arg(d));
    setPreference(P::SrcProjectViewLocateTimeout, 1);
    // With the item limit off, only the time-out can shorten the list.
    setPreference(P::SrcProjectViewLocateMaxItems, 0);
    auto view = makeView();
    view->addPath(path("deep"));
    waitForLocate(*view);
    // How far the scan gets depends on the machine, so the test asks only for fewer than the 2000
    // files that exist.
    EXPECT_LT(located(*view).size(), Folders);
}

TEST_F(LocateTest, LinkCycleScannedOnce)
{
    touch("p/a.src");
    ASSERT_TRUE(QFile::link(path("p"), path("p/loop")));
    // Followed blindly, the link would deliver the file again as p/loop/a.src, and again one level
    // deeper.
    EXPECT_EQ(runScan({{path("p")}, LocateRequest::ProjectFoldersKind}), QVector<QString>({path("p/a.src")}));
}

TEST_F(LocateTest, RequestsDuringAScanQueueInOrderWhileTheViewIsDisabled)
{
    touch("a/1.src");
    touch("lib/2.src");
    touch("cwd/3.src");
    // A cursor left over from an earlier test would make the last check meaningless.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    auto view = makeView(true, {path("lib")});
    view->addPath(path("a"));
    // Results arrive through the event loop, which hasn't run since addPath, so the scan still
    // counts as running and refreshAll has to queue its own.
    EXPECT_TRUE(view->locateRunning());
    EXPECT_FALSE(view->isEnabled());
    EXPECT_FALSE(view->filter()->isEnabled());
    view->refreshAll();
    waitForLocate(*view);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_TRUE(view->filter()->isEnabled());
    EXPECT_EQ(located(*view), QVector<QString>({path("a/1.src"), path("cwd/3.src"), path("lib/2.src")}));
    // Qt keeps override cursors on a stack, so each scan that sets one must also take it off, or
    // the wait cursor would stay.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LocateTest, LocateModelRolesAndColumns)
{
    LocateTreeModel model(testImportSuffixes());
    model.setProjectFiles({"/p/b/data.csv", "/p/a.src"});
    model.setLibraryFiles({"/p/a.src"});
    // /p/a.src is in both lists and gets one row. It also comes first, although it was given
    // second.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(first.data().toString(), QStringLiteral("a.src"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("/p/b/data.csv"));
    // Column 0 shows the bare file name, so completion takes the full path from a role of its own.
    // The icon belongs to column 0 alone.
    EXPECT_EQ(model.index(1, 0).data(LocateCompletionRole).toString(), QStringLiteral("/p/b/data.csv"));
    EXPECT_EQ(model.index(1, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              projectFileIcon(ImportFileIcon).cacheKey());
    EXPECT_FALSE(model.index(1, 1).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.parent(first).isValid());
}

} // namespace
