// The project view's folders: adding and refusing folders, the working-directory row, selecting by path,
// expansions kept across a restart, the working directory changing, and the filter preference.
// Not the file actions, watching or locate scans (their own tests).
#include "projectfixture.h"

#include "common/appconstants.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "pages/pageinterfaces.h"

namespace {

using ProjectViewTest = ProjectFixture;

// Needs a file system that tells Work from work, as both are made as two folders. WORK names no
// folder made here, and Work/./sub/ is Work/sub written another way. Nesting is refused in one
// direction only: a folder below an open one is turned down, but / is accepted although it holds
// the open folders.
TEST_F(ProjectViewTest, DuplicateAndNestedFoldersRefusedWithTheMessage)
{
    mkdir("Work/sub");
    mkdir("work");
    auto view = makeView();
    EXPECT_TRUE(view->openFolder(path("Work")));
    const QString refused = QStringLiteral("Can not add invalid or duplicate directory.");
    for (const QString& again : {path("Work"), path("Work/sub"), path("Work/./sub/"), path("WORK")}) {
        waitForLocate(*view); // the box of a view that scans is disabled with it
        QString text;
        // The answer has to be in place before openFolder, because the static message box runs its
        // own event loop and the call does not return until a button is clicked.
        answerNextMessage(QMessageBox::Ok, &text);
        EXPECT_FALSE(view->openFolder(again)) << qPrintable(again);
        EXPECT_EQ(text, refused);
    }
    EXPECT_TRUE(view->openFolder(path("work"))); // another folder here: names differ by case
    EXPECT_TRUE(view->openFolder(QStringLiteral("/")));
    // The accepted folders stand in the order they were added, and the four refused attempts left
    // no entry.
    EXPECT_EQ(view->projectPaths(), QStringList({path("Work"), path("work"), QStringLiteral("/")}));
}

TEST_F(ProjectViewTest, AddPathsSkipsAFileAndMakesTheLastFolderCurrent)
{
    mkdir("a");
    mkdir("c");
    touch("b.src");
    auto view = makeView();
    QSignalSpy changed(view.get(), &ProjectView::directoriesChanged);
    // False means that at least one path was refused. The others are still added: b.src is
    // skipped, and c after it is still taken.
    EXPECT_FALSE(view->addPath(QStringList({path("a"), path("b.src"), path("c")})));
    EXPECT_EQ(view->projectPaths(), QStringList({path("a"), path("c")}));
    EXPECT_EQ(currentPath(*view), path("c"));
    // One signal covers the whole list, not one per folder. The call with a missing path below
    // emits it too, which brings the count to 2.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(view->addPath(path("missing")));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ProjectViewTest, HiddenWorkingDirectoryRowMakesRowZeroAProjectFolder)
{
    mkdir("p/q");
    // Without the working-directory row the project folders start at row 0. Code that took row 0
    // for the working directory would neither save p in cleanup nor let removeSelectedDir close
    // it.
    auto view = makeView(false);
    view->addPath(path("p"));
    ASSERT_EQ(view->fileModel()->rowCount(), 1);
    view->setCurrentIndex(top(*view, 0)->index());
    view->cleanup();
    EXPECT_EQ(setting("Directories").toStringList(), QStringList(path("p")));
    view->removeSelectedDir();
    EXPECT_TRUE(view->projectPaths().isEmpty());
}

TEST_F(ProjectViewTest, WorkingDirectoryRowReadExpandedAndNeverClosed)
{
    // Made before the view, because the test expects the row to be read and expanded as soon as
    // makeView returns, with no expand call of its own.
    touch("cwd/main.src");
    auto view = makeView(true);
    FileTreeItem* cwd = top(*view, 0);
    EXPECT_EQ(cwd->path(), path("cwd"));
    EXPECT_TRUE(view->isExpanded(cwd->index()));
    EXPECT_EQ(childNames(cwd), QStringList("main.src"));
    view->setCurrentIndex(cwd->index());
    // Acts on the current row, and on the working-directory row it changes nothing. That row is in
    // the model but not in projectPaths, which stays empty.
    view->removeSelectedDir();
    EXPECT_EQ(view->fileModel()->rowCount(), 1);
    EXPECT_TRUE(view->projectPaths().isEmpty());
}

TEST_F(ProjectViewTest, SelectItemReadsUnreadLevels)
{
    touch("p/a/b/deep.src");
    mkdir("other");
    auto view = makeView();
    view->addPath(path("p"));
    // Adding a folder does not read its contents. selectItem then has to read p, a and b in turn
    // before it can find deep.src.
    EXPECT_FALSE(top(*view, 0)->fetched());
    EXPECT_TRUE(view->selectItem(path("p/a/b/deep.src")));
    EXPECT_EQ(currentPath(*view), path("p/a/b/deep.src"));
    // other exists on disk but lies below no open folder, so the call fails and leaves the current
    // item where it was.
    EXPECT_FALSE(view->selectItem(path("other")));
    EXPECT_EQ(currentPath(*view), path("p/a/b/deep.src"));
}

TEST_F(ProjectViewTest, ExpansionKeptAcrossARestartTwoLevelsDeep)
{
    mkdir("p/a/b/c");
    {
        // This view lives in an inner block, so it is gone before the second one is built. Only
        // what cleanup stored in the settings can pass between them.
        auto view = makeView();
        view->addPath(path("p"));
        // Selecting c reads the levels above it, so the child(0) pointers in the loop below are
        // there to be expanded.
        ASSERT_TRUE(view->selectItem(path("p/a/b/c")));
        FileTreeItem* p = top(*view, 0);
        for (FileTreeItem* item : {p, p->child(0), p->child(0)->child(0)}) view->expand(item->index());
        view->cleanup();
    }
    // No addPath follows: the folder p itself has to come back from the settings, and with it the
    // expansion of p, a and b.
    auto view = makeView();
    FileTreeItem* p = top(*view, 0);
    ASSERT_EQ(p->path(), path("p"));
    EXPECT_TRUE(view->isExpanded(p->index()));
    FileTreeItem* a = p->child(0);
    ASSERT_TRUE(a);
    EXPECT_TRUE(view->isExpanded(a->index()));
    ASSERT_TRUE(a->child(0));
    EXPECT_TRUE(view->isExpanded(a->child(0)->index()));
    // c was selected but never expanded. The check for a child comes first because c need not have
    // been read again in the new view.
    EXPECT_FALSE(a->child(0)->child(0) && view->isExpanded(a->child(0)->child(0)->index()));
}

TEST_F(ProjectViewTest, WorkingDirectoryChangedToTheSamePathDoesNothing)
{
    touch("cwd/a.src");
    touch("elsewhere/b.src");
    auto view = makeView(true);
    QSignalSpy refreshed(view->fileModel(), &FileTreeModel::itemRefreshed);
    // The row already shows cwd, so no item is refreshed. A different path replaces row 0, reads
    // the new folder and leaves it expanded.
    view->handleCurrentWorkingDirectoryUpdated(path("cwd"));
    EXPECT_EQ(refreshed.count(), 0);
    view->handleCurrentWorkingDirectoryUpdated(path("elsewhere"));
    EXPECT_EQ(top(*view, 0)->path(), path("elsewhere"));
    EXPECT_EQ(childNames(top(*view, 0)), QStringList("b.src"));
    EXPECT_TRUE(view->isExpanded(top(*view, 0)->index()));
    waitForLocate(*view);
}

TEST_F(ProjectViewTest, FilterPreferenceWithBlanksAndAnEmptyPart)
{
    // Set before makeView so the view starts with it. Split at the commas the text gives " src ",
    // "", " dec " and " "; trimming the parts and dropping the empty ones leaves src and dec,
    // which become *.src and *.dec.
    setPreference(PreferencesData::SrcProjectViewFilters, QStringLiteral(" src ,, dec , "));
    touch("p/a.src");
    touch("p/b.txt");
    auto view = makeView();
    EXPECT_EQ(view->namePatterns(), QStringList({"*.src", "*.dec"}));
    view->addPath(path("p"));
    // Selecting a file makes the view read p. The filter is still off, so b.txt is listed although
    // no pattern matches it.
    view->selectItem(path("p/b.txt"));
    EXPECT_EQ(childNames(top(*view, 0)), QStringList({"a.src", "b.txt"}));
    view->toggleFilter();
    waitForLocate(*view);
    EXPECT_TRUE(view->filterSourceFiles());
    // Selecting again makes sure that p is read under the filter before its children are compared.
    view->selectItem(path("p/a.src"));
    EXPECT_EQ(childNames(top(*view, 0)), QStringList("a.src"));
}

TEST_F(ProjectViewTest, RemovePathKeepsTheCurrentItemOfAnotherFolder)
{
    touch("a/x.src");
    mkdir("b");
    auto view = makeView();
    view->addPath(QStringList({path("a"), path("b")}));
    QSignalSpy removed(view.get(), &ProjectView::fileRemoved);
    // addPath left b, the last folder added, as the current item. The selection has to move into a
    // first, or the test would not show that closing b spares it.
    view->selectItem(path("a/x.src"));
    EXPECT_TRUE(view->removePath(path("b")));
    // fileRemoved is emitted for a closed folder too, once. A second removePath for b returns
    // false, since b is no longer open.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(view->projectPaths(), QStringList(path("a")));
    EXPECT_EQ(currentPath(*view), path("a/x.src"));
    EXPECT_FALSE(view->removePath(path("b")));
}

} // namespace

namespace {

TEST_F(ProjectViewTest, FilterPreferenceDefaultsToTheKnownFileTypes)
{
    // SetUp cleared the settings and restored the defaults, so this reads the default text: the
    // known file types joined by ", ".
    EXPECT_EQ(PreferencesData::instance().stringValue(PreferencesData::SrcProjectViewFilters, QString()),
              knownFileTypes(testImportSuffixes()).join(QLatin1String(", ")));
    auto view = makeView();
    EXPECT_EQ(view->namePatterns().first(), QStringLiteral("*.src"));
    EXPECT_EQ(view->namePatterns().last(), QStringLiteral("*.ocg"));
}

} // namespace

// Stand-ins for the main window and the search-in-files browser, found by their interfaces.
class MainWindow : public QObject, public MainWindowInterface
{
    Q_OBJECT
    Q_INTERFACES(MainWindowInterface)
public:
    void globalStatusMsg(const QString&, int) override {}
    void clearOrvexPageErrorList() override {}
    void updateOrvexPageErrorViews() override {}
    void setPageActionEnabled(int, bool) override {}
    void editMainFile(const QString&) override {}
    void debugMainFile(const QString&, bool) override {}
    QString workingDirectoryText() const override { return {}; }
    void closeMainWindow() override {}
    void onWorkingDirectoryUpdated(QObject* context, std::function<void(const QString&)> follow) override
    {
        // The context object bounds the connection: Qt drops it when the context is destroyed, so
        // a view that has gone is not called by this long-lived window.
        connect(this, &MainWindow::currentWorkingDirectoryUpdated, context, std::move(follow));
    }
signals:
    void currentWorkingDirectoryUpdated(const QString& path);
};

// Records the calls it gets, in order, so a test can check both what was asked and in which
// sequence.
class SourceBrowser : public QObject, public SearchBrowserInterface
{
    Q_OBJECT
    Q_INTERFACES(SearchBrowserInterface)
public:
    QStringList calls;
    void hideBrowser() override {}
    void addDirectoryToHistory(const QString& path) override { calls << "folder " + path; }
    // The bool is formatted as a number, so showBrowser(true) is recorded as "show 1".
    void showBrowser(bool show) override { calls << QStringLiteral("show %1").arg(show); }
};

namespace {

TEST_F(ProjectViewTest, MainWindowAndSearchBrowserReachedByTheirInterfaces)
{
    static MainWindow mainWindow; // the registry keeps what was filed for the life of the process
    static SourceBrowser browser;
    // Both objects are registered before makeView, so the view can find them from its construction
    // on.
    registerObject(&mainWindow);
    registerObject(&browser);
    // The browser is static and keeps its list when the test is repeated in one process.
    browser.calls.clear();
    touch("elsewhere/b.src");
    mkdir("p/sub");
    auto view = makeView(true);
    emit mainWindow.currentWorkingDirectoryUpdated(path("elsewhere"));
    EXPECT_EQ(top(*view, 0)->path(), path("elsewhere"));
    view->addPath(path("p"));
    ASSERT_TRUE(view->selectItem(path("p/sub")));
    view->findInSelected();
    // The folder has to reach the history before the browser is shown.
    EXPECT_EQ(browser.calls, QStringList({"folder " + path("p/sub"), "show 1"}));
    waitForLocate(*view);
}

} // namespace

#include "projectview_test.moc"
