// The debugger page inside an editor page built through the page registry on a plain main-window
// widget, offscreen: sessions driven through the page's slots, the current-line marker, the
// breakpoint list with its settings, the call stack, the locals and the watch list.
#include "../editor/page/editorpagefixture.h"

#include "common/guiutils.h"
#include "debug/callstack.h"
#include "debug/debugeventthread.h"
#include "debug/debugmode.h"
#include "debug/debugpage.h"
#include "debug/debugpagearea.h"
#include "debug/watchvarslist.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "preferences/preferencesdata.h"
#include "search/sourcebrowser.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHelpEvent>
#include <QInputDialog>
#include <QMenu>
#include <QStatusBar>
#include <QToolTip>
#include <QMimeData>
#include <QSignalSpy>

namespace {

// Marker searches take a bit mask instead of a marker number, so marker n is looked for as 1 << n;
// marker 1 on the next line gives the mask 2.
constexpr int DEBUG_ARROW_MASK = 1 << AbstractQsciScintilla::MarkerDebugArrow;
constexpr int BREAKPOINT_MASK = 1 << 1; // the breakpoint marker

// A preference set for one test and put back after it.
class PreferenceScope
{
public:
    // The old value is read in the initialiser list, before the body overwrites it. It must stay
    // there, or the destructor would put back the test's own value.
    PreferenceScope(int key, const QVariant& value) : key(key), before(PreferencesData::instance().value(key, QVariant()))
    {
        PreferencesData::instance().setValue(key, value);
    }
    // Runs on any scope exit, including the early return of a failed ASSERT, so a preference does
    // not leak into the next test. Nested scopes on one key unwind in reverse order, the inner one
    // restoring the outer one's value.
    ~PreferenceScope() { PreferencesData::instance().setValue(key, before); }

private:
    int key;
    QVariant before;
};

// Compares the whole text, including the "&" of the mnemonic, and returns the first match.
// Submenus are not searched, and nullptr means that no action has the text.
QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// A test calls build() first, which sets debugger, then debug(), which creates the finished spy.
// request() and finish() use both and so need a session started by debug().
class DebugPageTest : public EditorPageTest
{
protected:
    void SetUp() override
    {
        EditorPageTest::SetUp();
        // The area has to be registered before build() asks the registry for a page, otherwise no
        // DebugPage would be made along with the editor page.
        registerDebugPageArea();
    }
    void TearDown() override
    {
        // Takes the entry out before the base fixture is torn down, so the next test does not find
        // the page of this one under the same name.
        objectRegistry().remove(QStringLiteral("DebugPage"));
        EditorPageTest::TearDown();
    }
    DebugPage* build()
    {
        // Dropping the previous entry lets a test call build() twice; the second call stands for a
        // program restart that reads the saved settings again.
        objectRegistry().remove(QStringLiteral("DebugPage"));
        // EXPECT instead of ASSERT, because a function that returns a value cannot use ASSERT.
        // Tests therefore check the returned pointer themselves.
        EXPECT_TRUE(buildPage());
        debugger = registeredObject<DebugPage>();
        return debugger;
    }
    // Starts a session and waits until the program waits at its first line.
    void debug(const QString& path)
    {
        // The spy is attached before the session starts so that a quick end is not missed. A new
        // spy per session also forgets the signals of the one before.
        finished.reset(new QSignalSpy(debugger->eventThread(), &OrvexThread::programFinished));
        debugger->debugFile(path);
        // A file that does not compile never pauses, so the end signal must stop the wait too.
        // Afterwards the program may be paused or finished, and a test that needs the pause has to
        // check the state.
        ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugPaused || !finished->isEmpty(); }));
    }
    // One request, to the next stop or the end.
    void request(void (DebugPage::*slot)())
    {
        (debugger->*slot)();
        // The old pause would satisfy this condition at once, so the wait counts on the slot
        // having left DebugPaused by the time it returns.
        ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugPaused || !finished->isEmpty(); }));
        // Delivers what is still queued at that moment, so the views are up to date when the test
        // reads them.
        QCoreApplication::processEvents();
    }
    // Ends the paused session with a resume, the program running to its end.
    void finish()
    {
        request(&DebugPage::debugGo);
        // request() returns as soon as the end signal has arrived, and the state may follow later,
        // hence the second wait. A breakpoint still ahead would pause the program again and make
        // this wait time out.
        ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugInactive; }));
    }
    // A tool tip event over the text at the line's index in the document.
    void hover(SourceDocument* doc, int line, int index)
    {
        // Scintilla gives the pixel of the character's top left corner; the two added pixels move
        // the point inside the character, so the lookup does not land on its neighbour.
        const int pos = doc->positionFromLineIndex(line, index);
        const QPoint p(int(doc->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                       int(doc->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos)) + 2);
        QHelpEvent event(QEvent::ToolTip, p, doc->mapToGlobal(p));
        // sendEvent handles the event before it returns, so the caller can look at the tool tip
        // right away without waiting for a hover delay.
        QCoreApplication::sendEvent(doc, &event);
    }
    bool toolTipShown()
    {
        return QToolTip::isVisible() && !QToolTip::text().isEmpty();
    }
    void hideToolTip()
    {
        // Qt hides a tool tip after a short delay. Without the wait, a following toolTipShown()
        // could still see the old tip.
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    }
    // The "bkpt-line" entries of the saved breakpoints, in order.
    QList<int> savedLines()
    {
        // Reads through a settings handle of its own, so the result is what was stored and not
        // what the page holds in memory. The lines are returned as stored, counted from zero.
        SettingsHandle settings = createSettings();
        QList<int> saved;
        const int count = settings->beginReadArray(settingsKey(QStringLiteral("breakpoints")));
        for (int i = 0; i < count; ++i) {
            settings->setArrayIndex(i);
            saved << settings->value(QStringLiteral("bkpt-line")).toInt();
        }
        settings->endArray();
        return saved;
    }
    QString statusText() { return page->pageWindow()->statusBar()->currentMessage(); }
    int arrowLine()
    {
        SourceDocument* doc = debugger->currentDocument();
        // markerFindNext counts from zero and returns -1 when it finds nothing, so adding one
        // gives the line as shown, or 0 for no arrow. An arrow on index 0 gives 1; a missing
        // document also gives 0.
        return doc ? doc->markerFindNext(0, DEBUG_ARROW_MASK) + 1 : 0;
    }
    // Reads the top-level rows in display order; child items, such as the parts of an expanded
    // variable, are left out.
    QStringList column(QTreeWidget* tree, int c)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(c);
        return out;
    }

    // Null until build() runs, and replaced by the newer page when build() is called again.
    DebugPage* debugger = nullptr;
    // Collects the end signals of the current session. Tests read the end text with takeFirst(),
    // which also removes it from the spy.
    std::unique_ptr<QSignalSpy> finished;
};

TEST_F(DebugPageTest, TheAreaRegistersTheDebugModeAndTheEditorPageBuildsAndFilesThePage)
{
    Core::IMode* mode = nullptr;
    QObject parent;
    // Picks the mode by its slot and not by its position in the registry, so other registered
    // modes do not disturb the test. The pointer stays null when no entry has the Debug slot.
    for (const RegisteredMode& entry : registeredModes())
        if (entry.slot == ModeSlot::Debug)
            mode = entry.create(&parent);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->objectName(), QStringLiteral("DebugMode"));
    EXPECT_EQ(mode->id(), Core::Id("Debug"));
    EXPECT_EQ(mode->priority(), 80);
    ASSERT_TRUE(build());
    // With several base classes an interface pointer can differ from the object's address, so the
    // cast makes both sides point to the same base part.
    EXPECT_EQ(page->debugger(), static_cast<EditorDebuggerInterface*>(debugger));
    EXPECT_EQ(registeredInterface<DebugPageInterface>(), static_cast<DebugPageInterface*>(debugger));
    QStringList titles;
    for (OVDockWidget* dock : debugger->docks())
        titles << dock->windowTitle();
    // Compares the order of the docks as well as their titles.
    EXPECT_EQ(titles, (QStringList{"Call Stack", "Local/Watch Variables", "Breakpoints"}));
}

TEST_F(DebugPageTest, AThreeLineFileStepsWithTheCurrentLineMarkerToItsEnd)
{
    ASSERT_TRUE(build());
    debug(file(QStringLiteral("three.ovs"), QStringLiteral("a = 1;\nb = 2;\nc = 3;\n")));
    EXPECT_EQ(arrowLine(), 1);
    EXPECT_TRUE(debugger->isDebugging());
    request(&DebugPage::debugStepIn);
    EXPECT_EQ(arrowLine(), 2);
    request(&DebugPage::debugStepIn);
    EXPECT_EQ(arrowLine(), 3);
    request(&DebugPage::debugStepIn);
    ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugInactive; }));
    EXPECT_EQ(finished->takeFirst().at(0).toString(), QStringLiteral("Program done after 3 lines of execution"));
    // The arrow is looked for in all source windows, since the one that showed it need not be the
    // active one any more; -1 means the mask matched no line.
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
    // invokeMethod returns false when no slot has this name and an int parameter, so the assertion
    // also guards the name and signature that callers by name depend on.
    ASSERT_TRUE(QMetaObject::invokeMethod(debugger, "setDebugEvent", Q_ARG(int, 99)));
    // Gives a wrongly accepted event the chance to take effect before the state is compared.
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
    // The index counts from zero, so 3 is the line shown as 4, "retp(x);". By then "x = bq;" has
    // run and the local x holds 3, passed down from f(3) through g(aq).
    debugger->toggleBreakpoint(page->findSourceDocument(path), 3); // the line after "local x"
    request(&DebugPage::debugGo);
    ASSERT_EQ(debugger->state(), DebugPaused);
    // Column 1 holds the signatures. Both procedures are still active at the stop, so main has
    // moved down to row 2.
    EXPECT_EQ(column(debugger->callStackTree(), 1),
              (QStringList{"(1) = g(bq)", "(1) = f(aq)", "(0) = main()"}));
    EXPECT_TRUE(column(debugger->localsTree(), 0).contains("bq"));
    debugger->addNewWatchItem(QStringLiteral("x"));
    debugger->addNewWatchItem(QStringLiteral("X"));
    ASSERT_EQ(debugger->watchList()->topLevelItemCount(), 1) << "one watch per name, any case";

    QTreeWidget* tree = debugger->callStackTree();
    // Row 2 is main, where the name x means the global set to 100. Selecting a frame has to
    // refresh the locals and the watches together.
    debugger->jumpToStackFrame(tree->model()->index(2, 0));
    EXPECT_TRUE(column(debugger->localsTree(), 0).contains("x"));
    EXPECT_FALSE(column(debugger->localsTree(), 0).contains("bq"));
    EXPECT_EQ(debugger->watchList()->topLevelItem(0)->text(1), QStringLiteral("100")) << "the global x";
    // Back in g the same watch finds the local x first, which holds 3, so the text must no longer
    // be 100.
    debugger->jumpToStackFrame(tree->model()->index(0, 0));
    EXPECT_NE(debugger->watchList()->topLevelItem(0)->text(1), QStringLiteral("100")) << "the local x";
    // g is called once, so the breakpoint is not reached again and the resume runs to the end.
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
    QSignalSpy asked(list, &WatchVarsList::requestWatch);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A scroll area receives drag and drop through its viewport, so both events go there. The
    // enter event comes first, as in a real drag.
    QCoreApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QCoreApplication::sendEvent(list->viewport(), &drop);
    // The single request must lead to a single row, which shows that the page listens to the list
    // and does not add the name twice.
    EXPECT_EQ(asked.count(), 1);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* item = list->topLevelItem(0);
    // Without a session the name cannot be resolved, so the value stays empty and the two last
    // columns carry placeholder texts.
    EXPECT_EQ((QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}),
              (QStringList{"nosuchname", "", "<unknown>", "<out-of-scope>"}));
    // Reloading rewrites column 2 alone. The placeholders are spelled differently, with spaces in
    // column 2 and hyphens in column 3, so an exact comparison tells them apart.
    debugger->reloadWatchVars();
    EXPECT_EQ(item->text(2), QStringLiteral("<out of scope>"));
    EXPECT_EQ(item->text(3), QStringLiteral("<out-of-scope>")) << "the other texts stay";
}

TEST_F(DebugPageTest, BreakpointsTakeLinesWithTextInFilesAndSurviveARestart)
{
    ASSERT_TRUE(build());
    // The added line break leaves an empty line at index 12, after the twelve lines with text at 0
    // to 11.
    const QString path = file(QStringLiteral("marks.ovs"), lines(12) + QStringLiteral("\n"));
    page->open(path);
    SourceDocument* doc = page->findSourceDocument(path);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(debugger->toggleBreakpoint(doc, 12)) << "a blank line";
    // The new document has no file name yet, and a breakpoint is kept by file and line, so there
    // is nothing to file it under.
    page->newFile();
    EXPECT_FALSE(debugger->toggleBreakpoint(page->activeDocument(true), 0)) << "a document without a file";
    EXPECT_FALSE(debugger->toggleBreakpoint(nullptr, 0));
    EXPECT_TRUE(debugger->toggleBreakpoint(doc, 9)); // shown on line 10
    EXPECT_EQ(debugger->breakpointList()->model->rowCount(), 1);
    debugger->writeCustomSettings();
    EXPECT_EQ(savedLines(), QList<int>{9});

    // Building again stands for a restart: the new page has to find the breakpoint in the settings
    // written just before.
    ASSERT_TRUE(build());
    // An empty file name asks for the breakpoints of all files.
    const QList<Breakpoint> kept = debugger->breakpointList()->marksForFile(QString());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].line, 9);

    debugger->clearAllBreakpoints();
    EXPECT_TRUE(debugger->breakpointList()->marksForFile(QString()).isEmpty());
}

TEST_F(DebugPageTest, AFileThatDoesNotCompileEndsTheSessionAndRevertsTheMode)
{
    ASSERT_TRUE(build());
    // Has to be set up before the session starts, since the error box is modal and would otherwise
    // wait for a user.
    closeMessageBoxes();
    debug(file(QStringLiteral("bad.ovs"), QStringLiteral("x = ;;(\n")));
    // debug() returned through the end signal, as there was no pause; the state may still need a
    // moment to become inactive.
    ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugInactive && !finished->isEmpty(); }));
    EXPECT_EQ(finished->takeFirst().at(0).toString(), QStringLiteral("Debugger quit with errors"));
    // The box can appear after the end signal, so its text gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxTexts.isEmpty(); }));
    EXPECT_TRUE(boxTexts.join("\n").contains(QStringLiteral("The file could not be compiled."))) << boxTexts.join("|").toStdString();
}

// A symbol's value shows over the text only during a session and only with the preference.
TEST_F(DebugPageTest, AValueToolTipNeedsThePreferenceAndASession)
{
    ASSERT_TRUE(build());
    const QString path = file(QStringLiteral("tips.ovs"), QStringLiteral("alpha = 42;\nbeta = alpha;\n"));
    PreferenceScope tips(PreferencesData::DbgUseTooltips, true);
    page->open(path);
    SourceDocument* doc = page->findSourceDocument(path);
    ASSERT_TRUE(doc);
    hideToolTip();
    // In "beta = alpha;" index 8 is the "l" of alpha, and in the hover further down index 1 is the
    // "e" of beta.
    hover(doc, 1, 8);
    EXPECT_FALSE(toolTipShown()) << "no session";

    debug(path);
    // One step runs "alpha = 42;" and stops before the second line, so alpha has a value while
    // beta has none.
    request(&DebugPage::debugStepIn);
    ASSERT_EQ(debugger->state(), DebugPaused);
    // Fetched again because the session decides which document shows the position, and it need not
    // be the one opened above.
    doc = debugger->currentDocument();
    ASSERT_TRUE(doc);
    hover(doc, 1, 8);
    ASSERT_TRUE(toolTipShown());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("alpha"))) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("42"))) << QToolTip::text().toStdString();
    hideToolTip();
    hover(doc, 1, 1);
    // The tip is rich text, so the angle brackets of the placeholder appear as HTML entities.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;uninitialized&gt;"))) << "beta, not yet assigned";
    hideToolTip();
    {
        // Overrides the outer scope for this block and puts the value back to true at its end.
        PreferenceScope off(PreferencesData::DbgUseTooltips, false);
        hover(doc, 1, 8);
        EXPECT_FALSE(toolTipShown()) << "preference off";
    }
    finish();
}

// With the preference, a session closes the files the debugger opened and keeps those open before it.
TEST_F(DebugPageTest, TheDebuggerClosesOnlyTheFilesItOpened)
{
    ASSERT_TRUE(build());
    PreferenceScope close(PreferencesData::DbgCloseTempSourceFiles, true);
    const QString kept = file(QStringLiteral("kept.ovs"), QStringLiteral("k = 1;\n"));
    const QString temp = file(QStringLiteral("temp.ovs"), QStringLiteral("t = 1;\nt = 2;\n"));
    page->open(kept);
    // temp.ovs is not open yet, so the debugger has to open it and lists it under its native path;
    // kept.ovs must not appear in that list.
    debug(temp);
    EXPECT_EQ(debugger->openedFiles(), QStringList{nativeFilePath(temp)});
    EXPECT_TRUE(page->findDocument(temp));
    finish();
    EXPECT_FALSE(page->findDocument(temp)) << "opened by the debugger";
    EXPECT_TRUE(page->findDocument(kept));
    // The second session runs a file that is open already, so the list starts empty and finish()
    // has nothing to close.
    debug(kept);
    EXPECT_TRUE(debugger->openedFiles().isEmpty());
    finish();
    EXPECT_TRUE(page->findDocument(kept)) << "open before the session";
}

// "New Breakpoint" takes the line as shown; the list keeps it zero-based and the back end hears the
// shown line at the next session's first stop.
TEST_F(DebugPageTest, TheNewBreakpointDialogTakesTheShownLine)
{
    ASSERT_TRUE(build());
    const QString path = file(QStringLiteral("dialog.ovs"), lines(12));
    page->open(path);
    SourceDocument* doc = page->findSourceDocument(path);
    ASSERT_TRUE(doc);
    {
        // The answer must be in place before the call, which does not return until the dialog
        // closes. The block ends its life before the next answer is set up, and the count proves
        // that a dialog was really shown.
        ModalAnswer<QInputDialog> cancel([](QInputDialog* dialog) { dialog->reject(); });
        debugger->addNewBreakpointItem();
        EXPECT_EQ(cancel.count, 1);
    }
    EXPECT_TRUE(debugger->breakpointList()->marksForFile(QString()).isEmpty()) << "cancelled";
    {
        ModalAnswer<QInputDialog> ten([](QInputDialog* dialog) {
            // The user's 10 becomes index 9 in the list, in the marker and in the settings, while
            // the model's column 1 shows 10 again.
            dialog->setIntValue(10);
            dialog->accept();
        });
        debugger->addNewBreakpointItem();
        ASSERT_EQ(ten.count, 1);
    }
    const QList<Breakpoint> list = debugger->breakpointList()->marksForFile(QString());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].line, 9);
    EXPECT_EQ(list[0].cycles, 1);
    EXPECT_EQ(doc->markerFindNext(0, BREAKPOINT_MASK), 9) << "the marker on the line shown as 10";
    EXPECT_EQ(debugger->breakpointList()->model->data(debugger->breakpointList()->model->index(0, 1), Qt::DisplayRole),
              QVariant(10));
    debugger->writeCustomSettings();
    EXPECT_EQ(savedLines(), QList<int>{9});
    debug(path);
    EXPECT_EQ(arrowLine(), 1);
    request(&DebugPage::debugGo);
    ASSERT_EQ(debugger->state(), DebugPaused);
    EXPECT_EQ(arrowLine(), 10) << "the back end stops on line 10";
    finish();
}

// Saved breakpoints of files that are gone still load; only an empty name or a negative line drops
// one. "&Clear Window" then clears the breakpoints of every file with their markers.
TEST_F(DebugPageTest, SavedBreakpointsOfMissingFilesLoadAndClearWindowClearsEveryFile)
{
    const QString a = file(QStringLiteral("a.ovs"), lines(4));
    const QString b = file(QStringLiteral("b.ovs"), lines(4));
    const QString missing = QFileInfo(a).absolutePath() + QStringLiteral("/gone.ovs");
    {
        // The entries are written before build(), because the page loads them while it is built.
        // The block lets go of the settings handle first.
        SettingsHandle settings = createSettings();
        const struct {
            QString file;
            int line;
        } saved[] = {{missing, 3}, {QString(), 2}, {a, -1}, {a, 1}};
        settings->beginWriteArray(settingsKey(QStringLiteral("breakpoints")), 4);
        for (int i = 0; i < 4; ++i) {
            settings->setArrayIndex(i);
            settings->setValue(QStringLiteral("bkpt-file"), saved[i].file);
            settings->setValue(QStringLiteral("bkpt-line"), saved[i].line);
            settings->setValue(QStringLiteral("bkpt-cycles"), 2);
        }
        settings->endArray();
    }
    ASSERT_TRUE(build());
    ASSERT_EQ(debugger->breakpointList()->marksForFile(QString()).size(), 2);
    const QList<Breakpoint> gone = debugger->breakpointList()->marksForFile(nativeFilePath(missing));
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone[0].line, 3);
    EXPECT_EQ(gone[0].cycles, 2);
    ASSERT_EQ(debugger->breakpointList()->marksForFile(a).size(), 1);
    EXPECT_EQ(debugger->breakpointList()->marksForFile(a)[0].line, 1);

    page->open(a);
    page->open(b);
    SourceDocument* da = page->findSourceDocument(a);
    SourceDocument* db = page->findSourceDocument(b);
    ASSERT_TRUE(da && db);
    // Adds a third breakpoint in another file, so the clearing below has to deal with a missing
    // file, a loaded mark and one set by hand.
    ASSERT_TRUE(debugger->toggleBreakpoint(db, 2));
    EXPECT_EQ(da->markerFindNext(0, BREAKPOINT_MASK), 1);
    EXPECT_EQ(db->markerFindNext(0, BREAKPOINT_MASK), 2);
    QSignalSpy cleared(debugger, &DebugPage::clearBreakpoints);
    QAction* clear = menuAction(debugger->breakpointContextMenu(), QStringLiteral("&Clear Window"));
    ASSERT_TRUE(clear);
    clear->trigger();
    EXPECT_TRUE(debugger->breakpointList()->marksForFile(QString()).isEmpty());
    // One signal for the whole clearing, although three breakpoints in three files go.
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(da->markerFindNext(0, BREAKPOINT_MASK), -1);
    EXPECT_EQ(db->markerFindNext(0, BREAKPOINT_MASK), -1);
}

// A file renamed while the program waits takes its breakpoints along: the list names the new file
// and the back end lets go of the old one's, so the program no longer stops there.
TEST_F(DebugPageTest, ARenameWhileTheProgramWaitsMovesItsBreakpoints)
{
    ASSERT_TRUE(build());
    const QString text = QStringLiteral("a = 1;\nb = 2;\nc = 3;\n");
    const QString before = file(QStringLiteral("before.ovs"), text);
    page->open(before);
    ASSERT_TRUE(debugger->toggleBreakpoint(page->findSourceDocument(before), 2));
    debug(before);
    ASSERT_EQ(debugger->state(), DebugPaused);
    // A second file with the same text plays the renamed one, so line numbers still fit. The
    // running program was compiled from the old name, which is the name the back end would stop
    // on.
    const QString after = file(QStringLiteral("after.ovs"), text);
    debugger->handleFileRenamed(before, after);
    EXPECT_TRUE(debugger->breakpointList()->marksForFile(before).isEmpty());
    const QList<Breakpoint> moved = debugger->breakpointList()->marksForFile(QString());
    ASSERT_EQ(moved.size(), 1);
    // Compares the end of the path, because the list may hold it in another form than the test's
    // own.
    EXPECT_TRUE(moved[0].file.endsWith(QStringLiteral("after.ovs"))) << moved[0].file.toStdString();
    EXPECT_EQ(moved[0].line, 2);
    request(&DebugPage::debugGo);
    ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugInactive; }));
    EXPECT_EQ(finished->takeFirst().at(0).toString(), QStringLiteral("Program done after 3 lines of execution"));
}

// Breakpoints cleared while a request runs leave the back end once the program waits again, so the
// next run no longer stops at them.
TEST_F(DebugPageTest, BreakpointsClearedWhileARequestRunsReachTheBackEndAtTheNextPause)
{
    ASSERT_TRUE(build());
    const QString path = file(QStringLiteral("busy.ovs"), QStringLiteral("a = 1;\nb = 2;\nc = 3;\n"));
    page->open(path);
    ASSERT_TRUE(debugger->toggleBreakpoint(page->findSourceDocument(path), 2));
    debug(path);
    ASSERT_EQ(debugger->state(), DebugPaused);
    // Sets the busy state by hand, so the clearing is sure to fall inside it; a real request could
    // be over too soon. The direct connection changes the state before the next line runs.
    ASSERT_TRUE(QMetaObject::invokeMethod(debugger, "setMode", Qt::DirectConnection, Q_ARG(DebugState, DebugExecuting)));
    debugger->clearAllBreakpoints();
    // Going back to paused is the moment when the page passes on the change it had to hold back.
    ASSERT_TRUE(QMetaObject::invokeMethod(debugger, "setMode", Qt::DirectConnection, Q_ARG(DebugState, DebugPaused)));
    request(&DebugPage::debugGo);
    ASSERT_TRUE(QTest::qWaitFor([this] { return debugger->state() == DebugInactive; }));
    EXPECT_EQ(finished->takeFirst().at(0).toString(), QStringLiteral("Program done after 3 lines of execution"));
}

TEST_F(DebugPageTest, APositionInAFileThatIsGoneIsReportedAndTheViewsStay)
{
    ASSERT_TRUE(build());
    const QString path = file(QStringLiteral("shown.ovs"), QStringLiteral("a = 1;\nb = 2;\n"));
    debug(path);
    ASSERT_EQ(arrowLine(), 1);
    const QString gone = QFileInfo(path).absolutePath() + QStringLiteral("/gone.ovs");
    // The position names a file that was never created. The call must fail with a status message,
    // yet leave the session paused so that finish() can still run it to its end.
    EXPECT_FALSE(debugger->displayDebugPosition(DebugPosition{gone, 2}));
    EXPECT_EQ(statusText(), QStringLiteral("Unable to open '%1' for debugging").arg(nativeFilePath(gone)));
    EXPECT_EQ(debugger->state(), DebugPaused);
    EXPECT_FALSE(page->findDocument(gone));
    finish();
}

TEST(StackFrameNames, AMemberOrIndexIsLookedUpUnderItsBaseName)
{
    StackFrame frame;
    frame.arguments = QStringList{"s"};
    frame.locals = QStringList{"x"};
    const struct {
        const char* name;
        // Names are cut at "->", "[" or "." before the lookup. "S.b" is found under the argument
        // "s", so case does not matter, while "sx" shows that the whole base name must match and
        // not just its start.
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
    SourceBrowser browser;
    const QString path = file(QStringLiteral("search.ovs"), QStringLiteral("alpha = 1;\nbeta = alpha;\n"));
    page->open(path);
    SourceDocument* doc = page->findSourceDocument(path);
    ASSERT_TRUE(doc);
    // Activation and focus may take effect later, even offscreen, so the test waits until the
    // editor really has the focus; the search text is taken from the focused editor.
    doc->window()->activateWindow();
    QApplication::setActiveWindow(doc->window());
    doc->setFocus();
    // Columns 0 to 4 of the second line cover "beta", the text expected in the search box.
    doc->setSelection(1, 0, 1, 4);
    ASSERT_TRUE(QTest::qWaitFor([doc] { return QApplication::focusWidget() == doc; }));
    page->showSourceBrowser();
    EXPECT_EQ(browser.searchCombo()->currentText(), QStringLiteral("beta"));
}

} // namespace
