// The editor page's bookmarks (line dialog, F2, margin toggles, following inserted lines, clearing,
// the stored array), the breakpoints it forwards, renames, and the error marks of run reports.
#include "editorpagefixture.h"

#include "editor/marginmodel.h"

#include <QInputDialog>
#include <QMenu>
#include <QSettings>

namespace {

using Marks = EditorPageTest;

// markersAtLine returns a bit mask with one bit for each marker number, so the shift brings the
// wanted bit to the lowest place: for marker 3 a mask of 8 becomes 1, and a mask of 4 becomes 0.
bool hasMarker(SourceDocument* d, int line, int marker) { return (d->markersAtLine(line) >> marker) & 1; }

// Line numbers are zero-based, in the order marksForFile gives them. The tests compare the whole
// list, so a surplus mark fails them as surely as a missing one.
QList<int> bookmarkLines(EditorWindow* page, const QString& file)
{
    QList<int> out;
    for (const Bookmark& b : page->bookmarks().marksForFile(file))
        out << b.line;
    return out;
}

TEST_F(Marks, NewBookmarkByLineAndF2GoesThere)
{
    const QString a = file("a.src", lines(20));
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(a));
    call("cycleActiveDocBookmarks");
    EXPECT_EQ(view()->currentLine(), 0) << "F2 without bookmarks stays";
    int maximum = 0;
    // The answer is set up before the slot that opens the dialog is called. The lambda writes to
    // maximum by reference and leaves the dialog by accept(), as the user's OK would.
    ModalAnswer<QInputDialog> answer([&](QInputDialog* d) {
        maximum = d->intMaximum();
        d->setIntValue(10);
        d->accept();
    });
    call("addNewBookmarkItem");
    EXPECT_EQ(maximum, 21) << "the document's line count";
    // The dialog counts lines from 1 and the stored mark from 0, so the 10 entered is kept as 9.
    // The model's column 1 adds the one again for display.
    EXPECT_EQ(bookmarkLines(page, a), QList<int>{9});
    QAbstractItemModel* rows = page->bookmarks().model;
    EXPECT_EQ(rows->data(rows->index(0, 1), Qt::DisplayRole).toInt(), 10);
    EXPECT_TRUE(hasMarker(view(), 9, BookmarkMarker));
    call("cycleActiveDocBookmarks");
    EXPECT_EQ(view()->currentLine(), 9);
    call("cycleActiveDocBookmarks");
    EXPECT_EQ(view()->currentLine(), 9) << "the only bookmark is found again after wrapping";
}

TEST_F(Marks, MarginClicksToggleBookmarksOnLinesWithText)
{
    const QString a = file("a.src", "x = 1;\n\n   \ny = 2;\n");
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(a));
    SourceDocument* doc = page->activeDocument(true);
    // Emitting the document's signal takes the place of a click in the margin. Its second argument
    // is the zero-based line.
    emit doc->bookmarkRequested(1, 1);
    emit doc->bookmarkRequested(1, 2);
    EXPECT_TRUE(bookmarkLines(page, a).isEmpty()) << "blank lines take no bookmark";
    emit doc->bookmarkRequested(1, 3);
    EXPECT_EQ(bookmarkLines(page, a), QList<int>{3});
    EXPECT_TRUE(hasMarker(doc, 3, BookmarkMarker));
    emit doc->bookmarkRequested(1, 3);
    EXPECT_TRUE(bookmarkLines(page, a).isEmpty()) << "a second click removes it";
    EXPECT_FALSE(hasMarker(doc, 3, BookmarkMarker));
}

TEST_F(Marks, InsertedLinesMoveTheBookmarkItsRowAndItsStoredLine)
{
    const QString a = file("a.src", lines(10));
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(a));
    emit page->activeDocument(true)->bookmarkRequested(1, 5);
    view()->insertAt(QStringLiteral("n = 0;\nn = 1;\nn = 2;\n"), 0, 0);
    EXPECT_EQ(bookmarkLines(page, a), QList<int>{8});
    QAbstractItemModel* rows = page->bookmarks().model;
    EXPECT_EQ(rows->data(rows->index(0, 1), Qt::DisplayRole).toInt(), 9);
    EXPECT_TRUE(QMetaObject::invokeMethod(page, "writeCustomSettings"));
    const SettingsHandle settings = createSettings();
    // Asserting the size of 1 first makes sure that index 0 below addresses an entry that was
    // really written.
    ASSERT_EQ(settings->beginReadArray(settingsKey(QStringLiteral("bookmarks"))), 1);
    settings->setArrayIndex(0);
    // The settings keep the zero-based line, 8, and not the 9 that the row displays.
    EXPECT_EQ(settings->value(QStringLiteral("bkmk-line")).toInt(), 8);
    EXPECT_EQ(settings->value(QStringLiteral("bkmk-file")).toString(), a);
    settings->endArray();
}

TEST_F(Marks, ClearWindowRemovesTheBookmarksOfEveryFile)
{
    const QString a = file("a.src", lines(5));
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(a));
    emit page->activeDocument(true)->bookmarkRequested(1, 2);
    page->bookmarks().restoreMarks({Bookmark(a, 2), Bookmark(folder.filePath("closed.src"), 4)});
    ASSERT_EQ(page->bookmarks().model->rowCount(), 2);
    // The action is fetched by its position, and value() yields null if the menu is shorter. The
    // text check below then catches a menu whose order has changed, before the wrong action is
    // triggered.
    QAction* clear = page->bookmarkMenu()->actions().value(4);
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->text(), QStringLiteral("&Clear Window"));
    clear->trigger();
    EXPECT_EQ(page->bookmarks().model->rowCount(), 0);
    EXPECT_FALSE(hasMarker(page->activeDocument(true), 2, BookmarkMarker));
}

TEST_F(Marks, StoredBookmarksAreReadAsOutsideInput)
{
    const QString a = file("a.src", lines(5));
    {
        // The inner block ends the life of this settings handle before the page is built and reads
        // the array.
        const SettingsHandle settings = createSettings();
        settings->beginWriteArray(settingsKey(QStringLiteral("bookmarks")));
        const struct {
            QString file;
            QVariant line;
        } stored[] = {{a, 3}, {QString(), 1}, {a, -2}, {a, 0}};
        // Of the four entries, the one without a file name and the one with line -2 must be
        // dropped. The two left were stored as 3 and then 0 but are expected as 0, 3, so the
        // result is ordered by line.
        for (int i = 0; i < 4; ++i) {
            settings->setArrayIndex(i);
            settings->setValue(QStringLiteral("bkmk-file"), stored[i].file);
            settings->setValue(QStringLiteral("bkmk-line"), stored[i].line);
        }
        settings->endArray();
    }
    ASSERT_TRUE(buildPage());
    EXPECT_EQ(bookmarkLines(page, a), (QList<int>{0, 3}));
}

TEST_F(Marks, AnErrorReportForAClosedFileIsDrawnWhenItOpens)
{
    const QString a = file("a.src", lines(6)), b = file("b.src", lines(6));
    ASSERT_TRUE(buildPage());
    // No document is open yet, so the page has to hold these reports by file and line. The last
    // argument picks the marker: 0 gives MarkerRunError and 1 gives MarkerRunWarning.
    emit page->requestLineMarker(a, QStringLiteral("<html>bad"), 2, 0);
    emit page->requestLineMarker(a, QStringLiteral("<html>odd"), 4, 1);
    emit page->requestLineMarker(b, QStringLiteral("<html>bad"), 1, 0);
    ASSERT_TRUE(page->open(a));
    SourceDocument* doc = page->activeDocument(true);
    EXPECT_TRUE(hasMarker(doc, 2, MarkerRunError));
    EXPECT_TRUE(hasMarker(doc, 4, MarkerRunWarning));
    EXPECT_FALSE(hasMarker(doc, 2, MarkerRunWarning));
    emit page->requestLineMarker(a, QStringLiteral("<html>late"), 5, 0);
    EXPECT_TRUE(hasMarker(doc, 5, MarkerRunError)) << "an open file is marked at once";

    // This one call has two effects to show: it takes the markers off the open document, and it
    // forgets the report for b.src that is still waiting for its file to open.
    page->clearErrors();
    EXPECT_FALSE(hasMarker(doc, 2, MarkerRunError));
    ASSERT_TRUE(page->open(b));
    EXPECT_FALSE(hasMarker(page->activeDocument(true), 1, MarkerRunError)) << "cleared before it opened";
}

TEST_F(Marks, BreakpointsGoToTheDebuggerAndARenameCarriesEveryMark)
{
    // The factory has to be set before buildPage, because the page's debugger is expected to be
    // the object made here.
    editorDebuggerFactory = [](QWidget* window) -> QObject* { return new FakeDebugger(window); };
    const QString a = file("a.src", lines(8));
    ASSERT_TRUE(buildPage());
    auto* debugger = dynamic_cast<FakeDebugger*>(page->debugger());
    ASSERT_TRUE(debugger);
    ASSERT_TRUE(page->open(a));
    SourceDocument* doc = page->activeDocument(true);
    emit doc->breakpointRequested(1, 3);
    EXPECT_TRUE(debugger->calls.contains(QStringLiteral("toggle 3")));
    EXPECT_TRUE(hasMarker(doc, 3, BreakpointMarker));
    emit doc->bookmarkRequested(1, 5);
    // One line inserted at the top moves the breakpoint from 3 to 4 and the bookmark from 5 to 6.
    // The checks after the rename rely on these new numbers.
    view()->insertAt(QStringLiteral("n = 0;\n"), 0, 0);
    EXPECT_EQ(debugger->list.marksForFile(a).value(0).line, 4) << "breakpoints follow edits too";

    const QString renamed = folder.filePath("renamed.src");
    // Saving first puts the inserted line into the file on disk, so the renamed file matches the
    // open document.
    ASSERT_TRUE(page->activeDocument(true)->save());
    ASSERT_TRUE(QFile::rename(a, renamed));
    // The test has already moved the file itself. The slot is only told of it, and has to carry
    // the window, the bookmarks and the breakpoints over to the new path.
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "handleFileRenamed", Q_ARG(QString, a), Q_ARG(QString, renamed)));
    EXPECT_EQ(page->findDocument(renamed), page->activeSourceWindow());
    EXPECT_EQ(bookmarkLines(page, renamed), QList<int>{6});
    EXPECT_TRUE(bookmarkLines(page, a).isEmpty());
    EXPECT_EQ(debugger->list.marksForFile(renamed).size(), 1);

    emit debugger->clearBreakpoints();
    EXPECT_FALSE(hasMarker(page->activeDocument(true), 4, BreakpointMarker));
    // The fake debugger is given the document as its current one, so that closing the window has a
    // pointer to reset.
    debugger->current = page->activeDocument(true);
    page->closeSpecificWindow(page->activeSourceWindow());
    EXPECT_EQ(debugger->current, nullptr) << "the debugger keeps no closed document";
}

} // namespace
