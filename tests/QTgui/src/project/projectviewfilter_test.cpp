// The locate line edit: matching, the current row, the keys with the popup open, picking files, the
// locate key and the popup's tool tips. Not the scans that fill the list (locate_test.cpp).
#include "projectfixture.h"

#include "project/projectviewfilter.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

class ProjectViewFilterTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The names are chosen for the search text "src": alpha.dat and zeta.txt have it only in
        // their folder's name, while srcutil.src begins with it.
        for (const char* f : {"p/Src/zeta.txt", "p/Src/alpha.dat", "p/lib/srcutil.src", "p/model.ocg", "p/data.csv",
                              "p/fig.plot", "p/notes.md"})
            touch(f);
        view = makeView();
        view->addPath(path("p"));
        waitForLocate(*view);
        edit = view->filter();
        auto* layout = new QVBoxLayout(&page); // as the editor page's dock holds them
        // The layout makes page the parent of both widgets. TearDown destroys the view first,
        // which takes it out of page's children, so page does not delete it a second time.
        layout->addWidget(view.get());
        layout->addWidget(edit);
        page.show();
        QApplication::setActiveWindow(&page);
        edit->setFocus();
    }

    QAbstractItemView* popup() const { return edit->locateCompleter()->popup(); }

    QStringList matches() const
    {
        QStringList paths;
        // The completion model holds only the matching rows, in the popup's order. Column 0 is the
        // file name and column 1 the full path.
        QAbstractItemModel* m = edit->locateCompleter()->completionModel();
        for (int r = 0; r < m->rowCount(); ++r) paths << m->index(r, 1).data().toString();
        return paths;
    }

    void type(const QString& text) { QTest::keyClicks(edit, text); }

    QWidget page;
    ProjectViewFilter* edit = nullptr;
};

TEST_F(ProjectViewFilterTest, TypedTextMatchesPathsIgnoringCaseAndPicksTheFirstNameMatch)
{
    EXPECT_TRUE(edit->placeholderText().startsWith("Type to locate ("));
    EXPECT_TRUE(edit->placeholderText().endsWith("K)"));
    type("src");
    // Rows follow the path with capitals first, so Src comes before lib. The first row whose name
    // starts with "src" is therefore row 2, and that row becomes current instead of row 0.
    EXPECT_EQ(matches(), QStringList({path("p/Src/alpha.dat"), path("p/Src/zeta.txt"), path("p/lib/srcutil.src")}));
    EXPECT_TRUE(popup()->isVisible());
    EXPECT_EQ(popup()->currentIndex().row(), 2);
    EXPECT_EQ(popup()->currentIndex().sibling(2, 0).data().toString(), QStringLiteral("srcutil.src"));
    EXPECT_EQ(popup()->currentIndex().sibling(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));
}

TEST_F(ProjectViewFilterTest, TextNoNameStartsWithLeavesRowZeroCurrent)
{
    // A file name cannot contain a slash, so this text matches two paths but starts no name, and
    // the first row stays current.
    type("Src/");
    EXPECT_EQ(matches().size(), 2);
    EXPECT_EQ(popup()->currentIndex().row(), 0);
}

TEST_F(ProjectViewFilterTest, EscapeTabAndLeftWithThePopupOpen)
{
    QSignalSpy opened(edit, &ProjectViewFilter::openFile);
    type("notes");
    ASSERT_TRUE(popup()->isVisible());
    QTest::keyClick(popup(), Qt::Key_Escape);
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("notes"));

    // "notesX" matches nothing. Deleting the X brings back "notes" as a fresh edit, which opens
    // the popup again after Escape.
    type("X");
    QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_TRUE(popup()->isVisible());
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_FALSE(popup()->isVisible());

    // Left moved the cursor into the text. End puts it back, so Backspace leaves "note", which
    // still matches notes.md and reopens the popup for the Tab key.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_TRUE(popup()->isVisible());
    EXPECT_EQ(popup()->currentIndex().row(), 0) << qPrintable(edit->text());
    QTest::keyClick(popup(), Qt::Key_Tab);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toString(), path("p/notes.md"));
    EXPECT_EQ(opened[0][1].value<ProjectViewFilter::CompleteAction>(), ProjectViewFilter::OpenAction);
}

TEST_F(ProjectViewFilterTest, PickedFilesRequestedByKind)
{
    QStringList log;
    QObject::connect(view.get(), &ProjectView::requestFileRun, edit, [&](const QString& f) { log << "run " + f; });
    // Connected only to catch an unwanted request: picking model.ocg must run it without adding it
    // to the run list, so no "list" line is expected.
    QObject::connect(view.get(), &ProjectView::requestFileAddToRunList, edit, [&](const QString& f) { log << "list " + f; });
    QObject::connect(view.get(), &ProjectView::requestFileImport, edit, [&](const QString& f) { log << "import " + f; });
    QObject::connect(view.get(), &ProjectView::requestGraphOpen, edit, [&](const QString& f) { log << "graph " + f; });
    for (const char* name : {"model.ocg", "data.csv", "fig.plot"}) {
        // Starts each name from an empty line, since the name picked before stays in the edit, as
        // the last check shows.
        edit->clear();
        type(name);
        ASSERT_TRUE(popup()->isVisible()) << name;
        QTest::keyClick(popup(), Qt::Key_Return);
    }
    EXPECT_EQ(log, QStringList({"run " + path("p/model.ocg"), "import " + path("p/data.csv"), "graph " + path("p/fig.plot")}));
    EXPECT_EQ(edit->text(), QStringLiteral("fig.plot"));
}

TEST_F(ProjectViewFilterTest, LocateKeySelectsTheTextAndShowsItsMatches)
{
    type("data");
    // Closes the popup and then moves the focus away, so that setFocusFromShortcut alone must
    // bring back the focus, the selected text and the matches.
    QTest::keyClick(popup(), Qt::Key_Escape);
    view->setFocus();
    edit->setFocusFromShortcut();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("data"));
    EXPECT_TRUE(popup()->isVisible());
    EXPECT_EQ(matches(), QStringList(path("p/data.csv")));
}

TEST_F(ProjectViewFilterTest, PopupRowToolTipIsTheFullPath)
{
    type("zeta");
    ASSERT_TRUE(popup()->isVisible());
    auto* tree = static_cast<QTreeView*>(popup());
    const QRect row = tree->visualRect(tree->model()->index(0, 0));
    const QPoint at = row.center();
    // visualRect gives viewport coordinates, so the event goes to the viewport and its global
    // position is mapped from there. The point lies in the name column, yet the tip shows the full
    // path.
    QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), path("p/Src/zeta.txt"));
}

TEST(ClassifyFile, BySuffix)
{
    const struct {
        const char* path;
        ProjectViewFilter::CompleteAction action;
    } cases[] = {
        {"/a/fig.PLOT", ProjectViewFilter::GraphAction}, {"/a/m.ocg", ProjectViewFilter::RunAction},
        {"/a/d.Csv", ProjectViewFilter::ImportAction},   {"/a/readme", ProjectViewFilter::OpenAction},
        {"/a/p.src", ProjectViewFilter::OpenAction},     {"/a/t.txt", ProjectViewFilter::ImportAction},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyFile(c.path, testImportSuffixes()), c.action) << c.path;
    // An unregistered name would give 0, and types registered at run time start at User. Both
    // spellings must give the same id, because Qt looks up a signal's argument type by the name
    // written in its declaration.
    EXPECT_GE(QMetaType::type("ProjectViewFilter::CompleteAction"), int(QMetaType::User));
    EXPECT_EQ(QMetaType::type("CompleteAction"), QMetaType::type("ProjectViewFilter::CompleteAction"));
}

} // namespace
