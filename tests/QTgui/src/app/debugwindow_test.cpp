// The debugger in the desktop program's main window on a virtual X display, built as orvex builds it
// over the build tree's home folder: a file debugged from the main window and stepped through the
// window's own Step In action with the current-line marker to its end text, the return to the Edit
// mode after a session, also after one that failed to start, and a breakpoint that stops the run.
// Not the page's inner workings (debugpage_test) nor the restart (orvexprogram_test).
#include "app/mainwindow.h"

#include "framework/objectregistry.h"
#include "windowtestmain.h"
#include "debug/debugeventthread.h"
#include "debug/debugpage.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorwindow.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "pages/opmainwindow.h"
#include "preferences/preferencesdata.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int WAIT_MS = 60000; // a start or a step on a loaded machine
constexpr int DEBUG_ARROW_MASK = 1 << AbstractQsciScintilla::MarkerDebugArrow;

std::unique_ptr<QTemporaryDir> scratch;
MainWindow* window = nullptr;

QString writeFile(const QString& name, const QByteArray& text) { return writeFileIn(*scratch, name, text); }

DebugPage* debugger() { return registeredObject<DebugPage>(); }

// The main window's enabled action of that text, as its toolbar and menus offer it.
QAction* windowAction(const QString& text)
{
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == text && action->isEnabled())
            return action;
    return nullptr;
}

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, WAIT_MS); }

// The line of the current-line marker in the debugger's document; 0 when none.
int arrowLine()
{
    SourceDocument* doc = debugger()->currentDocument();
    return doc ? doc->markerFindNext(0, DEBUG_ARROW_MASK) + 1 : 0;
}

QStatusBar* editorStatusBar() { return registeredObject<EditorWindow>()->pageWindow()->statusBar(); }

// Sessions ended, counted on the GUI thread, and the texts the editor's status bar showed since
// the last start (the page shows its end text for a few seconds only).
int sessionsEnded = 0;
QStringList statusTexts;

testing::AssertionResult statusShown(const QString& text)
{
    if (statusTexts.contains(text))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the status bar showed: " << statusTexts.join('|').toStdString();
}

class DebugWindowTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = openMainWindow(WAIT_MS);
        ASSERT_TRUE(window);
        ASSERT_TRUE(debugger());
        QObject::connect(debugger()->eventThread(), &OrvexThread::programFinished, window, [] { ++sessionsEnded; });
        QObject::connect(editorStatusBar(), &QStatusBar::messageChanged, window,
                         [](const QString& text) { statusTexts << text; });
    }
    void SetUp() override { Core::ModeManager::switchToMode(Core::Id("Command")); }

    // Starts the file from the main window and waits until it waits at a line or has ended.
    void debug(const QString& path)
    {
        statusTexts.clear();
        const int before = sessionsEnded;
        window->debugMainFile(path, true);
        ASSERT_TRUE(waitFor([before] { return debugger()->state() == DebugPaused || sessionsEnded > before; }));
    }
    // One Step In through the window's action; waits for the next stop or the end.
    void stepIn()
    {
        QAction* step = windowAction(QStringLiteral("Step In (F8)"));
        ASSERT_TRUE(step) << "Step In is offered while the program waits";
        step->trigger();
        ASSERT_TRUE(waitFor([] { return debugger()->state() == DebugPaused || !debugger()->isDebugging(); }));
        QCoreApplication::processEvents();
    }
};

TEST_F(DebugWindowTest, AThreeLineFileStepsWithTheMarkerToItsEndAndTheEditModeReturns)
{
    PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, true);
    const QString path = writeFile("three.src", "a = 1;\nb = 2;\nc = 3;\n");
    debug(path);
    ASSERT_EQ(debugger()->state(), DebugPaused);
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Debug"));
    EXPECT_EQ(arrowLine(), 1);
    EXPECT_FALSE(windowAction(QStringLiteral("Debug &Main File"))) << "no second session";
    stepIn();
    EXPECT_EQ(arrowLine(), 2);
    stepIn();
    EXPECT_EQ(arrowLine(), 3);
    SourceDocument* doc = debugger()->currentDocument();
    ASSERT_TRUE(doc);
    stepIn();
    ASSERT_TRUE(waitFor([] { return !debugger()->isDebugging(); }));
    EXPECT_TRUE(statusShown(QStringLiteral("Program done after 3 lines of execution")));
    EXPECT_EQ(doc->markerFindNext(0, DEBUG_ARROW_MASK), -1) << "the marker is gone";
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Edit"));
    EXPECT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
}

TEST_F(DebugWindowTest, AFileThatDoesNotCompileStillReturnsToTheEditMode)
{
    PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, true);
    // The error box of the failed start comes after the end of the session: the test ends only once
    // it has been answered, or the session thread would still wait on it in the next test.
    int answered = 0;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&answered] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(box->text(), DebugEventThread::notCompiledText());
            box->accept();
            ++answered;
        }
    });
    boxes.start(10);
    debug(writeFile("bad.src", "x = ;;(\n"));
    ASSERT_TRUE(waitFor([&answered] { return !debugger()->isDebugging() && answered == 1; }));
    EXPECT_TRUE(statusShown(DebugEventThread::quitText()));
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Edit"));
    EXPECT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
}

TEST_F(DebugWindowTest, ABreakpointStopsTheRunAndTheModeStaysWithoutThePreference)
{
    PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, false);
    const QString path = writeFile("stops.src", "a = 1;\nb = 2;\nc = 3;\nd = 4;\n");
    window->editMainFile(path);
    SourceDocument* doc = nullptr;
    ASSERT_TRUE(waitFor([&] { return (doc = registeredObject<EditorWindow>()->findSourceDocument(path)) != nullptr; }));
    ASSERT_TRUE(debugger()->toggleBreakpoint(doc, 2));
    debug(path);
    ASSERT_EQ(arrowLine(), 1);
    window->debugMainFile(path, false); // while a session waits, Debug Main File resumes it
    ASSERT_TRUE(waitFor([] { return debugger()->state() == DebugPaused || !debugger()->isDebugging(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(arrowLine(), 3) << "stopped at the breakpoint";
    window->debugMainFile(path, false);
    ASSERT_TRUE(waitFor([] { return !debugger()->isDebugging(); }));
    EXPECT_TRUE(statusShown(QStringLiteral("Program done after 4 lines of execution")));
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Debug"));
    debugger()->clearAllBreakpoints();
    EXPECT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
}

} // namespace

int main(int argc, char** argv) { return runWindowTests(argc, argv, "debug window", scratch); }
