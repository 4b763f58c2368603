// The debugger page inside an editor page built through the page registry on a plain main-window
// widget, offscreen: sessions driven through the page's slots, the current-line marker, the
// breakpoint list with its settings, the call stack, the locals and the watch list.
#include "../editor/page/editorpagefixture.h"

#include "execution/callstack.h"
#include "execution/debugeventthread.h"
#include "execution/debugmode.h"
#include "execution/debugpage.h"
#include "execution/debugpagearea.h"
#include "execution/watchvarslist.h"
#include "pages/ovdockwidget.h"
#include "projecttools/sourcebrowser.h"

#include <QComboBox>
#include <QMimeData>
#include <QSignalSpy>

namespace {

// markerFindNext() takes a bit mask and not a marker number, so marker n is asked for as 1 << n.
constexpr int DEBUG_ARROW_MASK = 1 << AbstractQsciScintilla::MarkerDebugArrow;

// Adds the debugger to the editor page fixture. A test calls build() first, then debug() to reach
// the first stop, then request() for each further step; the checks read the page's state and panes
// in between.
class DebugPageTest : public EditorPageTest
{
protected:
    void SetUp() override
    {
        EditorPageTest::SetUp();
        registerDebugPageArea();
    }
    void TearDown() override
    {
        // The entry is taken out before the base class tears down, so the registry keeps no
        // debugger page from one test to the next.
        objectRegistry().remove(QStringLiteral("DebugPage"));
        EditorPageTest::TearDown();
    }
    DebugPage* build()
    {
        // build() may run twice in one test to imitate a restart; the old entry has to go first so
        // that the lookup below finds the new page.
        objectRegistry().remove(QStringLiteral("DebugPage"));
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(buildPage());
        debugger = registeredObject<DebugPage>();
        return debugger;
    }
    // Starts a session and waits until the program waits at its first line.
    void debug(const QString& path)
    {
        // The spy is made before the start so that the end of a very short session is not missed.
        // Each session gets a new one, which also clears the earlier signals.
        finished.reset(new QSignalSpy(debugger->eventThread(), &OrvexThread::programFinished));
        debugger->debugFile(path);
        // A file that does not compile never pauses, so the end of the program has to finish the
        // wait as well.
        ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugPaused || !finished->isEmpty(); }));
    }
    // One request, to the next stop or the end.
    void request(void (DebugPage::*slot)())
    {
        (debugger->*slot)();
        ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugPaused || !finished->isEmpty(); }));
        // Lets queued updates reach the panes and the marker before the test reads them.
        QCoreApplication::processEvents();
    }
    // Gives the line as the user counts it. markerFindNext() counts from zero and returns -1 when
    // nothing is found, so adding one turns the first line into 1 and a missing marker into 0, the
    // same as no document.
    int arrowLine()
    {
        SourceDocument* doc = debugger->currentDocument();
        return doc ? doc->markerFindNext(0, DEBUG_ARROW_MASK) + 1 : 0;
    }
    // Reads top-level rows only; children of an expanded entry are left out.
    QStringList column(QTreeWidget* tree, int c)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(c);
        return out;
    }

    // Set by build() from the registry and not owned here. It is null until then, so the helpers
    // below build() need it to have run.
    DebugPage* debugger = nullptr;
    std::unique_ptr<QSignalSpy> finished;
};

TEST_F(DebugPageTest, TheAreaRegistersTheDebugModeAndTheEditorPageBuildsAndFilesThePage)
{
    Core::IMode* mode = nullptr;
    QObject parent;
    for (const RegisteredMode& entry : registeredModes())
        if (entry.slot == ModeSlot::Debug)
            mode = entry.create(&parent);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->objectName(), QStringLiteral("DebugMode"));
    EXPECT_EQ(mode->id(), Core::Id("Debug"));
    EXPECT_EQ(mode->priority(), 80);
    ASSERT_TRUE(build());
    // The casts bring both sides to the interface type, as the page and the registry hand out
    // interfaces and not the concrete class.
    EXPECT_EQ(page->debugger(), static_cast<EditorDebuggerInterface*>(debugger));
    EXPECT_EQ(registeredInterface<DebugPageInterface>(), static_cast<DebugPageInterface*>(debugger));
    QStringList titles;
    for (OVDockWidget* dock : debugger->docks())
        titles << dock->windowTitle();
    EXPECT_EQ(titles, (QStringList{"Call Stack", "Local/Watch Variables", "Breakpoints"}));
}

TEST_F(DebugPageTest, AThreeLineFileStepsWithTheCurrentLineMarkerToItsEnd)
{
    ASSERT_TRUE(build());
    // Three statements need three steps: the arrow goes from 1 to 2 to 3, and the third step runs
    // the last line and ends the session.
    debug(file(QStringLiteral("three.ovs"), QStringLiteral("a = 1;\nb = 2;\nc = 3;\n")));
    EXPECT_EQ(arrowLine(), 1);
    EXPECT_TRUE(debugger->isDebugging());
    request(&DebugPage::debugStepIn);
    EXPECT_EQ(arrowLine(), 2);
    request(&DebugPage::debugStepIn);
    EXPECT_EQ(arrowLine(), 3);
    request(&DebugPage::debugStepIn);
    // The end of the program and the return to the inactive state are separate events, and
    // request() is content with the first.
    ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugInactive; }));
    EXPECT_EQ(finished->takeFirst().at(0).toString(), QStringLiteral("Program done after 3 lines of execution"));
    // Looks through all source windows and not just the current document, as a marker could be
    // left behind in any of them.
    for (SourceWindow* window : page->sourceWindows())
        EXPECT_EQ(window->primaryDocument()->markerFindNext(0, DEBUG_ARROW_MASK), -1) << "markers gone";
    EXPECT_TRUE(debugger->callStack().isEmpty());
}

// The main window's stop and shutdown send the stop event by name with its number; it ends a paused
// session, and a number that is no event does nothing.
TEST_F(DebugPageTest, TheStopEventSentByNumberEndsThePausedSession)
{
    ASSERT_TRUE(build());
    debug(file(QStringLiteral("stop.ovs"), QStringLiteral("a = 1;\nb = 2;\nc = 3;\n")));
    ASSERT_EQ(debugger->state(), DebugPaused);
    // invokeMethod() finds the slot by name at run time and returns false when no method takes an
    // int, so the assertion also guards the signature that callers by name rely on.
    ASSERT_TRUE(QMetaObject::invokeMethod(debugger, "setDebugEvent", Q_ARG(int, 99)));
    QCoreApplication::processEvents();
    EXPECT_EQ(debugger->state(), DebugPaused);
    ASSERT_TRUE(QMetaObject::invokeMethod(debugger, "setDebugEvent", Q_ARG(int, int(DebugStop))));
    ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugInactive; }));
    EXPECT_FALSE(debugger->isDebugging());
}

TEST_F(DebugPageTest, TheCallStackListsLevelsInnermostFirstAndTheLocalsFollowTheSelectedRow)
{
    ASSERT_TRUE(build());
    const QString path = file(QStringLiteral("calls.ovs"), QStringLiteral("proc (1) = g(bq);\n"  // 1
                                                                          "    local x;\n"     // 2
                                                                          "    x = bq;\n"       // 3
                                                                          "    retp(x);\n"     // 4
                                                                          "endp;\n"            // 5
                                                                          "proc (1) = f(aq);\n" // 6
                                                                          "    retp(g(aq));\n"  // 7
                                                                          "endp;\n"            // 8
                                                                          "x = 100;\n"         // 9
                                                                          "z = f(3);\n"));     // 10
    debug(path);
    EXPECT_EQ(column(debugger->callStackTree(), 1), QStringList{"(0) = main()"});
    // Breakpoint lines count from zero, so 3 is the line marked 4 in the text above; by then x has
    // been given the value of bq.
    debugger->toggleBreakpoint(page->findSourceDocument(path), 3); // the line after "local x"
    request(&DebugPage::debugGo);
    ASSERT_EQ(debugger->state(), DebugPaused);
    // Row 0 is the innermost call and row 2 the main program, which is why the jumps below use
    // these two indexes.
    EXPECT_EQ(column(debugger->callStackTree(), 1),
              (QStringList{"(1) = g(bq)", "(1) = f(aq)", "(0) = main()"}));
    EXPECT_TRUE(column(debugger->localsTree(), 0).contains("bq"));
    debugger->addNewWatchItem(QStringLiteral("x"));
    debugger->addNewWatchItem(QStringLiteral("X"));
    ASSERT_EQ(debugger->watchList()->topLevelItemCount(), 1) << "one watch per name, any case";

    QTreeWidget* tree = debugger->callStackTree();
    // Choosing the main program's row moves the locals and the watches to that level: x is the
    // global there, and g's argument bq is gone.
    debugger->jumpToStackFrame(tree->model()->index(2, 0));
    EXPECT_TRUE(column(debugger->localsTree(), 0).contains("x"));
    EXPECT_FALSE(column(debugger->localsTree(), 0).contains("bq"));
    EXPECT_EQ(debugger->watchList()->topLevelItem(0)->text(1), QStringLiteral("100")) << "the global x";
    debugger->jumpToStackFrame(tree->model()->index(0, 0));
    // g received 3, so a watch still showing 100 would mean that it had stayed with the global
    // after the jump back.
    EXPECT_NE(debugger->watchList()->topLevelItem(0)->text(1), QStringLiteral("100")) << "the local x";
    request(&DebugPage::debugGo);
    EXPECT_EQ(debugger->state(), DebugInactive);
}

TEST_F(DebugPageTest, WatchesOfUnknownNamesAndDroppedText)
{
    ASSERT_TRUE(build());
    WatchVarsList* list = debugger->watchList();
    QMimeData mime;
    mime.setText(QStringLiteral("nosuchname"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The list itself only asks for a watch through this signal; the new row shows that the page
    // answered it.
    QSignalSpy asked(list, &WatchVarsList::requestWatch);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // In a scrolling view drag events arrive at the viewport and not at the list. The enter event
    // has to be sent before the drop, though it is constructed after it.
    QCoreApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QCoreApplication::sendEvent(list->viewport(), &drop);
    EXPECT_EQ(asked.count(), 1);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* item = list->topLevelItem(0);
    EXPECT_EQ((QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}),
              (QStringList{"nosuchname", "", "<unknown>", "<out-of-scope>"}));
    // Reloading rewrites only column 2 of an unknown name, from "<unknown>" to "<out of scope>".
    // Column 3 keeps its own spelling with hyphens, so the two texts must not be mixed up.
    debugger->reloadWatchVars();
    EXPECT_EQ(item->text(2), QStringLiteral("<out of scope>"));
    EXPECT_EQ(item->text(3), QStringLiteral("<out-of-scope>")) << "the other texts stay";
}

TEST_F(DebugPageTest, BreakpointsTakeLinesWithTextInFilesAndSurviveARestart)
{
    ASSERT_TRUE(build());
    const QString path = file(QStringLiteral("marks.ovs"), lines(12) + QStringLiteral("\n"));
    page->open(path);
    SourceDocument* doc = page->findSourceDocument(path);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(debugger->toggleBreakpoint(doc, 12)) << "a blank line";
    // A new document has no path yet, and a breakpoint is kept by file, so there is nothing to
    // file it under.
    page->newFile();
    EXPECT_FALSE(debugger->toggleBreakpoint(page->activeDocument(true), 0)) << "a document without a file";
    EXPECT_FALSE(debugger->toggleBreakpoint(nullptr, 0));
    EXPECT_TRUE(debugger->toggleBreakpoint(doc, 9)); // shown on line 10
    EXPECT_EQ(debugger->breakpointList()->model->rowCount(), 1);
    debugger->writeCustomSettings();
    // A fresh settings object reads what was stored, independent of the page that wrote it.
    std::unique_ptr<QSettings> settings(createSettings());
    // beginReadArray() returns the number of stored entries, so only the accepted breakpoint was
    // written and none of the three refused ones.
    ASSERT_EQ(settings->beginReadArray(settingsKey(QStringLiteral("breakpoints"))), 1);
    settings->setArrayIndex(0);
    // The stored line counts from zero like the call above, not like the number shown to the user.
    EXPECT_EQ(settings->value(QStringLiteral("bkpt-line")).toInt(), 9);
    settings->endArray();

    // The second build stands for a restart: the new page has to bring the breakpoint back from
    // the settings alone.
    ASSERT_TRUE(build());
    const QList<Breakpoint> kept = debugger->breakpointList()->marksForFile(QString());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].line, 9);

    debugger->clearAllBreakpoints();
    EXPECT_TRUE(debugger->breakpointList()->marksForFile(QString()).isEmpty());
}

TEST_F(DebugPageTest, AFileThatDoesNotCompileEndsTheSessionAndRevertsTheMode)
{
    ASSERT_TRUE(build());
    // Set up before the session starts, since the compile error opens a box that nobody is there
    // to close.
    closeMessageBoxes();
    debug(file(QStringLiteral("bad.ovs"), QStringLiteral("x = ;;(\n")));
    // debug() returns on the end signal, and the state may follow later, so both are waited for
    // before the message is read.
    ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugInactive && !finished->isEmpty(); }));
    EXPECT_EQ(finished->takeFirst().at(0).toString(), QStringLiteral("Debugger quit with errors"));
    // The box comes separately from the end of the session, hence a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxTexts.isEmpty(); }));
    EXPECT_TRUE(boxTexts.join("\n").contains(QStringLiteral("The file could not be compiled."))) << boxTexts.join("|").toStdString();
}

TEST(StackFrameNames, AMemberOrIndexIsLookedUpUnderItsBaseName)
{
    StackFrame frame;
    frame.arguments = QStringList{"s"};
    frame.locals = QStringList{"x"};
    // The name is cut before "->", "[" or "." and then looked up among arguments and locals
    // without regard to case, so "S.b" finds s. The whole base name has to match: "sx" does not
    // find s.
    const struct {
        const char* name;
        bool found;
    } cases[] = {{"s->a", true}, {"x[2]", true}, {"S.b", true}, {"y", false}, {"sx", false}};
    for (const auto& c : cases)
        EXPECT_EQ(frame.hasSymbol(QString::fromLatin1(c.name)), c.found) << c.name;
    EXPECT_EQ(StackFrame::baseName(QStringLiteral("s->a")), QStringLiteral("s"));
}

} // namespace

namespace {

TEST_F(DebugPageTest, AdvancedSearchStartsWithTheSelectionOfTheFocusedEditor)
{
    ASSERT_TRUE(build());
    page->showSourceBrowser(); // no browser yet: nothing happens
    // The page is not handed the browser; its existence is enough for the second
    // showSourceBrowser() to find it.
    SourceBrowser browser;
    const QString path = file(QStringLiteral("search.ovs"), QStringLiteral("alpha = 1;\nbeta = alpha;\n"));
    page->open(path);
    SourceDocument* doc = page->findSourceDocument(path);
    ASSERT_TRUE(doc);
    // The search text comes from the editor that has the focus, so the window has to be active
    // before its document can take it.
    doc->window()->activateWindow();
    QApplication::setActiveWindow(doc->window());
    doc->setFocus();
    doc->setSelection(1, 0, 1, 4);
    // The focus change may take effect only after events have been processed; without the wait the
    // browser could open with no selection to take.
    ASSERT_TRUE(QTest::qWaitFor([doc] { return QApplication::focusWidget() == doc; }));
    page->showSourceBrowser();
    EXPECT_EQ(browser.searchCombo()->currentText(), QStringLiteral("beta"));
}

} // namespace
