// The tools the editor page hosts: function browsers in the corners of their tab groups and their one
// sort order across a restart, renames from the project view, the Project Folders dock, the search
// browser's scopes and dock, the open file list, the line jump and Find Usages.
// Not the tools' own behaviour (their tests under project/, search/, libtool/ and editor/).
#include "editorpagefixture.h"

#include "editor/page/editorhosting.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "project/filetreemodel.h"
#include "project/projectview.h"
#include "search/sourcebrowser.h"

#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class Hosting : public EditorPageTest
{
protected:
    void SetUp() override
    {
        EditorPageTest::SetUp();
        browser = std::make_unique<SourceBrowser>();
        editorHostedTools() = {[this] { return EditorSearchHost{browser.get(), browser->window()}; }, {}};
    }
    void TearDown() override
    {
        EditorPageTest::TearDown(); // the page goes first: the browser's window must leave its dock
        editorHostedTools() = {};
        browser.reset();
    }

    // The paths the browser holds for one of its special entries.
    QString scope(const QString& label) const
    {
        QComboBox* combo = browser->directoryCombo();
        return combo->itemData(combo->findText(label)).toString();
    }
    static QWidget* cornerOf(OVTabWidget* group)
    {
        QLayout* layout = group->cornerWidget(Qt::TopLeftCorner)->layout();
        return layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
    }
    // The labels of a window's function browser once its scan has filled it.
    static QStringList functionNames(SourceWindow* window)
    {
        EXPECT_TRUE(QTest::qWaitFor([window] { return !window->functionBrowserMenu()->actions().isEmpty(); }));
        QStringList names;
        for (QAction* action : window->functionBrowserMenu()->actions())
            names << action->text().section(QLatin1Char('('), 0, 0).trimmed();
        return names;
    }
    static QAction* sortToggle(SourceWindow* window)
    {
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == QStringLiteral("Sort Alphabetically"))
                return action;
        return nullptr;
    }
    QString procedures(const QString& first, const QString& second)
    {
        return QStringLiteral("proc 0 = %1(a);\nendp;\nproc 0 = %2(b);\nendp;\n").arg(first, second);
    }

    std::unique_ptr<SourceBrowser> browser;
};

TEST_F(Hosting, EachTabGroupShowsTheFunctionBrowserOfItsOwnActiveDocument)
{
    const QString a = file("a.src", lines(2)), b = file("b.src", lines(2)), c = file("c.src", lines(2));
    ASSERT_TRUE(buildPage());
    SourceWindow* wa = page->open(a);
    SourceWindow* wb = page->open(b);
    SourceWindow* wc = page->open(c);
    page->setActiveFile(b);
    page->splitDocumentVertical(); // b moves into a second group
    ASSERT_EQ(page->groups().size(), 2);
    OVTabWidget* first = page->groups().at(0);
    OVTabWidget* second = page->groups().at(1);
    ASSERT_EQ(page->findTab(wb).first, second);

    page->setActiveFile(b);
    EXPECT_EQ(cornerOf(second), wb->functionBrowserButton());
    page->setActiveFile(a);
    EXPECT_EQ(cornerOf(first), wa->functionBrowserButton());
    EXPECT_EQ(cornerOf(second), wb->functionBrowserButton()) << "the other group keeps its own";
    page->setActiveFile(c);
    EXPECT_EQ(cornerOf(first), wc->functionBrowserButton());
    EXPECT_FALSE(wa->functionBrowserButton()->isVisible()) << "the one taken out is hidden";

    // The open files in tab-group order; an unsaved document and a file gone from disk are left out.
    page->newFile();
    ASSERT_TRUE(QFile::remove(c));
    EXPECT_EQ(page->openFilePaths(), (QStringList{nativeFilePath(a), nativeFilePath(b)}));
    ASSERT_TRUE(QFile(c).open(QIODevice::WriteOnly));
    EXPECT_EQ(page->openFilePaths(), (QStringList{nativeFilePath(a), nativeFilePath(c), nativeFilePath(b)}));
}

TEST_F(Hosting, SortingInOneWindowSortsAllAndSurvivesARestart)
{
    const QString a = file("a.src", procedures("zeta", "alpha")), b = file("b.src", procedures("omega", "beta"));
    ASSERT_TRUE(buildPage());
    SourceWindow* wa = page->open(a);
    SourceWindow* wb = page->open(b);
    EXPECT_EQ(functionNames(wa), (QStringList{"zeta", "alpha"}));
    EXPECT_EQ(functionNames(wb), (QStringList{"omega", "beta"}));
    QAction* toggle = sortToggle(wa);
    ASSERT_TRUE(toggle);
    toggle->trigger();
    EXPECT_TRUE(page->functionBrowserSorted());
    EXPECT_EQ(functionNames(wa), (QStringList{"alpha", "zeta"}));
    EXPECT_EQ(functionNames(wb), (QStringList{"beta", "omega"}));
    EXPECT_TRUE(sortToggle(wb)->isChecked());

    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    ASSERT_TRUE(buildPage());
    EXPECT_TRUE(page->functionBrowserSorted());
    SourceWindow* restored = page->findDocument(a);
    ASSERT_TRUE(restored);
    page->setActiveFile(a); // a window scans once it is shown
    EXPECT_EQ(functionNames(restored), (QStringList{"alpha", "zeta"}));

    // Off again in the restored window: the next start lists in file order.
    sortToggle(restored)->trigger();
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    ASSERT_TRUE(buildPage());
    EXPECT_FALSE(page->functionBrowserSorted());
    ASSERT_TRUE(page->setActiveFile(b));
    EXPECT_EQ(functionNames(page->findDocument(b)), (QStringList{"omega", "beta"}));
}

TEST_F(Hosting, ARenameInTheProjectViewKeepsAnOpenFileOpenUnderItsNewName)
{
    const QString a = file("a.src", lines(3)), c = file("c.src", lines(1));
    const QString b = folder.filePath("b.src"), d = folder.filePath("d.src");
    ASSERT_TRUE(buildPage());
    SourceWindow* window = page->open(a);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QFile::rename(a, b));
    emit page->projectView()->fileRenamed(a, b);
    EXPECT_EQ(page->sourceWindows(), QList<SourceWindow*>{window});
    EXPECT_EQ(window->primaryDocument()->path(), nativeFilePath(b));
    EXPECT_EQ(window->primaryDocument()->text(), lines(3));
    EXPECT_FALSE(page->findDocument(a));

    // A file that is not open: the editor stays as it is.
    ASSERT_TRUE(QFile::rename(c, d));
    emit page->projectView()->fileRenamed(c, d);
    EXPECT_EQ(page->sourceWindows(), QList<SourceWindow*>{window});
    EXPECT_EQ(window->primaryDocument()->path(), nativeFilePath(b));
    EXPECT_FALSE(page->findDocument(d));

    // A deleted open file stays open until its window is activated again.
    emit page->projectView()->fileDeleted(b);
    EXPECT_EQ(page->sourceWindows(), QList<SourceWindow*>{window});
}

TEST_F(Hosting, OpenFolderShowsTheProjectDockAndTheScopesFollowFoldersAndActiveFile)
{
    const QString a = file("a.src", lines(1)), b = file("b.src", lines(1));
    ASSERT_TRUE(QDir(folder.path()).mkpath("project"));
    const QString project = folder.filePath("project");
    ASSERT_TRUE(buildPage());
    OVDockWidget* dock = page->projectDock();
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->objectName(), QStringLiteral("dirExpDock"));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Project Folders"));
    EXPECT_EQ(page->pageWindow()->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    dock->hide();

    page->openFolder(project);
    EXPECT_TRUE(dock->isVisible());
    const QStringList folders = page->projectView()->projectPaths();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(QDir(folders.first()), QDir(project));
    EXPECT_EQ(scope("Project View Locations"), folders.join(';'));

    page->open(a);
    EXPECT_EQ(scope("Current File"), nativeFilePath(a));
    page->open(b);
    page->setActiveFile(a);
    EXPECT_EQ(scope("Current File"), nativeFilePath(a));

    // Following the editor, the project view selects the active file; without it, it stays put.
    const QString p = file("project/p.src", lines(1)), q = file("project/q.src", lines(1));
    ProjectView* view = page->projectView();
    const auto selected = [view] {
        const FileTreeItem* item = FileTreeModel::itemOf(view->currentIndex());
        return item ? QFileInfo(item->path()).fileName() : QString();
    };
    ASSERT_TRUE(view->syncWithEditor());
    page->open(p);
    EXPECT_EQ(selected(), QStringLiteral("p.src"));
    view->toggleSync();
    page->open(q);
    EXPECT_EQ(selected(), QStringLiteral("p.src"));
    EXPECT_EQ(scope("Current File"), nativeFilePath(q));
}

TEST_F(Hosting, GotoActiveDocumentLineMovesTheActiveViewOnly)
{
    const QString a = file("a.src", lines(20));
    ASSERT_TRUE(buildPage());
    page->gotoActiveDocumentLine(5); // no window: nothing happens
    ASSERT_TRUE(page->open(a));
    page->gotoActiveDocumentLine(12);
    int line = -1, index = -1;
    view()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 11);
}

TEST_F(Hosting, FindUsagesOnALocalListsItInTheDockedSearchBrowser)
{
    const QString src =
        file("u.src", "total = 5;\nproc (1) = f(a);\n  local total;\n  total = a + 1;\n  retp(total);\nendp;\n");
    ASSERT_TRUE(buildPage());
    OVDockWidget* dock = page->searchDock();
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->objectName(), QStringLiteral("srcBrowserDock"));
    EXPECT_EQ(dock->widget(), browser->window());
    EXPECT_EQ(page->pageWindow()->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(dock->isVisible());
    ASSERT_TRUE(page->open(src));
    view()->setCursorPosition(3, 3); // on the local in "total = a + 1"
    ASSERT_TRUE(QTest::qWaitFor([this] { return view()->declarationAtCursor() >= 0; }));

    ASSERT_TRUE(QMetaObject::invokeMethod(view(), "findUsages"));
    EXPECT_TRUE(dock->isVisible());
    ASSERT_EQ(browser->results()->topLevelItemCount(), 1);
    QTreeWidgetItem* item = browser->results()->topLevelItem(0);
    EXPECT_EQ(item->text(0), nativeFilePath(src) + " (3)") << "the local's lines, not the global's";
    ASSERT_EQ(item->childCount(), 3);
    for (int i = 0; i < 3; ++i) // the declaration's line first; the global on line 1 is another name
        EXPECT_TRUE(item->child(i)->text(0).startsWith(QStringLiteral("%1: ").arg(i + 3))) << i;
}

} // namespace
