// The editor page's navigation history over real windows, the session written at exit and restored
// by the next page, and the switch between the editing and the debugging layout.
#include "editorpagefixture.h"

#include "common/appconstants.h"
#include "pages/opmainwindow.h"

#include <QSettings>
#include <QSplitter>

namespace {

using Session = EditorPageTest;

// An ASSERT macro returns from the function it stands in, so a failure here is reported but ends
// only this helper, and the calling test goes on.
void record(EditorWindow* page) { ASSERT_TRUE(QMetaObject::invokeMethod(page, "appendActiveWinPosition")); }

TEST_F(Session, GoingBackReopensAClosedFileAtItsCaretAndScrollPosition)
{
    const QString a = file("a.src", lines(200)), b = file("b.src", lines(5));
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(a));
    view()->setCursorPosition(120, 3);
    // Moving the caret can scroll the view, so the first visible line is set after it. The two
    // values differ (120 and 110), which shows that each is restored for itself.
    view()->setFirstVisibleLine(110);
    record(page);
    ASSERT_TRUE(page->open(b));
    record(page);
    const int recorded = page->navigationHistory().size();
    // The current entry belongs to b.src, so closing the other file leaves the active window
    // alone. Going back must then open a.src again from its path.
    page->closeSpecificWindow(page->findDocument(a));
    ASSERT_EQ(page->findDocument(a), nullptr);

    call("altNavBack");
    ASSERT_TRUE(page->findDocument(a));
    EXPECT_EQ(page->activeSourceWindow(), page->findDocument(a));
    int line = 0, index = 0;
    view()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 120);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(view()->firstVisibleLine(), 110);
    // The position is compared before and after a further step back, to show that a step that
    // finds no entry does not move it.
    const int at = page->navigationHistory().position();
    call("altNavBack");
    EXPECT_EQ(page->navigationHistory().position(), at) << "back at the first usable entry does nothing";

    call("altNavForward");
    EXPECT_EQ(page->activeSourceWindow(), page->findDocument(b));
    // The size is compared with "at least", which allows the steps to add entries of their own but
    // not to lose any.
    EXPECT_GE(page->navigationHistory().size(), recorded) << "going back and forth keeps the entries";
}

TEST_F(Session, GoingBackSkipsTheEntriesOfDeletedFiles)
{
    const QString a = file("a.src", lines(5)), gone = file("gone.src", lines(5)), c = file("c.src", lines(5));
    ASSERT_TRUE(buildPage());
    for (const QString& f : {a, gone, c}) {
        ASSERT_TRUE(page->open(f));
        record(page);
    }
    // Closing alone would not make the entry unusable, since a closed file is reopened from disk.
    // Only with the file deleted as well does the step from c.src pass over it and end at a.src.
    page->closeSpecificWindow(page->findDocument(gone));
    ASSERT_TRUE(QFile::remove(gone));
    call("altNavBack");
    EXPECT_EQ(page->activeSourceWindow(), page->findDocument(a));
    EXPECT_EQ(page->findDocument(gone), nullptr);
}

TEST_F(Session, TheNextPageReopensTheFilesAtTheirScrollPositionsWithTheSameActiveFile)
{
    const QString a = file("a.src", lines(300)), b = file("b.src", lines(300)), c = file("c.src", lines(5));
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(a));
    view()->setFirstVisibleLine(150);
    ASSERT_TRUE(page->open(b));
    view()->setFirstVisibleLine(40);
    ASSERT_TRUE(page->open(c));
    page->newFile(folder.filePath("unsaved.src")); // no file on disk: not kept
    // The active file is neither the first nor the last one opened, so the next page cannot get it
    // right by simply taking either end of the list.
    ASSERT_TRUE(page->setActiveFile(b));
    // Qt declares this signal so that other classes cannot emit it directly, hence the call by
    // name.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit")); // what closing the program sends

    // From here on, page is the second page. Nothing obtained from the first one may be used,
    // which is why the documents are looked up again by path.
    ASSERT_TRUE(buildPage());
    ASSERT_EQ(page->sourceWindows().size(), 3);
    EXPECT_EQ(page->findSourceDocument(a)->firstVisibleLine(), 150);
    EXPECT_EQ(page->findSourceDocument(b)->firstVisibleLine(), 40);
    EXPECT_EQ(page->activeDocument(true), page->findSourceDocument(b));
    EXPECT_EQ(page->pageWindow()->centralWidget(), static_cast<QWidget*>(page->groupSplitter())) << "the restoring text is gone";
}

TEST_F(Session, StoredListsOfNamesAndUnknownActiveFilesAreTakenAsTheyCome)
{
    // All three files exist on disk. That way closed.src is refused as the active file because it
    // is missing from the stored list, not because it could not be opened.
    const QString a = file("a.src", lines(50)), b = file("b.src", lines(5)), closed = file("closed.src", lines(5));
    const struct {
        const char* what;
        QVariant list;
        QString active;
        QStringList open;
        QString activeAfter;
    } cases[] = {
        {"plain names, a missing one skipped", QStringList{a, folder.filePath("missing.src"), b}, QString(), {a, b}, a},
        {"an active file that is not open", QStringList{a, b}, closed, {a, b}, a},
        {"a stored value that is no list", QVariant(17), a, {}, QString()},
    };
    for (const auto& c : cases) {
        {
            const SettingsHandle settings = createSettings();
            // Clearing removes what earlier rounds left in the settings, so that each case starts
            // with just its own two values.
            settings->clear();
            settings->setValue(settingsKey(QStringLiteral("Editor/OpenFileList")), c.list);
            settings->setValue(settingsKey(QStringLiteral("Editor/ActiveFileName")), c.active);
        }
        ASSERT_TRUE(buildPage());
        QStringList open;
        for (SourceWindow* w : page->sourceWindows())
            open << w->primaryDocument()->path();
        EXPECT_EQ(open, c.open) << c.what;
        // In the last case no file is opened and there is no active document. The null pointer is
        // turned into an empty string to match the expected value.
        EXPECT_EQ(page->activeDocument(true) ? page->activeDocument(true)->path() : QString(), c.activeAfter)
            << c.what;
        EXPECT_EQ(page->activeDocument(true) ? page->activeDocument(true)->firstVisibleLine() : 0, 0) << c.what;
    }
}

TEST_F(Session, TheLayoutSwitchAsksTheDebuggerAndFollowsItsIds)
{
    editorDebuggerFactory = [](QWidget* window) -> QObject* { return new FakeDebugger(window); };
    ASSERT_TRUE(buildPage());
    auto* debugger = dynamic_cast<FakeDebugger*>(page->debugger());
    ASSERT_TRUE(debugger);
    EXPECT_EQ(registeredObject<FakeDebugger>(), debugger);
    page->setDebugMode(true);
    // The repeated call must change nothing: the check below expects a single "docks 1" entry from
    // both calls together.
    page->setDebugMode(true);
    EXPECT_EQ(debugger->calls.filter(QStringLiteral("docks")), QStringList{QStringLiteral("docks 1")});
    EXPECT_EQ(page->contextId(), Core::Id("Debug"));
    EXPECT_EQ(page->toolbarActions(), QVector<int>{59});
    page->enterEditMode();
    EXPECT_FALSE(page->debugLayout());
    EXPECT_EQ(page->contextId(), Core::Id("Edit"));
    // The one call from entering debug mode and one more from leaving it make two.
    EXPECT_EQ(debugger->calls.filter(QStringLiteral("docks")).size(), 2);
}

} // namespace
