// Directory watching of the project view: notifications gathered into one pass, folders re-read once per
// pass keeping the user's place, library folders, and the audit of stale watches. Not the folder reads.
#include "projectfixture.h"

#include <QScrollBar>

namespace {

// Runs a project view over folders on disk and checks what a directory notification makes it read
// again. A notification comes from a file written under a watched folder or from a direct call of
// queueWatcherDirectory; the pass that handles it runs from the event loop or through
// processQueuedWatcherDirectories at once. recordRereads logs the paths the model refreshes, so
// tests connect it after the reads of their own set-up. A locate run can follow a pass, which is
// why tests wait for it with waitForLocate before they compare or leave.
class ProjectViewWatchTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Even at delay 0 the pass must run from the event loop and not inside the queueing call,
        // or three calls in a row would give three passes.
        setPreference(P::SrcProjectViewWatcherRefreshDelay, 0);
        // Zero schedules no audit, so a stale watch stays until a test calls auditWatchedDirs
        // itself or sets a positive delay.
        setPreference(P::SrcProjectViewWatcherAuditDelay, 0);
    }

    // The folders the view's model reads from here on, in order.
    void recordRereads(ProjectView& v)
    {
        // The view is the context object, so the connection ends with it, while the list belongs
        // to the fixture and outlives a view made in a test body.
        QObject::connect(v.fileModel(), &FileTreeModel::itemRefreshed, &v,
                         [this](FileTreeItem* item) { reread << item->path(); });
    }

    // Holds one entry per refresh, duplicates included, so a folder read twice in a pass shows up.
    QStringList reread;
};

TEST_F(ProjectViewWatchTest, ThreeNotificationsWithinTheDelayGiveOnePass)
{
    touch("p/a.src");
    auto view = makeView();
    view->addPath(path("p"));
    view->expand(top(*view, 0)->index());
    // Connected after the expand, so the read that fills the folder for the first time is not
    // counted.
    recordRereads(*view);
    for (int i = 0; i < 3; ++i) view->queueWatcherDirectory(path("p"));
    waitForLocate(*view);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reread.isEmpty(); }, WaitLimitMs));
    // The second wait gives a surplus pass time to add its path before the list is compared.
    waitForLocate(*view);
    EXPECT_EQ(reread, QStringList(path("p")));
}

TEST_F(ProjectViewWatchTest, SavedFileShowsAfterThePass)
{
    touch("p/a.src");
    auto view = makeView();
    view->addPath(path("p"));
    view->expand(top(*view, 0)->index());
    // Without the watch in place the writes below would raise no notification, and the wait would
    // run to its limit.
    ASSERT_TRUE(view->directoryWatcher()->directories().contains(path("p")));
    for (int i = 0; i < 3; ++i) touch("p/b.src", QByteArray::number(i));
    EXPECT_TRUE(QTest::qWaitFor([&] { return childNames(top(*view, 0)).contains("b.src"); }, WaitLimitMs));
    waitForLocate(*view);
    EXPECT_TRUE(view->locateModel()->locatedFiles().contains(path("p/b.src")));
}

TEST_F(ProjectViewWatchTest, FolderAndSubFolderInOnePassRereadTheFolderAndReexpand)
{
    touch("p/sub/deeper/x.src");
    touch("p/subway/y.src");
    auto view = makeView();
    view->addPath(path("p"));
    // Selecting the deep file gets the folders on its way read, so the child(0) chain below has
    // items to reach.
    ASSERT_TRUE(view->selectItem(path("p/sub/deeper/x.src")));
    FileTreeItem* p = top(*view, 0);
    view->expand(p->index());
    view->expand(p->child(0)->index());
    view->expand(p->child(0)->child(0)->index());
    recordRereads(*view);
    // The sub folder is queued before its parent, to show that the pass orders the paths itself:
    // the parent has to be read first.
    view->queueWatcherDirectory(path("p/sub"));
    view->queueWatcherDirectory(path("p"));
    view->processQueuedWatcherDirectories();
    EXPECT_EQ(reread.first(), path("p"));
    // p/subway starts with the text p/sub but is a sibling that was neither queued nor opened.
    EXPECT_FALSE(reread.contains(path("p/subway")));
    EXPECT_EQ(reread.count(path("p")), 1);
    // The items are looked up again, since reading p anew may have replaced those reached before
    // the pass.
    p = top(*view, 0);
    EXPECT_TRUE(view->isExpanded(p->child(0)->index()));
    EXPECT_TRUE(view->isExpanded(p->child(0)->child(0)->index()));
    EXPECT_EQ(currentPath(*view), path("p/sub/deeper/x.src"));
    waitForLocate(*view);
}

TEST_F(ProjectViewWatchTest, SubFolderWhoseNameExtendsAnotherIsStillReread)
{
    touch("p/work/a.src");
    touch("p/workshop/b.src");
    auto view = makeView();
    view->addPath(path("p"));
    // Both folders are read before c.src exists. A folder first read by the last selectItem would
    // show c.src even if the pass had skipped it.
    ASSERT_TRUE(view->selectItem(path("p/workshop/b.src")));
    ASSERT_TRUE(view->selectItem(path("p/work/a.src")));
    touch("p/workshop/c.src");
    // "p/workshop" begins with "p/work", so a check for a queued parent has to compare up to a
    // separator, or workshop would be dropped as a part of work.
    view->queueWatcherDirectory(path("p/work"));
    view->queueWatcherDirectory(path("p/workshop"));
    view->processQueuedWatcherDirectories();
    EXPECT_TRUE(view->selectItem(path("p/workshop/c.src")));
    waitForLocate(*view);
}

TEST_F(ProjectViewWatchTest, FolderInTheWorkingDirectoryAndAProjectFolderRereadInBoth)
{
    touch("cwd/both/a.src");
    auto view = makeView(true);
    view->addPath(path("cwd/both"));
    ASSERT_EQ(view->projectPaths(), QStringList(path("cwd/both")));
    ASSERT_TRUE(view->selectItem(path("cwd/both/a.src")));
    waitForLocate(*view);
    recordRereads(*view);
    view->queueWatcherDirectory(path("cwd/both"));
    view->processQueuedWatcherDirectories();
    // One queued path stands for two items here, one under the working directory and one as a
    // project folder, and both have to be read.
    EXPECT_EQ(reread, QStringList({path("cwd/both"), path("cwd/both")}));
    waitForLocate(*view);
}

TEST_F(ProjectViewWatchTest, NewFileInALibraryFolderStartsALibraryScan)
{
    touch("lib/a.src");
    auto view = makeView(false, {path("lib")});
    ASSERT_TRUE(view->locateModel()->locatedLibraryFiles().contains(path("lib/a.src")));
    EXPECT_TRUE(view->directoryWatcher()->directories().contains(path("lib")));
    touch("lib/b.src");
    // Waiting for the end of the scan as well keeps the view from being destroyed while one is
    // running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->locateModel()->locatedLibraryFiles().size() == 2 &&
                                             !view->locateRunning(); },
                                WaitLimitMs));
}

TEST_F(ProjectViewWatchTest, CurrentItemAndScrollPositionKept)
{
    // The zero padding gives f000.src to f199.src, so the order by name is also the order by
    // number.
    for (int i = 0; i < 200; ++i) touch(QStringLiteral("p/f%1.src").arg(i, 3, 10, QLatin1Char('0')));
    auto view = makeView();
    view->resize(200, 120);
    view->show();
    view->addPath(path("p"));
    view->expand(top(*view, 0)->index());
    ASSERT_TRUE(view->selectItem(path("p/f150.src")));
    view->scrollTo(view->currentIndex());
    const int scroll = view->verticalScrollBar()->value();
    // A view reset to the top would pass the check below if the position were 0 to begin with.
    ASSERT_GT(scroll, 0);
    view->queueWatcherDirectory(path("p"));
    view->processQueuedWatcherDirectories();
    EXPECT_EQ(currentPath(*view), path("p/f150.src"));
    EXPECT_EQ(view->verticalScrollBar()->value(), scroll);
    waitForLocate(*view);
}

TEST_F(ProjectViewWatchTest, AuditDropsTheWatchesOfFoldersNoLongerRead)
{
    mkdir("p/sub/inner");
    auto view = makeView(false, {mkdir("lib")});
    view->addPath(path("p"));
    ASSERT_TRUE(view->selectItem(path("p/sub/inner")));
    const QStringList watched = view->directoryWatcher()->directories();
    EXPECT_TRUE(watched.contains(path("p/sub")));
    view->setCurrentIndex(top(*view, 0)->index());
    // Reading p anew leaves p/sub unread, yet its watch stays behind until an audit compares the
    // watches with the folders still in use.
    view->refreshSelected(false);
    view->auditWatchedDirs();
    const QStringList after = view->directoryWatcher()->directories();
    EXPECT_TRUE(after.contains(path("p")));
    // A library folder is no project folder of this view, but its watch has to outlast the audit
    // too.
    EXPECT_TRUE(after.contains(path("lib")));
    EXPECT_FALSE(after.contains(path("p/sub")));
    waitForLocate(*view);
}

TEST_F(ProjectViewWatchTest, AuditScheduledOnlyWithAPositiveDelay)
{
    mkdir("p/sub/inner");
    auto view = makeView();
    view->addPath(path("p"));
    ASSERT_TRUE(view->selectItem(path("p/sub/inner")));
    ASSERT_TRUE(view->directoryWatcher()->directories().contains(path("p/sub")));
    view->setCurrentIndex(top(*view, 0)->index());
    view->refreshSelected(false);
    waitForLocate(*view);
    // Gives a wrongly scheduled audit the chance to run before the watch is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->directoryWatcher()->directories().contains(path("p/sub"))); // delay 0: no audit ran

    // The new delay takes effect on the living view with its next refresh.
    setPreference(P::SrcProjectViewWatcherAuditDelay, 1);
    view->refreshSelected(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->directoryWatcher()->directories().contains(path("p/sub")); },
                                WaitLimitMs));
    waitForLocate(*view);
}

} // namespace
